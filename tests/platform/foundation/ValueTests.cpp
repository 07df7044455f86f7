/*
 * Pins down how a Value converts, is looked up and compares, and how a Result holds either a value
 * or an Error. The conversions run from one table, while the other tests build small literals and
 * check them directly. No state is shared, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Error.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

namespace value_tests {

using ns::Value;

TEST(Value, LenientConversionsMatchThePlatform) {
    struct Case { Value value; bool asBool; std::int64_t asInteger; double asDouble; };
    // Numbers are read from the front of the text, so "12abc" gives 12 and "YES" gives 0, though
    // "YES" is still true.
    const Case cases[] = {
        {Value(true), true, 1, 1.0},
        {Value(2.9), true, 2, 2.9},
        {Value("12abc"), true, 12, 12.0},
        {Value("YES"), true, 0, 0.0},
        {Value("no"), false, 0, 0.0},
        {Value("  0"), false, 0, 0.0},
        {Value(), false, 0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.debugDescription());
        EXPECT_EQ(c.value.toBool(), c.asBool);
        EXPECT_EQ(c.value.toInteger(), c.asInteger);
        EXPECT_DOUBLE_EQ(c.value.toDouble(), c.asDouble);
    }
}

TEST(Value, LookupsOnTheWrongKindGiveNull) {
    Value dict(Value::Dictionary{{"a", Value(Value::Array{Value(1), Value("x")})}});
    EXPECT_EQ(dict["a"][1], Value("x"));
    // A failed lookup gives a null Value that can be looked up again, so the chain needs no checks
    // between steps.
    EXPECT_TRUE(dict["missing"]["deeper"][3].isNull());
    EXPECT_TRUE(Value("text")["a"].isNull());
    EXPECT_EQ(dict["a"].count(), 2u);
    // Unlike toBool, boolValue does not convert: text gives no value.
    EXPECT_FALSE(Value("1").boolValue().has_value());
}

TEST(Value, NumbersCompareAcrossKinds) {
    EXPECT_EQ(Value(1), Value(1.0));
    EXPECT_NE(Value(1), Value("1"));
    EXPECT_EQ(*Value(2.5).toString(), "2.5");
}

TEST(Result, CarriesValueOrError) {
    ns::Result<int> good(3);
    ns::Result<int> bad(ns::Error::withDescription("D", 7, "broken"));
    EXPECT_TRUE(good.ok());
    EXPECT_EQ(*good, 3);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().localizedDescription(), "broken");
    EXPECT_EQ(ns::Error("D", 7).localizedDescription(), "The operation couldn't be completed. (D error 7.)");
}

}  // namespace value_tests
