/*
 * Builds up an HTTP answer's status and header fields from single lines. A status line empties
 * what was gathered, so the last of several blocks wins; field lines then add to it, and the blank
 * line tells the caller whether the block was final. Lines must come in the order received, since
 * a continuation line extends the field read just before it.
 */
#include "platform/net/HTTPResponseHead.h"

#include <charconv>

namespace net::detail {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

}  // namespace

bool HTTPResponseHead::readLine(std::string_view line) {
    if (line.starts_with("HTTP/")) {
        // A new block (after a 1xx answer, or the first one).
        headers_ = HTTPHeaders();
        lastHeaderName_.clear();
        statusCode_ = 0;
        auto space = line.find(' ');
        if (space != std::string_view::npos) {
            std::string_view rest = line.substr(space + 1);
            int code = 0;
            std::size_t digits = 0;
            while (digits < rest.size() && digits < 3 && rest[digits] >= '0' && rest[digits] <= '9') {
                code = code * 10 + (rest[digits] - '0');
                ++digits;
            }
            // "HTTP/2 200" gives 200, while "HTTP/1.1 20" has too few digits and leaves 0.
            if (digits == 3) statusCode_ = code;
        }
        return false;
    }
    std::string_view content = trim(line);
    // The blank line after a 103 gives false, so the caller reads on; after a 200, or a status
    // left at 0, it gives true.
    if (content.empty()) return !(statusCode_ >= 100 && statusCode_ < 200);
    if ((line.front() == ' ' || line.front() == '\t') && !lastHeaderName_.empty()) {
        auto previous = headers_.value(lastHeaderName_).value_or("");
        headers_.set(lastHeaderName_, previous + " " + std::string(content));
        return false;
    }
    auto colon = content.find(':');
    if (colon == std::string_view::npos) return false;
    std::string name(trim(content.substr(0, colon)));
    headers_.add(name, trim(content.substr(colon + 1)));
    lastHeaderName_ = std::move(name);
    return false;
}

std::optional<std::int64_t> HTTPResponseHead::announcedContentLength() const {
    auto announced = headers_.value("Content-Length");
    if (!announced) return std::nullopt;
    std::string_view text = trim(*announced);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the text: "12abc", "-5" and a value past 64 bits each give nullopt.
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

}  // namespace net::detail
