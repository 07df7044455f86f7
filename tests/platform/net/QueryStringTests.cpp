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
    const Case cases[] = {
        {"empty", {}, ""},
        {"keys in ascending order", {{"step", 20}, {"charset", "utf-8"}, {"start", 0}}, "charset=utf-8&start=0&step=20"},
        {"reserved characters and spaces escaped", {{"q", "a b&c=d/e?f+g"}}, "q=a%20b%26c%3Dd%2Fe%3Ff%2Bg"},
        {"unreserved characters kept", {{"k", "A-z_0.9~[x]"}}, "k=A-z_0.9~[x]"},
        {"UTF-8", {{"q", "Città"}}, "q=Citt%C3%A0"},
        {"bool as 1 or 0", {{"a", true}, {"b", false}}, "a=1&b=0"},
        {"real", {{"x", 0.5}}, "x=0.5"},
        {"null gives the key alone", {{"flag", Value()}}, "flag"},
        {"array", {{"tags", Value::Array{"x", "y"}}}, "tags[]=x&tags[]=y"},
        {"dictionary", {{"m", Value::Dictionary{{"b", 2}, {"a", 1}}}}, "m[a]=1&m[b]=2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(net::queryStringFromParameters(c.parameters), c.expected);
    }
}

}  // namespace
}  // namespace query_string_tests
