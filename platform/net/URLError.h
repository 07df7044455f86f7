#pragma once
// net::makeURLError: an error of NSURLErrorDomain as the URL loading system reports it: the code,
// the localized description (the platform's text for the code unless one is given) and the failing
// URL's text under "NSErrorFailingURLStringKey".
#include <cstdint>
#include <string>

#include "platform/foundation/Error.h"

namespace net {

ns::Error makeURLError(std::int64_t code, const std::string& failingURL, std::string description = {});

}  // namespace net
