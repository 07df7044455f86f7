/*
 * Drives the video list against a generated Atom feed and checks the requests it sends, the rows
 * it holds and the player page it opens. A test chooses the feed's answers by start index, shows
 * the list, then inspects the queries in the order they were sent. An answer can also be withheld,
 * which keeps a page under way so that reloading and going to the background can be tested. Feed
 * answers must be in place before the list is shown or brought back to the foreground.
 */
#include "Classes/controllers/media/KPLYouTubeVideosViewController.h"

#include "Classes/networking/KPLDownloadLimits.h"

#include "platform/ui/Application.h"
#include "tests/Classes/controllers/media/MediaScreensTestSupport.h"

namespace kpl_you_tube_videos_view_controller_tests {
namespace {

using mediatest::FakeURLProtocol;

constexpr const char* kFeed = "https://videos.kpl-services.example/feeds/api/videos";

// Entry numbers run from first to first + count - 1 and appear in title, player address and
// thumbnail. For example, feed(7, 2) holds videos 7 and 8, and a count of 0 gives a well-formed
// feed without entries.
std::string feed(int first, int count) {
    std::string xml = "<feed xmlns='http://www.w3.org/2005/Atom' xmlns:media='http://search.yahoo.com/mrss/'>";
    for (int n = first; n < first + count; ++n) {
        const std::string code = std::to_string(n);
        xml += "<entry><published>2013-10-20T08:00:00.000Z</published><title>Video " + code + "</title><media:group>" +
               "<media:player url='https://videos.kpl-services.example/watch/" + code + "'/>" +
               "<media:thumbnail url='http://videos.kpl-services.example/thumbs/" + code + ".png'/></media:group></entry>";
    }
    return xml + "</feed>";
}

class KPLYouTubeVideosViewControllerTests : public mediatest::MediaScreenTest {
protected:
    void SetUp() override {
        MediaScreenTest::SetUp();
        // Thumbnails and player pages get fixed answers here, so that the tests only have to deal
        // with the feed itself.
        FakeURLProtocol::respondToPrefix("http://videos.kpl-services.example/thumbs/", FakeURLProtocol::Answer::text("", 404));
        FakeURLProtocol::respondToPrefix("https://videos.kpl-services.example/watch/",
                                         FakeURLProtocol::Answer::text("<html><head><title>Player</title></head></html>", 200, "text/html"));
    }

    // Returning nullopt from pages leaves the feed request without an answer, so it stays pending.
    // The function is captured by value because the protocol calls it after serveFeed has
    // returned.
    static void serveFeed(std::function<std::optional<std::string>(int startIndex)> pages) {
        FakeURLProtocol::respondWith([pages](const net::URLRequest& request) -> std::optional<FakeURLProtocol::Answer> {
            if (!request.url().absoluteString().starts_with(kFeed)) return std::nullopt;
            // std::stoi throws on an empty text, so each feed request has to carry a start-index.
            auto body = pages(std::stoi(mediatest::queryOf(request)["start-index"]));
            if (!body) return std::nullopt;
            return FakeURLProtocol::Answer::text(*body, 200, "application/atom+xml");
        });
    }

    // Author, key and title are set before the screen is shown, since the first request goes out
    // with it. The list is kept in the fixture, and a second call replaces it.
    std::shared_ptr<KPLYouTubeVideosViewController> showList(const std::string& author = "kpldemo", const std::string& key = "k1") {
        list = std::make_shared<KPLYouTubeVideosViewController>("", "KP&L");
        list->setAuthor(author);
        list->setAPIKey(key);
        list->setTitle("Videos");
        show(list);
        EXPECT_TRUE(runUntilIdle());
        return list;
    }

    static std::vector<mediatest::Query> queries() {
        std::vector<mediatest::Query> found;
        for (const auto& request : requestsTo(kFeed)) found.push_back(mediatest::queryOf(request));
        return found;
    }

    std::shared_ptr<KPLYouTubeVideosViewController> list;
};

TEST_F(KPLYouTubeVideosViewControllerTests, AsksForPagesOfTwentyFromIndexOne) {
    // Only index 1 yields videos; later pages are valid but empty, which is how the end of the
    // feed looks to the list.
    serveFeed([](int start) -> std::optional<std::string> { return start == 1 ? std::optional(feed(1, 20)) : feed(21, 0); });
    showList();
    auto requests = requestsTo(kFeed);
    ASSERT_EQ(requests.size(), 1u);
    const std::string address = requests[0].url().absoluteString();
    // The comparison covers the whole text, so the order of the parameters counts too:
    // alphabetical, with the fields filter last and already percent-encoded.
    EXPECT_EQ(address,
              std::string(kFeed) + "?author=kpldemo&key=k1&max-results=20&orderby=published&start-index=1&v=2"
                                   "&fields=entry%5Blink/@rel=%27http://schemas.kpl-videos.example/yt/2007%23mobile%27%5D");
    EXPECT_EQ(list->videos()->size(), 20u);
    ASSERT_TRUE(list->tableView());
    // Section 0 holds the videos and section 1 the single more row.
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(1), 1);

    // The more row asks from 21, and again from 21 after an empty page.
    list->didSelectMore();
    EXPECT_TRUE(runUntilIdle());
    list->didSelectMore();
    EXPECT_TRUE(runUntilIdle());
    auto asked = queries();
    ASSERT_EQ(asked.size(), 3u);
    // The first page began at 1 and brought 20 videos, so the next index is 1 + 20 = 21.
    EXPECT_EQ(asked[1]["start-index"], "21");
    EXPECT_EQ(asked[2]["start-index"], "21");
    EXPECT_EQ(list->tableView()->numberOfRowsInSection(1), 1) << "the more row stays";
}

// An empty value must drop the parameter entirely, not send it with nothing after the equals sign.
TEST_F(KPLYouTubeVideosViewControllerTests, LeavesOutAnEmptyAuthorAndKey) {
    serveFeed([](int) -> std::optional<std::string> { return feed(1, 1); });
    showList("", "");
    auto asked = queries();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0].count("author"));
    EXPECT_FALSE(asked[0].count("key"));
}

TEST_F(KPLYouTubeVideosViewControllerTests, AReloadReplacesThePageUnderWayAndTheBackgroundCancelsSilently) {
    // No answer is given, so the first page is still under way when the reload comes.
    serveFeed([](int) -> std::optional<std::string> { return std::nullopt; });
    showList();
    // Taken before the reload, because afterwards the request at the front may be another one.
    auto stale = FakeURLProtocol::pendingRequests().front();
    list->reloadBarButtonItemPressed(*list->reloadBarButtonItem());
    EXPECT_TRUE(runUntilIdle());
    EXPECT_TRUE(stale->isStopped());
    // Stopped requests still count: one from showing the list and one from the reload. The return
    // to the foreground below makes it three.
    EXPECT_EQ(queries().size(), 2u);

    auto app = ui::Application::sharedApplication();
    app->enterBackground();
    EXPECT_TRUE(runUntilIdle());
    EXPECT_FALSE(list->errorLabel() && !list->errorLabel()->isHidden()) << "-999 is no error to show";
    // The answer is swapped in before the app returns, so that the request sent on return can
    // complete.
    serveFeed([](int) -> std::optional<std::string> { return feed(1, 3); });
    app->enterForeground();
    EXPECT_TRUE(runUntilIdle());
    EXPECT_EQ(queries().size(), 3u);
    ASSERT_TRUE(list->videos());
    EXPECT_EQ(list->videos()->size(), 3u);
}

TEST_F(KPLYouTubeVideosViewControllerTests, AFeedPastTheFeedsLimitShowsTheErrorAndNoRows) {
    // A feed of well-formed entries, past the longest answer any feed may give.
    std::string big = feed(1, 20);
    // The padding is an XML comment, inserted 7 characters before the end, which is the length of
    // the closing feed tag. The feed therefore stays well-formed, and only its size can be the
    // reason for the error.
    const std::string padding = "<!--" + std::string(64 * 1024, 'k') + "-->";
    while (big.size() <= static_cast<std::size_t>(KPLFeedMaximumBodyLength)) big.insert(big.size() - 7, padding);
    // Without an announced length the excess can be noticed only from the bytes that arrive, so
    // both ways are tried.
    for (bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "length announced" : "no length");
        FakeURLProtocol::respondWith([&](const net::URLRequest& request) -> std::optional<FakeURLProtocol::Answer> {
            if (!request.url().absoluteString().starts_with(kFeed)) return std::nullopt;
            auto answer = FakeURLProtocol::Answer::text("", 200, "application/atom+xml");
            answer.announceLength = announced;
            // Splits the body into pieces of 1 MiB, the last one shorter, since substr stops at
            // the end of the string.
            for (std::size_t at = 0; at < big.size(); at += 1024 * 1024) answer.chunks.push_back(big.substr(at, 1024 * 1024));
            return answer;
        });
        showList();
        ASSERT_TRUE(list->errorLabel());
        EXPECT_FALSE(list->errorLabel()->isHidden());
        EXPECT_NE(list->errorLabel()->text().find("The resource exceeds the maximum size."), std::string::npos)
            << list->errorLabel()->text();
        // Accepts both no list at all and an empty one.
        EXPECT_FALSE(list->videos() && !list->videos()->empty());
    }
}

TEST_F(KPLYouTubeVideosViewControllerTests, ARowPresentsThePlayerPageOfItsVideo) {
    serveFeed([](int) -> std::optional<std::string> { return feed(7, 2); });
    showList();
    // Row 1 is the second entry, and the feed starts at 7, so video 8 is expected.
    list->tableView()->simulateTapOnRow(ui::IndexPath::forRow(1, 0));
    EXPECT_TRUE(runUntilIdle());
    // A cast of a null pointer gives null, so the ASSERT catches both a missing screen and one of
    // another type.
    auto* presented = dynamic_cast<ui::NavigationController*>(list->presentedViewController());
    ASSERT_TRUE(presented);
    auto* page = dynamic_cast<KPLYouTubeVideoViewController*>(presented->topViewController());
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->videoURL_());
    EXPECT_EQ(page->videoURL_()->absoluteString(), "https://videos.kpl-services.example/watch/8");
    // This title comes from the HTML served in SetUp, so it also shows that the player page was
    // loaded.
    EXPECT_EQ(page->title(), "Player");
    // The saved state must hold the video's address as a string; a missing value becomes an empty
    // text and fails the comparison.
    EXPECT_EQ(page->instanceState()->userInfo()["videoURL"].string() ? *page->instanceState()->userInfo()["videoURL"].string() : "",
              "https://videos.kpl-services.example/watch/8");

    // The clock is moved on before the check, to give the dismissal time to finish.
    page->doneButtonPressed_();
    advance(1);
    EXPECT_FALSE(list->presentedViewController());
}

}  // namespace
}  // namespace kpl_you_tube_videos_view_controller_tests
