/*
 * Checks the JSON reader and writer in both directions. Reading turns text or bytes into a Value
 * or an error, and the cases pin down number ranges, escapes, bad UTF-8, truncation, depth and
 * top-level fragments. Writing is checked by exact text and by reading the output back. Refused
 * input goes through one shared helper, so the tests agree on which error means damaged text.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/foundation/JSONSerialization.h"

namespace json_serialization_tests {
namespace {

using ns::JSONSerialization;
using ns::Value;

// A failed ASSERT_FALSE returns from this helper alone, before error() is asked of a result that
// has none; the calling test carries on.
void expectCorrupt(const ns::Result<Value>& result) {
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().domain(), ns::kCocoaErrorDomain);
    EXPECT_EQ(result.error().code(), ns::kJSONReadCorruptError);
}

TEST(JSONSerialization, ReadsEveryKindOfValue) {
    const auto result = JSONSerialization::JSONObjectWithData(
        R"({"s":"caf\u00e9\n","i":-5,"max":9223372036854775807,"u":18446744073709551615,)"
        R"("huge":123456789012345678901234567890,"neg":-9223372036854775809,"r":2.5,"e":1e3,)"
        R"("t":true,"f":false,"n":null,"a":[1,[2,{}]],"o":{"k":"v"},"emoji":"\ud83d\ude00","nul":"a\u0000b"})");
    ASSERT_TRUE(result.ok()) << result.error().localizedDescription();
    const Value& v = *result;
    EXPECT_EQ(*v["s"].string(), "caf\u00e9\n");
    EXPECT_TRUE(v["i"].isInteger());
    EXPECT_EQ(v["i"].integerValue(), -5);
    EXPECT_TRUE(v["max"].isInteger());
    EXPECT_EQ(v["max"].integerValue(), std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(v["u"].isReal());  // beyond a signed 64-bit integer
    EXPECT_DOUBLE_EQ(*v["u"].doubleValue(), 18446744073709551615.0);
    EXPECT_TRUE(v["huge"].isReal());
    EXPECT_DOUBLE_EQ(*v["huge"].doubleValue(), 1.2345678901234568e29);
    // One below the smallest signed 64-bit value, -9223372036854775808, so it widens to a real
    // just as the too-large positive numbers do.
    EXPECT_TRUE(v["neg"].isReal());
    EXPECT_TRUE(v["r"].isReal());
    EXPECT_EQ(v["r"].doubleValue(), 2.5);
    EXPECT_EQ(v["e"].doubleValue(), 1000.0);
    EXPECT_EQ(v["t"], Value(true));
    EXPECT_TRUE(v["t"].isBool());
    EXPECT_EQ(v["f"], Value(false));
    EXPECT_TRUE(v.contains("n"));
    EXPECT_TRUE(v["n"].isNull());
    EXPECT_EQ(v["a"][1][0], Value(2));
    EXPECT_TRUE(v["a"][1][1].isDictionary());
    EXPECT_EQ(v["o"]["k"], Value("v"));
    // The surrogate pair joins into one code point: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
    EXPECT_EQ(*v["emoji"].string(), "\U0001F600");
    // The explicit length 3 is needed because building from a plain literal would stop at the
    // embedded zero byte.
    EXPECT_EQ(*v["nul"].string(), std::string("a\0b", 3));
}

TEST(JSONSerialization, BadInputGivesTheCorruptDataError) {
    // Among these, 1e400 exceeds the range of a double and 01 has a leading zero. The last entry
    // gives its length, 7, so that the zero byte and what follows it reach the parser.
    const std::string cases[] = {
        "", "   ", "{", "[1,2", R"({"a":})", "nul", "[1,]", "{'a':1}", R"({"a" 1})", "[1] x", "[1e400]",
        "\xff", "[\"\\ud800\"]", R"(["\x"])", "[01]", "{\"a\":1,}", std::string("[1,\0 2]", 7),
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        expectCorrupt(JSONSerialization::JSONObjectWithData(text));
    }
}

TEST(JSONSerialization, BytesThatAreNotUTF8ReadAsReplacementCharacters) {
    // One bad byte no longer costs the whole answer: each bad sequence is U+FFFD, in keys too.
    const auto result = JSONSerialization::JSONObjectWithData("{\"title\":\"caf\xe9 \xc3\xa9 \xff\xfe!\",\"k\xc3\":[\"\xed\xa0\x80\"]}");
    ASSERT_TRUE(result.ok()) << result.error().localizedDescription();
    // The byte e9 opens a three-byte sequence that the space cuts short, giving one replacement;
    // ff and fe can never start a sequence and give one each, while c3 a9 is a valid character and
    // stays.
    EXPECT_EQ((*result)["title"], Value("caf\uFFFD \u00e9 \uFFFD\uFFFD!"));
    ASSERT_TRUE(result->contains("k\uFFFD"));
    // The bytes ed a0 80 would spell the surrogate U+D800, which UTF-8 forbids, so each of the
    // three bytes is replaced separately.
    EXPECT_EQ(*(*result)["k\uFFFD"][0].string(), "\uFFFD\uFFFD\uFFFD");
}

TEST(JSONSerialization, EveryTruncationOfADocumentIsRefused) {
    const std::string document =
        R"({"vqs":{"live":{"info":{"idlive":"42","squadra1":{"reti":"2"}},"cronaca":[{"azione":{"testo":"Gol!","minuto2":45}}],"diretta":1.5e1}}})";
    ASSERT_TRUE(JSONSerialization::JSONObjectWithData(document).ok());
    // Any proper prefix is invalid because the final brace closes the outermost object. A bare
    // number would not do here, as cutting 12 to 1 still leaves valid JSON.
    for (std::size_t length = 0; length < document.size(); ++length) {
        SCOPED_TRACE(length);
        expectCorrupt(JSONSerialization::JSONObjectWithData(document.substr(0, length)));
    }
}

TEST(JSONSerialization, NestingDepthIsLimited) {
    auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(JSONSerialization::JSONObjectWithData(nested(JSONSerialization::kMaximumDepth)).ok());
    expectCorrupt(JSONSerialization::JSONObjectWithData(nested(JSONSerialization::kMaximumDepth + 1)));
    expectCorrupt(JSONSerialization::JSONObjectWithData(nested(100000)));
    // Widening a huge integer must not lift the limit.
    expectCorrupt(JSONSerialization::JSONObjectWithData(std::string(600, '[') + "123456789012345678901234" +
                                                        std::string(600, ']')));
}

TEST(JSONSerialization, TopLevelFragmentsNeedTheOption) {
    struct Case { std::string text; Value value; };
    const Case cases[] = {{"3", Value(3)}, {"\"s\"", Value("s")}, {"null", Value()}, {" true ", Value(true)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        expectCorrupt(JSONSerialization::JSONObjectWithData(c.text));
        const auto allowed = JSONSerialization::JSONObjectWithData(c.text, {.fragmentsAllowed = true});
        ASSERT_TRUE(allowed.ok());
        EXPECT_EQ(*allowed, c.value);
    }
}

TEST(JSONSerialization, ByteOrderMarkAndRepeatedKeys) {
    const ns::Data data{0xEF, 0xBB, 0xBF, '{', '"', 'a', '"', ':', '1', ',', '"', 'a', '"', ':', '2', '}'};
    const auto result = JSONSerialization::JSONObjectWithData(data);
    ASSERT_TRUE(result.ok());
    // For a repeated key the later value replaces the earlier one, leaving a single entry.
    EXPECT_EQ((*result)["a"], Value(2));
    EXPECT_EQ(result->count(), 1u);
}

TEST(JSONSerialization, WritesWhatItReads) {
    const Value value(Value::Dictionary{
        {"text", Value("quote \" backslash \\ slash / tab \t bell \x07 caf\u00e9")},
        {"numbers", Value(Value::Array{Value(0), Value(-7), Value(0.1), Value(1e300), Value(2.0)})},
        {"flags", Value(Value::Array{Value(true), Value(false), Value()})},
        {"nested", Value(Value::Dictionary{{"empty", Value(Value::Array{})}, {"obj", Value(Value::Dictionary{})}})},
    });
    const auto text = JSONSerialization::stringWithJSONObject(value);
    ASSERT_TRUE(text.ok());
    // The raw string searches for the six characters of the escape, since a bare control byte is
    // not allowed inside a JSON string.
    EXPECT_NE(text->find(R"(\u0007)"), std::string::npos);
    EXPECT_NE(text->find("slash / tab \\t"), std::string::npos);
    const auto back = JSONSerialization::JSONObjectWithData(*text);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, value);

    const auto data = JSONSerialization::dataWithJSONObject(value, {.prettyPrinted = true});
    ASSERT_TRUE(data.ok());
    EXPECT_EQ(*JSONSerialization::JSONObjectWithData(*data), value);
}

TEST(JSONSerialization, PrettyPrintingLayout) {
    const Value value(Value::Dictionary{{"a", Value(Value::Array{Value(1), Value("x")})}, {"b", Value::Dictionary{}}});
    EXPECT_EQ(*JSONSerialization::stringWithJSONObject(value), R"({"a":[1,"x"],"b":{}})");
    EXPECT_EQ(*JSONSerialization::stringWithJSONObject(value, {.prettyPrinted = true}),
              "{\n  \"a\" : [\n    1,\n    \"x\"\n  ],\n  \"b\" : {}\n}");
}

TEST(JSONSerialization, RefusesToWriteWhatJSONCannotHold) {
    // Bad UTF-8 is refused here in values and keys alike, although the reader replaces it. The
    // last entry is refused for being a top-level fragment; the call after the loop writes such a
    // string by allowing fragments.
    const Value invalid[] = {
        Value(Value::Array{Value(std::nan(""))}),
        Value(Value::Array{Value(std::numeric_limits<double>::infinity())}),
        Value(Value::Array{Value(ns::Data{1, 2})}),
        Value(Value::Array{Value(ns::Date(0))}),
        Value(Value::Array{Value(std::make_shared<ns::Object>())}),
        Value(Value::Array{Value("\xff")}),
        Value(Value::Dictionary{{"\xff", Value(1)}}),
        Value("top-level string"),
    };
    for (const auto& value : invalid) {
        SCOPED_TRACE(value.debugDescription());
        EXPECT_FALSE(JSONSerialization::isValidJSONObject(value));
        const auto result = JSONSerialization::dataWithJSONObject(value);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().code(), ns::kJSONWriteInvalidError);
    }
    EXPECT_EQ(*JSONSerialization::stringWithJSONObject(Value("s"), {.fragmentsAllowed = true}), "\"s\"");

    Value deep = Value(Value::Array{});
    // The start value is one level and the loop adds kMaximumDepth + 1 more, so the result is two
    // levels past the limit.
    for (std::size_t i = 0; i <= JSONSerialization::kMaximumDepth; ++i) deep = Value(Value::Array{deep});
    EXPECT_FALSE(JSONSerialization::stringWithJSONObject(deep).ok());
}

}  // namespace
}  // namespace json_serialization_tests
