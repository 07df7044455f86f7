/*
 * Turns JSON values that arrive as numbers or text into integers and flags, and keeps a parse
 * error apart from a root of the wrong kind.
 */
#include "Classes/operations/KPLFeedValueReader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "platform/foundation/StringUtilities.h"

namespace KPLFeedValueReader {

namespace {

// Converting a double outside the range of int is undefined in C++, so NaN and both limits are
// settled before the cast: 3e9 becomes INT_MAX, -2.7 becomes -2.
int saturated(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

int leadingInteger(std::string_view text) { return ns::intValue(text); }

int integerOfNumber(const ns::JSONElement& value) { return saturated(value.doubleValue().value_or(0)); }

std::optional<bool> flagOf(const ns::JSONElement& value) {
    if (value.isNumber()) return value.doubleValue().value_or(0) != 0;
    auto s = value.string();
    if (!s) return std::nullopt;
    std::size_t i = 0;
    while (i < s->size() && ((*s)[i] == ' ' || (*s)[i] == '\t' || (*s)[i] == '\n' || (*s)[i] == '\r')) ++i;
    if (i < s->size() && ((*s)[i] == '-' || (*s)[i] == '+')) ++i;
    while (i < s->size() && (*s)[i] == '0') ++i;
    if (i >= s->size()) return false;
    // The first character after blanks, sign and zeros decides alone: "007" is true through its 7,
    // "0.5" is false through its point.
    const char c = (*s)[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

bool hasDictionaryRoot(const ns::Result<ns::JSONDocument>& json, std::optional<ns::Error>& error) {
    if (!json.ok()) {
        error = json.error();
        return false;
    }
    return json->root().isDictionary();
}

}  // namespace KPLFeedValueReader
