#include "toolkit/stream-extractor/QVYouTubeExtractorOperation_.h"

#include <cstdint>
#include <string_view>

#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/StringUtilities.h"

namespace {

ns::Error extractorError(QVYouTubeExtractorErrorCode code) {
    const char* text = "";
    switch (code) {
        case QVYouTubeExtractorErrorCodeNoHTML: text = "Couldn't download the HTML source code. URL might be invalid."; break;
        case QVYouTubeExtractorErrorCodeNoStreamURL: text = "Couldn't find the stream URL."; break;
        case QVYouTubeExtractorErrorCodeNoJSONData: text = "The JSON data could not be found."; break;
    }
    return ns::Error::withDescription(QVYouTubeExtractorErrorDomain, code, text);
}

void appendUTF8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The inside of a quoted string of the old text property-list format: backslash escapes of
// control characters, up to three octal digits, "\U" with up to four hex digits (UTF-16 units,
// surrogate pairs joined), any other escaped character standing for itself. An unescaped quote
// or a lone backslash at the end makes it no string.
std::optional<std::string> quotedStringContents(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::uint32_t pendingHighSurrogate = 0;
    auto flushSurrogate = [&] {
        if (pendingHighSurrogate) appendUTF8(out, 0xFFFD);
        pendingHighSurrogate = 0;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') return std::nullopt;
        if (c != '\\') {
            flushSurrogate();
            out += c;
            continue;
        }
        if (++i >= text.size()) return std::nullopt;
        const char e = text[i];
        if (e == 'U') {
            std::uint32_t unit = 0;
            int digits = 0;
            while (digits < 4 && i + 1 < text.size() && hexValue(text[i + 1]) >= 0) {
                unit = unit * 16 + static_cast<std::uint32_t>(hexValue(text[++i]));
                ++digits;
            }
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                flushSurrogate();
                pendingHighSurrogate = unit;
            } else if (unit >= 0xDC00 && unit <= 0xDFFF && pendingHighSurrogate) {
                appendUTF8(out, 0x10000 + ((pendingHighSurrogate - 0xD800) << 10) + (unit - 0xDC00));
                pendingHighSurrogate = 0;
            } else {
                flushSurrogate();
                appendUTF8(out, (unit >= 0xD800 && unit <= 0xDFFF) ? 0xFFFD : unit);
            }
            continue;
        }
        flushSurrogate();
        if (e >= '0' && e <= '7') {
            std::uint32_t value = static_cast<std::uint32_t>(e - '0');
            for (int n = 1; n < 3 && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '7'; ++n) {
                value = value * 8 + static_cast<std::uint32_t>(text[++i] - '0');
            }
            appendUTF8(out, value & 0xFF);
            continue;
        }
        switch (e) {
            case 'a': out += '\a'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'v': out += '\v'; break;
            default: out += e; break;
        }
    }
    flushSurrogate();
    return out;
}

std::string replacingAll(std::string text, std::string_view what, std::string_view with) {
    std::size_t at = 0;
    while ((at = text.find(what, at)) != std::string::npos) {
        text.replace(at, what.size(), with);
        at += with.size();
    }
    return text;
}

}  // namespace

std::optional<std::string> QVYouTubeExtractorOperation_::unescapeString(const std::string& text) {
    std::string prepared = replacingAll(text, "\\u", "\\U");
    prepared = replacingAll(prepared, "\"", "\\\"");
    prepared = replacingAll(prepared, "\\\\\"", "\\\"");
    auto value = quotedStringContents(prepared);
    if (!value) return std::nullopt;
    return replacingAll(*value, "\\U", "\\u");
}

void QVYouTubeExtractorOperation_::main() {
    if (isCancelled()) return;
    const std::string html(data_.begin(), data_.end());
    if (html.empty() || !ns::isValidUTF8(html)) {
        error_ = extractorError(QVYouTubeExtractorErrorCodeNoHTML);
        return;
    }
    if (isCancelled()) return;
    std::optional<ns::Error> error;
    extractedURL_ = movieURLParsingHTML(html, &error);
    error_ = std::move(error);
}

std::optional<ns::URL> QVYouTubeExtractorOperation_::movieURLParsingHTML(const std::string& html,
                                                                         std::optional<ns::Error>* error) {
    auto fail = [error](ns::Error e) -> std::optional<ns::URL> {
        if (error) *error = std::move(e);
        return std::nullopt;
    };
    static const std::string kMarker = "ls.setItem('PIGGYBACK_DATA', \")]}'";
    static const std::string kMarkerWithoutBlank = "ls.setItem('PIGGYBACK_DATA',\")]}'";
    std::size_t start = html.find(kMarker);
    std::size_t markerLength = kMarker.size();
    if (start == std::string::npos) {
        start = html.find(kMarkerWithoutBlank);
        markerLength = kMarkerWithoutBlank.size();
    }
    if (start == std::string::npos) return fail(extractorError(QVYouTubeExtractorErrorCodeNoJSONData));
    start += markerLength;
    const std::size_t end = html.find("\");", start);
    const std::string block = html.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (isCancelled()) return std::nullopt;

    const auto unescaped = block.empty() ? std::nullopt : unescapeString(block);
    if (!unescaped) return fail(extractorError(QVYouTubeExtractorErrorCodeNoJSONData));
    if (isCancelled()) return std::nullopt;

    ns::JSONReadingOptions options;
    options.fragmentsAllowed = true;
    auto json = ns::JSONSerialization::JSONObjectWithData(std::string_view(*unescaped), options);
    if (!json) return fail(json.error());
    if (isCancelled()) return std::nullopt;

    const ns::Value& list = (*json)["content"]["video"]["fmt_stream_map"];
    const ns::Value::Array* streams = list.array();
    if (!streams || streams->empty()) return fail(extractorError(QVYouTubeExtractorErrorCodeNoStreamURL));
    std::size_t index = streams->size() - 1;
    if (videoQuality_ == QVYouTubeVideoQualityFirst) {
        index = 0;
    } else if (videoQuality_ == QVYouTubeVideoQualitySecondToLast) {
        // A list of one has no second-to-last entry.
        if (streams->size() < 2) return fail(extractorError(QVYouTubeExtractorErrorCodeNoStreamURL));
        index = streams->size() - 2;
    }
    const ns::Value& entry = (*streams)[index];
    const std::string* address = entry.isDictionary() ? entry["url"].string() : nullptr;
    auto url = (address && !address->empty()) ? ns::URL::withString(*address) : std::nullopt;
    if (!url) return fail(extractorError(QVYouTubeExtractorErrorCodeNoStreamURL));
    return url;
}
