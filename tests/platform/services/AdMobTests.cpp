/*
 * Checks how banners and interstitials get an ad through mediation, using made-up networks that
 * answer at once and a fake mediation server. A load takes the networks set for its ad unit in
 * AdMobMediation or, without any, asks the server for a list; the networks are tried in order and
 * the outcome reaches the delegate. The results come at a later turn of the main loop, so each
 * test runs it to idle before it reads the Recorder's log.
 */
#include <gtest/gtest.h>

#include "platform/foundation/ClassRegistry.h"
#include "platform/services/AdMobBannerView.h"
#include "platform/services/AdMobInterstitial.h"
#include "platform/services/AdMobMediation.h"
#include "platform/ui/ViewController.h"
#include "testing/FakeURLProtocol.h"
#include "testing/TestEnvironment.h"

namespace ad_mob_tests {

using namespace svc;

namespace {

// Two networks for the mediation: one never has an ad, the other always has one.
class EmptyNetworkEvent : public AdMobCustomEventBanner {
public:
    NS_CLASS_NAME(EmptyNetworkEvent)
    void requestBannerAd(AdMobAdSize, const std::string&, const std::string&, const AdMobCustomEventRequest&) override {
        // Failing without an error object is enough to make the mediation go on to the next
        // network.
        if (auto d = delegate()) d->customEventBannerDidFailAd(*this, std::nullopt);
    }
};

class FullNetworkEvent : public AdMobCustomEventBanner {
public:
    NS_CLASS_NAME(FullNetworkEvent)
    static inline std::string lastParameter;
    // Kept static because the mediation makes the event from its class name and the tests never
    // hold the object. The values last until the next request overwrites them.
    static inline bool lastHadLocation = false;
    void requestBannerAd(AdMobAdSize size, const std::string& parameter, const std::string&,
                         const AdMobCustomEventRequest& request) override {
        lastParameter = parameter;
        lastHadLocation = request.userHasLocation;
        auto view = std::make_shared<ui::View>(cg::Rect(0, 0, size.width, size.height));
        if (auto d = delegate()) d->customEventBannerDidReceiveAd(*this, view);
    }
};

class FullInterstitialEvent : public AdMobCustomEventInterstitial {
public:
    NS_CLASS_NAME(FullInterstitialEvent)
    void requestInterstitialAd(const std::string&, const std::string&, const AdMobCustomEventRequest&) override {
        // Reports an ad without handing over an object for it; the interstitial must become ready
        // all the same.
        if (auto d = delegate()) d->customEventInterstitialDidReceiveAd(*this, nullptr);
    }
    void presentFromRootViewController(ui::ViewController&) override { ++presented; }
    // Not reset between tests, so a test that counts has to set it to zero first.
    static inline int presented = 0;
};

// Both kinds of ad write to one log, so a single comparison covers the order of events and shows
// that nothing else was reported.
struct Recorder : AdMobBannerViewDelegate, AdMobInterstitialDelegate {
    std::vector<std::string> log;
    void adViewDidReceiveAd(AdMobBannerView&) override { log.push_back("banner received"); }
    void adViewDidFailToReceiveAdWithError(AdMobBannerView&, const ns::Error& e) override {
        log.push_back("banner failed " + std::to_string(e.code()));
    }
    void interstitialDidReceiveAd(AdMobInterstitial&) override { log.push_back("interstitial received"); }
    void interstitialDidFailToReceiveAdWithError(AdMobInterstitial&, const ns::Error&) override {
        log.push_back("interstitial failed");
    }
};

class AdMobTests : public testing::TestEnvironment {
protected:
    void SetUp() override {
        // Networks are named by text, as in "FullNetworkEvent", and are found through this
        // registry; an unregistered name is skipped like "NoSuchClass".
        ns::ClassRegistry::shared().registerClass<EmptyNetworkEvent>();
        ns::ClassRegistry::shared().registerClass<FullNetworkEvent>();
        ns::ClassRegistry::shared().registerClass<FullInterstitialEvent>();
        // Ad units without a configuration of their own ask the mediation server.
        testing::FakeURLProtocol::install();
        // The default answer lists no networks, so an ad unit that a test has not set up ends in a
        // failure and not in an ad.
        serveConfiguration(R"({"networks": []})");
    }
    // Matched by prefix because each request adds the ad unit as a query. Calling it again
    // replaces the earlier answer, which lets a test change the server between loads.
    static void serveConfiguration(const std::string& body, int status = 200) {
        testing::FakeURLProtocol::respondToPrefix(kAdMobMediationServerAddress,
                                                  testing::FakeURLProtocol::Answer::text(body, status, "application/json"));
    }
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(AdMobTests, ABannerWithoutMediationServesNoAd) {
    auto banner = std::make_shared<AdMobBannerView>(kAdMobAdSizeBanner);
    EXPECT_EQ(banner->frame().size, (cg::Size{320, 50}));
    banner->setAdUnitID("unit");
    banner->setDelegate(recorder);
    banner->loadRequest(AdMobRequest::request());
    EXPECT_TRUE(recorder->log.empty());  // the load starts at the next turn
    runUntilIdle();
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"banner failed 1"}));
    EXPECT_EQ(banner->mediatedAdView(), nullptr);
}

TEST_F(AdMobTests, TheMediationTriesTheNetworksInOrderAndShowsTheFirstAd) {
    // The first name is not registered, the second network fails and the third has an ad. The
    // delegate hears only "banner received": the failures on the way are not passed on.
    AdMobMediation::shared()->setCustomEvents(
        "unit", {{"NoSuchClass", "", ""}, {"EmptyNetworkEvent", "a", ""}, {"FullNetworkEvent", "b~c", "label"}});
    auto banner = std::make_shared<AdMobBannerView>(kAdMobAdSizeBanner);
    banner->setAdUnitID("unit");
    banner->setDelegate(recorder);
    auto request = AdMobRequest::request();
    request->setLocationWithLatitude(41.9, 12.5, 3000);
    banner->loadRequest(request);
    runUntilIdle();
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"banner received"}));
    ASSERT_NE(banner->mediatedAdView(), nullptr);
    // The banner itself takes in the view that the network delivered, so an owner has just the
    // banner to place.
    EXPECT_EQ(banner->mediatedAdView()->superview(), banner.get());
    // The parameter reaches the network whole; the "~" inside it is not treated as a separator.
    EXPECT_EQ(FullNetworkEvent::lastParameter, "b~c");
    EXPECT_TRUE(FullNetworkEvent::lastHadLocation);
    EXPECT_EQ(sizeFromAdMobAdSize(kAdMobAdSizeInvalid), (cg::Size{0, 0}));
}

TEST_F(AdMobTests, AnInterstitialLoadsOnceAndPresentsOnce) {
    AdMobMediation::shared()->setCustomEvents("inter", {{"FullInterstitialEvent", "", ""}});
    auto interstitial = std::make_shared<AdMobInterstitial>("inter");
    interstitial->setDelegate(recorder);
    interstitial->loadRequest(nullptr);
    // The second call comes while the first load is still open and must not start another: the log
    // at the end has one "interstitial received".
    interstitial->loadRequest(nullptr);
    runUntilIdle();
    EXPECT_TRUE(interstitial->isReady());
    ui::ViewController root;
    FullInterstitialEvent::presented = 0;
    interstitial->presentFromRootViewController(root);
    // An interstitial is used up by its first presentation, so this call must not reach the
    // network and the count stays at 1.
    interstitial->presentFromRootViewController(root);
    EXPECT_EQ(FullInterstitialEvent::presented, 1);
    EXPECT_TRUE(interstitial->hasBeenUsed());
    // No networks are set for this ad unit, so the server's empty list decides and the load fails.
    auto empty = std::make_shared<AdMobInterstitial>("none");
    empty->setDelegate(recorder);
    empty->loadRequest(nullptr);
    runUntilIdle();
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"interstitial received", "interstitial failed"}));
}

TEST_F(AdMobTests, EveryLoadAsksTheServerWhichNetworksServeTheAdUnit) {
    // The fourth and fifth entries name a network that always has an ad, so either would win if it
    // were kept. The parameter "p~q" seen afterwards proves that the seventh entry served the ad.
    serveConfiguration(R"({"networks": [
        {"class": "NoSuchClass"},
        {"class": 12},
        {"parameter": "no class"},
        {"class": "FullNetworkEvent", "parameter": {"pad_supported": true}},
        {"class": "FullNetworkEvent", "parameter": "p", "label": 3},
        {"class": "EmptyNetworkEvent"},
        {"class": "FullNetworkEvent", "parameter": "p~q", "label": "Full"}]})");
    auto banner = std::make_shared<AdMobBannerView>(kAdMobAdSizeBanner);
    banner->setAdUnitID("served unit");
    banner->setDelegate(recorder);
    banner->loadRequest(nullptr);
    runUntilIdle();
    // Entries without a class name, or with a parameter or label that is no text, are left out;
    // a class name that is not a registered event is passed over.
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"banner received"}));
    EXPECT_EQ(FullNetworkEvent::lastParameter, "p~q");
    auto requests = testing::FakeURLProtocol::requests();
    ASSERT_EQ(requests.size(), 1u);
    // The ad unit is escaped as a query value, so the space in "served unit" is sent as %20.
    EXPECT_EQ(requests[0].url().absoluteString(), std::string(kAdMobMediationServerAddress) + "?unit=served%20unit");
    banner->loadRequest(nullptr);
    runUntilIdle();
    // The list is not kept from the first load: the same banner asks again, which makes two
    // requests in all.
    EXPECT_EQ(testing::FakeURLProtocol::requests().size(), 2u);

    // An answer the mediation cannot read serves no ad.
    for (auto [body, status] : std::vector<std::pair<std::string, int>>{
             {"not json", 200}, {R"({"networks": 5})", 200}, {R"([])", 200}, {R"({"networks": []})", 500}, {"", 204}}) {
        SCOPED_TRACE(body);
        serveConfiguration(body, status);
        // The same banner and recorder serve all the answers, so the log is emptied to make each
        // one produce its own failure.
        recorder->log.clear();
        banner->loadRequest(nullptr);
        runUntilIdle();
        EXPECT_EQ(recorder->log, (std::vector<std::string>{"banner failed 1"}));
    }
}

TEST_F(AdMobTests, AnAdUnitWithoutIdServesNoAdAndAsksNobody) {
    auto banner = std::make_shared<AdMobBannerView>(kAdMobAdSizeBanner);
    banner->setDelegate(recorder);
    banner->loadRequest(nullptr);
    // Even with nothing to ask, the failure is not reported inside loadRequest but at a later
    // turn, as for a load that does ask the server.
    EXPECT_TRUE(recorder->log.empty());
    runUntilIdle();
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"banner failed 1"}));
    EXPECT_TRUE(testing::FakeURLProtocol::requests().empty());
}

}  // namespace
}  // namespace ad_mob_tests
