/*
 * Drives the AdAgio banner and interstitial custom events from request to callback and checks what
 * reaches the mediation delegate, the ad view and the notification centre. A test sets the build
 * parameters or the canned server answer first, then makes a request, which creates the view at
 * once, and lets runUntilIdle deliver the answer. Reports to the mediation land in the recorder's
 * log, while announced clicks and expansions land in the posted list. Both fill in call order, so
 * the tests compare sequences and clear them between steps.
 */
#include <gtest/gtest.h>

#include "advertising/mediation/JXKAdMobAdAgioCustomBannerEventNotifications.h"
#include "advertising/mediation/KPLAdAgioCustomEventBanner.h"
#include "advertising/mediation/KPLAdAgioCustomEventInterstitial.h"
#include "advertising/mediation/KPLAdvertisingParameters.h"
#include "advertising/mediation/KPLCustomEventTabletRule.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Window.h"
#include "testing/FakeURLProtocol.h"
#include "testing/TestEnvironment.h"
#include "tests/advertising/mediation/CustomEventRecorder.h"

namespace ad_agio_custom_events_tests {
namespace {

using testing::FakeURLProtocol;

// The expanded fields decide what a tap does: this ad grows to 250 points when tapped, while
// kPlainAd, which has text alone, turns the same tap into a click.
constexpr const char* kRichAd = R"({"text": "Season pass", "expandedText": "Season pass: every match", "expandedHeight": 250})";
constexpr const char* kPlainAd = R"({"text": "Derby tickets"})";

// One observed notification with its user info already unpacked. A missing key leaves view null or
// size zero, so a test can tell absent data from wrong data.
struct Posted {
    std::string name;
    std::shared_ptr<ns::Object> object;
    std::shared_ptr<ui::View> view;
    cg::Size size;
};

class AdAgioCustomEventsTests : public testing::TestEnvironment {
protected:
    // The fixture holds the owning reference. The events do not keep their delegate alive, which
    // the test that resets this pointer relies on.
    std::shared_ptr<mediationtest::CustomEventRecorder> recorder = std::make_shared<mediationtest::CustomEventRecorder>();
    std::vector<Posted> posted;
    // One token for each observed name, kept as a member because the observer callbacks capture
    // the fixture itself.
    std::vector<ns::ObserverToken> tokens;

    void SetUp() override {
        FakeURLProtocol::install();
        for (const char* name : {JXKAdMobAdAgioCustomBannerEventClickNotification, JXKAdMobAdAgioCustomBannerEventWillExpandNotification,
                                 JXKAdMobAdAgioCustomBannerEventDidExpandNotification,
                                 JXKAdMobAdAgioCustomBannerEventDidShrinkNotification}) {
            // Observers are registered without naming a sender, so the tests compare the recorded
            // object with the event they expect.
            tokens.push_back(ns::NotificationCenter::defaultCenter()->addObserver(name, nullptr, [this](const ns::Notification& n) {
                Posted p{n.name, n.object, nullptr, cg::kSizeZero};
                auto view = n.userInfo.find(JXKAdMobAdAgioCustomBannerEventAdAgioViewUserInfoKey);
                if (view != n.userInfo.end()) p.view = view->second.objectAs<ui::View>();
                auto size = n.userInfo.find(JXKAdMobAdAgioCustomBannerEventSizeUserInfoKey);
                // The size travels in the user info as a wrapped value, so it has to go through
                // the toolkit's own conversion to become a size again.
                if (size != n.userInfo.end()) p.size = jxkAdAgioSizeFromUserInfoValue(size->second);
                posted.push_back(p);
            }));
        }
    }
    // Answers by address prefix, so the query with its client and position ids does not affect the
    // match. Call it before the loop runs; a later call sets the answer for the requests that
    // follow, as when a plain ad takes over from a rich one.
    static void serveAds(const std::string& body, int status = 200) {
        FakeURLProtocol::respondToPrefix(svc::kAdAgioAdServerAddress, FakeURLProtocol::Answer::text(body, status, "application/json"));
    }
    // The delegate is set before the request because a refusal is reported during requestBannerAd
    // itself; set afterwards, that report would be lost. The loading result arrives only once the
    // caller runs the loop.
    template <class Event>
    std::shared_ptr<Event> bannerEvent(const std::string& parameter) {
        auto event = std::make_shared<Event>();
        event->setDelegate(recorder);
        event->requestBannerAd(svc::kAdMobAdSizeBanner, parameter, "", {});
        return event;
    }
    // Replaces the whole provider, with the dictionary copied into the callback so it outlives the
    // call. A key that is not listed gives an empty value, so setParameters({}) stands for a build
    // with no identifiers.
    static void setParameters(ns::Value::Dictionary parameters) {
        KPLAdvertisingParameters::setProvider([parameters](std::string_view key) {
            auto it = parameters.find(std::string(key));
            return it == parameters.end() ? ns::Value() : it->second;
        });
    }
};

TEST_F(AdAgioCustomEventsTests, TheToolkitEventTakesItsIdentifiersFromTheServerParameter) {
    // The event refuses no request: a field is read without failing (the client id is the integer
    // the field begins with, 0 for text that is no number), and what is missing is not handed to
    // the view (a client id of -1, no position id, no keywords).
    struct Case {
        const char* parameter;
        std::optional<std::int32_t> client;
        std::optional<std::string> position, keywords;
    };
    // An empty field differs from a missing one: "95~~kw" splits into 95, an empty position and
    // kw, so the position is "" and not nullopt. The number -1 reads the same as no client at all,
    // and 99999999999 is held at INT32_MAX instead of wrapping.
    const Case cases[] = {
        {"95~1001~serie a", 95, "1001", "serie a"},
        {"95~1001", 95, "1001", std::nullopt},
        {"95~1001~kw~ignored", 95, "1001", "kw"},
        {" 7 ~p", 7, "p", std::nullopt},
        {"95", 95, std::nullopt, std::nullopt},
        {"abc", 0, std::nullopt, std::nullopt},
        {"abc~1001", 0, "1001", std::nullopt},
        {"~1001", 0, "1001", std::nullopt},
        {"95~~kw", 95, "", "kw"},
        {"-1~1001", std::nullopt, "1001", std::nullopt},
        {"99999999999~1001", INT32_MAX, "1001", std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        // The recorder is shared by the cases, so the log is emptied to judge this request alone.
        recorder->log.clear();
        auto event = bannerEvent<JXKAdMobAdAgioCustomBannerEvent>(c.parameter);
        // The loop is not run before these checks: the view and its settings must be there as soon
        // as the request returns.
        ASSERT_NE(event->commonStuff(), nullptr);
        EXPECT_TRUE(recorder->log.empty()) << "no failure reported at the request";
        const auto& view = event->commonStuff()->adAgioView();
        EXPECT_EQ(view->clientID(), c.client);
        EXPECT_EQ(view->positionID(), c.position);
        EXPECT_EQ(view->keywords(), c.keywords);
        EXPECT_EQ(view->frame(), cg::Rect(0, 0, 320, 50));
        EXPECT_EQ(view->refreshRate(), 0);
        EXPECT_TRUE(view->usesModalBrowser());
        EXPECT_FALSE(view->isInterstitial());
        EXPECT_EQ(view->delegate(), event);
    }
}

TEST_F(AdAgioCustomEventsTests, TheApplicationsEventsUseTheBuildsAccountWhateverTheServerSays) {
    // One id is given as text and the other as a number on purpose: both must come out as strings,
    // 1002 as "1002".
    setParameters({{"KPLAdAgioPositionID", ns::Value("1001")}, {"KPLAdAgioInterstitialPositionID", ns::Value(1002)}});
    // Of the three fields only the last one counts here: 12 gives way to client 95 and 999 to the
    // build's 1001, while derby is passed on as the keywords.
    auto banner = bannerEvent<KPLAdAgioCustomEventBanner>("12~999~derby");
    auto view = banner->commonStuff()->adAgioView();
    EXPECT_EQ(view->clientID(), 95);
    EXPECT_EQ(view->positionID(), "1001");
    EXPECT_EQ(view->keywords(), "derby");  // keywords only from a third field
    EXPECT_EQ(bannerEvent<KPLAdAgioCustomEventBanner>("")->commonStuff()->adAgioView()->keywords(), std::nullopt);

    auto interstitial = std::make_shared<KPLAdAgioCustomEventInterstitial>();
    interstitial->setDelegate(recorder);
    // This JSON holds no "~", so it is a single field that offers neither a position nor keywords;
    // the ids must come from the build.
    interstitial->requestInterstitialAd("{\"pad_supported\": true}", "", {});
    EXPECT_EQ(interstitial->commonStuff()->adAgioView()->clientID(), 95);
    EXPECT_EQ(interstitial->commonStuff()->adAgioView()->positionID(), "1002");
    EXPECT_TRUE(interstitial->commonStuff()->adAgioView()->isInterstitial());

    // A build without the position id falls back to the server's second field, else gives none.
    setParameters({});
    EXPECT_EQ(bannerEvent<KPLAdAgioCustomEventBanner>("12~999")->commonStuff()->adAgioView()->positionID(), "999");
    recorder->log.clear();
    // With no build id and no second field in the JSON, the position stays unset, yet the view is
    // still made and no failure is logged.
    auto unplaced = bannerEvent<KPLAdAgioCustomEventBanner>("{\"pad_supported\": true}");
    ASSERT_NE(unplaced->commonStuff(), nullptr);
    EXPECT_EQ(unplaced->commonStuff()->adAgioView()->clientID(), 95);
    EXPECT_EQ(unplaced->commonStuff()->adAgioView()->positionID(), std::nullopt);
    EXPECT_TRUE(recorder->log.empty());
}

TEST_F(AdAgioCustomEventsTests, TheTabletIsServedOnlyWhereTheServerParameterAllowsIt) {
    struct Case {
        const char* parameter;
        bool served;
    };
    // The top level must be a JSON object and the flag a plain value that reads as true, so 1 and
    // "yes" pass. Null, an array or an object under the key counts as false even when it is not
    // empty, and text that does not parse, like the cut-off "tru", is refused.
    const Case cases[] = {
        {R"({"pad_supported": true})", true},    {R"({"pad_supported": 1})", true},
        {R"({"pad_supported": "yes"})", true},   {R"({"pad_supported": false})", false},
        {R"({"pad_supported": 0})", false},      {R"({"pad_supported": "no"})", false},
        {R"({"pad_supported": null})", false},   {R"({"pad_supported": [true]})", false},
        {R"({"pad_supported": {"a": 1}})", false}, {R"({})", false},
        {R"([{"pad_supported": true}])", false}, {"pad_supported", false},
        {"", false},                             {R"({"pad_supported": tru)", false},
    };
    for (const Case& c : cases) {
        // The phone is checked with the same parameter to show that the rule never looks at it
        // there. The order matters: each pass ends on the tablet idiom, and the refusals after the
        // loop depend on that.
        ui::Device::currentDevice()->setUserInterfaceIdiom(ui::UserInterfaceIdiom::Phone);
        EXPECT_TRUE(KPLCustomEventTabletRule::shouldProcessRequestWithParameter(c.parameter)) << c.parameter;
        ui::Device::currentDevice()->setUserInterfaceIdiom(ui::UserInterfaceIdiom::Pad);
        EXPECT_EQ(KPLCustomEventTabletRule::shouldProcessRequestWithParameter(c.parameter), c.served) << c.parameter;
    }

    // A refused request is a failed ad without an error, and no AdAgio view is made.
    setParameters({{"KPLAdAgioPositionID", ns::Value("1001")}});
    auto refused = bannerEvent<KPLAdAgioCustomEventBanner>(R"({"pad_supported": false})");
    // Read without running the loop, since the refusal is reported inside the request. The bare
    // word "failed" means that no error object came with it.
    EXPECT_EQ(recorder->log, std::vector<std::string>{"failed"});
    EXPECT_EQ(refused->commonStuff(), nullptr);
    auto interstitial = std::make_shared<KPLAdAgioCustomEventInterstitial>();
    interstitial->setDelegate(recorder);
    // "[]" is valid JSON but not an object, so the interstitial is refused by the same rule as the
    // banner.
    interstitial->requestInterstitialAd("[]", "", {});
    EXPECT_EQ(recorder->log.back(), "interstitial failed");
    EXPECT_EQ(interstitial->commonStuff(), nullptr);
}

TEST_F(AdAgioCustomEventsTests, TheBannerEventRelaysTheViewsCallbacksAndAnnouncesExpansion) {
    serveAds(kRichAd);
    auto event = bannerEvent<JXKAdMobAdAgioCustomBannerEvent>("95~1001");
    runUntilIdle();
    auto view = event->commonStuff()->adAgioView();
    // Asserted rather than expected, because the taps below make sense only once the ad has
    // loaded.
    ASSERT_EQ(recorder->log, std::vector<std::string>{"received"});
    EXPECT_EQ(recorder->lastAdView, view);
    EXPECT_EQ(view->adText(), "Season pass");
    ASSERT_EQ(FakeURLProtocol::requests().size(), 1u);
    EXPECT_NE(FakeURLProtocol::requests()[0].url().absoluteString().find("client=95"), std::string::npos);

    // The tap expands the ad and does not count as a click. Both notifications carry the target
    // size: the banner's width of 320 with the 250 from the ad's expandedHeight, even for the one
    // sent before the expansion.
    view->tapAd();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].name, JXKAdMobAdAgioCustomBannerEventWillExpandNotification);
    EXPECT_EQ(posted[1].name, JXKAdMobAdAgioCustomBannerEventDidExpandNotification);
    for (const auto& p : posted) {
        EXPECT_EQ(p.object, event);
        EXPECT_EQ(p.view, view);
        EXPECT_EQ(p.size, (cg::Size{320, 250}));
    }
    view->tapClose();
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_EQ(posted[2].name, JXKAdMobAdAgioCustomBannerEventDidShrinkNotification);
    // Shrinking announces the size returned to, 320 by 50, and not the expanded size being left.
    EXPECT_EQ(posted[2].size, (cg::Size{320, 50}));

    // A plain ad's tap is a click, told to the mediation and then announced.
    serveAds(kPlainAd);
    auto plain = bannerEvent<JXKAdMobAdAgioCustomBannerEvent>("95~1001");
    runUntilIdle();
    // Cleared after loading so that the single entry expected below can only come from the tap.
    posted.clear();
    plain->commonStuff()->adAgioView()->tapAd();
    EXPECT_EQ(recorder->log.back(), "clicked");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, JXKAdMobAdAgioCustomBannerEventClickNotification);
    EXPECT_EQ(posted[0].object, plain);

    // The view's landing page is presented by the mediation's view controller.
    auto page = std::make_shared<ui::ViewController>();
    // The callback is called directly, with a page the test owns, so that the presenter can be
    // compared with that exact object. The event has to ask its mediation delegate for the
    // controller that presents it.
    plain->adAgioViewPresentModalViewController(*plain->commonStuff()->adAgioView(), page, false);
    EXPECT_EQ(recorder->presenter->presentedViewController(), page.get());
}

TEST_F(AdAgioCustomEventsTests, TheNoBannerAnswerReachesNobodyAndOtherFailuresAreReported) {
    // Status 204 is the server's way of saying it has no banner. It comes back as an error, but
    // the event keeps it to itself, so the log stays empty even after the loop has run.
    serveAds("", 204);
    auto empty = bannerEvent<JXKAdMobAdAgioCustomBannerEvent>("95~1001");
    runUntilIdle();
    EXPECT_TRUE(recorder->log.empty());
    // The same code in another domain is a failure like any other.
    empty->adAgioViewDidFailWithError(*empty->commonStuff()->adAgioView(), ns::Error("OtherDomain", 204));
    EXPECT_EQ(recorder->log, std::vector<std::string>{"failed OtherDomain 204"});

    recorder->log.clear();
    // The JSON parses, but its text is a number where a string is needed, so the view reports a
    // domain error of its own and the event passes it on unchanged.
    serveAds(R"({"text": 12})");
    auto unreadable = bannerEvent<JXKAdMobAdAgioCustomBannerEvent>("95~1001");
    runUntilIdle();
    EXPECT_EQ(recorder->log, std::vector<std::string>{"failed AdServerErrorDomain 1"});
}

TEST_F(AdAgioCustomEventsTests, CallbacksAfterTheMediationDelegateOrTheEventHaveGoneAreDropped) {
    serveAds(kPlainAd);
    auto event = bannerEvent<JXKAdMobAdAgioCustomBannerEvent>("95~1001");
    runUntilIdle();
    std::shared_ptr<svc::AdAgioView> view = event->commonStuff()->adAgioView();
    // Drops the last owning reference to the recorder while the event and its view live on. The
    // tap must then find no delegate, and the notification, which follows a reported click, must
    // not be sent either.
    recorder.reset();
    view->tapAd();
    EXPECT_TRUE(posted.empty());  // no click reported, so none announced

    recorder = std::make_shared<mediationtest::CustomEventRecorder>();
    auto second = bannerEvent<JXKAdMobAdAgioCustomBannerEvent>("95~1001");
    // Takes a shared reference before the event is released; without it the view could go together
    // with its event and nothing would be left to load.
    view = second->commonStuff()->adAgioView();
    second.reset();  // the view outlives its event and loads after it went
    runUntilIdle();
    EXPECT_EQ(view->delegate(), nullptr);
    view->tapAd();
    EXPECT_TRUE(recorder->log.empty());
    EXPECT_TRUE(posted.empty());
}

// Supplies the application window that the interstitial event puts its view in. The window is
// public so that a test can compare it with the view's superview.
class WindowDelegate : public ui::ApplicationDelegate {
public:
    std::shared_ptr<ui::Window> window_ = std::make_shared<ui::Window>(cg::Rect(0, 0, 320, 480));
    std::shared_ptr<ui::Window> window() const override { return window_; }
};

TEST_F(AdAgioCustomEventsTests, TheInterstitialWaitsOutOfSightShowsItselfAndLeavesTheWindowWhenClosed) {
    auto delegate = std::make_shared<WindowDelegate>();
    // Must come before the request, because the event looks up the application window while
    // handling it and inserts the view straight away, long before an ad has loaded.
    ui::Application::sharedApplication()->setDelegate(delegate);
    serveAds(kPlainAd);
    auto event = std::make_shared<JXKAdMobAdAgioCustomInterstitialEvent>();
    event->setDelegate(recorder);
    event->requestInterstitialAd("95~1002", "", {});
    auto view = event->commonStuff()->adAgioView();
    EXPECT_EQ(view->superview(), delegate->window_.get());

    // Out of sight: twice its own height to the left.
    view->removeFromSuperview();
    view->setFrame(cg::Rect(0, 0, 320, 480));
    // Called by hand after the view has been taken out and given a known frame, so that the offset
    // can be worked out: a height of 480 times 2 gives x = -960, well clear of a window 320 wide.
    event->insertAdAgioViewInAppWindow();
    EXPECT_EQ(view->frame().x(), -960);

    runUntilIdle();
    EXPECT_EQ(recorder->log, std::vector<std::string>{"interstitial received"});
    EXPECT_EQ(recorder->lastInterstitialAd, view);
    // Loading moves the view from x = -960 back to the origin without any call from the test to
    // show it.
    EXPECT_EQ(view->frame(), cg::Rect(0, 0, 320, 480));  // it shows itself over the window
    view->tapClose();
    EXPECT_EQ(view->superview(), nullptr);

    // Going away, the event takes a view still in the window with it.
    auto other = std::make_shared<JXKAdMobAdAgioCustomInterstitialEvent>();
    // No delegate is set, and the loop is not run before the event goes, so the view is still
    // waiting in the window at that point.
    other->requestInterstitialAd("95~1002", "", {});
    auto left = other->commonStuff()->adAgioView();
    ASSERT_NE(left->superview(), nullptr);
    // Releasing the last reference runs the event's cleanup. The copy in left keeps the view
    // alive, so its superview and delegate can still be read afterwards.
    other.reset();
    EXPECT_EQ(left->superview(), nullptr);
    EXPECT_EQ(left->delegate(), nullptr);

    // As the banner event, it refuses no request: a parameter that names nothing still makes a view.
    auto unnamed = std::make_shared<JXKAdMobAdAgioCustomInterstitialEvent>();
    // An empty parameter gives neither id, and both stay unset instead of becoming 0 or an empty
    // string.
    unnamed->requestInterstitialAd("", "", {});
    ASSERT_NE(unnamed->commonStuff(), nullptr);
    EXPECT_EQ(unnamed->commonStuff()->adAgioView()->clientID(), std::nullopt);
    EXPECT_EQ(unnamed->commonStuff()->adAgioView()->positionID(), std::nullopt);
}

}  // namespace
}  // namespace ad_agio_custom_events_tests
