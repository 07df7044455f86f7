#pragma once
// net::URLResponse and net::HTTPURLResponse: what a load answered before its body: the URL, the
// MIME type, the expected length and, for HTTP, the status code and header fields. Immutable once
// made; shared between the loading system and its callers as shared_ptr<const ...>.
//
// Kept from the original: the expected content length is -1 when unknown; an HTTP response takes
// its MIME type and text encoding from "Content-Type" and its length from "Content-Length".
// Differs: the MIME type is empty when the answer names none (no content sniffing).
// Left out: suggested file names, localized status texts.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/net/HTTPHeaders.h"

namespace net {

class URLResponse : public ns::Object {
public:
    NS_CLASS_NAME(NSURLResponse)
    URLResponse(ns::URL url, std::string mimeType, std::int64_t expectedContentLength,
                std::optional<std::string> textEncodingName);

    const ns::URL& url() const { return url_; }
    const std::string& mimeType() const { return mimeType_; }
    std::int64_t expectedContentLength() const { return expectedContentLength_; }
    const std::optional<std::string>& textEncodingName() const { return textEncodingName_; }

private:
    ns::URL url_;
    std::string mimeType_;
    std::int64_t expectedContentLength_;
    std::optional<std::string> textEncodingName_;
};

class HTTPURLResponse final : public URLResponse {
public:
    NS_CLASS_NAME(NSHTTPURLResponse)
    HTTPURLResponse(ns::URL url, int statusCode, HTTPHeaders headerFields);

    int statusCode() const { return statusCode_; }
    const HTTPHeaders& allHeaderFields() const { return headerFields_; }
    // What a status means, in lower case words ("not found"); for a code without words of its
    // own, what its class means ("client error").
    static std::string localizedStringForStatusCode(int statusCode);

private:
    int statusCode_;
    HTTPHeaders headerFields_;
};

}  // namespace net
