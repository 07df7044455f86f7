#include "platform/foundation/Value.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace ns {
namespace {

// Skips blanks, one sign and leading zeros, then decides on the single character left: "-007" is
// true through its 7, "no" is false, and so is "0.5", which stops at the point.
bool isTrueWord(std::string_view s) {
    // The platform reads a string's boolValue from its first non-blank character.
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n')) ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    while (i < s.size() && s[i] == '0') ++i;
    // Nothing is left of an empty or blank string, or of one such as "000".
    if (i >= s.size()) return false;
    const char c = s[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// Casting a double outside the integer's range is undefined, so the limits are tested first. Both
// constants are 2^63 in size; the largest int64 is 2^63 - 1, which a double can't hold, hence
// `>=`. Infinities land on the limits, and the cast drops the fraction: -2.7 gives -2.
std::int64_t clampToInt64(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

}  // namespace

std::optional<bool> Value::boolValue() const {
    switch (type()) {
        case Type::Bool: return std::get<bool>(storage_);
        case Type::Integer: return std::get<std::int64_t>(storage_) != 0;
        // NaN differs from 0.0 and so reads as true, although `integerValue` turns it into 0.
        case Type::Real: return std::get<double>(storage_) != 0.0;
        default: return std::nullopt;
    }
}

std::optional<std::int64_t> Value::integerValue() const {
    switch (type()) {
        case Type::Bool: return std::get<bool>(storage_) ? 1 : 0;
        case Type::Integer: return std::get<std::int64_t>(storage_);
        case Type::Real: return clampToInt64(std::get<double>(storage_));
        default: return std::nullopt;
    }
}

std::optional<double> Value::doubleValue() const {
    switch (type()) {
        case Type::Bool: return std::get<bool>(storage_) ? 1.0 : 0.0;
        case Type::Integer: return static_cast<double>(std::get<std::int64_t>(storage_));
        case Type::Real: return std::get<double>(storage_);
        default: return std::nullopt;
    }
}

std::optional<ns::Date> Value::date() const {
    if (auto d = std::get_if<ns::Date>(&storage_)) return *d;
    return std::nullopt;
}

std::shared_ptr<Object> Value::object() const {
    if (auto o = std::get_if<std::shared_ptr<Object>>(&storage_)) return *o;
    return nullptr;
}

// The fallback serves only types that are neither number nor string: a string without a true word
// gives false, even when the fallback is true.
bool Value::toBool(bool fallback) const {
    if (auto b = boolValue()) return *b;
    if (auto s = string()) return isTrueWord(*s);
    return fallback;
}

std::int64_t Value::toInteger(std::int64_t fallback) const {
    if (auto i = integerValue()) return *i;
    if (auto s = string()) {
        const char* begin = s->c_str();
        char* end = nullptr;
        const double d = std::strtod(begin, &end);
        // `strtod` leaves `end` at `begin` when it finds no number, and the result is then 0, not
        // the fallback. Trailing text is ignored: "3.9 km" gives 3.
        return end == begin ? 0 : clampToInt64(d);
    }
    return fallback;
}

double Value::toDouble(double fallback) const {
    if (auto d = doubleValue()) return *d;
    if (auto s = string()) {
        const char* begin = s->c_str();
        char* end = nullptr;
        const double d = std::strtod(begin, &end);
        return end == begin ? 0.0 : d;
    }
    return fallback;
}

std::optional<std::string> Value::toString() const {
    switch (type()) {
        case Type::String: return std::get<std::string>(storage_);
        case Type::Bool: return std::string(std::get<bool>(storage_) ? "1" : "0");
        case Type::Integer: return std::to_string(std::get<std::int64_t>(storage_));
        case Type::Real: {
            std::ostringstream out;
            out.precision(17);
            out << std::get<double>(storage_);
            // Shortest form that reads back: try fewer digits first.
            for (int p = 1; p <= 17; ++p) {
                std::ostringstream shorter;
                shorter.precision(p);
                shorter << std::get<double>(storage_);
                // The first precision whose text parses back to the same double wins: 0.1 stops at
                // one digit, where 17 digits would print 0.10000000000000001.
                if (std::strtod(shorter.str().c_str(), nullptr) == std::get<double>(storage_)) return shorter.str();
            }
            // NaN ends here, since it never equals itself and so passes no round trip.
            return out.str();
        }
        default: return std::nullopt;
    }
}

// Lives until the program ends, so the references that the lookups return for a miss stay valid.
const Value& Value::null() {
    static const Value value;
    return value;
}

const Value& Value::operator[](std::string_view key) const {
    if (auto d = dictionary()) {
        auto it = d->find(key);
        if (it != d->end()) return it->second;
    }
    return null();
}

const Value& Value::operator[](std::size_t index) const {
    if (auto a = array(); a && index < a->size()) return (*a)[index];
    return null();
}

// A key that holds null counts as present here, while `operator[]` gives null both for it and for
// a missing key.
bool Value::contains(std::string_view key) const {
    auto d = dictionary();
    return d && d->find(key) != d->end();
}

std::size_t Value::count() const {
    if (auto a = array()) return a->size();
    if (auto d = dictionary()) return d->size();
    return 0;
}

bool Value::operator==(const Value& other) const {
    if (isNumber() && other.isNumber()) {
        // Whole numbers are compared as integers because a double can't tell 2^53 from 2^53 + 1.
        // As soon as one side is real, both go through double, so 1 equals 1.0.
        if ((isInteger() || isBool()) && (other.isInteger() || other.isBool()))
            return *integerValue() == *other.integerValue();
        return *doubleValue() == *other.doubleValue();
    }
    if (type() != other.type()) return false;
    // Comparing `storage_` would only compare the shared pointers, so objects go through
    // `objectsEqual`.
    if (isObject()) return objectsEqual(object(), other.object());
    return storage_ == other.storage_;
}

std::string Value::debugDescription() const {
    switch (type()) {
        case Type::Null: return "null";
        case Type::Bool: return std::get<bool>(storage_) ? "true" : "false";
        case Type::Integer:
        case Type::Real: return *toString();
        case Type::String: return "\"" + std::get<std::string>(storage_) + "\"";
        case Type::Data: return "<" + std::to_string(std::get<ns::Data>(storage_).size()) + " bytes>";
        case Type::Date: return "@" + std::to_string(std::get<ns::Date>(storage_).timeIntervalSinceReferenceDate());
        case Type::Array: {
            std::string out = "[";
            // The text starts as the bracket alone, so a size above 1 means an element is already
            // there and a separator is due.
            for (const auto& v : std::get<Array>(storage_)) out += (out.size() > 1 ? ", " : "") + v.debugDescription();
            return out + "]";
        }
        case Type::Dictionary: {
            std::string out = "{";
            for (const auto& [k, v] : std::get<Dictionary>(storage_))
                out += (out.size() > 1 ? ", " : "") + k + ": " + v.debugDescription();
            return out + "}";
        }
        case Type::Object: return object()->description();
    }
    return "?";
}

}  // namespace ns
