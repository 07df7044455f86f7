/*
 * Checks two custom events that turn a server parameter into a partner and a site id and have an
 * AdMarvel view fetch the ad. The view asks the event for the ids and the location, then reports
 * back, and the event passes the outcome on to its delegate, here a recorder that logs each call
 * as a word. The request is made at once but its answer needs the main loop, so tests read the
 * query first and the log after runUntilIdle(). The base event splits at "~~~" and the
 * application's at "-".
 */
#include <gtest/gtest.h>

#include "advertising/mediation/KPLMarvelCustomEventBanner.h"
#include "platform/ui/Device.h"
#include "testing/FakeURLProtocol.h"
#include "testing/TestEnvironment.h"
#include "tests/advertising/mediation/CustomEventRecorder.h"

namespace marvel_custom_event_banner_tests {
namespace {

using testing::FakeURLProtocol;

class MarvelCustomEventBannerTests : public testing::TestEnvironment {
protected:
    // The fixture owns the recorder, so its log can still be read after an event has been
    // destroyed.
    std::shared_ptr<mediationtest::CustomEventRecorder> recorder = std::make_shared<mediationtest::CustomEventRecorder>();

    void SetUp() override {
        FakeURLProtocol::install();
        // Every address under the prefix gets a valid ad, so a failure in these tests comes from
        // the ids and not from the server.
        FakeURLProtocol::respondToPrefix(svc::kAdMarvelAdServerAddress,
                                         FakeURLProtocol::Answer::text(R"({"text": "Official kit"})", 200, "application/json"));
    }
    template <class Event>
    std::shared_ptr<Event> request(const std::string& parameter, svc::AdMobCustomEventRequest request = {}) {
        auto event = std::make_shared<Event>();
        // The delegate is set before the request so that no answer can be missed, not even one
        // given during the call.
        event->setDelegate(recorder);
        event->requestBannerAd(svc::kAdMobAdSizeBanner, parameter, "", request);
        return event;
    }
};

// Fields past the second are dropped, as in "a-b-c", and a parameter without the delimiter is all
// partner with no site. An empty parameter gives neither.
TEST_F(MarvelCustomEventBannerTests, EachEventSplitsTheServerParameterAtItsOwnDelimiter) {
    struct Case {
        bool application;
        const char* parameter;
        std::optional<std::string> partner, site;
    };
    const Case cases[] = {
        {true, "kplpartner-2001", "kplpartner", "2001"},
        {true, "a-b-c", "a", "b"},
        {true, "p~~~s", "p~~~s", std::nullopt},  // one field for the application's event
        {false, "p~~~s", "p", "s"},
        {false, "p~~~s~~~third", "p", "s"},
        {false, "p-s", "p-s", std::nullopt},
        {false, "", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        // Held through the base type, so the right split for the application's event shows that
        // its own delimiter is used there too.
        std::shared_ptr<JXKAdMobMarvelCustomEventBanner> event =
            c.application ? std::make_shared<KPLMarvelCustomEventBanner>() : std::make_shared<JXKAdMobMarvelCustomEventBanner>();
        EXPECT_EQ(event->partnerIDForServerParameter(c.parameter), c.partner);
        EXPECT_EQ(event->siteIDForServerParameter(c.parameter), c.site);
    }
}

TEST_F(MarvelCustomEventBannerTests, TheViewAsksTheEventAndItsAdIsRelayed) {
    svc::AdMobCustomEventRequest located;
    located.userHasLocation = true;
    located.userLatitude = 41.9341;
    located.userLongitude = 12.4547;
    located.userLocationAccuracyInMeters = 65;
    located.isTesting = true;
    auto event = request<KPLMarvelCustomEventBanner>("kplpartner-2001", located);
    const auto& view = event->adMarvelView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->frame(), cg::Rect(0, 0, 320, 50));
    EXPECT_EQ(view->lastQuery().at("partner"), ns::Value("kplpartner"));
    EXPECT_EQ(view->lastQuery().at("site"), ns::Value("2001"));
    EXPECT_EQ(view->lastQuery().at("test"), ns::Value("1"));
    ASSERT_NE(event->requestLocation(), nullptr);
    // The request carries the latitude as a float, so the expected value takes the same detour;
    // the double 41.9341 would differ in the later digits.
    EXPECT_DOUBLE_EQ(event->requestLocation()->coordinate().latitude, static_cast<double>(41.9341f));
    // The request has no altitude. A negative vertical accuracy is how a location marks its
    // altitude as not valid.
    EXPECT_EQ(event->requestLocation()->altitude(), -1);
    EXPECT_EQ(event->requestLocation()->verticalAccuracy(), -1);
    EXPECT_EQ(event->requestLocation()->horizontalAccuracy(), 65);
    EXPECT_EQ(event->applicationUIViewController(*view), recorder->presenter.get());
    runUntilIdle();
    EXPECT_EQ(recorder->log, std::vector<std::string>{"received"});
    EXPECT_EQ(recorder->lastAdView, view);

    view->tapAd();
    // The view's callbacks are called by hand from here. The event relays each one as it comes,
    // even a failure after an ad was received.
    event->fullScreenWebViewActivated(*view);
    event->fullScreenWebViewClosed(*view);
    event->getAdFailed(*view);
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"received", "clicked", "will present", "did dismiss", "failed"}));

    // A second request reuses the view and asks it again, now without a location.
    event->requestBannerAd(svc::kAdMobAdSizeBanner, "kplpartner-2001", "", {});
    EXPECT_EQ(event->adMarvelView(), view);
    EXPECT_EQ(view->requestCount(), 2);
    // The location belongs to one request: a later one without it must clear the old value, or the
    // query would still carry a latitude.
    EXPECT_EQ(event->requestLocation(), nullptr);
    EXPECT_FALSE(event->locationServicesEnabled(*view));
    EXPECT_EQ(view->lastQuery().count("lat"), 0u);

    // The tablet is served as the phone.
    ui::Device::currentDevice()->setUserInterfaceIdiom(ui::UserInterfaceIdiom::Pad);
    recorder->log.clear();
    request<KPLMarvelCustomEventBanner>("kplpartner-2001");
    runUntilIdle();
    EXPECT_EQ(recorder->log, std::vector<std::string>{"received"});
}

// The event refuses no request: a missing partner id or site id is answered as nil, and the
// AdMarvel view, asked all the same, reports the failure.
TEST_F(MarvelCustomEventBannerTests, AParameterWithoutPartnerOrSiteStillAsksTheView) {
    struct Case {
        const char* parameter;
        std::optional<std::string> partner, site;
    };
    // A missing field and an empty one are kept apart: "kplpartner" has no site (nil), while
    // "kplpartner-" has an empty one. The view fails for both.
    const Case cases[] = {
        {"", std::nullopt, std::nullopt},
        {"kplpartner", "kplpartner", std::nullopt},
        {"kplpartner-", "kplpartner", ""},
        {"-2001", "", "2001"},
        {"p~~~s", "p~~~s", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        // The recorder is shared by the rows, so the last row's "failed" has to go first.
        recorder->log.clear();
        auto event = request<KPLMarvelCustomEventBanner>(c.parameter);
        ASSERT_NE(event->adMarvelView(), nullptr);
        EXPECT_TRUE(recorder->log.empty()) << "not refused by the event";
        EXPECT_EQ(event->adMarvelView()->requestCount(), 1);
        EXPECT_EQ(event->partnerId(*event->adMarvelView()), c.partner);
        EXPECT_EQ(event->siteId(*event->adMarvelView()), c.site);
        runUntilIdle();
        EXPECT_EQ(recorder->log, std::vector<std::string>{"failed"});
    }
}

TEST_F(MarvelCustomEventBannerTests, AnEventThatWentIsNotReachedByItsView) {
    auto event = request<JXKAdMobMarvelCustomEventBanner>("p~~~s");
    std::shared_ptr<svc::AdMarvelView> view = event->adMarvelView();
    // The event goes while its request is still unanswered, so both the answer and the later tap
    // find a view without a delegate.
    event.reset();
    runUntilIdle();
    EXPECT_EQ(view->delegate(), nullptr);
    view->tapAd();
    EXPECT_TRUE(recorder->log.empty());
}

}  // namespace
}  // namespace marvel_custom_event_banner_tests
