/*
 * Checks how the controller reacts to ads arriving or failing, to AdAgio views that expand, shrink
 * or are clicked, and to rotation and the background. TestAdAgioEvent answers each banner request,
 * and post() plays the part of the AdAgio event by sending its notifications through the default
 * center. That center is shared by the controllers alive in a test, so tests with two screens can
 * see which of them responds. Animations and ad answers need the test clock, so a step is usually
 * followed by advance() before its result is read.
 */
#include <gtest/gtest.h>

#include "advertising/mediation/JXKAdMobAdAgioCustomBannerEventNotifications.h"
#include "advertising/mediation/KPLAdMobBannerController.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/services/AdMobMediation.h"
#include "platform/services/CrashReporter.h"
#include "platform/ui/Application.h"
#include "testing/FakeURLProtocol.h"
#include "testing/TestEnvironment.h"

namespace kpl_ad_mob_banner_controller_tests {
namespace {

// The AdAgio view's delegate the event sets, and an event that serves AdAgio views at once.
struct AdAgioDelegate : svc::AdAgioViewDelegate {};

// The mediation is configured with the class name alone, so a test has no instance to set up and
// steers the answer through the static switch.
class TestAdAgioEvent : public svc::AdMobCustomEventBanner {
public:
    NS_CLASS_NAME(TestAdAgioEvent)
    static inline bool fill = true;
    // The event is an owner of this delegate. When an expansion disposes the banner, something
    // else has to keep the delegate alive for the view still on screen; the expansion test checks
    // that through expandedViewDelegate().
    std::shared_ptr<AdAgioDelegate> delegateOfView = std::make_shared<AdAgioDelegate>();
    void requestBannerAd(svc::AdMobAdSize size, const std::string&, const std::string&, const svc::AdMobCustomEventRequest&) override {
        auto d = delegate();
        if (!d) return;
        if (!fill) {
            d->customEventBannerDidFailAd(*this, std::nullopt);
            return;
        }
        auto view = std::make_shared<svc::AdAgioView>(cg::Rect(0, 0, size.width, size.height), false, false);
        // Set before the view is handed over, so the controller already finds a delegate on it.
        view->setDelegate(delegateOfView);
        d->customEventBannerDidReceiveAd(*this, view);
    }
};

class KPLAdMobBannerControllerTests : public testing::TestEnvironment {
protected:
    // A 320 x 460 host with the strip parked just below its bottom edge. The views and the creator
    // are in place before viewDidLoad(), since a controller without its views shows no ads.
    struct Screen {
        std::shared_ptr<ui::View> host = std::make_shared<ui::View>(cg::Rect(0, 0, 320, 460));
        std::shared_ptr<ui::View> content = std::make_shared<ui::View>(cg::Rect(0, 0, 320, 460));
        std::shared_ptr<ui::View> strip = std::make_shared<ui::View>(cg::Rect(0, 460, 320, 50));
        std::shared_ptr<KPLAdMobBannerController> controller = std::make_shared<KPLAdMobBannerController>();
        Screen() {
            host->addSubview(content);
            host->addSubview(strip);
            controller->setView(host);
            controller->setContentView(content);
            controller->setAdvertisingView(strip);
            controller->setBannerViewCreator([] {
                auto banner = std::make_shared<svc::AdMobBannerView>(svc::kAdMobAdSizeBanner);
                banner->setAdUnitID("unit");
                return banner;
            });
            controller->viewDidLoad();
        }
    };

    void SetUp() override {
        // The AdAgio views made here ask their server, which has nothing for them.
        testing::FakeURLProtocol::install();
        testing::FakeURLProtocol::respondToPrefix(svc::kAdAgioAdServerAddress, testing::FakeURLProtocol::Answer::text("", 204));
        // The custom event below is named by a string, so the class has to be registered under
        // that name; "unit" is the ad unit the Screen's creator sets.
        ns::ClassRegistry::shared().registerClass<TestAdAgioEvent>();
        svc::AdMobMediation::shared()->setCustomEvents("unit", {{"TestAdAgioEvent", "", ""}});
        // The switch is static and outlives a test, and the failure test leaves it off.
        TestAdAgioEvent::fill = true;
    }

    // Shows the screen and lets the first ad arrive and the strip slide in.
    void appearWithAd(Screen& s) {
        s.controller->viewWillAppear(false);
        s.controller->viewDidAppear(false);
        advance(1);
    }

    // A null view or a missing size leaves its key out of the user info, which is how tests send a
    // notification that concerns no particular view.
    void post(const char* name, const std::shared_ptr<ui::View>& view, std::optional<cg::Size> size = std::nullopt) {
        ns::Value::Dictionary info;
        if (view) info[JXKAdMobAdAgioCustomBannerEventAdAgioViewUserInfoKey] = ns::Value(view);
        if (size) info[JXKAdMobAdAgioCustomBannerEventSizeUserInfoKey] = jxkAdAgioSizeUserInfoValue(*size);
        ns::NotificationCenter::defaultCenter()->post(name, nullptr, info);
    }
};

TEST_F(KPLAdMobBannerControllerTests, TheStripSlidesInWhenAnAdArrivesAndTheMarginKeepsTheContentBelowABar) {
    Screen s;
    EXPECT_EQ(s.content->frame(), cg::Rect(0, 0, 320, 460));
    EXPECT_EQ(s.strip->frame().y(), 460);
    // Before any banner the estimated ad is 320 x 50.
    EXPECT_EQ(s.controller->contentViewFrameWhenAdvertisingIsHidden(false), cg::Rect(0, 0, 320, 410));
    // The margin comes off the top and the strip off the bottom: 460 - 44 - 50 leaves the content
    // 366 high at y 44, while the strip's place does not change.
    s.controller->setContentTopMargin(44);
    appearWithAd(s);
    EXPECT_TRUE(s.controller->adReceived());
    EXPECT_EQ(s.controller->lastRequestedAdSize(), svc::kAdMobAdSizeBanner);
    EXPECT_EQ(s.content->frame(), cg::Rect(0, 44, 320, 366));
    EXPECT_EQ(s.strip->frame(), cg::Rect(0, 410, 320, 50));
    EXPECT_EQ(s.controller->bannerView()->superview(), s.strip.get());
    // A second appearance leaves the banner alone.
    int requests = s.controller->bannerView()->requestCount();
    s.controller->viewDidAppear(false);
    advance(1);
    EXPECT_EQ(s.controller->bannerView()->requestCount(), requests);
}

TEST_F(KPLAdMobBannerControllerTests, WithoutViewsOrWhenTheHandlerSaysNoNoAdIsAsked) {
    // This controller has no host, content or strip, and the whole appearance sequence must pass
    // without creating a banner view.
    auto bare = std::make_shared<KPLAdMobBannerController>();
    EXPECT_FALSE(bare->shouldShowAds());
    bare->viewDidLoad();
    bare->viewWillAppear(false);
    bare->viewDidAppear(false);
    advance(1);
    EXPECT_EQ(bare->bannerView(), nullptr);

    Screen s;
    appearWithAd(s);
    bool show = false;
    // The ad is already showing when the answer turns to no, so the next viewWillAppear() has to
    // take it away rather than merely not ask.
    s.controller->setShouldShowAdsHandler([&] { return show; });
    s.controller->viewWillAppear(false);
    // The hiding is not animated here, so draining the main loop is enough and the clock stays
    // where it is.
    runUntilIdle();
    EXPECT_EQ(s.controller->bannerView(), nullptr);
    EXPECT_FALSE(s.controller->adReceived());
    EXPECT_EQ(s.content->frame(), cg::Rect(0, 0, 320, 460));
    // Back from the background with ads still off: the banner is dropped, not asked again.
    Screen t;
    appearWithAd(t);
    t.controller->setShouldShowAdsHandler([] { return false; });
    ui::Application::sharedApplication()->launch();
    ui::Application::sharedApplication()->enterBackground();
    ui::Application::sharedApplication()->enterForeground();
    // The decision after a return to the foreground is taken 0.1 s later, so the banner view is
    // checked at that moment.
    advance(0.1);
    EXPECT_EQ(t.controller->bannerView(), nullptr);
}

TEST_F(KPLAdMobBannerControllerTests, ACreatorThatGivesNothingGetsTheStandardBanner) {
    Screen s;
    s.controller->setBannerViewCreator([] { return std::shared_ptr<svc::AdMobBannerView>(); });
    s.controller->requestNewAd();
    // Read without advancing the clock: the banner view is created and the appearance flag cleared
    // inside requestNewAd() itself.
    EXPECT_EQ(s.controller->bannerView()->adSize(), svc::kAdMobAdSizeBanner);
    EXPECT_EQ(s.controller->lastRequestedAdSize(), svc::kAdMobAdSizeBanner);
    EXPECT_FALSE(s.controller->shouldRequestAdvertisingInViewDidAppear());
}

TEST_F(KPLAdMobBannerControllerTests, ExpansionFollowsOnlyTheControllersOwnAdAgioView) {
    Screen mine, theirs;
    appearWithAd(mine);
    appearWithAd(theirs);
    // Both views are fetched while their banners exist; an expansion disposes the banner and with
    // it this way to reach the view.
    auto myView = mine.controller->bannerView()->mediatedAdView();
    auto theirView = theirs.controller->bannerView()->mediatedAdView();
    // Both controllers hear this, and each has to compare the view in the user info with its own
    // ad before it acts.
    post(JXKAdMobAdAgioCustomBannerEventWillExpandNotification, theirView, cg::Size{320, 300});
    advance(1);
    EXPECT_FALSE(mine.controller->isAdViewExpanded());
    EXPECT_TRUE(theirs.controller->isAdViewExpanded());
    post(JXKAdMobAdAgioCustomBannerEventWillExpandNotification, nullptr, cg::Size{320, 300});  // no view: nobody
    post(JXKAdMobAdAgioCustomBannerEventWillExpandNotification, myView, cg::Size{320, 300});
    advance(1);
    ASSERT_TRUE(mine.controller->isAdViewExpanded());
    EXPECT_EQ(mine.controller->expandedAdView(), myView);
    EXPECT_EQ(mine.strip->frame(), cg::Rect(0, 160, 320, 300));
    EXPECT_EQ(mine.controller->expandedAdViewContainer()->contentSize(), (cg::Size{320, 300}));
    EXPECT_EQ(mine.controller->bannerView(), nullptr);  // the banner was disposed...
    EXPECT_FALSE(mine.controller->shouldRequestAdvertisingInViewDidAppear());  // ...without asking for a new one
    // The delegate of the expanded AdAgio view outlives its banner.
    ASSERT_NE(mine.controller->expandedViewDelegate(), nullptr);
    // A second will-expand while expanded changes nothing.
    auto container = mine.controller->expandedAdViewContainer();
    // The size differs from the current one on purpose: the same container afterwards shows that
    // nothing was rebuilt.
    mine.controller->extractExpandedAdViewToOriginalTargetSize({10, 10});
    EXPECT_EQ(mine.controller->expandedAdViewContainer(), container);
    // A shrink without a view collapses every expanded controller, and each asks for a new ad.
    post(JXKAdMobAdAgioCustomBannerEventDidShrinkNotification, nullptr);
    // One second covers the collapse, the new request and the strip's return with the new ad.
    advance(1);
    EXPECT_FALSE(mine.controller->isAdViewExpanded());
    EXPECT_FALSE(theirs.controller->isAdViewExpanded());
    EXPECT_EQ(mine.controller->expandedViewDelegate(), nullptr);
    EXPECT_TRUE(mine.controller->adReceived());
    EXPECT_EQ(mine.strip->alpha(), 1);
    EXPECT_EQ(mine.strip->frame(), cg::Rect(0, 410, 320, 50));
    // A shrink while nothing is expanded is ignored.
    post(JXKAdMobAdAgioCustomBannerEventDidShrinkNotification, nullptr);
    advance(1);
    EXPECT_TRUE(mine.controller->adReceived());
}

// A height of 0 stands for the whole host and 900 is cut to its 460, both giving y 0; 200 fits and
// gives y 460 - 200 = 260. The calculation needs no ad, so the screen never appears.
TEST_F(KPLAdMobBannerControllerTests, ExpansionHeightIsLimitedToTheHost) {
    Screen s;
    struct Case {
        float requested;
        float expected;
    };
    for (const Case& c : {Case{0, 460}, Case{900, 460}, Case{200, 200}}) {
        EXPECT_EQ(s.controller->advertisingViewFrameWhenExpandedToSize({320, c.requested}).height(), c.expected);
        EXPECT_EQ(s.controller->advertisingViewFrameWhenExpandedToSize({320, c.requested}).y(), 460 - c.expected);
    }
}

TEST_F(KPLAdMobBannerControllerTests, AFailureOrARotationEndsAnExpandedAd) {
    Screen s;
    appearWithAd(s);
    post(JXKAdMobAdAgioCustomBannerEventWillExpandNotification, s.controller->bannerView()->mediatedAdView(), cg::Size{320, 250});
    advance(1);
    ASSERT_TRUE(s.controller->isAdViewExpanded());
    // The rotation collapses the ad and asks for a new one, which has arrived by the end of the
    // second.
    s.controller->didRotateFromInterfaceOrientation(ui::InterfaceOrientation::Portrait);
    advance(1);
    EXPECT_FALSE(s.controller->isAdViewExpanded());
    EXPECT_TRUE(s.controller->adReceived());

    // The view is fetched again because the rotation replaced the banner; the earlier view would
    // no longer be recognised as the controller's own.
    post(JXKAdMobAdAgioCustomBannerEventWillExpandNotification, s.controller->bannerView()->mediatedAdView(), cg::Size{320, 250});
    advance(1);
    ASSERT_TRUE(s.controller->isAdViewExpanded());
    svc::AdMobBannerView banner(svc::kAdMobAdSizeBanner);
    s.controller->adViewDidFailToReceiveAdWithError(banner, svc::AdMobMediation::noFillError());
    EXPECT_FALSE(s.controller->isAdViewExpanded());  // at once
    // The flag is set again, so the next viewDidAppear() may ask for an ad.
    EXPECT_TRUE(s.controller->shouldRequestAdvertisingInViewDidAppear());
    advance(1);
    // With no ad to show, the strip slides out and the content gets the full 460 back.
    EXPECT_EQ(s.content->frame(), cg::Rect(0, 0, 320, 460));

    // No fill: the strip stays out of sight.
    Screen empty;
    // Switched off only now, because the first screen needed ads for its two expansions.
    TestAdAgioEvent::fill = false;
    appearWithAd(empty);
    EXPECT_FALSE(empty.controller->adReceived());
    EXPECT_EQ(empty.strip->frame().y(), 460);
}

// The click names no view and two controllers are alive, yet the result is a single value in the
// shared reporter. Going to the background sets it to false rather than removing it.
TEST_F(KPLAdMobBannerControllerTests, AClickSetsTheCrashKeyUntilTheBackground) {
    Screen a, b;
    auto reporter = svc::CrashReporter::sharedReporter();
    post(JXKAdMobAdAgioCustomBannerEventClickNotification, nullptr);
    EXPECT_EQ(reporter->customValue("adagio_banner_clicked"), ns::Value(true));
    ui::Application::sharedApplication()->launch();
    ui::Application::sharedApplication()->enterBackground();
    EXPECT_EQ(reporter->customValue("adagio_banner_clicked"), ns::Value(false));
}

}  // namespace
}  // namespace kpl_ad_mob_banner_controller_tests
