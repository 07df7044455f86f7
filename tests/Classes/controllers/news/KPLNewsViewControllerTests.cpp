/*
 * Drives a news list screen through whole loads and checks what it shows, requests and announces.
 * A typical test sets the answers for article requests, puts the list on screen, runs pending work
 * until idle, and then reads the printed screen, the table, the recorded queries or the news
 * codes. Other tests call the list's loading and decoding steps directly, to fix an order of
 * events that a plain load would not give. The fixture owns one list per test, and tests that need
 * another section code or device idiom replace it before showing it. Answers have to be in place
 * before the list is shown or asked for more.
 */
#include <gtest/gtest.h>

#include "Classes/additions/NSError+KPLAdditions.h"
#include "Classes/controllers/news/KPLNewsDetailViewController.h"
#include "Classes/controllers/news/KPLSectionNewsViewController.h"
#include "Classes/controllers/news/views/KPLNewsCell.h"
#include "Classes/controllers/news/views/KPLNewsHeaderView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TimeZone.h"
#include "platform/ui/Device.h"
#include "tests/Classes/controllers/news/NewsListTestSupport.h"

namespace kpl_news_view_controller_tests {
namespace {

using namespace newslists;

// Counts the loading base's outcomes and the list's page notifications.
struct Outcomes {
    int finished = 0;
    int failed = 0;
    // One entry per page notification, in posting order, so a test can tell how many were posted
    // as well as what they carried.
    std::vector<ns::Value::Dictionary> downloaded;
    ns::ObserverToken finishedToken, failedToken, downloadedToken;

    // The callbacks capture this, so an instance has to stay where it was built: a copy's counters
    // would not move. Build it before showing the list, or the first load's notifications can be
    // missed.
    explicit Outcomes(const std::shared_ptr<ns::Object>& list) {
        auto center = ns::NotificationCenter::defaultCenter();
        finishedToken = center->addObserver(KPLLoadingViewControllerDidFinishLoadingContentsNotification, list,
                                            [this](const ns::Notification&) { ++finished; });
        failedToken = center->addObserver(KPLLoadingViewControllerDidFailLoadingContentsNotification, list,
                                          [this](const ns::Notification&) { ++failed; });
        downloadedToken = center->addObserver(KPLNewsViewControllerNewsDownloadedNotification, list,
                                              [this](const ns::Notification& n) { downloaded.push_back(n.userInfo); });
    }
};

class KPLNewsViewControllerTests : public NewsListTest {
protected:
    // Built before the test body runs, so a setting made in the body, such as the device idiom,
    // comes too late for its construction.
    std::shared_ptr<KPLSectionNewsViewController> list =
        KPLSectionNewsViewController::initWithSectionCode("kpl-demo.example-1", "kpl", std::nullopt);

    // A news without a code becomes "nil" instead of being skipped, so the result keeps one entry
    // per news and a missing code shows up in a comparison.
    static std::vector<std::string> codes(const KPLNews::NewsArray& news) {
        std::vector<std::string> out;
        for (const auto& item : news) out.push_back(item->code().value_or("nil"));
        return out;
    }
    // An absent flat list reads as an empty one here. Tests that care about the difference look at
    // the optional itself.
    std::vector<std::string> flatCodes() const { return codes(list->ungroupedNews().value_or(KPLNews::NewsArray{})); }
    // One "day: code code ..." per group, the day as the header shows it.
    std::vector<std::string> groupCodes() const {
        std::vector<std::string> groups;
        for (const auto& group : list->groupsOfNews().value_or(KPLNewsGroups{})) {
            // Gives for example "Saturday, May 11, 2013: news-40219". A day with an empty title
            // starts directly with the colon, as in ": news-50102 news-50101".
            std::string text = list->titleForDayKey(group.key) + ":";
            for (const auto& news : group.content) text += " " + news->code().value_or("nil");
            groups.push_back(text);
        }
        return groups;
    }
    // Only taps: the caller has to run the pending work before looking at the new page. A failed
    // assertion here leaves this helper but not the calling test, which goes on.
    void tapMore() {
        auto table = list->tableView();
        // Asked for at each tap instead of being fixed, because the number of day groups changes
        // as pages arrive, from two to three with the second page.
        const int more = list->indexOfMoreSection();
        // Scrolls without animation so that the row is already in place for the tap that follows.
        table->scrollToRowAtIndexPath({more, 0}, ui::TableViewScrollPosition::Bottom, false);
        ASSERT_TRUE(table->simulateTapOnRow({more, 0}));
    }
    // Returns the object the list itself holds, not a copy, so a change made to it is a change to
    // the list's news. Gives null when no loaded news has the code; a news without a code matches
    // nothing, not even an empty string.
    std::shared_ptr<KPLNews> newsWithCode(const std::string& code) {
        for (const auto& news : list->ungroupedNews().value_or(KPLNews::NewsArray{})) {
            if (news->code() == code) return news;
        }
        return nullptr;
    }
};

TEST_F(KPLNewsViewControllerTests, TheFirstLoadShowsTheNewsUnderDayHeaders) {
    serveTwoPages();
    // Observes before the list is shown, so that the outcome of the very first load is counted.
    Outcomes outcomes(list);
    show(list);
    runUntilIdle();
    // Compares the whole printed screen, so an extra or missing element fails too. Rows are
    // numbered by day and then by position in the day: "row 1 0" is the first news of Sunday.
    EXPECT_EQ(printed(),
              "screen phone portrait 320x480\n"
              "navigation bar: title [image navBarLogo.png] right [Refresh]\n"
              "table\n"
              "  header \"Monday, May 13, 2013\"\n"
              "  row 0 0 \"6:30 PM\" [image KPLNewsNoThumbnail.png] "
              "\"Derby della Lanterna: Ferrandi out for three weeks\" "
              "\"The captain left training early on Monday morning and scans confirmed a thigh strain.\" >\n"
              "  row 0 1 \"4:05 PM\" [image KPLNewsNoThumbnail.png] "
              "\"Coach Bellandi: \"We will fight until the last match day\"\" "
              "\"Press conference ahead of Wednesday's recovery match, with two doubts in defence.\" >\n"
              "  row 0 2 \"9:10 AM\" [image KPLNewsNoThumbnail.png] "
              "\"Youth cup: the final in pictures\" \"Forty shots from the final at the Comunale.\" >\n"
              "  header \"Sunday, May 12, 2013\"\n"
              "  row 1 0 \"10:45 PM\" [image KPLNewsNoThumbnail.png] "
              "\"Late goal keeps the race for Europe open\" "
              "\"A header by Osvaldo Rinaldi in the 93rd minute settles an evening of missed chances.\" >\n"
              "  row 1 1 \"8:00 PM\" [image KPLNewsNoThumbnail.png] "
              "\"Sunday's results and scorers\" \"All the results of the thirty-sixth match day.\" >\n");
    // Showing the list costs exactly one request. The size is asserted first because the next
    // check reads element 0.
    ASSERT_EQ(articleQueries().size(), 1u);
    EXPECT_EQ(articleQueries()[0],
              (Query{{"step", "20"}, {"charset", "utf-8"}, {"start", "0"}, {"s", "kpl-demo.example-1"}, {"c", "kpl"}}));
    EXPECT_EQ(outcomes.finished, 1);
    ASSERT_EQ(outcomes.downloaded.size(), 1u);
    const auto& info = outcomes.downloaded[0];
    // On a first page there is nothing earlier to merge with, so the grouped and the merged value
    // both hold two days. The flat value holds 3 + 2 = 5 news.
    EXPECT_EQ(KPLNewsViewController::newsGroupsFromValue(info.at(KPLNewsViewControllerGroupedNewsKey)).size(), 2u);
    EXPECT_EQ(KPLNewsViewController::newsGroupsFromValue(info.at(KPLNewsViewControllerMergedNewsKey)).size(), 2u);
    EXPECT_EQ(KPLNewsViewController::newsArrayFromValue(info.at(KPLNewsViewControllerUngroupedNewsKey)).size(), 5u);
    // The thumbnails are those of the rows' news, the placeholder until they arrive.
    EXPECT_EQ(list->thumbnailURLForRowAtIndexPath({0, 0})->absoluteString(), "http://img.feeds.example.net/thumbs/m/40231.jpg");
    EXPECT_FALSE(list->thumbnailURLForRowAtIndexPath({0, 2}));  // "//img..." is no address
    EXPECT_EQ(list->thumbnailsFileCacheContainerURL().lastPathComponent(), "KPLNewsViewController-ThumbsCache");
}

// Covers both an absent and an empty text. Category and filter drop out of the query in either
// case, while an absent section is sent as "0".
TEST_F(KPLNewsViewControllerTests, TheRequestSendsTheSectionCategoryAndFilterOnlyWhenTheyHaveText) {
    struct Case {
        std::optional<std::string> section, category, filter;
        Query expected;
    };
    const Query common{{"step", "20"}, {"charset", "utf-8"}, {"start", "40"}};
    // Inserting keeps a key that is already there, so the extra parameters must not repeat step,
    // charset or start: the common value would win.
    auto with = [&](Query extra) {
        Query query = common;
        query.insert(extra.begin(), extra.end());
        return query;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, with({{"s", "0"}})},
        {"7", "", "", with({{"s", "7"}})},
        {"7", "kpl", "derby night", with({{"s", "7"}, {"c", "kpl"}, {"q", "derby night"}})},
        {std::nullopt, "kpl", std::nullopt, with({{"s", "0"}, {"c", "kpl"}})},
    };
    for (const auto& c : cases) {
        auto section = KPLSectionNewsViewController::initWithSectionCode(c.section, c.category, c.filter);
        // Builds the request without showing the list or loading anything. The index 40 comes back
        // as the "start" value in the common part.
        auto request = section->downloadURLRequestFromNewsAtIndex(40);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->httpMethod(), "GET");
        EXPECT_TRUE(isArticlesRequest(*request)) << request->url().absoluteString();
        // Compares complete queries, so a category or filter sent with an empty value fails just
        // as a missing one does.
        EXPECT_EQ(queryOf(*request), c.expected) << c.section.value_or("nil") << " " << c.category.value_or("nil");
    }
}

// The two pages hold five and three news and share one, so the list ends at 5 + 3 - 1 = 7.
TEST_F(KPLNewsViewControllerTests, MoreBringsTheNextPageWithoutDuplicatesAndPastTheEndChangesNothing) {
    serveTwoPages();
    show(list);
    runUntilIdle();
    tapMore();
    runUntilIdle();
    // The second page repeats "news-40226" on the boundary day: once in the day and in the flat list.
    EXPECT_EQ(groupCodes(), (std::vector<std::string>{"Monday, May 13, 2013: news-40231 news-40230 news-40229",
                                                      "Sunday, May 12, 2013: news-40227 news-40226 news-40224",
                                                      "Saturday, May 11, 2013: news-40219"}));
    EXPECT_EQ(flatCodes(), (std::vector<std::string>{"news-40231", "news-40230", "news-40229", "news-40227", "news-40226",
                                                     "news-40224", "news-40219"}));
    EXPECT_EQ(list->countAllNews(), 7);
    // The "more" row stays after the second page, since nothing in the answer tells the list that
    // the feed has ended.
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(list->indexOfMoreSection()), 1);
    EXPECT_FALSE(list->tableView()->isHidden());

    // No end marker: "more" asks again from the number shown; an empty answer changes nothing.
    tapMore();
    runUntilIdle();
    tapMore();
    runUntilIdle();
    std::vector<std::string> starts;
    for (const auto& query : articleQueries()) starts.push_back(query.at("start"));
    // The start is the number of distinct news shown, not a multiple of the step of 20: 0, then 5,
    // then 7. It stays at 7 after an empty answer.
    EXPECT_EQ(starts, (std::vector<std::string>{"0", "5", "7", "7"}));
    EXPECT_EQ(list->countAllNews(), 7);
    // An empty answer shows "No Results" only when it is the first page. With seven news on
    // screen, the table stays and no message appears.
    EXPECT_TRUE(list->errorLabel()->isHidden());
    EXPECT_FALSE(list->tableView()->isHidden());
}

TEST_F(KPLNewsViewControllerTests, AnEmptyFirstPageShowsNoResultsAndAnUnreadableOneSaysSo) {
    struct Case {
        const char* answer;
        const char* shows;
    };
    const Case cases[] = {
        {"news/articles_empty.xml", "No Results"},
        // An answer that is not the feed is no list without news.
        {"news/articles_wrong_root.xml", "The server's answer could not be read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const char* answer = c.answer;
        serveArticles([answer](const Query&) { return feedAnswer(answer); });
        // A fresh list for each case, so that no message, groups or observers from the previous
        // one can satisfy the checks.
        list = KPLSectionNewsViewController::initWithSectionCode("1", std::nullopt, std::nullopt);
        Outcomes outcomes(list);
        show(list);
        runUntilIdle();
        EXPECT_EQ(printed(), std::string("screen phone portrait 320x480\n"
                                         "navigation bar: title [image navBarLogo.png] right [Refresh]\n"
                                         "label \"") +
                                 c.shows + "\"\n");
        // Both cases count as a failed load, the valid but empty feed included.
        EXPECT_EQ(outcomes.failed, 1);
        // An answer did arrive, so there is no reason to wait for the network to return.
        EXPECT_FALSE(list->isObservingNetworkStatus());
        // The page notification is posted all the same, without groups or news.
        ASSERT_EQ(outcomes.downloaded.size(), 1u);
        EXPECT_TRUE(outcomes.downloaded[0].empty());
        // The groups are absent, not present and empty.
        EXPECT_FALSE(list->groupsOfNews());
    }
}

TEST_F(KPLNewsViewControllerTests, AFailedRequestShowsWhyAndANetworkFailureWaitsForTheNetwork) {
    struct Case {
        FakeURLProtocol::Answer answer;
        bool networkError;
    };
    // Both failures show a message and hide the table, but they part on the retry: a missing
    // connection makes the list watch the network, while a server that answers with status 500
    // does not.
    const Case cases[] = {
        {FakeURLProtocol::Answer::failure(ns::kURLErrorNotConnectedToInternet), true},
        {FakeURLProtocol::Answer::text("oops", 500), false},
    };
    for (const auto& c : cases) {
        serveArticles([answer = c.answer](const Query&) { return answer; });
        list = KPLSectionNewsViewController::initWithSectionCode("1", std::nullopt, std::nullopt);
        show(list);
        runUntilIdle();
        EXPECT_FALSE(list->errorLabel()->isHidden());
        EXPECT_FALSE(list->errorLabel()->text().empty());
        // A failure must not look like a feed without news.
        EXPECT_NE(list->errorLabel()->text(), "No Results");
        EXPECT_TRUE(list->tableView()->isHidden());
        EXPECT_EQ(list->isObservingNetworkStatus(), c.networkError);
    }
}

TEST_F(KPLNewsViewControllerTests, AReplacedRequestIsCancelledWithoutReportingAFailure) {
    serveArticles([](const Query&) { return std::nullopt; });  // every request waits
    Outcomes outcomes(list);
    show(list);
    runUntilIdle();
    ASSERT_EQ(FakeURLProtocol::pendingRequests().size(), 1u);
    // Kept because the reload takes this request off the pending list, and the test still has to
    // see that it was stopped.
    auto first = FakeURLProtocol::pendingRequests()[0];

    list->reloadBarButtonItemPressed(*list->reloadBarButtonItem());
    runUntilIdle();
    EXPECT_TRUE(first->isStopped());
    // Stopping the first request must stay silent. Reported as a failure, it would put an error
    // message over the load that has just started.
    EXPECT_EQ(outcomes.failed, 0);
    EXPECT_FALSE(list->isObservingNetworkStatus());
    EXPECT_TRUE(list->errorLabel()->isHidden());
    // The second request is still waiting, so the list goes on showing that it is loading.
    EXPECT_FALSE(list->loadingLabel()->isHidden());

    auto pending = FakeURLProtocol::pendingRequests();
    ASSERT_EQ(pending.size(), 1u);
    pending[0]->answer(feedAnswer("news/articles_page_2.xml"));
    runUntilIdle();
    EXPECT_EQ(flatCodes(), (std::vector<std::string>{"news-40226", "news-40224", "news-40219"}));
    // Two requests were started but one load finished, the one that replaced the other.
    EXPECT_EQ(outcomes.finished, 1);
}

TEST_F(KPLNewsViewControllerTests, APageDecodedForAReplacedRequestIsDropped) {
    serveArticles([](const Query&) { return std::nullopt; });
    show(list);
    runUntilIdle();
    // The first page arrives and its decoding ends, but its hand-over to the main queue has not run
    // yet when a reload starts: the reload's own page is all the list shows.
    const std::string page = fixture("news/articles_page_1.xml");
    // Hands the page straight to the list, past the fake server, whose request stays unanswered.
    list->didFinishDownloadingNewsXMLData(ns::Data(page.begin(), page.end()));
    // Waits for the decoding alone. Running the pending work here instead would also deliver the
    // page to the list, and the situation under test would be gone.
    list->decodingQueue()->waitUntilAllOperationsAreFinished();
    list->willLoadContentsForReason(KPLLoadingContentsReasonReload);
    list->loadContentsForReason(KPLLoadingContentsReasonReload);
    // Lets the late hand-over run. The groups must still be absent afterwards, because that page
    // belongs to the load the reload replaced.
    runUntilIdle();
    EXPECT_FALSE(list->groupsOfNews());
    // The last pending request is the reload's own, whether or not the earlier one is still
    // listed.
    FakeURLProtocol::pendingRequests().back()->answer(feedAnswer("news/articles_page_2.xml"));
    runUntilIdle();
    EXPECT_EQ(flatCodes(), (std::vector<std::string>{"news-40226", "news-40224", "news-40219"}));
}

TEST_F(KPLNewsViewControllerTests, UndatedNewsHaveAnEmptyDayHeader) {
    serveArticles([](const Query&) { return feedAnswer("newslists/articles_undated.xml"); });
    show(list);
    runUntilIdle();
    // The undated news form a group of their own, which comes before the dated day and is
    // therefore section 0.
    EXPECT_EQ(groupCodes(), (std::vector<std::string>{": news-50102 news-50101", "Monday, May 13, 2013: news-50100"}));
    auto table = list->tableView();
    auto header = std::dynamic_pointer_cast<KPLNewsHeaderView>(table->headerViewForSection(0));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->titleLabel()->text(), "");
    // The header keeps its full height even with no text in it.
    EXPECT_EQ(table->rectForHeaderInSection(0).height(), KPLNewsViewController::kDayHeaderHeight);
    // The time label of an undated news stays empty.
    auto cell = std::dynamic_pointer_cast<KPLNewsCell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->timeLabel()->text(), "");
    // Day keys read in the device's zone: the start of 13 May in Rome.
    EXPECT_EQ(list->groupsOfNews()->back().key, 390088800);
}

TEST_F(KPLNewsViewControllerTests, BrowsingWalksTheLoadedNewsByCode) {
    serveTwoPages();
    show(list);
    runUntilIdle();
    // Builds a news that shares nothing with the loaded one but its code, so a lookup by object
    // identity would fail these cases.
    auto copyOf = [](const std::string& code) {
        auto news = std::make_shared<KPLNews>();
        news->setCode(code);
        return news;
    };
    struct Case {
        std::string code;
        bool first, last;
        std::optional<std::string> following, preceding;
    };
    // The walk crosses days: news-40229 closes Monday and is followed by news-40227, which opens
    // Sunday. An unknown code is neither first nor last and has no neighbours.
    const Case cases[] = {
        {"news-40231", true, false, "news-40230", std::nullopt},
        {"news-40229", false, false, "news-40227", "news-40230"},
        {"news-40226", false, true, std::nullopt, "news-40227"},  // the last loaded, though the feed has more
        {"news-99999", false, false, std::nullopt, std::nullopt},
    };
    // No neighbour, an item of another type and a news without a code all come out as no value.
    auto codeOf = [](const std::shared_ptr<ns::Object>& item) -> std::optional<std::string> {
        auto news = std::dynamic_pointer_cast<KPLNews>(item);
        return news ? news->code() : std::nullopt;
    };
    for (const auto& c : cases) {
        auto item = copyOf(c.code);  // another object with the same code
        EXPECT_EQ(list->isFirstItem(item), c.first) << c.code;
        EXPECT_EQ(list->isLastItem(item), c.last) << c.code;
        EXPECT_EQ(codeOf(list->itemFollowingItem(item)), c.following) << c.code;
        EXPECT_EQ(codeOf(list->itemPrecedingItem(item)), c.preceding) << c.code;
    }
    EXPECT_EQ(list->indexPathOfNews(copyOf("news-40227")), (ui::IndexPath{1, 0}));
    EXPECT_EQ(list->indexPathOfNews(nullptr), std::nullopt);
    // Both paths lie one past the end: the two days are sections 0 and 1, and Monday's three rows
    // are 0 to 2.
    EXPECT_EQ(list->newsAtIndexPath({2, 0}), nullptr);
    EXPECT_EQ(list->newsAtIndexPath({0, 3}), nullptr);
}

TEST_F(KPLNewsViewControllerTests, OnThePhoneATapPushesTheArticleWalkingThisList) {
    serveTwoPages();
    show(list);
    runUntilIdle();
    std::vector<std::string> selections;
    auto token = ns::NotificationCenter::defaultCenter()->addObserver(
        KPLNewsViewControllerSelectionChangedNotification, list, [&](const ns::Notification& n) {
            selections.push_back(n.userInfo.at(KPLNewsViewControllerNewsKey).objectAs<KPLNews>()->code().value_or(""));
        });
    ASSERT_TRUE(list->tableView()->simulateTapOnRow({1, 0}));
    // Lets time pass for the push, so that the article screen is on top when it is looked up.
    advance(1);
    auto* detail = dynamic_cast<KPLNewsDetailViewController*>(navigation->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->news()->code(), "news-40227");
    // The list is cast to the browsing interface so that both sides are pointers of the same type.
    // Equality means the article screen walks this very list, not a copy of its news.
    EXPECT_EQ(detail->newsSource().get(), static_cast<KPLBrowsing*>(list.get()));
    EXPECT_EQ(selections, (std::vector<std::string>{"news-40227"}));
}

TEST_F(KPLNewsViewControllerTests, OnTheTabletTheArticleScreenDrivesTheSelectedRow) {
    ui::Device::currentDevice()->setUserInterfaceIdiom(ui::UserInterfaceIdiom::Pad);
    // The list is built again after the idiom is set, because the fixture's own was constructed
    // before it.
    list = KPLSectionNewsViewController::initWithSectionCode("1", std::nullopt, std::nullopt);
    serveTwoPages();
    show(list);
    runUntilIdle();
    int selections = 0;
    auto token = ns::NotificationCenter::defaultCenter()->addObserver(KPLNewsViewControllerSelectionChangedNotification, list,
                                                                      [&](const ns::Notification&) { ++selections; });
    ASSERT_TRUE(list->tableView()->simulateTapOnRow({0, 1}));
    advance(1);
    EXPECT_EQ(navigation->topViewController(), list.get());  // nothing pushed
    EXPECT_EQ(selections, 1);
    EXPECT_EQ(list->viewWillAppearAnalyticsEventName(), "Pad News List");

    // The article screen moves on to another news and gives it the article's own title.
    auto news = newsWithCode("news-40227");
    news->setTitle("Late goal: the full report");
    // Stands in for the article screen: no sender, and the news filed in the user info under the
    // notification's own name.
    ns::NotificationCenter::defaultCenter()->post(KPLNewsDetailViewControllerNewsChangedNotification, nullptr,
                                                  {{KPLNewsDetailViewControllerNewsChangedNotification, ns::Value(news)}});
    EXPECT_EQ(list->selectedNews(), news);
    auto table = list->tableView();
    EXPECT_EQ(table->indexPathForSelectedRow(), (ui::IndexPath{1, 0}));
    auto cell = std::dynamic_pointer_cast<KPLNewsCell>(table->cellForRowAtIndexPath({1, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->titleLabel()->text(), "Late goal: the full report");

    // The selection survives the next page.
    tapMore();
    runUntilIdle();
    // The path is unchanged because the second page adds its news below: news-40224 at the end of
    // Sunday, and Saturday after it.
    EXPECT_EQ(table->indexPathForSelectedRow(), (ui::IndexPath{1, 0}));
}

TEST_F(KPLNewsViewControllerTests, ReloadingStartsFromAnEmptyListWhileTheNextPageKeepsIt) {
    serveTwoPages();
    show(list);
    runUntilIdle();
    // A copy, because the list lets go of its own news in the loop and the page is needed to fill
    // it again.
    const KPLNews::NewsArray page = *list->ungroupedNews();
    // Asking for more is the one reason here that keeps the news: all five are still there.
    list->willLoadContentsForReason(KPLLoadingContentsReasonMore);
    EXPECT_EQ(list->countAllNews(), 5);
    for (auto reason : {KPLLoadingContentsReasonFirstLoad, KPLLoadingContentsReasonForeground,
                        KPLLoadingContentsReasonNetwork, KPLLoadingContentsReasonReload}) {
        // Fills the list again for each reason, since the round before left it empty. Without this
        // the later checks would pass on a list that had nothing to lose.
        list->didFinishDecodingGroupedNews(KPLNews::groupByDate(page), page);
        ASSERT_TRUE(list->groupsOfNews());
        // Only the preparing step is called, with no load after it, so the news must already be
        // gone before a request is made.
        list->willLoadContentsForReason(reason);
        EXPECT_FALSE(list->groupsOfNews()) << reason;
        EXPECT_FALSE(list->ungroupedNews()) << reason;
    }
}

}  // namespace
}  // namespace kpl_news_view_controller_tests
