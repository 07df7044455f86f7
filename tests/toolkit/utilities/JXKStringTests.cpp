/*
 * Checks JXK's text transforms, UTF-16 enumeration, time interval text, date comparison and bit
 * mask test. Most tests walk a table of inputs and expected results and print the input or
 * transform when a row fails. Text transforms mostly go through applying, which turns a nil result
 * into a marker text so that one table can hold both outcomes. The tests share no state and can
 * run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "toolkit/utilities/JXK.h"

namespace jxk_string_tests {
namespace {

// Takes the transform as a plain number so that tests can also pass values that name no transform.
std::string applying(std::string_view s, std::uint32_t transform) {
    return JXK::string(s, static_cast<JXKStringTransform>(transform)).value_or("<nil>");
}

TEST(JXKString, EveryTransformOfNilIsNil) {
    // The range takes in 0 and 7, which the next test shows to be unknown transforms: nil stays
    // nil there too.
    for (std::uint32_t transform = 0; transform <= 7; ++transform) {
        EXPECT_EQ(JXK::string(std::nullopt, static_cast<JXKStringTransform>(transform)), std::nullopt) << transform;
    }
}

TEST(JXKString, UnknownTransformGivesTheStringUnchanged) {
    // The capital and the %20 make an accidental fold or unescape visible.
    for (std::uint32_t transform : {0u, 7u, 0xFFFFFFFFu}) EXPECT_EQ(applying("Abc %20", transform), "Abc %20");
}

TEST(JXKString, ReverseKeepsMultiByteCharactersWhole) {
    struct Case {
        std::string input, expected;
    };
    // The \xff literals are split before b because a hex escape takes in every hex digit that
    // follows, and b is one. In the truncated case e2 82 lacks its third byte, so the two bytes
    // move one by one and come out as 82 e2.
    const Case cases[] = {
        {"", ""},
        {"abc", "cba"},
        {"caf\u00e9", "\u00e9fac"},
        {"a\U0001F600b", "b\U0001F600a"},            // outside the basic plane: one character
        {"x\u20ac\U00010348y", "y\U00010348\u20acx"},  // 3- and 4-byte sequences
        {"a\xff" "b", "b\xff" "a"},                    // a byte that is no UTF-8 moves alone
        {"\xe2\x82x", "x\x82\xe2"},                    // a truncated sequence is not a character
    };
    for (const Case& c : cases) EXPECT_EQ(applying(c.input, JXKStringTransformReverse), c.expected) << c.input;
}

TEST(JXKString, TextTransforms) {
    struct Case {
        std::uint32_t transform;
        const char* input;
        const char* expected;  // "<nil>" for nil
    };
    // Escaping works on UTF-8 bytes, so U+00E8 becomes %C3%A8, while the slash is kept.
    // Capitalizing touches the first character alone: "wORD" keeps its other capitals. Folding
    // drops case, accents and full-width forms, so U+FF21 becomes a plain "a".
    const Case cases[] = {
        {JXKStringTransformURLEscape, "a b&c", "a%20b%26c"},
        {JXKStringTransformURLEscape, "?=&+", "%3F%3D%26%2B"},
        {JXKStringTransformURLEscape, "caff\u00e8/x", "caff%C3%A8/x"},
        {JXKStringTransformURLEscape, "[x]|", "%5Bx%5D%7C"},  // not URL-legal: escaped
        {JXKStringTransformURLEscape, "", ""},
        {JXKStringTransformURLUnescape, "a%20b%26c%3F", "a b&c?"},
        {JXKStringTransformURLUnescape, "caff%C3%A8", "caff\u00e8"},
        {JXKStringTransformURLUnescape, "plain", "plain"},
        {JXKStringTransformURLUnescape, "50%", "<nil>"},      // malformed escape
        {JXKStringTransformURLUnescape, "%4", "<nil>"},
        {JXKStringTransformURLUnescape, "%G1", "<nil>"},
        {JXKStringTransformURLUnescape, "%C3", "<nil>"},      // not UTF-8 once unescaped
        {JXKStringTransformCapitalizeFirstLetter, "word", "Word"},
        {JXKStringTransformCapitalizeFirstLetter, "two words", "Two words"},
        {JXKStringTransformCapitalizeFirstLetter, "wORD", "WORD"},
        {JXKStringTransformCapitalizeFirstLetter, "\u00e9clair", "\u00c9clair"},
        {JXKStringTransformCapitalizeFirstLetter, "", ""},
        {JXKStringTransformCapitalizeFirstLetter, "1st", "1st"},
        {JXKStringTransformFoldForSearch, "\u00c0 \u00c9I\u00d5\u00fc", "a eiou"},
        {JXKStringTransformFoldForSearch, "\uff21\uff22c", "abc"},
        {JXKStringTransformFoldForSearch, "M\u00fcnchen", "munchen"},
    };
    for (const Case& c : cases) EXPECT_EQ(applying(c.input, c.transform), c.expected) << c.transform << " " << c.input;
}

TEST(JXKString, SHA1HexIsFortyLowerCaseDigits) {
    // An empty string is still hashed, as zero bytes; it is not treated like nil.
    EXPECT_EQ(applying("", JXKStringTransformSHA1Hex), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(applying("abc", JXKStringTransformSHA1Hex), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // UTF-8 bytes are hashed: "é" is c3 a9.
    EXPECT_EQ(applying("\u00e9", JXKStringTransformSHA1Hex),
              JXK::stringHexadecimalRepresentationOfData(JXK::data(ns::Data{0xc3, 0xa9}, JXKDataTransformSHA1)));
}

TEST(JXKString, EnumeratesUTF16UnitsBothWaysUntilStopped) {
    const std::string s = "a\U0001F600b";  // four UTF-16 units: a, high, low, b
    std::vector<std::pair<char16_t, std::size_t>> forward, backward;
    JXK::string(s, 0, [&](char16_t unit, std::size_t index, bool&) { forward.emplace_back(unit, index); });
    // ASSERT stops the test here on a wrong count, since the indexing below would otherwise read
    // past the end.
    ASSERT_EQ(forward.size(), 4u);
    EXPECT_EQ(forward.front(), (std::pair<char16_t, std::size_t>{u'a', 0}));
    // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give 0xD83D and its lower ten,
    // 0x200, give 0xDE00.
    EXPECT_EQ(forward[1].first, 0xD83D);
    EXPECT_EQ(forward[2].first, 0xDE00);

    JXK::string(s, JXKStringEnumerationReverse, [&](char16_t unit, std::size_t index, bool& stop) {
        backward.emplace_back(unit, index);
        // Indexes count from the start of the string even in reverse, so b comes first with 3.
        // Stopping at 2 ends the walk after that unit is recorded; the high surrogate and a are
        // not visited.
        stop = index == 2;
    });
    EXPECT_EQ(backward, (std::vector<std::pair<char16_t, std::size_t>>{{u'b', 3}, {0xDE00, 2}}));

    int calls = 0;
    JXK::string(std::string_view(""), 0, [&](char16_t, std::size_t, bool&) { ++calls; });
    JXK::string(std::nullopt, 0, [&](char16_t, std::size_t, bool&) { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST(JXKString, TimeIntervalText) {
    struct Case {
        double seconds;
        const char* expected;
    };
    // Fractions are cut toward zero, so 59.99 stays at 59 seconds. Hours appear once there is a
    // whole one and do not wrap at a day: 90000 / 3600 is 25. For 3e9, 833333 hours leave 1200
    // seconds, which is 20:00. Finite values that are far too large get the same dashes as NaN and
    // infinity.
    const Case cases[] = {
        {0, "00:00"},
        {75, "01:15"},
        {59.99, "00:59"},
        {3725, "01:02:05"},
        {90000, "25:00:00"},
        {-5, "-00:05"},
        {-3725.5, "-01:02:05"},
        {-0.000001, "00:00"},  // too small to carry a sign
        {3e9, "833333:20:00"},  // beyond an int of seconds, still exact
        {std::numeric_limits<double>::quiet_NaN(), "--:--"},
        {std::numeric_limits<double>::infinity(), "--:--"},
        {-std::numeric_limits<double>::infinity(), "--:--"},
        {1e300, "--:--"},
        {-1e300, "--:--"},
    };
    for (const Case& c : cases) EXPECT_EQ(JXK::stringRepresentationOfTimeInterval(c.seconds), c.expected) << c.seconds;
}

TEST(JXKDate, StrictComparisonAndNilDates) {
    const ns::Date early(100), late(200);
    struct Case {
        std::optional<ns::Date> a, b;
        bool later, earlier;
    };
    // Equal dates and a nil on either side answer false to both questions, so a false "later" must
    // not be read as "earlier".
    const Case cases[] = {
        {late, early, true, false},
        {early, late, false, true},
        {early, early, false, false},
        {std::nullopt, early, false, false},
        {early, std::nullopt, false, false},
        {std::nullopt, std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JXK::dateIsLaterThanDate(c.a, c.b), c.later);
        EXPECT_EQ(JXK::dateIsEarlierThanDate(c.a, c.b), c.earlier);
    }
}

// The flag's bits must all be in the mask: 7 holds both bits of 6, while 4 holds just one of them.
// A flag of 0 asks for no bits, so it passes even with a mask of 0.
TEST(JXKBits, EveryBitOfTheFlagMustBeSet) {
    EXPECT_TRUE(JXK::bitmask(0, 0));
    EXPECT_TRUE(JXK::bitmask(4, 0));
    EXPECT_TRUE(JXK::bitmask(7, 6));
    EXPECT_FALSE(JXK::bitmask(4, 6));
    EXPECT_FALSE(JXK::bitmask(0, 1));
}

}  // namespace
}  // namespace jxk_string_tests
