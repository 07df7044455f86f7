/*
 * One table pairs parameter dictionaries with the exact query string that
 * net::queryStringFromParameters must give, which settles key order, percent-escaping and the
 * written form of each kind of value.
 */
#include "platform/net/QueryString.h"

#include <gtest/gtest.h>

namespace query_string_tests {
namespace {

using ns::Value;

TEST(QueryString, BuildsSortedEscapedPairs) {
    struct Case {
        const char* name;
        Value::Dictionary parameters;
        const char* expected;
    };
    // Brackets that mark an array or dictionary belong to the key and are escaped like those in a
    // plain key: {"m": {"b": 2, "a": 1}} gives m%5Ba%5D=1&m%5Bb%5D=2, inner keys ascending.
    const Case cases[] = {
        {"empty", {}, ""},
        {"keys in ascending order", {{"step", 20}, {"charset", "utf-8"}, {"start", 0}}, "charset=utf-8&start=0&step=20"},
        {"reserved characters and spaces escaped", {{"q", "a b&c=d/e?f+g"}}, "q=a%20b%26c%3Dd%2Fe%3Ff%2Bg"},
        {"unreserved characters kept", {{"k", "A-z_0.9~"}}, "k=A-z_0.9~"},
        // A URL holds brackets only around an IPv6 host: left bare, they make the address unreadable.
        {"brackets escaped in values and keys", {{"q", "Ferri [Juve]"}, {"k[]", "]["}}, "k%5B%5D=%5D%5B&q=Ferri%20%5BJuve%5D"},
        {"UTF-8", {{"q", "Città"}}, "q=Citt%C3%A0"},
        {"bool as 1 or 0", {{"a", true}, {"b", false}}, "a=1&b=0"},
        {"real", {{"x", 0.5}}, "x=0.5"},
        {"null gives the key alone", {{"flag", Value()}}, "flag"},
        {"array", {{"tags", Value::Array{"x", "y"}}}, "tags%5B%5D=x&tags%5B%5D=y"},
        {"dictionary", {{"m", Value::Dictionary{{"b", 2}, {"a", 1}}}}, "m%5Ba%5D=1&m%5Bb%5D=2"},
    };
    for (const auto& c : cases) {
        // The rows share one expectation, so a failure needs the row's name to be found.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(net::queryStringFromParameters(c.parameters), c.expected);
    }
}

}  // namespace
}  // namespace query_string_tests
