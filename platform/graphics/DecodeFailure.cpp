/*
 * Picks a short phrase by the image error's code; any other code or domain counts as damaged, with
 * its description attached.
 */
#include "platform/graphics/DecodeFailure.h"

#include "platform/graphics/Image.h"

namespace cg {

std::string decodeFailure(const ns::Error& error) {
    if (error.is(kImageErrorDomain, kImageErrorUnknownFormat)) return "not a picture";
    if (error.is(kImageErrorDomain, kImageErrorTooLarge)) return "too large to decode (" + error.localizedDescription() + ")";
    return "damaged (" + error.localizedDescription() + ")";
}

}  // namespace cg
