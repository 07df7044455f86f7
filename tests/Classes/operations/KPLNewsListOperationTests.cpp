/*
 * Checks how a news list operation turns feed XML into news items, both as a flat list and as runs
 * of neighbouring items that share a day. The tests read bytes from a fixture file or build them
 * in place, pass them through decode, which sets the data and starts the operation, and then look
 * at the two outputs. Those outputs are read as soon as start returns, so the tests depend on the
 * decoding being done within that call. Unusable or cancelled input must leave both outputs nil,
 * and a cut page may yield only a leading part of the items.
 */
#include "Classes/operations/KPLNewsListOperation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "testing/TestEnvironment.h"
#include "testing/SourcePaths.h"

namespace kpl_news_list_operation_tests {
namespace {

// A missing file marks the test as failed but does not stop it, because ASSERT cannot be used in a
// function that returns a value; the data is then empty. Binary mode and stream buffer iterators
// keep blanks, line ends and invalid UTF-8 bytes exactly as they are in the file.
ns::Data fixture(const std::string& name) {
    std::ifstream in(::testing::fixturesDir() + "/news/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return ns::Data(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::shared_ptr<KPLNewsListOperation> decode(ns::Data data) {
    auto operation = std::make_shared<KPLNewsListOperation>();
    operation->setXMLData(std::move(data));
    operation->start();
    return operation;
}

// Starts of days in Europe/Rome, in seconds since 1 January 2001 UTC.
constexpr std::int32_t kMonday13May = 390088800;
// One day of 86400 seconds before Monday: 390088800 - 86400 = 390002400. No clock change falls
// between the two days.
constexpr std::int32_t kSunday12May = 390002400;
constexpr std::int32_t kSaturday11May = 389916000;

// The placeholder text makes an item without a code show up as a plain mismatch in the compared
// lists.
std::vector<std::string> codes(const KPLNews::NewsArray& news) {
    std::vector<std::string> result;
    for (const auto& item : news) result.push_back(item->code().value_or("(nil)"));
    return result;
}

class KPLNewsListOperationTests : public testing::TestEnvironment {};

TEST_F(KPLNewsListOperationTests, DecodesAPageIntoItemsAndDayGroups) {
    auto operation = decode(fixture("articles_page_1.xml"));
    ASSERT_TRUE(operation->ungroupedNews());
    ASSERT_TRUE(operation->groupedNews());
    const auto& news = *operation->ungroupedNews();
    EXPECT_EQ(codes(news), (std::vector<std::string>{"news-40231", "news-40230", "news-40229", "news-40227", "news-40226"}));

    // Title and abstract are trimmed of blanks and line ends; thumbnails must begin with "http".
    EXPECT_EQ(news[0]->title(), "Derby della Lanterna: Ferrandi out for three weeks");
    EXPECT_EQ(news[1]->shortDescription(), "Press conference ahead of Wednesday's recovery match, with two doubts in defence.");
    ASSERT_TRUE(news[0]->thumbnailURL());
    EXPECT_EQ(news[0]->thumbnailURL()->absoluteString(), "http://img.feeds.example.net/thumbs/m/40231.jpg");
    ASSERT_TRUE(news[1]->thumbnailURL());
    EXPECT_EQ(news[1]->thumbnailURL()->scheme(), "https");
    EXPECT_FALSE(news[2]->thumbnailURL()) << "a protocol-relative address is no thumbnail";
    // 18:30 at +02:00 on 13 May 2013.
    ASSERT_TRUE(news[0]->date());
    // Counted from the start of that day in Rome, 390155400 - 390088800 = 66600 seconds, which is
    // 18 hours and 30 minutes. The same subtraction explains why this item belongs under
    // kMonday13May.
    EXPECT_EQ(news[0]->date()->timeIntervalSinceReferenceDate(), 390155400);

    const auto& groups = *operation->groupedNews();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].key, kMonday13May);
    EXPECT_EQ(codes(groups[0].content), (std::vector<std::string>{"news-40231", "news-40230", "news-40229"}));
    EXPECT_EQ(groups[1].key, kSunday12May);
    EXPECT_EQ(codes(groups[1].content), (std::vector<std::string>{"news-40227", "news-40226"}));
}

TEST_F(KPLNewsListOperationTests, ReadsEachFieldByItsRule) {
    auto operation = decode(fixture("articles_quirks.xml"));
    ASSERT_TRUE(operation->ungroupedNews());
    const auto& news = *operation->ungroupedNews();
    ASSERT_EQ(news.size(), 5u);

    // No "id" and an empty one both give "-1"; no date gives none.
    EXPECT_EQ(news[0]->code(), "-1");
    EXPECT_FALSE(news[0]->date());
    EXPECT_FALSE(news[0]->thumbnailURL());
    EXPECT_EQ(news[1]->code(), "-1");
    EXPECT_TRUE(news[1]->date());
    EXPECT_FALSE(news[1]->shortDescription()) << "a missing element is nil, not empty";
    // Fractional seconds do not match the feed's pattern; "HTTP" in capitals is no thumbnail.
    EXPECT_FALSE(news[2]->date());
    EXPECT_FALSE(news[2]->thumbnailURL());
    // The last of repeated elements counts; a date in words is no date.
    EXPECT_EQ(news[3]->title(), "Second title wins");
    ASSERT_TRUE(news[3]->thumbnailURL());
    EXPECT_EQ(news[3]->thumbnailURL()->absoluteString(), "http://img.feeds.example.net/thumbs/m/39989.jpg");
    EXPECT_FALSE(news[3]->date());
    // Element texts are their whole text content, CDATA included.
    EXPECT_EQ(news[4]->title(), "Rinaldi & Ferrandi: <b>the pair</b> that saved the season");
    EXPECT_EQ(news[4]->shortDescription(), "Text with inline markup.");

    // Undated items group under -1, as runs of consecutive items.
    const auto& groups = *operation->groupedNews();
    // Item 0 is undated, item 1 is dated and items 2 and 3 are undated again, which makes three
    // runs: -1, a day, -1. The first run holds one item, so later undated items did not join it.
    // The date of item 4 is not checked here; a dated one would open a fourth run, hence "at
    // least".
    ASSERT_GE(groups.size(), 3u);
    EXPECT_EQ(groups[0].key, -1);
    EXPECT_EQ(groups[0].content.size(), 1u);
}

TEST_F(KPLNewsListOperationTests, BytesThatAreNotUTF8ReachTheNewsAsReplacementCharacters) {
    // The feed says UTF-8 but holds a Latin-1 letter and two stray bytes beside a valid one.
    auto operation = decode(fixture("articles_invalid_utf8.xml"));
    ASSERT_TRUE(operation->ungroupedNews());
    ASSERT_EQ(operation->ungroupedNews()->size(), 1u);
    const auto& news = operation->ungroupedNews()->front();
    // Each bad byte becomes one U+FFFD of its own, so the two neighbouring ones in the abstract
    // give two, while the valid letter next to the bad bytes survives.
    EXPECT_EQ(news->title(), "Citt\uFFFD in festa: la \u00e8 vittoria");
    EXPECT_EQ(news->shortDescription(), "Il portiere \uFFFD\uFFFD para tutto");
}

TEST_F(KPLNewsListOperationTests, AnswersWithoutArticlesLeaveBothOutputsNil) {
    const std::vector<std::pair<std::string, ns::Data>> cases = {
        {"empty data", {}},
        {"wrong root", fixture("articles_wrong_root.xml")},
        {"no article", fixture("articles_empty.xml")},
        {"not XML", ns::Data{'{', '"', 'k', 'p', 'l', '"', ':', '1', '}'}},
        {"an HTML error page", [] {
             // This page is well-formed XML, so it has to be turned down for its content and not
             // by a syntax error.
             std::string page = "<html><body><h1>502 Bad Gateway</h1></body></html>";
             return ns::Data(page.begin(), page.end());
         }()},
    };
    for (const auto& [name, data] : cases) {
        auto operation = decode(data);
        EXPECT_FALSE(operation->ungroupedNews()) << name;
        EXPECT_FALSE(operation->groupedNews()) << name;
    }
}

TEST_F(KPLNewsListOperationTests, ACancelledOperationLeavesBothOutputsNil) {
    auto operation = std::make_shared<KPLNewsListOperation>();
    operation->setXMLData(fixture("articles_page_1.xml"));
    // The data is valid and cancel comes before start, so the nil outputs can only be due to the
    // cancellation. The operation must still report itself finished.
    operation->cancel();
    operation->start();
    EXPECT_TRUE(operation->isFinished());
    EXPECT_FALSE(operation->ungroupedNews());
    EXPECT_FALSE(operation->groupedNews());
}

TEST_F(KPLNewsListOperationTests, APageCutAnywhereNeverCrashesAndKeepsOnlyWholeItemsBeforeTheCut) {
    const ns::Data page = fixture("articles_page_1.xml");
    // The uncut page is the yardstick for every round. The list is copied out because the
    // operation that decoded it is a temporary and is gone after this statement.
    const auto full = decode(page)->ungroupedNews().value();
    // The fixed seed gives the same cuts in each run with a given standard library, so a failure
    // can be repeated; the messages below also print the cut.
    std::mt19937 random(20130513);
    for (int round = 0; round < 200; ++round) {
        // Both ends are included: 0 tests an empty answer and page.size() the whole page.
        const std::size_t cut = std::uniform_int_distribution<std::size_t>(0, page.size())(random);
        auto operation = decode(ns::Data(page.begin(), page.begin() + static_cast<std::ptrdiff_t>(cut)));
        if (!operation->ungroupedNews()) {
            // The two outputs go together: when the flat list is nil, the groups must be nil too.
            EXPECT_FALSE(operation->groupedNews());
            continue;
        }
        const auto& news = *operation->ungroupedNews();
        // This bound must be fatal, since the loop below uses the same index for both lists and
        // would otherwise read past the end of full.
        ASSERT_LE(news.size(), full.size()) << "cut at " << cut;
        // The parser recovers what it read: every item but the one the cut went through is whole.
        for (std::size_t i = 0; i + 1 < news.size(); ++i) {
            EXPECT_EQ(news[i]->code(), full[i]->code()) << "cut at " << cut;
            EXPECT_EQ(news[i]->title(), full[i]->title()) << "cut at " << cut;
            EXPECT_EQ(news[i]->date(), full[i]->date()) << "cut at " << cut;
        }
    }
}

}  // namespace
}  // namespace kpl_news_list_operation_tests
