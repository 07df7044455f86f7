/*
 * Helpers for UTF-8 text: validation and repair, escaping for display and for URLs, case and
 * search folding, trimming, splitting, number parsing and placeholder filling. Work that depends
 * on Unicode properties walks code points with ICU's macros or goes through icu::UnicodeString and
 * back; searching, splitting and replacing work on bytes. Failure shows in the result: an empty
 * optional for a bad escape or format, the unfolded text when ICU fails during folding, a clamped
 * number on overflow.
 */
#include "platform/foundation/StringUtilities.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "platform/foundation/ICUStringsInternal.h"

namespace ns {
namespace {

using internal::fromUnicode;
using internal::toUnicode;

// Calls `visit(bytes, codePoint)` for each UTF-8 sequence of the text in order; a sequence that is
// not valid UTF-8 comes with a negative code point.
template <class Visit>
void forEachUTF8Sequence(std::string_view text, Visit&& visit) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        // `i` now stands just past the sequence, so the visits together cover the text without
        // gaps, malformed bytes included, and a visitor can rebuild it.
        visit(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)), c);
    }
}

// The length is passed along because a view need not end in a zero unit.
icu::UnicodeString unicodeOf(std::u16string_view units) {
    return icu::UnicodeString(units.data(), static_cast<int32_t>(units.size()));
}

std::u16string unitsOf(const icu::UnicodeString& text) {
    return std::u16string(text.getBuffer(), static_cast<std::size_t>(text.length()));
}

// Tab is a control character, not a space separator, so it is named apart. A no-break space
// (U+00A0) and an ideographic space (U+3000) count as blank too.
bool isBlank(UChar32 c) {
    if (c < 0x80) return c == 0x09 || c == 0x20;  // the only ASCII space separator is the space
    return u_charType(c) == U_SPACE_SEPARATOR;
}

// 0x0A to 0x0D covers line feed, vertical tab, form feed and carriage return. The other three are
// next line, line separator and paragraph separator, which are outside the category isBlank tests.
bool isBlankOrNewline(UChar32 c) {
    return isBlank(c) || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Moves `begin` forward and `end` back over the code points that `shouldTrim` accepts and copies
// what lies between. Malformed bytes count as content and stop the scan. Text made only of trimmed
// characters ends with begin == end and gives an empty string.
template <class Predicate>
std::string trimming(std::string_view text, Predicate shouldTrim) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = static_cast<int32_t>(text.size());
    int32_t begin = 0;
    while (begin < length) {
        int32_t next = begin;
        UChar32 c;
        U8_NEXT(s, next, length, c);
        if (c < 0 || !shouldTrim(c)) break;
        begin = next;
    }
    int32_t end = length;
    while (end > begin) {
        int32_t previous = end;
        UChar32 c;
        // Steps back one whole code point, with `begin` as the floor, so the two scans cannot
        // cross.
        U8_PREV(s, begin, previous, c);
        if (c < 0 || !shouldTrim(c)) break;
        end = previous;
    }
    return std::string(text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
}

// Code points of a small character set given as UTF-8 text.
std::vector<UChar32> codePointsOf(std::string_view set) {
    std::vector<UChar32> out;
    const auto* s = reinterpret_cast<const uint8_t*>(set.data());
    const int32_t length = static_cast<int32_t>(set.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c >= 0) out.push_back(c);
    }
    return out;
}

// Among the ASCII characters this leaves out are the space, '%', the double quote, the backslash
// and all brackets but the round ones.
bool isURLLegal(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    static constexpr std::string_view kMarks = "!#$&'()*+,-./:;=?@_~";
    return kMarks.find(static_cast<char>(c)) != std::string_view::npos;
}

// -1 marks a character that is no hex digit, so callers must test for it before combining two
// digits.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// High four bits first: 0xE9 splits into 14 and 9 and is written %E9.
void appendEscape(std::string& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

}  // namespace

bool isValidUTF8(std::string_view text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        // Runs of ASCII, the bulk of the feeds' text, are passed eight bytes at a time.
        while (length - i >= 8) {
            std::uint64_t word;
            std::memcpy(&word, s + i, sizeof word);
            // The mask picks the top bit of each of the eight bytes. One set bit means a non-ASCII
            // byte somewhere in the word, and the code below then steps up to it.
            if (word & 0x8080808080808080ULL) break;
            i += 8;
        }
        // The fast loop can end exactly at the end of the text, as with 16 ASCII bytes; without
        // this test s[i] would be read past it.
        if (i == length) break;
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

namespace {

std::string repairedUTF8(std::string_view text) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    // Repair can lengthen the text: a lone 0xFF is one byte, its replacement U+FFFD three. The
    // eight spare bytes absorb four such cases before the string must grow.
    out.reserve(text.size() + 8);
    forEachUTF8Sequence(text, [&](std::string_view bytes, UChar32 c) {
        if (c < 0) out += kReplacement;
        else out += bytes;
    });
    return out;
}

}  // namespace

std::string replacingInvalidUTF8(std::string_view text) {
    return isValidUTF8(text) ? std::string(text) : repairedUTF8(text);
}

// Well-formed text keeps its buffer by being moved; only text that needs repair is built anew.
std::string replacingInvalidUTF8(std::string&& text) {
    return isValidUTF8(text) ? std::move(text) : repairedUTF8(text);
}

namespace {
std::string hexEscape(const char* format, unsigned value) {
    char text[12];
    std::snprintf(text, sizeof text, format, value);
    return text;
}
}  // namespace

// Turns control characters and malformed bytes into visible escapes and passes other text through.
// The letter a, a line feed and the byte 0xFF come out as a\x0a\xff.
std::string printableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            out += byte == '\t' ? std::string("\\t") : hexEscape("\\x%02x", byte);
            ++i;
            continue;
        }
        // The length that the lead byte announces; 0 stands for a continuation byte (0x80 to
        // 0xBF), which cannot start a sequence.
        const std::size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 0;
        // Only the current byte is escaped before trying again at the next one, so a cut-off
        // sequence gives one escape per byte: E2 82 at the end becomes \xe2\x82.
        if (length == 0 || i + length > text.size() || !isValidUTF8(text.substr(i, length))) {
            out += hexEscape("\\x%02x", byte);
            ++i;
            continue;
        }
        if (byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            out += hexEscape("\\u%04x", static_cast<unsigned char>(text[i + 1]));  // U+0080 to U+009F
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}

std::u16string toUTF16(std::string_view text) { return unitsOf(toUnicode(text)); }

std::string fromUTF16(std::u16string_view units) { return fromUnicode(unicodeOf(units)); }

// Counts UTF-16 code units, not characters: an emoji above U+FFFF counts as two.
std::size_t utf16Length(std::string_view text) { return static_cast<std::size_t>(toUnicode(text).length()); }

namespace {
// ASCII text changes case byte by byte exactly as the root locale changes it; anything else goes
// through ICU.
bool isASCII(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}
}  // namespace

std::string lowercase(std::string_view text) {
    if (isASCII(text)) {
        std::string result(text);
        for (char& c : result) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return result;
    }
    // The root locale keeps the result the same whatever the user's language; Turkish rules would
    // turn "I" into a dotless i.
    return fromUnicode(toUnicode(text).toLower(icu::Locale::getRoot()));
}

std::string uppercase(std::string_view text) {
    if (isASCII(text)) {
        std::string result(text);
        for (char& c : result) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        return result;
    }
    // The result may be longer than the source: "ß" becomes "SS".
    return fromUnicode(toUnicode(text).toUpper(icu::Locale::getRoot()));
}

std::u16string lowercase(std::u16string_view units) {
    return unitsOf(unicodeOf(units).toLower(icu::Locale::getRoot()));
}

std::u16string uppercase(std::u16string_view units) {
    return unitsOf(unicodeOf(units).toUpper(icu::Locale::getRoot()));
}

// Reduces text to a form in which width, case and accents no longer matter: "CAFÉ" becomes "cafe".
// A match needs both the query and the searched text folded this way.
std::string foldForSearch(std::string_view text) {
    // ASCII has no width forms, marks or compositions: folding it is lowering its capitals.
    if (isASCII(text)) {
        std::string result(text);
        for (char& c : result) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return result;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    // One check covers all three lookups, since ICU functions return at once when `status` already
    // holds a failure.
    if (U_FAILURE(status)) return std::string(text);

    // Width: full-width and half-width forms become their ordinary letters.
    const icu::UnicodeString source = toUnicode(text);
    icu::UnicodeString narrowed;
    for (int32_t i = 0; i < source.length();) {
        const UChar32 c = source.char32At(i);
        // Moves two units past a surrogate pair, so the next read starts on a whole code point.
        i += U16_LENGTH(c);
        const auto kind = u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE);
        icu::UnicodeString decomposition;
        // Only width variants are decomposed. Compatibility decomposition of the whole text would
        // also change characters such as "²", which would become "2".
        if ((kind == U_DT_WIDE || kind == U_DT_NARROW) && nfkd->getDecomposition(c, decomposition)) {
            narrowed.append(decomposition);
        } else {
            narrowed.append(c);
        }
    }
    // Case before diacritics: folding can itself produce combining marks ("İ" gives "i" and a dot).
    narrowed.foldCase(U_FOLD_CASE_DEFAULT);
    // Splits accented letters into a base and its marks, "é" into "e" and U+0301, so that the loop
    // below can drop the marks alone.
    const icu::UnicodeString decomposed = nfd->normalize(narrowed, status);
    if (U_FAILURE(status)) return std::string(text);
    icu::UnicodeString bare;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        i += U16_LENGTH(c);
        if (u_charType(c) != U_NON_SPACING_MARK) bare.append(c);
    }
    // Puts back together what the decomposition split but the loop kept, such as Hangul syllables,
    // which were taken apart into single jamo.
    const icu::UnicodeString composed = nfc->normalize(bare, status);
    if (U_FAILURE(status)) return std::string(text);
    return fromUnicode(composed);
}

// Full case folding makes "straße" and "STRASSE" the same, while "e" and "é" stay different. The
// order is that of code units, not of any language's alphabet.
ComparisonResult caseInsensitiveCompare(std::string_view a, std::string_view b) {
    const int8_t order = toUnicode(a).caseCompare(toUnicode(b), U_FOLD_CASE_DEFAULT);
    if (order < 0) return ComparisonResult::Ascending;
    if (order > 0) return ComparisonResult::Descending;
    return ComparisonResult::Same;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return caseInsensitiveCompare(a, b) == ComparisonResult::Same;
}

// Decides per code point but escapes per byte, so "é" becomes %C3%A9. Existing escapes are not
// recognised: unless '%' is to be left alone, "%20" becomes "%2520".
std::string addingPercentEscapes(std::string_view text, std::string_view charactersToEscape,
                                 std::string_view charactersToLeaveUnescaped) {
    const std::vector<UChar32> toEscape = codePointsOf(charactersToEscape);
    const std::vector<UChar32> toLeave = codePointsOf(charactersToLeaveUnescaped);
    auto in = [](const std::vector<UChar32>& set, UChar32 c) { return std::find(set.begin(), set.end(), c) != set.end(); };

    std::string out;
    out.reserve(text.size());
    forEachUTF8Sequence(text, [&](std::string_view bytes, UChar32 c) {
        bool keep = false;
        // The set to escape is tested first, so a character in both sets is escaped. Malformed
        // bytes have a negative `c` and are escaped whatever the sets say.
        if (c >= 0 && !in(toEscape, c)) keep = in(toLeave, c) || (c < 0x80 && c != '%' && isURLLegal(static_cast<unsigned char>(c)));
        for (char byte : bytes) {
            if (keep) out += byte;
            else appendEscape(out, static_cast<std::uint8_t>(byte));
        }
    });
    return out;
}

// Decodes in one pass, so "%2541" gives "%41", not "A". A '+' stays a '+'.
std::optional<std::string> removingPercentEscapes(std::string_view text, std::string_view charactersToLeaveEscaped) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Two digits must follow the '%': "%4" fails here, while in "%41" the index i + 2 is the
        // last valid one.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        const char byte = static_cast<char>(high * 16 + low);
        // A protected character keeps its escape as written: with "/" in the set, "%2f" stays
        // "%2f". Only ASCII can be protected, as a single byte of a longer sequence is no
        // character.
        if (static_cast<unsigned char>(byte) < 0x80 && charactersToLeaveEscaped.find(byte) != std::string_view::npos) {
            out.append(text.substr(i, 3));
        } else {
            out += byte;
        }
        // Skips the two digits; the loop's own step passes the '%'.
        i += 2;
    }
    // Escapes can spell arbitrary bytes, so validity is known only once they are joined: "%C3%A9"
    // passes, "%C3" alone does not.
    if (!isValidUTF8(out)) return std::nullopt;
    return out;
}

std::string trimmingWhitespace(std::string_view text) { return trimming(text, isBlank); }

std::string trimmingWhitespaceAndNewlines(std::string_view text) { return trimming(text, isBlankOrNewline); }

// Gives one piece more than there are separators, empty ones included: "a,,b" gives "a", "" and
// "b", and an empty text gives one empty piece.
std::vector<std::string> split(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    if (separator.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t found = text.find(separator, start);
        if (found == std::string_view::npos) break;
        pieces.emplace_back(text.substr(start, found - start));
        start = found + separator.size();
    }
    pieces.emplace_back(text.substr(start));
    return pieces;
}

// Separators go only between pieces, so joining the result of `split` with the same separator
// restores the text.
std::string join(std::span<const std::string> pieces, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i) out += separator;
        out += pieces[i];
    }
    return out;
}

// An empty prefix matches nothing here, unlike in starts_with; hasSuffix and contains treat an
// empty argument the same way.
bool hasPrefix(std::string_view text, std::string_view prefix) { return !prefix.empty() && text.starts_with(prefix); }

bool hasSuffix(std::string_view text, std::string_view suffix) { return !suffix.empty() && text.ends_with(suffix); }

bool contains(std::string_view text, std::string_view part) {
    return !part.empty() && text.find(part) != std::string_view::npos;
}

// Works from left to right without overlaps: replacing "aa" by "b" in "aaa" gives "ba".
std::string replacingOccurrences(std::string_view text, std::string_view target, std::string_view replacement) {
    if (target.empty()) return std::string(text);
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t found = text.find(target, start);
        if (found == std::string_view::npos) break;
        out.append(text.substr(start, found - start));
        out.append(replacement);
        // The search goes on in the source text, so a replacement that contains the target is not
        // replaced again.
        start = found + target.size();
    }
    out.append(text.substr(start));
    return out;
}

// Reads leading digits and ignores what follows: "12abc" gives 12. Text without a leading number
// gives 0, which cannot be told from a real zero.
std::int64_t integerValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // The magnitude, held at 2^63 once past it: the most negative value's, one past the most positive.
    constexpr std::uint64_t kCap = std::uint64_t{1} << 63;
    std::uint64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const auto digit = static_cast<std::uint64_t>(text[i] - '0');
        // The test is made before multiplying, so the product cannot wrap. Once at the cap, the
        // magnitude stays there for each further digit.
        magnitude = magnitude > (kCap - digit) / 10 ? kCap : magnitude * 10 + digit;
    }
    // 2^63 does not fit a positive int64, so the most negative value is returned directly instead
    // of by negation.
    if (negative) return magnitude == kCap ? INT64_MIN : -static_cast<std::int64_t>(magnitude);
    return magnitude >= kCap ? INT64_MAX : static_cast<std::int64_t>(magnitude);
}

// Clamps instead of cutting off high bits: "3000000000" gives 2147483647.
std::int32_t intValue(std::string_view text) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(integerValue(text), INT32_MIN, INT32_MAX));
}

namespace {

// The length of the conversion that `rest` starts with: "@", or for integers "i", "d", "li" or
// "ld"; 0 when it starts with none.
std::size_t conversionLength(std::string_view rest, bool integers) {
    if (!integers) return rest.starts_with('@') ? 1 : 0;
    const std::size_t length = rest.starts_with('l') ? 1 : 0;
    return rest.size() > length && (rest[length] == 'i' || rest[length] == 'd') ? length + 1 : 0;
}

// Replaces each placeholder by an argument, in order or by position, and gives no result for an
// unknown conversion or a missing argument. Surplus arguments are ignored, and inserted text is
// not scanned for placeholders.
std::optional<std::string> fillPlaceholders(std::string_view format, std::span<const std::string> arguments, bool integers) {
    std::string out;
    std::size_t next = 0;  // the argument of the next placeholder without a position
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        const std::string_view rest = format.substr(i + 1);
        if (rest.starts_with('%')) {
            out += '%';
            i += 1;
        } else if (const std::size_t length = conversionLength(rest, integers)) {
            if (next >= arguments.size()) return std::nullopt;
            out += arguments[next++];
            i += length;
        } else if (rest.size() >= 3 && rest[0] >= '1' && rest[0] <= '9' && rest[1] == '$' &&
                   conversionLength(rest.substr(2), integers)) {
            // A position is one digit from 1 to 9 and leaves `next` alone: "%2$@ %@" with "a" and
            // "b" gives "b a".
            const std::size_t index = static_cast<std::size_t>(rest[0] - '1');
            if (index >= arguments.size()) return std::nullopt;
            out += arguments[index];
            // Passes the digit, the '$' and the conversion: 4 characters for "1$ld", with the '%'
            // left to the loop's step.
            i += 2 + conversionLength(rest.substr(2), integers);
        } else {
            return std::nullopt;
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> formatObjects(std::string_view format, std::span<const std::string> arguments) {
    return fillPlaceholders(format, arguments, false);
}

// The numbers become plain decimal text first, so "%d" and "%ld" print alike, and a width as in
// "%03d" gives no result.
std::optional<std::string> formatIntegers(std::string_view format, std::span<const long long> numbers) {
    std::vector<std::string> arguments;
    arguments.reserve(numbers.size());
    for (long long number : numbers) arguments.push_back(std::to_string(number));
    return fillPlaceholders(format, arguments, true);
}

}  // namespace ns
