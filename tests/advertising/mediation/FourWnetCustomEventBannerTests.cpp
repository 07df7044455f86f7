/*
 * Checks the 4Wnet banner events by what they report to the mediation and by the feed requests
 * their banner sends. A request creates the banner controller and reports its view as received at
 * once; the feed is fetched only when the loop runs, so tests read the log first and the query
 * afterwards. The toolkit event takes its identifiers from the server parameter, while the
 * application's event uses fixed values and the parameter provider, and reads the server parameter
 * only as permission to serve a tablet. The last tests cover released events and delegates, and
 * creation by class name.
 */
#include <gtest/gtest.h>

#include "advertising/ad-network-client/UI4WBannerPrivateController.h"
#include "advertising/mediation/KPL4WMobiCustomEventBanner.h"
#include "advertising/mediation/KPLAdvertisingParameters.h"
#include "advertising/mediation/KPLMediationCustomEvents.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/services/AdMobBannerView.h"
#include "platform/services/AdMobMediation.h"
#include "platform/ui/Device.h"
#include "testing/FakeURLProtocol.h"
#include "testing/TestEnvironment.h"
#include "tests/advertising/mediation/CustomEventRecorder.h"

namespace four_wnet_custom_event_banner_tests {
namespace {

using testing::FakeURLProtocol;

// Ends just before the question mark, so what feedRequests cuts off leaves a string that starts
// with "?a=".
constexpr const char* kFeedPrefix = "http://feed.4wnet.example/feed.html.ashx";

class FourWnetCustomEventBannerTests : public testing::TestEnvironment {
protected:
    std::shared_ptr<mediationtest::CustomEventRecorder> recorder = std::make_shared<mediationtest::CustomEventRecorder>();

    void SetUp() override {
        FakeURLProtocol::install();
        // A nearly empty page is enough, since these tests look at what is asked of the feed and
        // not at the ad it returns.
        FakeURLProtocol::respondToPrefix(kFeedPrefix, FakeURLProtocol::Answer::text("<div></div>", 200, "text/html"));
        // Knows two keys and gives an empty value for others. The name contains spaces on purpose,
        // to show how the application's event writes it into the query.
        KPLAdvertisingParameters::setProvider([](std::string_view key) {
            if (key == "KPL4WNetAppName") return ns::Value("KPL Fan App");
            if (key == "KPL4WNetInMobiSiteID") return ns::Value("inmobi-kpl-01");
            return ns::Value();
        });
    }
    // The delegate goes in before the request because "received" or "failed" is reported while
    // requestBannerAd is still running.
    template <class Event>
    std::shared_ptr<Event> request(const std::string& parameter, svc::AdMobCustomEventRequest request = {}) {
        auto event = std::make_shared<Event>();
        event->setDelegate(recorder);
        event->requestBannerAd(svc::kAdMobAdSizeBanner, parameter, "", request);
        return event;
    }
    // The query of the 4Wnet feed requests made so far, in order.
    static std::vector<std::string> feedRequests() {
        std::vector<std::string> out;
        for (const auto& r : FakeURLProtocol::requests()) {
            std::string url = r.url().absoluteString();
            // Requests to other addresses are skipped, so the counts and positions in the tests
            // refer to the feed alone.
            if (ns::hasPrefix(url, kFeedPrefix)) out.push_back(url.substr(std::string(kFeedPrefix).size()));
        }
        return out;
    }
};

TEST_F(FourWnetCustomEventBannerTests, TheToolkitEventReadsItsIdentifiersFromTheServerParameter) {
    // Read without failing: a missing piece gives nil, 0 for the ADID, which is also what text
    // that is no number reads as.
    struct Case {
        const char* parameter;
        std::int32_t adid;
        std::optional<std::string> reference, domain, inMobi;
    };
    // The separator is three tildes, and pieces after the fourth are dropped. "5038-ref-dom" has
    // no separator, so it is one piece whose leading number is still 5038, with nothing for the
    // rest. A negative number is kept, and one too large is held at INT32_MAX.
    const Case cases[] = {
        {"5038~~~http://m.site.example/~~~SiteApp~~~inmobi-7", 5038, "http://m.site.example/", "SiteApp", "inmobi-7"},
        {"5038~~~ref~~~dom~~~inm~~~ignored", 5038, "ref", "dom", "inm"},
        {"12~~~ref", 12, "ref", std::nullopt, std::nullopt},
        {" 12 ~~~ref~~~dom", 12, "ref", "dom", std::nullopt},
        {"abc~~~ref~~~dom", 0, "ref", "dom", std::nullopt},
        {"-3~~~ref~~~dom", -3, "ref", "dom", std::nullopt},
        {"99999999999~~~ref~~~dom", INT32_MAX, "ref", "dom", std::nullopt},
        {"5038-ref-dom", 5038, std::nullopt, std::nullopt, std::nullopt},
        {"", 0, std::nullopt, std::nullopt, std::nullopt},
    };
    // One event serves all cases because the readers are called directly with the parameter; no
    // request is made and no banner exists.
    JXKAdMob4WMobiCustomEventBanner event;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        EXPECT_EQ(event.ADIDWithServerParameter(c.parameter), c.adid);
        EXPECT_EQ(event.referenceWithServerParameter(c.parameter), c.reference);
        EXPECT_EQ(event.domainWithServerParameter(c.parameter), c.domain);
        EXPECT_EQ(event.inMobiIDWithServerParameter(c.parameter), c.inMobi);
    }
}

TEST_F(FourWnetCustomEventBannerTests, TheToolkitEventMakesOneBannerAndRelaysItsAds) {
    svc::AdMobCustomEventRequest located;
    located.userHasLocation = true;
    located.userLatitude = 41.9341;
    located.userLongitude = 12.4547;
    located.userLocationAccuracyInMeters = 65;
    // The space in "Site App" is deliberate: the toolkit event must send it escaped, as
    // Site%20App, while the address in the second piece goes into the query as it stands.
    auto event = request<JXKAdMob4WMobiCustomEventBanner>("5038~~~http://m.site.example/~~~Site App~~~inmobi-7", located);
    const auto banner = event->bannerController();
    ASSERT_NE(banner, nullptr);
    // The view is handed over at once, before any 4Wnet ad arrived.
    EXPECT_EQ(recorder->log, std::vector<std::string>{"received"});
    EXPECT_EQ(recorder->lastAdView, banner->view());
    // The event is cast to its banner delegate base first, so that two pointers of the same base
    // type are compared.
    EXPECT_EQ(banner->delegate().get(), static_cast<UI4WBannerDelegate*>(event.get()));
    EXPECT_EQ(banner->inMobiSiteID(), "inmobi-7");
    EXPECT_EQ(banner->enterAnimation(), 6);
    EXPECT_EQ(banner->exitAnimation(), 6);
    EXPECT_EQ(banner->adRotation(), 0);
    // The same 10 shows up as n=10 in the feed query checked below.
    EXPECT_EQ(banner->privateController()->adBufferSize(), 10);
    ASSERT_NE(event->requestLocation(), nullptr);
    // The request keeps the latitude as a float. Widened back to double it is no longer exactly
    // 41.9341, so the expected value takes the same way through float.
    EXPECT_DOUBLE_EQ(event->requestLocation()->coordinate().latitude, static_cast<double>(41.9341f));
    EXPECT_EQ(event->requestLocation()->horizontalAccuracy(), 65);
    EXPECT_EQ(event->currentLocationFor4WnetBannerController(*banner), event->requestLocation());
    runUntilIdle();
    auto feeds = feedRequests();
    ASSERT_EQ(feeds.size(), 1u);
    EXPECT_TRUE(ns::hasPrefix(feeds[0], "?a=5038&s=Site%20App&n=10&u=http://m.site.example/&")) << feeds[0];
    // Stops after three decimals so that the rounding of the float cannot upset the comparison.
    EXPECT_TRUE(ns::contains(feeds[0], "&lat=41.934")) << feeds[0];

    // Each new ad of the banner is one more received ad; a round without ads a failure; the rest
    // is not reported.
    event->adDidLoad();
    event->adError(std::nullopt);
    event->adMessageValidityDidExpire();
    event->adDidEndAnimation();
    event->bannerControllerDidFindNoAds(*banner);
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"received", "received", "failed"}));

    // A later request refreshes the same banner and keeps the new request's location.
    event->requestBannerAd(svc::kAdMobAdSizeBanner, "1~~~other~~~other", "", {});
    EXPECT_EQ(event->bannerController(), banner);
    EXPECT_EQ(event->requestLocation(), nullptr);
    EXPECT_EQ(banner->inMobiSiteID(), "inmobi-7");
}

// The event refuses no request: a parameter lacking pieces still makes the banner, which gets 0
// for the ADID and nil for what is missing.
TEST_F(FourWnetCustomEventBannerTests, AServerParameterLackingPiecesStillMakesTheBanner) {
    struct Case {
        const char* parameter;
        const char* query;  // how the feed request begins
    };
    // What is missing appears as an empty value and its key stays in the query: "5038~~~ref" has
    // no domain, so s is empty while u is ref.
    const Case cases[] = {
        {"", "?a=0&s=&n=10&u=&"},
        {"5038", "?a=5038&s=&n=10&u=&"},
        {"5038~~~ref", "?a=5038&s=&n=10&u=ref&"},
        {"abc~~~ref~~~dom", "?a=0&s=dom&n=10&u=ref&"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        // Installed anew for each case so that feeds[0] is this case's request and not one left
        // from the case before; the answer has to be registered again as well.
        FakeURLProtocol::install();
        FakeURLProtocol::respondToPrefix(kFeedPrefix, FakeURLProtocol::Answer::text("<div></div>", 200, "text/html"));
        recorder->log.clear();
        auto event = request<JXKAdMob4WMobiCustomEventBanner>(c.parameter);
        ASSERT_NE(event->bannerController(), nullptr);
        EXPECT_EQ(recorder->log, std::vector<std::string>{"received"});
        runUntilIdle();
        auto feeds = feedRequests();
        ASSERT_FALSE(feeds.empty());
        EXPECT_TRUE(ns::hasPrefix(feeds[0], c.query)) << feeds[0];
    }
}

TEST_F(FourWnetCustomEventBannerTests, TheApplicationEventServesItsOwnAccountWhateverTheParameterSays) {
    // All four pieces differ from the application's own values, so any one of them leaking through
    // would show up in the site id or the query below.
    auto event = request<KPL4WMobiCustomEventBanner>("1~~~elsewhere~~~Other~~~other-inmobi");
    ASSERT_NE(event->bannerController(), nullptr);
    EXPECT_EQ(recorder->log, std::vector<std::string>{"received"});
    EXPECT_EQ(event->bannerController()->inMobiSiteID(), "inmobi-kpl-01");
    runUntilIdle();
    auto feeds = feedRequests();
    ASSERT_EQ(feeds.size(), 1u);
    // The application's event removes the spaces from "KPL Fan App" to get KPLFanApp, where the
    // toolkit event would escape them. A request without a location is sent as lat=none and
    // long=none.
    EXPECT_TRUE(ns::hasPrefix(feeds[0], "?a=5038&s=KPLFanApp&n=10&u=http://m.kpl-demo.example/&")) << feeds[0];
    EXPECT_TRUE(ns::contains(feeds[0], "&lat=none&long=none")) << feeds[0];

    // Without the application name in the parameters the domain is nil; the banner is still made.
    KPLAdvertisingParameters::setProvider([](std::string_view) { return ns::Value(); });
    recorder->log.clear();
    auto unnamed = request<KPL4WMobiCustomEventBanner>("");
    EXPECT_EQ(recorder->log, std::vector<std::string>{"received"});
    ASSERT_NE(unnamed->bannerController(), nullptr);
    EXPECT_EQ(unnamed->bannerController()->inMobiSiteID(), std::nullopt);
}

TEST_F(FourWnetCustomEventBannerTests, OnTheTabletOnlyAParameterAllowingItIsServed) {
    struct Case {
        const char* parameter;
        bool served;
    };
    // The flag must be a plain value in a top-level object. A filled array or object under the key
    // does not count as true, and neither does the bare word pad_supported, which is not JSON.
    const Case cases[] = {
        {R"({"pad_supported": true})", true},
        {R"({"pad_supported": 1})", true},
        {R"({"pad_supported": false})", false},
        {R"({"other": true})", false},
        {R"({"pad_supported": [true]})", false},
        {R"({"pad_supported": {"yes": 1}})", false},
        {R"([{"pad_supported": true}])", false},
        {"pad_supported", false},
        {"", false},
    };
    // Set before the requests because the decision is made inside requestBannerAd; the loop reads
    // the result without waiting for the network.
    ui::Device::currentDevice()->setUserInterfaceIdiom(ui::UserInterfaceIdiom::Pad);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        recorder->log.clear();
        auto event = request<KPL4WMobiCustomEventBanner>(c.parameter);
        EXPECT_EQ(recorder->log, std::vector<std::string>{c.served ? "received" : "failed"});
        // A refused event never gets as far as making a banner, so the controller is null exactly
        // when "failed" was logged.
        EXPECT_EQ(event->bannerController() != nullptr, c.served);
    }
    // The phone is served whatever the parameter.
    ui::Device::currentDevice()->setUserInterfaceIdiom(ui::UserInterfaceIdiom::Phone);
    recorder->log.clear();
    EXPECT_NE(request<KPL4WMobiCustomEventBanner>(R"({"pad_supported": false})")->bannerController(), nullptr);
    EXPECT_EQ(recorder->log, std::vector<std::string>{"received"});
}

TEST_F(FourWnetCustomEventBannerTests, AnEventThatWentIsNotReachedByItsBanner) {
    auto event = request<KPL4WMobiCustomEventBanner>("");
    // A shared reference of the test's own keeps the banner alive once its event is gone.
    std::shared_ptr<UI4WBannerController> banner = event->bannerController();
    ASSERT_NE(banner, nullptr);
    event.reset();
    EXPECT_EQ(banner->delegate(), nullptr);
    // The banner's own rounds go on without anyone to tell.
    banner->refreshAd();
    runUntilIdle();
    EXPECT_EQ(recorder->log, std::vector<std::string>{"received"});

    // The mediation's delegate is weak too: an event whose delegate went reports to no one.
    auto event2 = std::make_shared<KPL4WMobiCustomEventBanner>();
    {
        // The recorder's only owner is this inner scope, so the event's delegate has already
        // expired when the request is made.
        auto gone = std::make_shared<mediationtest::CustomEventRecorder>();
        event2->setDelegate(gone);
    }
    event2->requestBannerAd(svc::kAdMobAdSizeBanner, "", "", {});
    ASSERT_NE(event2->bannerController(), nullptr);
    // The report has nowhere to go, and the test passes if the call simply returns.
    event2->adDidLoad();
}

TEST_F(FourWnetCustomEventBannerTests, TheMediationMakesTheApplicationEventByItsName) {
    // The mediation knows the event by a string alone, so the classes must be registered before
    // the ad unit is loaded.
    KPLMediationCustomEvents::registerClasses();
    svc::AdMobMediation::shared()->setCustomEvents("unit-4w", {{"KPL4WMobiCustomEventBanner", "", "4Wnet"}});
    auto banner = std::make_shared<svc::AdMobBannerView>(svc::kAdMobAdSizeBanner);
    banner->setAdUnitID("unit-4w");
    banner->loadRequest(std::make_shared<svc::AdMobRequest>());
    runUntilIdle();
    // The cast checks the concrete class, proving that the name in the ad unit's entry led to the
    // application's event and not merely to some banner event.
    ASSERT_NE(std::dynamic_pointer_cast<KPL4WMobiCustomEventBanner>(banner->currentCustomEvent()), nullptr);
    auto feeds = feedRequests();
    ASSERT_FALSE(feeds.empty());
    // The entry's parameter is empty, so the account in this query can only come from the
    // application's event and the provider.
    EXPECT_TRUE(ns::hasPrefix(feeds[0], "?a=5038&s=KPLFanApp")) << feeds[0];
}

}  // namespace
}  // namespace four_wnet_custom_event_banner_tests
