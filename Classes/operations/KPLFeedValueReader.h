#pragma once
// KPLFeedValueReader: how the live feeds' decoders read a JSON value that may come as a number or
// as text (scores, minutes, flags) or that must be a string. Thread-safe.
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/JSONDocument.h"

namespace KPLFeedValueReader {

// The readers of the values every commentary line has are inline: the decoders read several per line.

// The string, or nil for any other kind.
inline std::optional<std::string> stringOf(const ns::JSONElement& value) {
    if (auto s = value.string()) return std::string(*s);
    return std::nullopt;
}

// The integer at the start of a string as the platform reads it (ns::intValue): leading blanks, an
// optional sign, digits ("45+" is 45, "abc" is 0). Saturates instead of overflowing.
int leadingInteger(std::string_view text);

// A number read as an integer: truncated, saturated, NaN as 0.
int integerOfNumber(const ns::JSONElement& value);

// A number, or a string read as an integer (0 when it is not one); nil for any other kind.
inline std::optional<int> integerOf(const ns::JSONElement& value) {
    if (auto s = value.string()) return leadingInteger(*s);
    if (value.isNumber()) return integerOfNumber(value);
    return std::nullopt;
}

// A number, or a string that is not empty, read as an integer; nil otherwise.
inline std::optional<int> numberOrTextOf(const ns::JSONElement& value) {
    if (auto s = value.string()) return s->empty() ? std::nullopt : std::optional<int>(leadingInteger(*s));
    if (value.isNumber()) return integerOfNumber(value);
    return std::nullopt;
}

// The truth value of a number (non-zero) or of a string (Y, y, T, t or a digit 1-9 after leading
// blanks, an optional sign and zeros); nil for any other kind.
std::optional<bool> flagOf(const ns::JSONElement& value);

// Whether a feed read as JSON has a dictionary at its root. Bytes that are no JSON at all put the
// reader's error in `error`; a root of another kind leaves `error` as it is.
bool hasDictionaryRoot(const ns::Result<ns::JSONDocument>& json, std::optional<ns::Error>& error);

}  // namespace KPLFeedValueReader
