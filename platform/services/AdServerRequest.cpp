/*
 * Builds the request address for an ad server, starts the load and reduces its outcome to either a
 * JSON object or an error. The response handler checks the load error first, then the status, then
 * the body, and each check returns at once, so one answer leads to one completion call.
 */
#include "platform/services/AdServerRequest.h"

#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/URL.h"
#include "platform/net/QueryString.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLResponse.h"

namespace svc {
namespace {

constexpr std::int64_t kMaximumAnswerLength = 256 * 1024;

}  // namespace

std::shared_ptr<net::URLConnection> requestAdServer(const std::string& address, const ns::Value::Dictionary& query,
                                                    AdServerCompletion completion) {
    std::string text = address;
    std::string parameters = net::queryStringFromParameters(query);
    // An address that already has a query is extended rather than given a second "?": "config?a=1"
    // with unit 5 becomes "config?a=1&unit=5".
    if (!parameters.empty()) text += (text.find('?') == std::string::npos ? "?" : "&") + parameters;
    auto url = ns::URL::withString(text);
    if (!url) {
        // Here the completion runs before the function returns, and the null result means there is
        // no connection to cancel.
        completion(ns::Error::withDescription(kAdServerErrorDomain, kAdServerErrorBadAnswer, "Bad ad server address"));
        return nullptr;
    }
    net::URLRequest request(*url);
    // An answer names one ad in a few hundred bytes.
    request.setMaximumBodyLength(kMaximumAnswerLength);
    return net::URLConnection::sendAsynchronousRequest(
        request, [completion = std::move(completion)](std::shared_ptr<const net::URLResponse> response,
                                                                    std::optional<ns::Data> body,
                                                                    std::optional<ns::Error> error) {
            if (error) return completion(*error);
            auto http = std::dynamic_pointer_cast<const net::HTTPURLResponse>(response);
            // A response that isn't HTTP carries no status, so it counts as 200 and is judged by
            // its body alone.
            int status = http ? http->statusCode() : 200;
            // This has to come before the general status check, which would report 204 as a bad
            // answer instead of "no ad".
            if (status == 204) {
                return completion(ns::Error::withDescription(kAdServerErrorDomain, kAdServerErrorNoAd, "No ad"));
            }
            if (status != 200 || !body) {
                return completion(ns::Error::withDescription(kAdServerErrorDomain, kAdServerErrorBadAnswer,
                                                             "Ad server status " + std::to_string(status)));
            }
            auto json = ns::JSONSerialization::JSONObjectWithData(*body);
            // Valid JSON such as an array is refused too, since callers read fields by key.
            if (!json || !json->isDictionary()) {
                return completion(ns::Error::withDescription(kAdServerErrorDomain, kAdServerErrorBadAnswer,
                                                             "The ad server's answer is not a JSON object"));
            }
            completion(std::move(*json));
        });
}

}  // namespace svc
