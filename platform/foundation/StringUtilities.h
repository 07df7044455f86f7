#pragma once
// Text helpers on UTF-8 std::string, the stand-in for the platform's string methods: UTF-16 length
// and units, case mapping and folding (ICU), percent escaping, trimming, splitting, prefixes,
// replacing and "%@" formatting. Free functions in namespace ns; all are thread-safe.
// Keeps of the original: lengths and indexes count UTF-16 units; case mapping is locale-independent
// (full mapping: "ß" upper-cases to "SS"); an empty prefix or suffix never matches; escaping follows
// the URL-legal set of RFC 2396 ("#" kept), UTF-8, and unescaping fails on a malformed escape.
// Differs: text that is not valid UTF-8 is read with U+FFFD for each bad sequence (no exception).
// Left out: locale-aware comparison, regular expressions, scanners.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Date.h"

namespace ns {

// --- UTF-8 and UTF-16

bool isValidUTF8(std::string_view text);
// The text as it is when it is valid UTF-8; otherwise a copy in which each invalid sequence is
// U+FFFD (the replacement character), as text from a feed enters the model.
std::string replacingInvalidUTF8(std::string_view text);
std::string replacingInvalidUTF8(std::string&& text);
// UTF-16 form of the text; each invalid UTF-8 sequence becomes U+FFFD.
std::u16string toUTF16(std::string_view text);
// UTF-8 form of UTF-16 units; each unpaired surrogate becomes U+FFFD.
std::string fromUTF16(std::u16string_view units);
// The number of UTF-16 units (the platform's string length).
std::size_t utf16Length(std::string_view text);

// The text as a terminal or a log can show it: every control character escaped ("\t", "\x1b",
// C1 ones as "\u009b") and every byte that is not part of valid UTF-8 as "\xNN"; the rest, any
// script's letters, as it is.
std::string printableText(std::string_view text);

// --- Case

std::string lowercase(std::string_view text);
std::string uppercase(std::string_view text);
// Case mapping on UTF-16 units; an unpaired surrogate is kept as it is, so a string cut between the
// two halves of a pair can be mapped and joined again.
std::u16string lowercase(std::u16string_view units);
std::u16string uppercase(std::u16string_view units);
// Folded for search: case-, diacritic- and width-insensitive together, no locale ("Ä" and "ａ"
// both give "a", "Straße" gives "strasse"). Two texts that should match compare equal once folded.
std::string foldForSearch(std::string_view text);
// Ordering of the case-folded texts, by UTF-16 unit.
ComparisonResult caseInsensitiveCompare(std::string_view a, std::string_view b);
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// --- Percent escaping (URLs)

// The text with every byte outside the URL-legal characters escaped as "%XX" (UTF-8, upper-case
// hex), and besides them every character of `charactersToEscape`; characters of
// `charactersToLeaveUnescaped` stay as they are. The URL-legal characters are the letters, digits
// and "!#$&'()*+,-./:;=?@_~"; "%" is always escaped unless left unescaped explicitly.
std::string addingPercentEscapes(std::string_view text, std::string_view charactersToEscape = {},
                                 std::string_view charactersToLeaveUnescaped = {});
// Every "%XX" escape replaced by its byte, except escapes of the ASCII characters in `charactersToLeaveEscaped`;
// nil when an escape is malformed ("%zz", a "%" without two hex digits) or the bytes are not UTF-8.
std::optional<std::string> removingPercentEscapes(std::string_view text, std::string_view charactersToLeaveEscaped = {});

// --- Trimming, splitting, searching

// Blanks: tab and the Unicode space separators. Newlines: U+000A to U+000D, U+0085, U+2028, U+2029.
std::string trimmingWhitespace(std::string_view text);
std::string trimmingWhitespaceAndNewlines(std::string_view text);
// The pieces between occurrences of the separator, empty ones included ("a,,b" gives "a", "", "b");
// an empty separator gives the whole text as the one piece.
std::vector<std::string> split(std::string_view text, std::string_view separator);
std::string join(std::span<const std::string> pieces, std::string_view separator);
// An empty prefix, suffix or part never matches.
bool hasPrefix(std::string_view text, std::string_view prefix);
bool hasSuffix(std::string_view text, std::string_view suffix);
bool contains(std::string_view text, std::string_view part);
// Every occurrence replaced, left to right, without rescanning replacements; an empty target changes nothing.
std::string replacingOccurrences(std::string_view text, std::string_view target, std::string_view replacement);

// --- Numbers

// The integer a text begins with, as the platform's string reads it: leading blanks and line
// breaks, an optional sign, then the digits up to the first other character ("45+2" is 45, "abc"
// and "" are 0). Saturates at the type's range instead of overflowing.
std::int64_t integerValue(std::string_view text);
std::int32_t intValue(std::string_view text);

// --- Formatting

// Fills "%@" placeholders in order and "%1$@" ... "%9$@" by position; "%%" is a percent sign.
// Nil when the format holds any other "%" sequence or names an argument that is missing.
std::optional<std::string> formatObjects(std::string_view format, std::span<const std::string> arguments);
// The same for integers: "%i", "%d", "%li", "%ld" in order, "%1$i" ... "%9$ld" by position.
std::optional<std::string> formatIntegers(std::string_view format, std::span<const long long> numbers);

}  // namespace ns
