/*
 * Builds the errors that a failed load reports. A caller gives a code, the URL's text and perhaps
 * its own wording; the result carries the code in the URL error domain, with the wording and URL
 * in its user info. A table of fixed texts fills in when no wording is given.
 */
#include "platform/net/URLError.h"

namespace net {

namespace {

std::string defaultDescription(std::int64_t code) {
    switch (code) {
        case ns::kURLErrorCancelled: return "cancelled";
        case ns::kURLErrorBadURL: return "bad URL";
        case ns::kURLErrorTimedOut: return "The request timed out.";
        case ns::kURLErrorUnsupportedURL: return "unsupported URL";
        case ns::kURLErrorCannotFindHost: return "A server with the specified hostname could not be found.";
        case ns::kURLErrorCannotConnectToHost: return "Could not connect to the server.";
        case ns::kURLErrorNetworkConnectionLost: return "The network connection was lost.";
        case ns::kURLErrorHTTPTooManyRedirects: return "too many HTTP redirects";
        case ns::kURLErrorNotConnectedToInternet: return "The Internet connection appears to be offline.";
        case ns::kURLErrorBadServerResponse: return "The server returned a bad response.";
        case ns::kURLErrorCannotDecodeContentData: return "The data could not be decoded.";
        case ns::kURLErrorDataLengthExceedsMaximum: return "The resource exceeds the maximum size.";
        case ns::kURLErrorSecureConnectionFailed:
            return "An SSL error has occurred and a secure connection to the server cannot be made.";
        // A code without a text of its own still gets a sentence, so the description is not left
        // empty.
        default: return "The network operation could not be completed.";
    }
}

}  // namespace

ns::Error makeURLError(std::int64_t code, const std::string& failingURL, std::string description) {
    // An empty description counts as none given.
    if (description.empty()) description = defaultDescription(code);
    ns::Value::Dictionary userInfo{{ns::kLocalizedDescriptionKey, ns::Value(std::move(description))}};
    // The key is left out when the URL is empty, so readers must expect it to be absent.
    if (!failingURL.empty()) userInfo.emplace(ns::kURLErrorFailingURLStringErrorKey, ns::Value(failingURL));
    return ns::Error(ns::kURLErrorDomain, code, std::move(userInfo));
}

}  // namespace net
