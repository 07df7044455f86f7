/*
 * Checks URL texts, cuts them into parts and puts them together again. Every URL made here comes
 * out of `parse`, which tests the characters, asks libxml2 unless the text has a plain form, and
 * then copies the parts out from left to right. Resolving, file URLs and appending build a new
 * text and send it through `parse` again. When a path is changed in place, `rebuilt` makes the
 * full text from the parts, taking the authority from the old `string_`, so that must not be
 * replaced earlier.
 */
#include "platform/foundation/URL.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include <libxml/uri.h>

#include "platform/foundation/StringUtilities.h"

namespace ns {
namespace {

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The first position at or after `from` of a character of the small set, or npos: one pass over
// the text (find_first_of asks memchr once per character).
std::size_t findFirstOf(std::string_view text, std::string_view set, std::size_t from = 0) {
    for (std::size_t i = from; i < text.size(); ++i) {
        for (const char c : set) {
            if (text[i] == c) return i;
        }
    }
    return std::string_view::npos;
}

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isLegalCharacter(char c) {
    // The table is built at compile time. It is indexed through `unsigned char` because a plain
    // `char` may be negative for bytes above 127, which would read before the array; those bytes
    // are all illegal. "%" and brackets are missing since `hasLegalCharacters` handles them before
    // it asks here.
    static constexpr auto kLegal = [] {
        std::array<bool, 256> legal{};
        for (char l = 'a'; l <= 'z'; ++l) legal[static_cast<unsigned char>(l)] = true;
        for (char l = 'A'; l <= 'Z'; ++l) legal[static_cast<unsigned char>(l)] = true;
        for (char d = '0'; d <= '9'; ++d) legal[static_cast<unsigned char>(d)] = true;
        for (char o : std::string_view("-._~:/?#@!$&'()*+,;=")) legal[static_cast<unsigned char>(o)] = true;
        return legal;
    }();
    return kLegal[static_cast<unsigned char>(c)];
}

// Only characters of the URL set, whole escapes, one "#", and brackets only inside the authority.
bool hasLegalCharacters(std::string_view text) {
    bool seenFragment = false;
    std::size_t start = 0;
    const std::size_t colon = text.find(':');
    if (colon != std::string_view::npos && colon < findFirstOf(text, "/?#")) start = colon + 1;
    // Stays 0 without an authority, so that a bracket at any position is refused.
    std::size_t authorityEnd = 0;
    if (text.substr(start).starts_with("//")) {
        authorityEnd = std::min(findFirstOf(text, "/?#", start + 2), text.size());
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // Both digits must exist before they are read: in "a%2" the "%" is at 1, and 1 + 2
            // reaches the size 3, so the text is refused.
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
            i += 2;
        } else if (c == '[' || c == ']') {
            if (i >= authorityEnd) return false;
        } else if (c == '#') {
            if (seenFragment) return false;
            seenFragment = true;
        } else if (!isLegalCharacter(c)) {
            return false;
        }
    }
    return true;
}

// Whether libxml2's RFC 3986 reader is sure to take a text that `hasLegalCharacters` passed,
// without asking it: a scheme, "//", a host of letters, digits, dots and hyphens that begins with a
// letter (so it is never read as an IPv4 address), an optional port of at least one digit, then
// nothing or a path, query or fragment, whose legal characters all fit those parts.
bool isPlainHierarchical(std::string_view text) {
    std::size_t i = 0;
    if (text.empty() || !isAlpha(text[0])) return false;
    while (i < text.size() && (isAlpha(text[i]) || isDigit(text[i]) || text[i] == '+' || text[i] == '-' || text[i] == '.')) ++i;
    if (text.substr(i, 3) != "://") return false;
    i += 3;
    if (i >= text.size() || !isAlpha(text[i])) return false;
    while (i < text.size() && (isAlpha(text[i]) || isDigit(text[i]) || text[i] == '.' || text[i] == '-')) ++i;
    if (i < text.size() && text[i] == ':') {
        const std::size_t digits = ++i;
        while (i < text.size() && isDigit(text[i])) ++i;
        if (i == digits) return false;
    }
    return i == text.size() || text[i] == '/' || text[i] == '?' || text[i] == '#';
}

bool hasDotSegment(std::string_view path) {
    // Whole segments are compared, so "/a/../b" has one and "/a..b" has none.
    for (const std::string& segment : split(path, "/")) {
        if (segment == "." || segment == "..") return true;
    }
    return false;
}

// RFC 3986 dot-segment removal on an absolute path, which xmlBuildURI leaves to the caller when the
// reference itself is an absolute path.
std::string removingDotSegments(const std::string& path) {
    if (!hasDotSegment(path)) return path;
    // `xmlNormalizeURIPath` rewrites its argument in place, hence the private copy; should the
    // copy or the call fail, the path is returned as it came.
    std::unique_ptr<char, decltype(&std::free)> copy(strdup(path.c_str()), &std::free);
    if (!copy || xmlNormalizeURIPath(copy.get()) != 0) return path;
    std::string normalized = copy.get();
    // The path follows an authority or scheme when the text is rebuilt, so it has to stay
    // absolute.
    if (normalized.empty() || normalized[0] != '/') normalized.insert(0, "/");
    return normalized;
}

}  // namespace

std::optional<URL> URL::parse(std::string text) {
    if (text.empty() || !hasLegalCharacters(text)) return std::nullopt;
    // The character test must come first, as the short check looks no further than the start of
    // the path, query or fragment. libxml2's result is used only as a yes or no; the parts are cut
    // out below, and 1 asks it to leave escapes undecoded.
    if (!isPlainHierarchical(text)) {
        xmlURIPtr checked = xmlParseURIRaw(text.c_str(), 1);
        if (!checked) return std::nullopt;
        xmlFreeURI(checked);
    }

    URL url;
    // `rest` and `authority` are views into `text`, so `text` must stay unchanged until the last
    // part has been copied.
    std::string_view rest = text;
    // scheme ":" — the first ":" before any "/", "?" or "#".
    const std::size_t colon = rest.find(':');
    if (colon != std::string_view::npos && colon > 0 && colon < findFirstOf(rest, "/?#")) {
        url.scheme_ = std::string(rest.substr(0, colon));
        rest.remove_prefix(colon + 1);
    }
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t end = std::min(findFirstOf(rest, "/?#"), rest.size());
        std::string_view authority = rest.substr(0, end);
        url.hasAuthority_ = true;
        // Kept as an offset rather than a view, so it remains good when the text is moved or the
        // URL copied.
        url.authorityStart_ = static_cast<std::size_t>(authority.data() - text.data());
        url.authorityLength_ = authority.size();
        rest.remove_prefix(end);

        const std::size_t at = authority.rfind('@');
        if (at != std::string_view::npos) {
            const std::string_view userInfo = authority.substr(0, at);
            const std::size_t separator = userInfo.find(':');
            url.user_ = std::string(userInfo.substr(0, separator));
            if (separator != std::string_view::npos) url.password_ = std::string(userInfo.substr(separator + 1));
            authority.remove_prefix(at + 1);
        }
        std::string_view portText;
        // An IPv6 host has colons of its own, so the port is looked for only after the "]":
        // "[::1]:80" gives host "::1" and port 80.
        if (authority.starts_with('[')) {
            const std::size_t close = authority.find(']');
            if (close == std::string_view::npos) return std::nullopt;
            url.host_ = std::string(authority.substr(1, close - 1));
            std::string_view after = authority.substr(close + 1);
            if (!after.empty() && !after.starts_with(':')) return std::nullopt;
            if (!after.empty()) portText = after.substr(1);
        } else {
            const std::size_t portColon = authority.find(':');
            url.host_ = std::string(authority.substr(0, portColon));
            if (portColon != std::string_view::npos) portText = authority.substr(portColon + 1);
        }
        // A ":" with nothing after it is accepted and leaves the port nil.
        if (!portText.empty()) {
            // Five digits make at most 99999, so the sum cannot overflow an `int` before the range
            // is checked.
            if (portText.size() > 5) return std::nullopt;
            int port = 0;
            for (char c : portText) {
                if (c < '0' || c > '9') return std::nullopt;
                port = port * 10 + (c - '0');
            }
            if (port > 65535) return std::nullopt;
            url.port_ = port;
        }
    }
    const std::size_t pathEnd = std::min(findFirstOf(rest, "?#"), rest.size());
    url.path_ = std::string(rest.substr(0, pathEnd));
    rest.remove_prefix(pathEnd);
    if (rest.starts_with('?')) {
        const std::size_t end = std::min(rest.find('#'), rest.size());
        // `end` counts the "?" as well, hence the - 1: in "?a=1#x" it is 4, and three characters
        // from 1 give "a=1". A lone "?" gives an empty query, not nil, so `rebuilt` writes it
        // back.
        url.query_ = std::string(rest.substr(1, end - 1));
        rest.remove_prefix(end);
    }
    if (rest.starts_with('#')) url.fragment_ = std::string(rest.substr(1));
    // Moved only now, when no view into it is used any more.
    url.string_ = std::move(text);
    return url;
}

std::string URL::rebuilt() const {
    std::string out;
    if (scheme_) out += *scheme_ + ":";
    if (hasAuthority_) out += "//" + string_.substr(authorityStart_, authorityLength_);
    out += path_;
    if (query_) out += "?" + *query_;
    if (fragment_) out += "#" + *fragment_;
    return out;
}

std::optional<URL> URL::withString(std::string_view text) { return parse(std::string(text)); }

std::optional<URL> URL::withStringRelativeTo(std::string_view text, const URL& base) {
    auto reference = parse(std::string(text));
    // `parse` gives nil for an empty text too, but that one goes on to libxml2; from here on
    // `reference` may be nil and is tested before each use.
    if (!reference && !text.empty()) return std::nullopt;
    // An absolute text never looks at the base, so it works even with a base that has no scheme.
    if (reference && reference->scheme_) return reference;
    if (!base.scheme_) return std::nullopt;

    const std::string referenceText(text);
    xmlChar* built = xmlBuildURI(reinterpret_cast<const xmlChar*>(referenceText.c_str()),
                                 reinterpret_cast<const xmlChar*>(base.string_.c_str()));
    if (!built) return std::nullopt;
    std::string resolvedText(reinterpret_cast<const char*>(built));
    // The buffer belongs to libxml2 and is released with its own function, after the copy above.
    xmlFree(built);

    auto resolved = parse(std::move(resolvedText));
    if (!resolved) return std::nullopt;
    if (reference && !reference->path_.empty() && resolved->path_.starts_with('/')) {
        std::string normalized = removingDotSegments(resolved->path_);
        if (normalized != resolved->path_) {
            resolved->path_ = std::move(normalized);
            resolved->string_ = resolved->rebuilt();
        }
    }
    return resolved;
}

URL URL::fileURLWithPath(std::string_view path) {
    std::error_code error;
    std::filesystem::path absolute(path);
    if (absolute.is_relative()) absolute = std::filesystem::current_path(error) / absolute;
    // The overload with an error code does not throw; a path that does not exist counts as no
    // directory and gets no trailing "/".
    return fileURLWithPath(absolute.string(), std::filesystem::is_directory(absolute, error));
}

URL URL::fileURLWithPath(std::string_view path, bool isDirectory) {
    std::string absolute(path);
    if (!absolute.starts_with('/')) {
        std::error_code error;
        absolute = (std::filesystem::current_path(error) / absolute).string();
    }
    if (isDirectory && !absolute.ends_with('/')) absolute += '/';
    // In a file name "?" or "#" would begin a query or fragment, and `parse` refuses brackets
    // after the authority, so these are named for escaping.
    if (auto url = parse("file://" + addingPercentEscapes(absolute, "?#[]"))) return *url;
    return *parse("file:///");
}

std::string URL::path() const {
    std::string decoded = removingPercentEscapes(path_).value_or(path_);
    // The size test keeps the root "/" from becoming empty.
    if (decoded.size() > 1 && decoded.ends_with('/')) decoded.pop_back();
    return decoded;
}

// The scheme is stored as written, so "FILE" has to be lowered before comparing.
bool URL::isFileURL() const { return scheme_ && lowercase(*scheme_) == "file"; }

std::string URL::lastPathComponent() const {
    const std::string full = path();
    if (full.empty() || full == "/") return full;
    const std::size_t slash = full.rfind('/');
    return slash == std::string::npos ? full : full.substr(slash + 1);
}

std::string URL::pathExtension() const {
    const std::string last = lastPathComponent();
    const std::size_t dot = last.rfind('.');
    // A leading dot marks no extension: ".profile" gives an empty text, while "a.tar.gz" gives
    // "gz".
    if (dot == std::string::npos || dot == 0) return {};
    return last.substr(dot + 1);
}

URL URL::appendingPathComponent(std::string_view component) const {
    URL url = *this;
    if (url.path_.empty()) {
        if (url.hasAuthority_) url.path_ = "/";
    } else if (!url.path_.ends_with('/')) {
        url.path_ += '/';
    }
    url.path_ += addingPercentEscapes(component, "?#[]");
    if (auto parsed = parse(url.rebuilt())) return *parsed;
    return *this;
}

}  // namespace ns
