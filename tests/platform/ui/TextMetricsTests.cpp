/*
 * Pins down how text is measured, wrapped, sized, truncated and shrunk, with a 15-point system
 * font shared by the tests. Where it can, a test derives its limits from the measured width of a
 * known word, so it survives a change of glyph widths. The table of exact lines in the
 * word-breaking test does not: its widths are plain numbers, and its splits follow from the font's
 * metrics. The paragraph test reads a running counter of measured characters instead of a timer,
 * which keeps its bound on the work independent of the machine.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    // Twice the size should give twice the width; the 1.0 of slack means exact proportion is not
    // demanded.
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
    // The limits in the table are built from this width. With word * 2 + 10 there is room for two
    // words and the blank between them, so the third "Roma" wraps.
    const float word = TextMetrics::widthOfLine("Roma", kSystem15);
    // A newline ends a line at any width, and two in a row leave an empty line between. Empty text
    // gives no lines at all, not one empty line. A run of blanks at a break is dropped whole, so
    // "Lazio" starts clean after three of them.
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
            // Pieces of a broken word are joined with nothing between them and must give back the
            // text, so a lost, doubled or inserted character fails here, and a piece that is too
            // wide fails the width check.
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

TEST(TextMetricsTests, BreaksBetweenWordsElseBetweenWholeCharacters) {
    struct Case {
        const char* name;
        std::string text;
        float width;
        LineBreakMode mode;
        std::vector<std::string> lines;
    };
    // These lines are compared exactly. "Forza R" shows that character wrap cuts inside a word
    // even where a blank was available earlier. Six letter-and-accent pairs at width 20 give three
    // lines of two pairs, so an accent is not parted from its letter. The cut-off sequence E3 80
    // counts as two characters. At width 1 not even one letter fits, yet a line still takes one,
    // or wrapping could not move on. A newline at the end leaves an empty last line.
    const Case cases[] = {
        {"one word wider than the line", "Supercalifragilisticexpialidocious", 60, LineBreakMode::WordWrap,
         {"Supercal", "ifragilisti", "cexpialid", "ocious"}},
        {"words", "Roma Lazio Milan Inter Napoli Torino", 80, LineBreakMode::WordWrap,
         {"Roma", "Lazio Milan", "Inter Napoli", "Torino"}},
        // The long word starts a line of its own before it is broken.
        {"words and a long word", "Forza Supercalifragilisticexpialidocious ok", 80, LineBreakMode::WordWrap,
         {"Forza", "Supercalifr", "agilisticexpi", "alidocious", "ok"}},
        // Blanks inside a line stay; a line neither ends nor starts with them.
        {"character wrap", "Forza Roma   Lazio", 60, LineBreakMode::CharacterWrap, {"Forza R", "oma   La", "zio"}},
        {"leading blanks", "   Roma Lazio", 40, LineBreakMode::WordWrap, {"   Ro", "ma", "Lazio"}},
        {"tabs", "Roma\tLazio\tMilan", 50, LineBreakMode::WordWrap, {"Roma", "Lazio", "Milan"}},
        {"ideographic spaces", "Roma\u3000\u3000Lazio", 50, LineBreakMode::WordWrap, {"Roma", "Lazio"}},
        {"accented letters", "citt\u00e0 gi\u00e0 pi\u00f9 perch\u00e9 cos\u00ec", 60, LineBreakMode::WordWrap,
         {"citt\u00e0 gi\u00e0", "pi\u00f9", "perch\u00e9", "cos\u00ec"}},
        {"ideographs", "\u4e2d\u6587\u4e2d\u6587\u4e2d\u6587\u4e2d\u6587", 40, LineBreakMode::WordWrap,
         {"\u4e2d\u6587", "\u4e2d\u6587", "\u4e2d\u6587", "\u4e2d\u6587"}},
        // A combining accent takes no room: it stays with its letter.
        {"combining marks", "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301", 20, LineBreakMode::WordWrap,
         {"e\u0301e\u0301", "e\u0301e\u0301", "e\u0301e\u0301"}},
        {"characters of four bytes", "\U0001F600\U0001F600\U0001F600 \U0001F600", 32, LineBreakMode::WordWrap,
         {"\U0001F600\U0001F600", "\U0001F600", "\U0001F600"}},
        // Bytes that are no UTF-8 are kept as they are, one character each.
        {"malformed bytes", "ab\xFF\xC3zz\xE3\x80 cd", 20, LineBreakMode::WordWrap, {"ab", "\xFF\xC3", "zz", "\xE3\x80", "cd"}},
        {"narrower than a letter", "Roma", 1, LineBreakMode::WordWrap, {"R", "o", "m", "a"}},
        {"a new line at the end", "Roma\n", 500, LineBreakMode::WordWrap, {"Roma", ""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextMetrics::wrapLines(c.text, kSystem15, c.width, c.mode), c.lines) << c.name;
    }
}

// One paragraph of 256 KB in every shape that has few places to break: each line is measured from
// its start once, and a character again at most when its word moves on to the next line.
TEST(TextMetricsTests, LayingOutAParagraphTakesWorkInProportionToItsLength) {
    struct Case {
        const char* name;
        std::string unit;
        // Counted in characters, not bytes: the accented unit has 6 characters in 7 bytes, the
        // ideographs 2 characters in 6 bytes.
        std::size_t charactersPerUnit;
        LineBreakMode mode;
    };
    const Case cases[] = {
        {"words", "word ", 5, LineBreakMode::WordWrap},
        {"one word", "word", 4, LineBreakMode::WordWrap},
        {"character wrap", "word ", 5, LineBreakMode::CharacterWrap},
        {"accented words", "citt\u00e0 ", 6, LineBreakMode::WordWrap},
        {"ideographs", "\u4e2d\u6587", 2, LineBreakMode::WordWrap},
    };
    for (const auto& c : cases) {
        std::string text;
        std::size_t characters = 0;
        // Stops at the first whole unit that reaches 262144 bytes. Ideographs need 43691 units, so
        // that text has 87382 characters, while "word " gives 262145.
        while (text.size() < (256u << 10)) {
            text += c.unit;
            characters += c.charactersPerUnit;
        }
        // The counter keeps running across calls, so the work of this one call is the difference
        // between two readings. Any other measuring between them would be charged to it.
        const auto before = TextMetrics::measuredCharacterCount();
        const auto lines = TextMetrics::wrapLines(text, kSystem15, 300, c.mode);
        const auto measured = TextMetrics::measuredCharacterCount() - before;
        // Many lines are needed for the bounds below to mean something: wrapping that measured the
        // rest of the text again for each line would go far beyond twice the length.
        EXPECT_GT(lines.size(), 1000u) << c.name;
        // The lower bound proves that the counter really counts this call; a counter stuck at zero
        // would pass the upper bound.
        EXPECT_GE(measured, characters) << c.name;
        EXPECT_LE(measured, 2 * characters) << c.name;
    }
}

TEST(TextMetricsTests, SizeKeepsTheLinesThatFitTheHeight) {
    float line = kSystem15.lineHeight();
    EXPECT_EQ(line, 18);
    std::string text = "one two three four five six seven eight nine ten";
    // Exactly the width of two of the words, so the text takes several lines. The height of 10000
    // then sets no practical limit, and the later calls differ from it in height alone.
    float narrow = TextMetrics::widthOfLine("three four", kSystem15);
    auto all = TextMetrics::sizeOfText(text, kSystem15, cg::Size{narrow, 10000}, LineBreakMode::WordWrap);
    // Two lines of 18 plus 5 make a limit of 41. The 5 left over hold no whole line, so the result
    // is 36, not 41.
    auto two = TextMetrics::sizeOfText(text, kSystem15, cg::Size{narrow, line * 2 + 5}, LineBreakMode::WordWrap);
    auto tiny = TextMetrics::sizeOfText(text, kSystem15, cg::Size{narrow, 1}, LineBreakMode::WordWrap);
    EXPECT_GT(all.height, 2 * line);
    EXPECT_EQ(two.height, 2 * line);
    EXPECT_EQ(tiny.height, line);  // at least one line
    EXPECT_LE(all.width, narrow);
    // The minimum of one line is for text that has something to show; empty text takes no room in
    // either direction.
    EXPECT_EQ(TextMetrics::sizeOfText("", kSystem15, cg::Size{100, 100}, LineBreakMode::WordWrap), (cg::Size{0, 0}));
}

TEST(TextMetricsTests, TruncatesAndShrinks) {
    std::string text = "Fiorentina - Sampdoria";
    // The width of the first word alone, so the full text cannot fit and each mode has to cut.
    float width = TextMetrics::widthOfLine("Fiorentina", kSystem15);
    std::string tail = TextMetrics::truncateLine(text, kSystem15, width, LineBreakMode::TailTruncation);
    std::string head = TextMetrics::truncateLine(text, kSystem15, width, LineBreakMode::HeadTruncation);
    std::string middle = TextMetrics::truncateLine(text, kSystem15, width, LineBreakMode::MiddleTruncation);
    for (const auto& t : {tail, head, middle}) EXPECT_LE(TextMetrics::widthOfLine(t, kSystem15), width) << t;
    // The ellipsis U+2026 takes three bytes in UTF-8, so at the end of the string it starts at
    // size() - 3.
    EXPECT_EQ(tail.rfind("\u2026"), tail.size() - 3);
    EXPECT_EQ(head.find("\u2026"), 0u);
    EXPECT_EQ(TextMetrics::truncateLine("Roma", kSystem15, 500, LineBreakMode::TailTruncation), "Roma");

    // The 6 is the smallest size allowed and the font's own 15 the largest; the result must lie
    // between them and make the text fit.
    float fits = TextMetrics::fittingFontSize(text, kSystem15, 6, width);
    EXPECT_LT(fits, 15);
    EXPECT_GE(fits, 6);
    EXPECT_LE(TextMetrics::widthOfLine(text, kSystem15.fontWithSize(fits)), width);
    // No size fits a width of 1, so the minimum comes back although the text still overflows.
    EXPECT_EQ(TextMetrics::fittingFontSize(text, kSystem15, 6, 1), 6);
    // Spare room does not enlarge the text: the font's own size is the upper limit.
    EXPECT_EQ(TextMetrics::fittingFontSize("a", kSystem15, 6, 500), 15);
}

}  // namespace
}  // namespace text_metrics_tests
