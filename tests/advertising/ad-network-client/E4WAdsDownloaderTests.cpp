/*
 * Checks the feed parser alone on literal documents, then the downloader as a whole against a
 * faked network. The downloader builds an address from its configuration, fetches it, hands the
 * reply to a parse queue and reports either ads or a failure to its delegate. Replies and results
 * arrive through the run loop, so a test starts a run, drives the loop and then reads what the
 * delegate recorded. The last tests stop, restart or destroy the downloader between the end of the
 * connection and the delivery of the result.
 */
#include "advertising/ad-network-client/E4WAdsDownloader.h"

#include <gtest/gtest.h>

#include "advertising/ad-network-client/E4WXML4WParser.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/services/TelephonyNetworkInfo.h"
#include "tests/advertising/ad-network-client/AdTestSupport.h"
#include "testing/FakeURLProtocol.h"
#include "testing/TestEnvironment.h"

namespace e4_w_ads_downloader_tests {
namespace {

using adtest::dataOf;
using testing::FakeURLProtocol;

// Answers are registered for this prefix, so they match whatever query the downloader appends.
constexpr const char* kFeedPrefix = "http://feed.4wnet.example/feed.html.ashx";

// The div classes t, d and u carry title, description and link text. The second ad leaves out d
// and u, to show that an absent part stays unset.
const char* kTwoAds = R"(<div class="ads">
<a class="ad" href="http://click/1"><img src="http://img/1.gif"/><div class="t">Title 1</div><div class="d">Desc 1</div><div class="u">www.one.example</div></a>
<a class="ad" href="http://click/2"><img src="http://img/2.png"/><div class="t">Title 2</div></a>
</div>)";

TEST(E4WXML4WParserTest, ReadsEveryPartOfTheFeed) {
    std::optional<ns::Error> error;
    auto ads = E4WXML4WParser::parsedAdsWithData(dataOf(kTwoAds), &error);
    ASSERT_TRUE(ads);
    EXPECT_FALSE(error);
    ASSERT_EQ(ads->size(), 2u);
    const E4WAdvertise& first = (*ads)[0];
    EXPECT_EQ(first.clickUrl(), "http://click/1");
    EXPECT_EQ(first.imageUrl(), "http://img/1.gif");
    EXPECT_EQ(first.title(), "Title 1");
    EXPECT_EQ(first.description(), "Desc 1");
    EXPECT_EQ(first.linkUrl(), "www.one.example");
    EXPECT_EQ((*ads)[1].title(), "Title 2");
    EXPECT_FALSE((*ads)[1].description());
}

TEST(E4WXML4WParserTest, GrammarCases) {
    struct Case {
        const char* name;
        const char* document;
        std::size_t ads;
        bool error;
        std::optional<std::string> title;
        std::optional<std::string> image;
    };
    // Empty braces in the last two columns mean the value must be unset. The ad count and the
    // error are independent: in the document that breaks off, the first ad was closed and counts,
    // the second was still open and does not, and the error is reported beside the one ad. In the
    // last row the only ad is open when the wrong end tag comes, so the count is 0.
    const Case cases[] = {
        {"an a without class is no ad, and its img sets nothing",
         R"(<d><a href="x"><img src="i"/><div class="t">T</div></a></d>)", 0, false, {}, {}},
        {"a title div outside any ad changes nothing", R"(<d><div class="t">T</div><a class="c" href="x"></a></d>)", 1, false,
         {}, {}},
        {"a div of another class inside an ad sets no value", R"(<a class="c" href="x"><div class="x">T</div></a>)", 1, false,
         {}, {}},
        {"text of a div stops at its first child element", R"(<a class="c"><div class="t">Big <b>news</b> today</div></a>)", 1,
         false, "Big ", {}},
        {"names are compared case-sensitively", R"(<A class="c"><IMG src="i"/></A>)", 0, false, {}, {}},
        {"a well-formed document without ads", "<div><p>nothing</p></div>", 0, false, {}, {}},
        {"an ad complete before the document breaks off still counts",
         R"(<d><a class="c" href="x"><img src="i"/><div class="t">T</div></a><a class="c"><div)", 1, true, "T", "i"},
        {"a broken document", "<d><a class='c'></d>", 0, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<ns::Error> error;
        auto ads = E4WXML4WParser::parsedAdsWithData(dataOf(c.document), &error);
        // Even a broken document gives a list here, possibly an empty one. Callers therefore have
        // to look at the error too, not just at whether there is a result.
        ASSERT_TRUE(ads);
        EXPECT_EQ(ads->size(), c.ads);
        EXPECT_EQ(error.has_value(), c.error);
        // Calling front on an empty vector is undefined, so rows without ads skip the title and
        // image columns.
        if (!ads->empty()) {
            EXPECT_EQ(ads->front().title(), c.title);
            EXPECT_EQ(ads->front().imageUrl(), c.image);
        }
    }
}

// Unlike a document that breaks off later, data in which no document begins gives no list at all,
// only the error.
TEST(E4WXML4WParserTest, DataThatStartsNoDocumentGivesNil) {
    std::optional<ns::Error> error;
    EXPECT_FALSE(E4WXML4WParser::parsedAdsWithData({}, &error));
    EXPECT_TRUE(error);
}

// The values set here reappear in the expected address below, so changing one means changing that
// text as well.
class E4WAdsDownloaderTest : public testing::TestEnvironment {
protected:
    E4WAdsDownloaderTest() {
        FakeURLProtocol::install();
        downloader->setDelegate(delegate);
        downloader->setADID(5038);
        downloader->setDomain("KPLApp");
        downloader->setReference("m.kpl.example");
        downloader->setAdBufferSize(10);
    }
    // The query of the address the downloader builds.
    std::string query() {
        // Drops everything up to and including the question mark. Without one, find returns npos,
        // adding 1 wraps it to 0, and the whole address is returned.
        std::string url = downloader->feedURLString();
        return url.substr(url.find('?') + 1);
    }
    std::shared_ptr<E4WAdsDownloader> downloader = std::make_shared<E4WAdsDownloader>();
    std::shared_ptr<adtest::RecordingDownloaderDelegate> delegate = std::make_shared<adtest::RecordingDownloaderDelegate>();
};

TEST_F(E4WAdsDownloaderTest, FeedAddressCarriesTheConfiguration) {
    // a, s, n and u come from the ad ID, domain, buffer size and reference set in the fixture.
    // Without a location both coordinates are sent as the word none; they are not left out.
    EXPECT_EQ(downloader->feedURLString(),
              "http://feed.4wnet.example/feed.html.ashx?a=5038&s=KPLApp&n=10&u=m.kpl.example&i=1&hd=3&f=0&c=0&iw=320&ih=50"
              "&lat=none&long=none");
    downloader->setAdultEnabled(true);
    downloader->setLocation(std::make_shared<svc::Location>(svc::Coordinate2D{45.5, 9.25}, 100, ns::Date::now()));
    EXPECT_TRUE(ns::contains(query(), "&f=1&"));
    // Coordinates are written with six decimals, so 45.5 becomes 45.500000.
    EXPECT_TRUE(ns::hasSuffix(query(), "&lat=45.500000&long=9.250000"));
}

TEST_F(E4WAdsDownloaderTest, KeywordsAndCarrier) {
    struct Case {
        const char* name;
        std::vector<std::string> keywords;
        std::shared_ptr<svc::Carrier> carrier;
        std::optional<std::string> q;
    };
    auto italian = std::make_shared<svc::Carrier>("Demo", "222", "10");
    auto noCodes = std::make_shared<svc::Carrier>("Demo", "222", std::nullopt);
    // Blank entries are dropped before the limit of three applies: of the six in the first row,
    // calcio, a and b remain and c is cut. The carrier adds one entry built from its two codes,
    // 222 and 10, and needs both. With nothing to send, the q parameter is absent.
    const Case cases[] = {
        {"blanks and empties are skipped, three at most", {" ", "calcio", "", "a", "b", "c"}, nullptr, "calcio,a,b"},
        {"no keywords, no carrier", {}, nullptr, std::nullopt},
        {"the carrier's codes", {}, italian, "_infoid_222_10"},
        {"the carrier comes after the keywords", {"calcio"}, italian, "calcio,_infoid_222_10"},
        {"a carrier without network code adds nothing", {}, noCodes, std::nullopt},
        {"escaped keyword", {"x y&z"}, nullptr, "x%20y%26z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The simulated carrier is static state, so it is set in each row, also to null, to clear
        // the one from the row before.
        svc::TelephonyNetworkInfo::setSimulatedCarrier(c.carrier);
        downloader->setKeywords(c.keywords);
        std::string q = query();
        auto at = q.find("&q=");
        if (!c.q) {
            EXPECT_EQ(at, std::string::npos);
        } else {
            ASSERT_NE(at, std::string::npos);
            // Takes the text between the end of "&q=" and the "&lat=" that follows. For
            // "&q=calcio&lat=" the positions are 0 and 9, so the length is 9 - 0 - 3 = 6.
            EXPECT_EQ(q.substr(at + 3, q.find("&lat=") - at - 3), *c.q);
        }
        EXPECT_TRUE(ns::hasSuffix(q, "&lat=none&long=none"));
    }
}

TEST_F(E4WAdsDownloaderTest, DomainAndReferenceAreEscaped) {
    downloader->setDomain("My App&x=1");
    downloader->setReference("m.site.example/#top");
    std::string q = query();
    // Escaping keeps an ampersand in the value from starting a parameter of its own, which the
    // last check confirms. The slash in the reference is left as it is.
    EXPECT_TRUE(ns::contains(q, "s=My%20App%26x%3D1&"));
    EXPECT_TRUE(ns::contains(q, "u=m.site.example/%23top&"));
    EXPECT_FALSE(ns::contains(q, "&x=1"));
}

TEST_F(E4WAdsDownloaderTest, DeliversParsedAdsOrFailures) {
    struct Case {
        const char* name;
        FakeURLProtocol::Answer answer;
        int loads;
        bool failureHasError;
    };
    // failureHasError is only read when loads is 0. A good document without ads is a failure too,
    // but one that carries no error, which sets it apart from a broken reply. A status of 500
    // makes no difference as long as the body parses.
    const Case cases[] = {
        {"two ads", FakeURLProtocol::Answer::text(kTwoAds, 200, "text/html"), 1, false},
        {"status is not looked at", FakeURLProtocol::Answer::text(kTwoAds, 500, "text/html"), 1, false},
        {"no ad in a good document", FakeURLProtocol::Answer::text("<div></div>"), 0, false},
        {"a broken document", FakeURLProtocol::Answer::text("<div><a class='x'>"), 0, true},
        {"no network", FakeURLProtocol::Answer::failure(-1009), 0, true},
        // Two good ads followed by megabytes of blanks: more than any feed of ads is.
        {"longer than a feed can be", FakeURLProtocol::Answer::text(kTwoAds + std::string(2 * 1024 * 1024, ' '), 200, "text/html"),
         0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One downloader serves all rows, so a finished run must leave it ready to start again.
        // The answer is replaced and the recorder emptied each time, so the single outcome belongs
        // to this row.
        FakeURLProtocol::respondToPrefix(kFeedPrefix, c.answer);
        *delegate = {};
        downloader->start();
        runUntilIdle();
        ASSERT_EQ(delegate->outcomes(), 1);
        EXPECT_EQ(static_cast<int>(delegate->loads.size()), c.loads);
        if (c.loads) {
            ASSERT_EQ(delegate->loads.size(), 1u);
            EXPECT_EQ(delegate->loads[0].size(), 2u);
        } else {
            ASSERT_EQ(delegate->failures.size(), 1u);
            EXPECT_EQ(delegate->failures[0].has_value(), c.failureHasError);
        }
    }
}

TEST_F(E4WAdsDownloaderTest, StopDropsTheQueuedParseAndLateResults) {
    FakeURLProtocol::respondToPrefix(kFeedPrefix, FakeURLProtocol::Answer::text(kTwoAds));
    // Stopped while the reply arrives: nothing is reported.
    downloader->start();
    // Stops before the loop has run at all, so the reply has had no chance to be handled.
    downloader->stop();
    runUntilIdle();
    EXPECT_EQ(delegate->outcomes(), 0);

    // The reply has been handed to the parse queue (the connection ended) and the owner stops:
    // the parse is cancelled, or its result dropped when it had already begun.
    downloader->start();
    while (downloader->isDownloading()) runLoop().runOnce(ns::Date::now());
    // isDownloading has already turned false, yet the result is still to come. Stopping must work
    // in this gap too, not just while the connection is open.
    downloader->stop();
    runUntilIdle();
    EXPECT_EQ(delegate->outcomes(), 0);

    // A new run after a stop reports its own result once.
    downloader->start();
    runUntilIdle();
    EXPECT_EQ(delegate->outcomes(), 1);
    EXPECT_EQ(delegate->loads.size(), 1u);
}

TEST_F(E4WAdsDownloaderTest, ARestartReportsOnlyTheNewRun) {
    FakeURLProtocol::respondToPrefix(kFeedPrefix, FakeURLProtocol::Answer::text(kTwoAds));
    downloader->start();
    while (downloader->isDownloading()) runLoop().runOnce(ns::Date::now());
    // The first run's parse is queued; a new start without stop makes it stale.
    downloader->start();
    runUntilIdle();
    // Two replies were received but one result is reported. A second one would hand the owner the
    // ads of a run it had already replaced.
    EXPECT_EQ(delegate->outcomes(), 1);
}

TEST_F(E4WAdsDownloaderTest, DestroyedWhileParsingReportsNothing) {
    FakeURLProtocol::respondToPrefix(kFeedPrefix, FakeURLProtocol::Answer::text(kTwoAds));
    downloader->start();
    while (downloader->isDownloading()) runLoop().runOnce(ns::Date::now());
    // Releases the downloader while its parse is pending. The delegate lives on in the fixture, so
    // a late report would be recorded and fail the check.
    downloader.reset();
    runUntilIdle();
    EXPECT_EQ(delegate->outcomes(), 0);
}

}  // namespace
}  // namespace e4_w_ads_downloader_tests
