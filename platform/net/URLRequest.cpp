/*
 * Fills in a request's fields where plain assignment is not enough: an empty method becomes "GET",
 * and a missing header value deletes the field.
 */
#include "platform/net/URLRequest.h"

namespace net {

URLRequest::URLRequest(ns::URL url, URLRequestCachePolicy cachePolicy, double timeoutInterval)
    : url_(std::move(url)), timeoutInterval_(timeoutInterval), cachePolicy_(cachePolicy) {}

void URLRequest::setHTTPMethod(std::string method) {
    // The platform keeps "GET" when it is given nothing.
    method_ = method.empty() ? "GET" : std::move(method);
}

void URLRequest::setValueForHTTPHeaderField(std::string_view name, std::optional<std::string_view> value) {
    // An empty string still counts as a value here.
    if (value) {
        headers_.set(name, *value);
    } else {
        headers_.remove(name);
    }
}

}  // namespace net
