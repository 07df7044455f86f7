/*
 * Checks the helpers that turn feed texts and JSON values into integers and strings. A table of
 * texts drives the plain text reader, and one JSON document with a member of each kind drives the
 * others, which answer nullopt where a value has no reading.
 */
#include "Classes/operations/KPLFeedValueReader.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace kpl_feed_value_reader_tests {
namespace {

TEST(KPLFeedValueReader, LeadingIntegerReadsBlanksSignAndDigitsAndSaturates) {
    struct Case {
        const char* text;
        int value;
    };
    // The pairs around the limits differ by one: 2147483647 fits and 2147483648 is held at
    // INT_MAX. The longest texts exceed 64 bits too, so clamping after summing in a wider integer
    // would not be enough.
    const Case cases[] = {
        {"45", 45},
        {"45+2", 45},
        {"  \t\n-7x", -7},
        {"+12", 12},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"007", 7},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"99999999999999999999999", INT_MAX},
        {"-99999999999999999999999", INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(KPLFeedValueReader::leadingInteger(c.text), c.value);
    }
}

TEST(KPLFeedValueReader, NumbersAndTextsReadAsTheFeedSendsThem) {
    auto document = ns::JSONDocument::read(std::string_view(
        R"({"n": 34, "r": 2.9, "big": 1e12, "s": "34", "empty": "", "t": true, "null": null, "o": {}})"));
    ASSERT_TRUE(document.ok());
    const ns::JSONElement root = document->root();
    EXPECT_EQ(KPLFeedValueReader::integerOf(root["n"]), 34);
    // The fraction is cut off, not rounded: 2.9 gives 2.
    EXPECT_EQ(KPLFeedValueReader::integerOf(root["r"]), 2);
    EXPECT_EQ(KPLFeedValueReader::integerOf(root["big"]), INT_MAX);
    EXPECT_EQ(KPLFeedValueReader::integerOf(root["s"]), 34);
    EXPECT_EQ(KPLFeedValueReader::integerOf(root["empty"]), 0);
    EXPECT_EQ(KPLFeedValueReader::integerOf(root["t"]), 1);
    EXPECT_EQ(KPLFeedValueReader::integerOf(root["null"]), std::nullopt);
    EXPECT_EQ(KPLFeedValueReader::integerOf(root["o"]), std::nullopt);
    // The two readers differ on an empty text: integerOf() gives 0, this one gives nothing.
    EXPECT_EQ(KPLFeedValueReader::numberOrTextOf(root["empty"]), std::nullopt);
    EXPECT_EQ(KPLFeedValueReader::numberOrTextOf(root["s"]), 34);
    EXPECT_EQ(KPLFeedValueReader::numberOrTextOf(root["n"]), 34);
    EXPECT_EQ(KPLFeedValueReader::stringOf(root["s"]), "34");
    // A number is not converted to text.
    EXPECT_EQ(KPLFeedValueReader::stringOf(root["n"]), std::nullopt);
}

}  // namespace
}  // namespace kpl_feed_value_reader_tests
