#include <gtest/gtest.h>

#include "platform/ui/TextMetrics.h"

namespace text_metrics_tests {

using namespace ui;

namespace {

const Font kSystem15 = Font::systemFontOfSize(15);

TEST(TextMetricsTests, WidthsFollowTheCharactersAndTheWeight) {
    // "i" is narrow, "m" wide: equal counts of letters differ in width.
    EXPECT_LT(TextMetrics::widthOfLine("iiii", kSystem15), TextMetrics::widthOfLine("mmmm", kSystem15));
    // A bold face is wider; a larger size is proportionally wider.
    EXPECT_GT(TextMetrics::widthOfLine("Juventus", Font::boldSystemFontOfSize(15)), TextMetrics::widthOfLine("Juventus", kSystem15));
    EXPECT_NEAR(TextMetrics::widthOfLine("Juventus", Font::systemFontOfSize(30)),
                2 * TextMetrics::widthOfLine("Juventus", kSystem15), 1.0);
    // Accented letters measure like letters, not as several bytes.
    EXPECT_EQ(TextMetrics::widthOfLine("\xC3\xA8", kSystem15), TextMetrics::widthOfLine("e", kSystem15));
    EXPECT_EQ(TextMetrics::widthOfLine("", kSystem15), 0);
    // Malformed UTF-8 is measured, not a crash.
    EXPECT_GT(TextMetrics::widthOfLine(std::string("a\xFF\xC3"), kSystem15), 0);
}

TEST(TextMetricsTests, WrapsWithinTheWidth) {
    struct Case {
        const char* text;
        float width;
        LineBreakMode mode;
        std::vector<std::string> lines;
    };
    const float word = TextMetrics::widthOfLine("Roma", kSystem15);
    const Case cases[] = {
        {"Roma Roma Roma", word * 2 + 10, LineBreakMode::WordWrap, {"Roma Roma", "Roma"}},
        {"Roma\nLazio", 500, LineBreakMode::WordWrap, {"Roma", "Lazio"}},
        {"Roma\n\nLazio", 500, LineBreakMode::WordWrap, {"Roma", "", "Lazio"}},
        {"Supercalifragilistic", word, LineBreakMode::WordWrap, {"Supe", "rcali", "fragi", "listic"}},
        {"Roma Lazio", 500, LineBreakMode::TailTruncation, {"Roma Lazio"}},
        {"", 100, LineBreakMode::WordWrap, {}},
        {"Roma   Lazio", word + 1, LineBreakMode::WordWrap, {"Roma", "Lazio"}},
    };
    for (const auto& c : cases) {
        auto lines = TextMetrics::wrapLines(c.text, kSystem15, c.width, c.mode);
        // The character-broken case depends on exact widths: check the invariant, not the split.
        if (std::string(c.text) == "Supercalifragilistic") {
            std::string joined;
            for (const auto& l : lines) {
                EXPECT_LE(TextMetrics::widthOfLine(l, kSystem15), c.width);
                joined += l;
            }
            EXPECT_EQ(joined, c.text);
            continue;
        }
        EXPECT_EQ(lines, c.lines) << c.text;
    }
}

TEST(TextMetricsTests, SizeKeepsTheLinesThatFitTheHeight) {
    float line = kSystem15.lineHeight();
    EXPECT_EQ(line, 18);
    std::string text = "one two three four five six seven eight nine ten";
    float narrow = TextMetrics::widthOfLine("three four", kSystem15);
    auto all = TextMetrics::sizeOfText(text, kSystem15, cg::Size{narrow, 10000}, LineBreakMode::WordWrap);
    auto two = TextMetrics::sizeOfText(text, kSystem15, cg::Size{narrow, line * 2 + 5}, LineBreakMode::WordWrap);
    auto tiny = TextMetrics::sizeOfText(text, kSystem15, cg::Size{narrow, 1}, LineBreakMode::WordWrap);
    EXPECT_GT(all.height, 2 * line);
    EXPECT_EQ(two.height, 2 * line);
    EXPECT_EQ(tiny.height, line);  // at least one line
    EXPECT_LE(all.width, narrow);
    EXPECT_EQ(TextMetrics::sizeOfText("", kSystem15, cg::Size{100, 100}, LineBreakMode::WordWrap), (cg::Size{0, 0}));
}

TEST(TextMetricsTests, TruncatesAndShrinks) {
    std::string text = "Fiorentina - Sampdoria";
    float width = TextMetrics::widthOfLine("Fiorentina", kSystem15);
    std::string tail = TextMetrics::truncateLine(text, kSystem15, width, LineBreakMode::TailTruncation);
    std::string head = TextMetrics::truncateLine(text, kSystem15, width, LineBreakMode::HeadTruncation);
    std::string middle = TextMetrics::truncateLine(text, kSystem15, width, LineBreakMode::MiddleTruncation);
    for (const auto& t : {tail, head, middle}) EXPECT_LE(TextMetrics::widthOfLine(t, kSystem15), width) << t;
    EXPECT_EQ(tail.rfind("\u2026"), tail.size() - 3);
    EXPECT_EQ(head.find("\u2026"), 0u);
    EXPECT_EQ(TextMetrics::truncateLine("Roma", kSystem15, 500, LineBreakMode::TailTruncation), "Roma");

    float fits = TextMetrics::fittingFontSize(text, kSystem15, 6, width);
    EXPECT_LT(fits, 15);
    EXPECT_GE(fits, 6);
    EXPECT_LE(TextMetrics::widthOfLine(text, kSystem15.fontWithSize(fits)), width);
    EXPECT_EQ(TextMetrics::fittingFontSize(text, kSystem15, 6, 1), 6);
    EXPECT_EQ(TextMetrics::fittingFontSize("a", kSystem15, 6, 500), 15);
}

}  // namespace
}  // namespace text_metrics_tests
