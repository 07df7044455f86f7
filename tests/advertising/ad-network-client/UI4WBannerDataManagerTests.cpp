/*
 * Checks how the data manager chooses a provider, holds back a lone feed ad and reports each
 * attempt. Provider 0 is the feed, 1 is InMobi and 2 serves the ad held back from the feed. An
 * attempt begun with start ends in one load or one failure, and reloadWithNextProvider moves on to
 * the next; runRotation repeats that until something loads or the providers are exhausted. Set the
 * answers before an attempt and run the loop before reading results, except for a cached ad, which
 * is reported at once.
 */
#include "advertising/ad-network-client/UI4WBannerDataManager.h"

#include <gtest/gtest.h>

#include "tests/advertising/ad-network-client/AdTestSupport.h"
#include "testing/FakeURLProtocol.h"
#include "testing/TestEnvironment.h"

namespace ui4_w_banner_data_manager_tests {
namespace {

using testing::FakeURLProtocol;

constexpr const char* kFeedPrefix = "http://feed.4wnet.example/feed.html.ashx";
constexpr const char* kInMobi = "http://api.inmobi.example/showad.asm";

// The titles begin with 4W here and with IM in the InMobi answer, so a title shows which source an
// ad came from.
std::string feedWithAds(int count) {
    std::string out = "<div>";
    for (int i = 1; i <= count; ++i) out += "<a class=\"ad\" href=\"c" + std::to_string(i) + "\"><div class=\"t\">4W " + std::to_string(i) + "</div></a>";
    return out + "</div>";
}

std::string inMobiWithAds(int count) {
    std::string out = "<AdResponse><Ads number=\"" + std::to_string(count) + "\">";
    for (int i = 1; i <= count; ++i) out += "<Ad><LinkText>IM " + std::to_string(i) + "</LinkText></Ad>";
    return out + "</Ads></AdResponse>";
}

// ads is empty after a failure, so index it only once loaded is known to be true.
struct Outcome {
    bool loaded;
    FWNAdProvider provider;
    std::vector<E4WAdvertise> ads;
};

struct RecordingManagerDelegate : UI4WBannerDataManagerDelegate {
    std::vector<Outcome> outcomes;
    void dataManagerDidLoadAds(UI4WBannerDataManager&, const std::vector<E4WAdvertise>& ads, FWNAdProvider provider) override {
        outcomes.push_back({true, provider, ads});
    }
    void dataManagerDidFailLoadingAdsForProvider(UI4WBannerDataManager&, FWNAdProvider provider, const std::optional<ns::Error>&) override {
        outcomes.push_back({false, provider, {}});
    }
};

// The member initialisers at the end run before the constructor body, so manager and delegate
// already exist there. No InMobi id is set by default, which leaves only the feed in the rotation.
class UI4WBannerDataManagerTest : public testing::TestEnvironment {
protected:
    UI4WBannerDataManagerTest() {
        FakeURLProtocol::install();
        manager->setDelegate(delegate);
        manager->setADID(1);
        manager->setAdBufferSize(10);
    }
    void answer(int feedAds, int inMobiAds) {
        FakeURLProtocol::respondToPrefix(kFeedPrefix, FakeURLProtocol::Answer::text(feedWithAds(feedAds)));
        FakeURLProtocol::respond(kInMobi, FakeURLProtocol::Answer::text(inMobiWithAds(inMobiAds)));
    }
    // What the banner does after each failure: move on unless the rotation has run out.
    void runRotation() {
        manager->start();
        runUntilIdle();
        // back needs an outcome to exist, and the first attempt has delivered one by the time the
        // loop is idle. With an InMobi id the rotation can pass through 0, 1 and 2 before it ends.
        while (!delegate->outcomes.back().loaded && !manager->everyProviderHasReturnedNoAds()) {
            manager->reloadWithNextProvider();
            runUntilIdle();
        }
    }
    std::shared_ptr<UI4WBannerDataManager> manager = std::make_shared<UI4WBannerDataManager>();
    std::shared_ptr<RecordingManagerDelegate> delegate = std::make_shared<RecordingManagerDelegate>();
};

TEST_F(UI4WBannerDataManagerTest, NextProviderTable) {
    // One feed ad is enough without an InMobi id, but with an id it sends the rotation on to
    // provider 1. InMobi itself is content with one ad. After provider 2 the rotation returns to 0
    // whether or not an ad came.
    struct Case {
        FWNAdProvider provider;
        std::size_t ads;
        bool inMobiID;
        FWNAdProvider next;
        bool exhausted;
    };
    // One attempt of `provider` that brings `ads` ads: where the rotation goes next, and whether
    // every provider has then returned no ads.
    const Case cases[] = {
        {0, 2, false, 0, false}, {0, 1, false, 0, false}, {0, 0, false, 0, true},
        {0, 2, true, 0, false},  {0, 1, true, 1, false},  {0, 0, true, 1, false},
        {1, 2, true, 0, false},  {1, 1, true, 0, false},  {1, 0, true, 2, false},
        {2, 1, true, 0, false},  {2, 0, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("provider " + std::to_string(c.provider) + ", " + std::to_string(c.ads) + " ads" +
                     (c.inMobiID ? ", InMobi id" : ""));
        // A new manager for each case keeps cached ads and earlier failures from carrying over. As
        // its cache is empty, the rows for provider 2 are decided by the answers below too.
        manager = std::make_shared<UI4WBannerDataManager>();
        manager->setDelegate(delegate);
        if (c.inMobiID) manager->setInMobiSiteID("site");
        manager->setAdProvider(c.provider);
        answer(static_cast<int>(c.ads), static_cast<int>(c.ads));
        manager->start();
        runUntilIdle();
        EXPECT_EQ(manager->nextAdProvider(), c.next);
        EXPECT_EQ(manager->everyProviderHasReturnedNoAds(), c.exhausted);
        EXPECT_FALSE(manager->isRunning());
    }
}

TEST_F(UI4WBannerDataManagerTest, OneFeedAdIsEnoughWithoutInMobi) {
    answer(1, 0);
    runRotation();
    ASSERT_EQ(delegate->outcomes.size(), 1u);
    EXPECT_TRUE(delegate->outcomes[0].loaded);
    EXPECT_EQ(delegate->outcomes[0].provider, 0);
}

TEST_F(UI4WBannerDataManagerTest, ASingleFeedAdWaitsForInMobiAndIsServedAsRON) {
    manager->setInMobiSiteID("site");
    answer(1, 0);
    // The feed's one ad is put aside and counts as a failure, InMobi has none, and provider 2 then
    // serves the ad put aside.
    runRotation();
    ASSERT_EQ(delegate->outcomes.size(), 3u);
    EXPECT_FALSE(delegate->outcomes[0].loaded);
    EXPECT_EQ(delegate->outcomes[0].provider, 0);
    EXPECT_FALSE(delegate->outcomes[1].loaded);
    EXPECT_EQ(delegate->outcomes[1].provider, 1);
    EXPECT_TRUE(delegate->outcomes[2].loaded);
    EXPECT_EQ(delegate->outcomes[2].provider, 2);
    EXPECT_EQ(delegate->outcomes[2].ads[0].title(), "4W 1");
    EXPECT_EQ(FakeURLProtocol::totalRequestCount(), 2);  // the cached ad needs no request
    // Serving the ad empties the cache, so it is not handed out twice.
    EXPECT_FALSE(manager->cachedAdsForAdProvider_(2));
}

TEST_F(UI4WBannerDataManagerTest, EveryProviderFailingGivesThreeFailuresInOrder) {
    manager->setInMobiSiteID("site");
    answer(0, 0);
    runRotation();
    ASSERT_EQ(delegate->outcomes.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(delegate->outcomes[i].loaded);
        EXPECT_EQ(delegate->outcomes[i].provider, i);
    }
    EXPECT_TRUE(manager->everyProviderHasReturnedNoAds());
    // After the rotation ran out the next attempt starts with the feed again.
    EXPECT_EQ(manager->nextAdProvider(), 0);
}

TEST_F(UI4WBannerDataManagerTest, CachedAdOutlivesAnInMobiSuccessAndIsServedLater) {
    manager->setInMobiSiteID("site");
    answer(1, 2);
    runRotation();  // feed: one ad cached, failure; InMobi: two ads
    ASSERT_EQ(delegate->outcomes.size(), 2u);
    EXPECT_TRUE(delegate->outcomes[1].loaded);
    EXPECT_EQ(manager->nextAdProvider(), 0);
    // The ad is filed under provider 2, not under 0 where it came from, and InMobi's success does
    // not discard it.
    ASSERT_TRUE(manager->cachedAdsForAdProvider_(2));

    // The feed now has nothing; InMobi has nothing: the cached ad comes back as "4Wnet RON",
    // reported before start returns.
    answer(0, 0);
    delegate->outcomes.clear();
    // start attempts whichever provider is set, so the next one has to be set by hand here;
    // reloadWithNextProvider does both.
    manager->setAdProvider(manager->nextAdProvider());
    manager->start();
    runUntilIdle();
    manager->reloadWithNextProvider();
    runUntilIdle();
    manager->setAdProvider(manager->nextAdProvider());
    ASSERT_EQ(manager->adProvider(), 2);
    manager->start();
    // The loop has not run since start, which proves that the cached ad is reported within that
    // call. The three outcomes are the feed's failure, InMobi's failure and this load.
    ASSERT_EQ(delegate->outcomes.size(), 3u);
    EXPECT_TRUE(delegate->outcomes[2].loaded);
    EXPECT_EQ(delegate->outcomes[2].ads[0].title(), "4W 1");
}

TEST_F(UI4WBannerDataManagerTest, StartWhileRunningAndStopWhenIdleChangeNothing) {
    answer(2, 0);
    manager->stop();
    manager->start();
    // Has to come before the loop runs, while the first attempt is still open; a second request or
    // outcome would show that it was not ignored.
    manager->start();
    runUntilIdle();
    EXPECT_EQ(FakeURLProtocol::totalRequestCount(), 1);
    EXPECT_EQ(delegate->outcomes.size(), 1u);
    EXPECT_EQ(manager->lastAdDownloadStatus(), kFWNAdDownloadStatusLoaded);
}

TEST_F(UI4WBannerDataManagerTest, StoppedAttemptReportsNothing) {
    answer(2, 0);
    manager->start();
    // Stops the attempt before its answer can be delivered. The status then reads None, not a
    // failure, and the delegate hears nothing.
    manager->stop();
    runUntilIdle();
    EXPECT_TRUE(delegate->outcomes.empty());
    EXPECT_EQ(manager->lastAdDownloadStatus(), kFWNAdDownloadStatusNone);
}

}  // namespace
}  // namespace ui4_w_banner_data_manager_tests
