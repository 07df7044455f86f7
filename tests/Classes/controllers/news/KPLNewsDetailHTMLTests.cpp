/*
 * Checks the functions that build the HTML of an article page from plain strings: escaping of feed
 * text, filling of a template, rows of the bottom box, and the title and counts of the media row.
 * They share no state, so each test calls them directly and compares the exact text. The markup is
 * compared with its spaces, so a change of layout in a row means a change here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/controllers/news/KPLNewsDetailHTML.h"

namespace kpl_news_detail_html_tests {
namespace {

using namespace KPLNewsDetailHTML;

TEST(KPLNewsDetailHTMLTests, EscapesFeedTextForElementsAndAttributes) {
    EXPECT_EQ(escapedText("Inter <b>&</b> \"Milan\" 'derby'"), "Inter &lt;b&gt;&amp;&lt;/b&gt; &quot;Milan&quot; &#39;derby&#39;");
    EXPECT_EQ(escapedText("Città – © 100%"), "Città – © 100%");
    EXPECT_EQ(escapedText(""), "");
}

TEST(KPLNewsDetailHTMLTests, FillsTheTemplateBySubstitution) {
    // The second value looks like a template itself. It must come out unchanged, which holds only
    // if inserted values are not scanned again for placeholders.
    const std::vector<std::string> values = {"A", "%@ and %% stay", "C"};
    struct Case {
        const char* templateText;
        const char* expected;
    };
    // A placeholder with a position does not use up a turn: after "%2$@" the next "%@" still takes
    // the first value, "A". Positions count from 1, so "%0$@" stays as text, and "%3$" stays
    // because it lacks the "@". "%9$@" is well formed but has no ninth value, so it gives nothing.
    const Case cases[] = {
        {"<p>%@</p><p>%@</p><p>%@</p>", "<p>A</p><p>%@ and %% stay</p><p>C</p>"},
        {"width: 100%%; %@", "width: 100%; A"},
        {"a stray 50% sign and %d stay: %@", "a stray 50% sign and %d stay: A"},
        {"%@%@%@%@%@", "A%@ and %% stayC"},  // placeholders without a value give nothing
        {"<title>%2$@</title>%@ %@", "<title>%@ and %% stay</title>A %@ and %% stay"},  // by position, order kept
        {"%9$@|%3$|%0$@", "|%3$|%0$@"},
        {"ends with %", "ends with %"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(filledTemplate(c.templateText, values), c.expected) << c.templateText;
}

TEST(KPLNewsDetailHTMLTests, BottomBoxRowsCarryTheirPositionClasses) {
    struct Case {
        const char* subtitle;
        int rowIndex;
        int rowsCount;
        const char* classes;
    };
    const Case cases[] = {
        {"Link", 0, 1, "cell first last"},
        {"Link", 0, 3, "cell first"},
        {"Link", 1, 3, "cell"},
        {"Link", 2, 3, "cell last"},
        {"", 1, 3, "cell single-line"},
        {"", 0, 1, "cell first last single-line"},
    };
    for (const Case& c : cases) {
        // The 4 is the index written into the link after "~" and is independent of the row's place
        // in the box. Just the row index and the row count decide "first" and "last", so a single
        // row gets both.
        const std::string row = bottomBoxRow("Title", c.subtitle, "link", 4, c.rowIndex, c.rowsCount);
        EXPECT_EQ(row, std::string("    <a href=\"x-bottombox://link~4\">    <div class=\"") + c.classes +
                           "\">    <div class=\"captions\">    <div class=\"title embossed\">Title</div>    <div "
                           "class=\"subtitle embossed\">" + c.subtitle +
                           "</div>    </div>    <div class=\"disclousure embossed\">></div>    </div>    </a>")
            << c.classes;
    }
}

TEST(KPLNewsDetailHTMLTests, RowTextsFromTheFeedAreEscaped) {
    const std::string row = bottomBoxRow("<script>alert(1)</script>", "a < b", "medias", 0, 0, 1);
    EXPECT_NE(row.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(row.find("a &lt; b"), std::string::npos);
    EXPECT_EQ(row.find("<script>"), std::string::npos);
}

TEST(KPLNewsDetailHTMLTests, MediaRowTitleAndCounts) {
    struct Case {
        std::size_t photos, videos;
        const char* name;  // nullptr: no media row
        const char* counts;
    };
    // The title has a singular for photos alone: one photo gives "Photo", while one video still
    // gives "Videos". The counts do tell one from many for both kinds, and a kind with a count of
    // 0 is left out of the text.
    const Case cases[] = {
        {0, 0, nullptr, ""},
        {1, 0, "Photo", "1 photo"},
        {3, 0, "Photos", "3 photos"},
        {0, 1, "Videos", "1 video"},
        {0, 2, "Videos", "2 videos"},
        {1, 2, "Photos and Videos", "1 photo, 2 videos"},
        {2, 1, "Photos and Videos", "2 photos, 1 video"},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> name = mediaKindName(c.photos, c.videos);
        EXPECT_EQ(name.has_value(), c.name != nullptr) << c.photos << "/" << c.videos;
        if (name && c.name) {
            EXPECT_EQ(*name, c.name);
        }
        EXPECT_EQ(mediaCounts(c.photos, c.videos), c.counts);
    }
}

}  // namespace
}  // namespace kpl_news_detail_html_tests
