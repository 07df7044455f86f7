#pragma once
// ns::Value: a dynamic value as property lists, JSON, user info, user defaults and archives hold
// them: null, bool, integer, real, string (UTF-8), data, date, array, dictionary, or an object.
// A value type with deep copies of arrays and dictionaries; objects are shared.
// Keeps of the original: the number conversions (a bool or integer reads as a real and back),
// `isEqual` across integer and real. Differs: dictionaries are ordered by key.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"

namespace ns {

using Data = std::vector<std::uint8_t>;

class Value {
public:
    enum class Type { Null, Bool, Integer, Real, String, Data, Date, Array, Dictionary, Object };
    using Array = std::vector<Value>;
    using Dictionary = std::map<std::string, Value, std::less<>>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : storage_(b) {}
    Value(int i) : storage_(static_cast<std::int64_t>(i)) {}
    Value(unsigned i) : storage_(static_cast<std::int64_t>(i)) {}
    Value(long i) : storage_(static_cast<std::int64_t>(i)) {}
    Value(long long i) : storage_(static_cast<std::int64_t>(i)) {}
    Value(unsigned long i) : storage_(static_cast<std::int64_t>(i)) {}
    Value(unsigned long long i) : storage_(static_cast<std::int64_t>(i)) {}
    Value(double d) : storage_(d) {}
    Value(float d) : storage_(static_cast<double>(d)) {}
    Value(const char* s) : storage_(std::string(s ? s : "")) {}
    Value(std::string s) : storage_(std::move(s)) {}
    Value(std::string_view s) : storage_(std::string(s)) {}
    Value(ns::Data d) : storage_(std::move(d)) {}
    Value(ns::Date d) : storage_(d) {}
    Value(Array a) : storage_(std::move(a)) {}
    Value(Dictionary d) : storage_(std::move(d)) {}
    Value(std::shared_ptr<Object> o) {
        if (o) storage_ = std::move(o);
    }
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T> && !std::is_same_v<T, Object>>>
    Value(std::shared_ptr<T> o) : Value(std::static_pointer_cast<Object>(std::move(o))) {}

    Type type() const { return static_cast<Type>(storage_.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    // A number: bool, integer or real (what the platform calls a number object).
    bool isNumber() const { return isBool() || isInteger() || isReal(); }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }
    bool isObject() const { return type() == Type::Object; }

    // Typed reads: nil (nullopt / nullptr) when the value is of another kind.
    std::optional<bool> boolValue() const;          // numbers only (non-zero is true)
    std::optional<std::int64_t> integerValue() const;  // numbers only (reals truncate)
    std::optional<double> doubleValue() const;      // numbers only
    const std::string* string() const { return std::get_if<std::string>(&storage_); }
    const ns::Data* data() const { return std::get_if<ns::Data>(&storage_); }
    std::optional<ns::Date> date() const;
    const Array* array() const { return std::get_if<Array>(&storage_); }
    Array* array() { return std::get_if<Array>(&storage_); }
    const Dictionary* dictionary() const { return std::get_if<Dictionary>(&storage_); }
    Dictionary* dictionary() { return std::get_if<Dictionary>(&storage_); }
    std::shared_ptr<Object> object() const;
    template <class T>
    std::shared_ptr<T> objectAs() const { return std::dynamic_pointer_cast<T>(object()); }

    // The platform's lenient conversions: numbers, and strings that start with a number
    // ("12abc" is 12, "YES"/"true" are true for boolValue); anything else gives the fallback.
    bool toBool(bool fallback = false) const;
    std::int64_t toInteger(std::int64_t fallback = 0) const;
    double toDouble(double fallback = 0) const;
    // A string, or a number's text ("3", "2.5"); nullopt for anything else.
    std::optional<std::string> toString() const;

    // Dictionary lookup; a null value for a missing key or a value that is no dictionary.
    const Value& operator[](std::string_view key) const;
    // Array element; a null value out of range or for a value that is no array.
    const Value& operator[](std::size_t index) const;
    const Value& at(std::size_t index) const { return (*this)[index]; }
    bool contains(std::string_view key) const;
    // Element count of an array or dictionary, 0 otherwise.
    std::size_t count() const;

    // Deep equality; an integer and a real of the same value are equal, objects use isEqual.
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    // A short readable form for logs and test failures.
    std::string debugDescription() const;

    static const Value& null();

private:
    std::variant<std::monostate, bool, std::int64_t, double, std::string, ns::Data, ns::Date, Array, Dictionary,
                 std::shared_ptr<Object>>
        storage_;
};

}  // namespace ns
