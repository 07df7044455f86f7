#include "platform/net/PictureAnswer.h"

#include "platform/net/LoadNotes.h"
#include "platform/net/URLResponse.h"

namespace net {

std::optional<std::string> PictureAnswer::failureOf(const URLResponse* response) {
    const auto* http = dynamic_cast<const HTTPURLResponse*>(response);
    if (!http || http->statusCode() < 400) return std::nullopt;
    return "an error status (" + std::to_string(http->statusCode()) + " " + HTTPURLResponse::localizedStringForStatusCode(http->statusCode()) +
           ")";
}

void PictureAnswer::noteFailure(const ns::URL& url, const std::string& why) { LoadNotes::note("picture failed", url, why); }

}  // namespace net
