/*
 * Provides string helpers for folder paths, URL escaping, entity decoding and lenient number
 * reading. Paths and escaping are handed to the file manager and the toolkit, while decoding and
 * number reading are done here. The entity decoder copies plain text in runs and, at each "&",
 * tries the named table, then a numeric reference, and finally keeps the character as it stands.
 */
#include "Classes/additions/NSString+KPLAdditions.h"

#include <cstdint>
#include <utility>

#include "platform/foundation/FileManager.h"
#include "toolkit/utilities/JXK.h"

namespace KPLAdditions {

std::string documentsPath() { return ns::FileManager::defaultManager()->documentsDirectory(); }

std::string cachesPath() { return ns::FileManager::defaultManager()->cachesDirectory(); }

std::string stringByReversing(std::string_view string) {
    return *JXK::string(string, JXKStringTransformReverse);
}

std::string stringByURLEncoding(std::string_view string) {
    return *JXK::string(string, JXKStringTransformURLEscape);
}

std::optional<std::string> stringByURLDecoding(std::string_view string) {
    return JXK::string(string, JXKStringTransformURLUnescape);
}

namespace {

// Tried in this order, each with its ";". A trailing blank belongs to the replacement.
constexpr std::pair<std::string_view, std::string_view> kNamedEntities[] = {
    {"&amp;", "&"},
    {"&apos;", "' "},
    {"&quot;", "\""},
    {"&lt;", "<"},
    {"&gt;", "> "},
    {"&egrave;", "\u00e8 "},
    {"&eacute;", "\u00e9 "},
    {"&agrave;", "\u00e0 "},
    {"&aacute;", "\u00e1 "},
    {"&ograve;", "\u00f2 "},
    {"&oacute;", "\u00f3 "},
    {"&Oacute;", "\u00d3 "},
    {"&ugrave;", "\u00f9 "},
    {"&igrave;", "\u00ec "},
    {"&deg;", "\u00b0"},
    {"&ndash;", "-"},
    {"&nbsp;", " "},
    {"&lsquo;", "\u2018"},
    {"&rsquo;", "\u2019 "},
    {"&ldquo;", "\u201c"},
    {"&rdquo;", "\u201d "},
    {"&laquo;", "\u00ab"},
    {"&raquo;", "\u00bb "},
    {"&ccedil;", "\u00e7"},
    {"&hellip;", "..."},
    {"&shy;", "-"},
};

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Expects a character that isHexDigit accepts; anything else would fall through to the upper-case
// branch and give a meaningless number.
int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// Writes one to four bytes depending on the size of the code point. U+00E8 takes the second
// branch: its top bits give 0xC3 and its low six bits give 0xA8. The caller has to rule out
// surrogates and values above 0x10FFFF, as nothing is checked here.
void appendUTF8(std::string& out, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

// Decodes the numeric reference "&#..." at `pos`: appends its character and answers the position
// after it (its ";" included when there is one), or answers nothing when it is no character.
std::optional<std::size_t> decodeNumericReference(std::string_view s, std::size_t pos, std::string& out) {
    // Steps over the "&#" that the caller has already matched.
    std::size_t p = pos + 2;
    const bool hex = p < s.size() && (s[p] == 'x' || s[p] == 'X');
    if (hex) ++p;
    const std::size_t digitsStart = p;
    std::uint32_t value = 0;
    bool tooLarge = false;
    while (p < s.size() && (hex ? isHexDigit(s[p]) : (s[p] >= '0' && s[p] <= '9'))) {
        // Once the value passes 0x10FFFF it is no longer updated, so a long run of digits cannot
        // wrap round to a valid character. The largest value reached, 0x10FFFF * 16 + 15, still
        // fits 32 bits. The remaining digits are still stepped over.
        if (!tooLarge) {
            value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digitValue(s[p]));
            tooLarge = value > 0x10FFFF;
        }
        ++p;
    }
    // Every refusal happens before anything is appended, so the caller can keep the "&" as text
    // without undoing output.
    if (p == digitsStart || tooLarge || value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    appendUTF8(out, value);
    if (p < s.size() && s[p] == ';') ++p;
    return p;
}

}  // namespace

// Makes a single pass and does not scan its own output again: "&amp;lt;" becomes "&lt;", not "<".
// Each round moves the position past at least one character, which guarantees the loop ends.
std::string stringByDecodingXMLEntitiesAppendingSpace(std::string_view string) {
    if (string.find('&') == std::string_view::npos) return std::string(string);
    std::string result;
    result.reserve(string.size() + string.size() / 4);
    std::size_t pos = 0;
    while (pos < string.size()) {
        const std::size_t amp = string.find('&', pos);
        // When no "&" is left, the length computed from npos is huge and substr cuts it to the end
        // of the text, so the tail is copied before the loop stops.
        result.append(string.substr(pos, amp - pos));
        if (amp == std::string_view::npos) break;
        pos = amp;
        const std::string_view rest = string.substr(pos);

        bool decoded = false;
        for (const auto& [entity, replacement] : kNamedEntities) {
            // The match is case-sensitive and includes the ";", so "&Oacute;" and "&oacute;" stay
            // distinct and "&lt" without its ";" is not decoded.
            if (rest.starts_with(entity)) {
                result.append(replacement);
                pos += entity.size();
                decoded = true;
                break;
            }
        }
        if (!decoded && rest.starts_with("&#")) {
            if (std::optional<std::size_t> next = decodeNumericReference(string, pos, result)) {
                pos = *next;
                decoded = true;
            }
        }
        if (!decoded) {
            // Not an entity we decode: the "&" is kept and the text after it is scanned as text,
            // so it stands as it was and an entity that follows is still decoded.
            result.push_back('&');
            // Only the "&" is passed, so "a & b &lt;" gives "a & b <".
            ++pos;
        }
    }
    return result;
}

std::int32_t intValue(std::string_view string) {
    std::size_t i = 0;
    while (i < string.size() && (string[i] == ' ' || string[i] == '\t' || string[i] == '\n' || string[i] == '\r')) ++i;
    bool negative = false;
    if (i < string.size() && (string[i] == '-' || string[i] == '+')) negative = string[i++] == '-';
    long long value = 0;
    for (; i < string.size() && string[i] >= '0' && string[i] <= '9'; ++i) {
        value = value * 10 + (string[i] - '0');
        // Holding the magnitude at 2147483648 keeps the next multiplication far from overflow
        // however many digits follow. That value is one above the positive limit, so that
        // "-2147483648" comes out exactly; for a positive number the check after the sign lowers
        // it to 2147483647.
        if (value > 2147483648LL) value = 2147483648LL;
    }
    if (negative) value = -value;
    if (value > 2147483647LL) value = 2147483647LL;
    return static_cast<std::int32_t>(value);
}

}  // namespace KPLAdditions
