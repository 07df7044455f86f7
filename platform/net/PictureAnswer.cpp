/*
 * Turns a response or a load error into a short reason in words, or into nothing when there is no
 * failure to tell, and passes such reasons on to LoadNotes.
 */
#include "platform/net/PictureAnswer.h"

#include "platform/net/LoadNotes.h"
#include "platform/net/URLResponse.h"

namespace net {

std::optional<std::string> PictureAnswer::failureOf(const URLResponse* response) {
    // The cast gives null for a null response as well as for one that is not HTTP, and both count
    // as no failure. Status 399 passes, 400 does not.
    const auto* http = dynamic_cast<const HTTPURLResponse*>(response);
    if (!http || http->statusCode() < 400) return std::nullopt;
    return "an error status (" + std::to_string(http->statusCode()) + " " + HTTPURLResponse::localizedStringForStatusCode(http->statusCode()) +
           ")";
}

std::optional<std::string> PictureAnswer::failureOfLoad(const ns::Error& error, std::optional<std::int64_t> allowedLength) {
    if (error.isCancellation()) return std::nullopt;
    if (error.is(ns::kURLErrorDomain, ns::kURLErrorDataLengthExceedsMaximum)) {
        return allowedLength ? tooLong(*allowedLength) : "too long (" + error.localizedDescription() + ")";
    }
    return "a network failure (" + error.localizedDescription() + ")";
}

std::string PictureAnswer::tooLong(std::int64_t allowedLength) { return "too long (more than " + std::to_string(allowedLength) + " bytes)"; }

void PictureAnswer::noteFailure(const ns::URL& url, const std::string& why) { LoadNotes::note("picture failed", url, why); }

}  // namespace net
