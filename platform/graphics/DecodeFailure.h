#pragma once
// cg::decodeFailure: why bytes gave no picture, in the words a failed picture is said with
// (net::PictureAnswer::noteFailure), so that every loader of pictures says a decode's failure alike.
#include <string>

#include "platform/foundation/Error.h"

namespace cg {

// "not a picture" (no known format: an error page, no bytes), "too large to decode (...)", else
// "damaged (...)", the error's description within the brackets.
std::string decodeFailure(const ns::Error& error);

}  // namespace cg
