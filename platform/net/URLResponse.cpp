/*
 * Turns the header fields of an HTTP answer into typed values: MIME type, charset and body length.
 * The parsing helpers run while the response is constructed, so the getters only return stored
 * results. Headers that are absent or unusable give an empty type, no charset or a length of -1
 * rather than an error. A separate table puts status codes into words.
 */
#include "platform/net/URLResponse.h"

#include <cctype>
#include <charconv>

namespace net {

namespace {

// The casts to unsigned char matter: isspace is undefined for negative values, which a plain char
// above 127 may have.
std::string trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

std::string lowered(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

struct ContentType {
    std::string mimeType;
    std::optional<std::string> charset;
};

// "text/html; charset=\"UTF-8\"" -> "text/html", "utf-8".
ContentType parseContentType(const std::optional<std::string>& header) {
    ContentType result;
    if (!header) return result;
    std::string_view rest(*header);
    auto semicolon = rest.find(';');
    // Without a semicolon the position is npos, and substr then takes the whole header as the
    // type.
    result.mimeType = lowered(trimmed(rest.substr(0, semicolon)));
    // Each round cuts off one parameter. The next semicolon is found before any `continue`, so
    // skipping a parameter still moves the loop forward.
    while (semicolon != std::string_view::npos) {
        rest = rest.substr(semicolon + 1);
        semicolon = rest.find(';');
        std::string_view parameter = rest.substr(0, semicolon);
        auto equals = parameter.find('=');
        if (equals == std::string_view::npos) continue;
        if (lowered(trimmed(parameter.substr(0, equals))) != "charset") continue;
        std::string value = trimmed(parameter.substr(equals + 1));
        // The size check keeps a lone quote from counting as both the opening and the closing one.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // An empty charset is ignored; when several are given, the last non-empty one wins.
        if (!value.empty()) result.charset = lowered(value);
    }
    return result;
}

std::int64_t parseLength(const std::optional<std::string>& header) {
    if (!header) return -1;
    std::string text = trimmed(*header);
    std::int64_t value = -1;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be one non-negative number: " 120 " gives 120, while "12abc", "-5", an
    // empty text and a number too large for 64 bits all give -1.
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return -1;
    return value;
}

}  // namespace

URLResponse::URLResponse(ns::URL url, std::string mimeType, std::int64_t expectedContentLength,
                         std::optional<std::string> textEncodingName)
    : url_(std::move(url)),
      mimeType_(std::move(mimeType)),
      expectedContentLength_(expectedContentLength),
      textEncodingName_(std::move(textEncodingName)) {}

// The base class is initialized first, so the header fields are read there before the last
// initializer moves them away. Moving them any earlier would leave nothing to parse.
HTTPURLResponse::HTTPURLResponse(ns::URL url, int statusCode, HTTPHeaders headerFields)
    : URLResponse(std::move(url), parseContentType(headerFields.value("Content-Type")).mimeType,
                  parseLength(headerFields.value("Content-Length")),
                  parseContentType(headerFields.value("Content-Type")).charset),
      statusCode_(statusCode),
      headerFields_(std::move(headerFields)) {}

std::string HTTPURLResponse::localizedStringForStatusCode(int statusCode) {
    switch (statusCode) {
        case 200: return "no error";
        case 201: return "created";
        case 204: return "no content";
        case 206: return "partial content";
        case 301: return "moved permanently";
        case 302: return "found";
        case 304: return "not modified";
        case 400: return "bad request";
        case 401: return "unauthorized";
        case 403: return "forbidden";
        case 404: return "not found";
        case 405: return "method not allowed";
        case 408: return "request timed out";
        case 410: return "no longer exists";
        case 416: return "requested range not satisfiable";
        case 429: return "too many requests";
        case 500: return "internal server error";
        case 501: return "unimplemented";
        case 502: return "bad gateway";
        case 503: return "service unavailable";
        case 504: return "gateway timed out";
        default: break;
    }
    // Codes not listed above fall back to their hundred: 418 gives "client error", 302 has already
    // returned, and 600 or 99 reaches "unknown status".
    if (statusCode >= 100 && statusCode < 200) return "informational";
    if (statusCode >= 200 && statusCode < 300) return "success";
    if (statusCode >= 300 && statusCode < 400) return "redirected";
    if (statusCode >= 400 && statusCode < 500) return "client error";
    if (statusCode >= 500 && statusCode < 600) return "server error";
    return "unknown status";
}

}  // namespace net
