/*
 * Flattens nested parameters into escaped pairs by recursion and joins them. The key grows
 * unescaped on the way down and is escaped once, when a leaf writes its pair.
 */
#include "platform/net/QueryString.h"

#include <vector>

#include "platform/foundation/StringUtilities.h"

namespace net {

namespace {

// The URL-legal characters that are not unreserved; "[" and "]" are not URL-legal, so they are
// escaped already.
std::string escaped(std::string_view text) { return ns::addingPercentEscapes(text, ":/?&=;+!@#$()',*"); }

std::string textOf(const ns::Value& value) {
    // Asked before toString, so that a bool gives 1 or 0 whatever its text form.
    if (value.isBool()) return *value.boolValue() ? "1" : "0";
    if (auto text = value.toString()) return *text;
    return value.debugDescription();
}

// An empty dictionary or array adds no pair. For key a holding {b: [x, y]} the key grows to
// a[b][], which gives a%5Bb%5D%5B%5D=x and a%5Bb%5D%5B%5D=y.
void appendPairs(std::vector<std::string>& pairs, const std::string& key, const ns::Value& value) {
    if (const auto* dictionary = value.dictionary()) {
        for (const auto& [subkey, subvalue] : *dictionary) appendPairs(pairs, key + "[" + subkey + "]", subvalue);
    } else if (const auto* array = value.array()) {
        for (const auto& element : *array) appendPairs(pairs, key + "[]", element);
    } else if (value.isNull()) {
        pairs.push_back(escaped(key));
    } else {
        pairs.push_back(escaped(key) + "=" + escaped(textOf(value)));
    }
}

}  // namespace

std::string queryStringFromParameters(const ns::Value::Dictionary& parameters) {
    std::vector<std::string> pairs;
    for (const auto& [key, value] : parameters) appendPairs(pairs, key, value);
    return ns::join(pairs, "&");
}

}  // namespace net
