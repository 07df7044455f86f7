/*
 * Runs the controller against real host, content and strip views on a test clock and checks where
 * the frames end up, whether a new ad is asked for and when the banner view is dropped. A test
 * builds a Screen, usually lets appear() run the first ad cycle, then changes one input and
 * advances the clock to see the effect. The ads come from SwitchedNetworkEvent, whose fill switch
 * and request count are static, so tests read the count before a step and compare it afterwards.
 * SetUp has to configure the ad unit before a screen asks for an ad.
 */
#include <gtest/gtest.h>

#include "advertising/mediation/JXKAdMobBannerController.h"
#include "platform/ui/Application.h"
#include "testing/TestEnvironment.h"
#include "tests/advertising/mediation/MediationTestSupport.h"

namespace jxk_ad_mob_banner_controller_tests {
namespace {

using Screen = mediationtest::BannerScreen<JXKAdMobBannerController>;
using mediationtest::SwitchedNetworkEvent;

// The content fills the 460 high host while the strip is hidden; a visible 50 high strip leaves it
// 460 - 50 = 410.
const cg::Rect kFullContent(0, 0, 320, 460);
const cg::Rect kShortContent(0, 0, 320, 410);

class JXKAdMobBannerControllerTests : public testing::TestEnvironment {
protected:
    // The unit name must match the one BannerScreen gives its banner views by default, or their
    // requests would not reach the switched event.
    void SetUp() override { SwitchedNetworkEvent::configure("unit"); }

    // The first appearance: an ad cycle starts and its answer (an ad or a failure) arrives.
    void appear(Screen& s) {
        s.controller->viewWillAppear(false);
        s.controller->viewDidAppear(false);
        advance(1);
    }
};

// The eight rows are the full truth table. A strip is shown when ads are on and one was received,
// and a new ad is asked for when ads are on and none was. The banner view is dropped when ads are
// off and the hiding animation ran to its end: show 0, received 1, finished 0 keeps it.
TEST_F(JXKAdMobBannerControllerTests, TheVisibilityDecisionFollowsShowAdsAdReceivedAndTheAnimationsEnd) {
    struct Case {
        bool showAds, adReceived, finished;
        // What follows: the strip shown, a new ad asked for, the banner view dropped.
        bool shown, requested, disposed;
    };
    const Case cases[] = {
        {true, true, true, true, false, false},    {true, true, false, true, false, false},
        {true, false, true, false, true, false},   {true, false, false, false, true, false},
        {false, true, true, false, false, true},   {false, true, false, false, false, false},
        {false, false, true, false, false, true},  {false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "show " << c.showAds << " received " << c.adReceived << " finished " << c.finished);
        Screen s;
        // Set before appear(), because the event reads the switch at the moment it is asked.
        SwitchedNetworkEvent::fill = c.adReceived;
        appear(s);
        ASSERT_EQ(s.controller->adReceived(), c.adReceived);
        // A banner view exists even after a failed request, so a null one further down can only
        // come from the decision under test.
        ASSERT_NE(s.controller->bannerView(), nullptr);
        SwitchedNetworkEvent::fill = false;  // a new request fails, so the strip stays where the decision put it
        int requestsBefore = SwitchedNetworkEvent::requests;
        // Installed after the first cycle, so the rows with ads off still start from a banner view
        // that has been asked for an ad.
        s.controller->setShouldShowAdsHandler([show = c.showAds] { return show; });

        // The optional tells a completion that never ran from one that ran with false.
        std::optional<bool> completed;
        s.controller->toggleAdvertisingViewVisibilityAnimated(true, [&](bool finished) { completed = finished; });
        // Removing the animations cuts them short, and the completion then gets false; the frames
        // below still have their final values.
        if (!c.finished) s.content->removeAllAnimations();
        advance(1);

        ASSERT_TRUE(completed.has_value());
        EXPECT_EQ(*completed, c.finished);
        EXPECT_EQ(s.content->frame(), c.shown ? kShortContent : kFullContent);
        EXPECT_EQ(s.strip->frame().y(), c.shown ? 410 : 460);
        EXPECT_EQ(SwitchedNetworkEvent::requests > requestsBefore, c.requested);
        EXPECT_EQ(s.controller->bannerView() == nullptr, c.disposed);
    }
}

TEST_F(JXKAdMobBannerControllerTests, AnExpandedAdSitsOnTheHostsBottomAndARotationCollapsesItOnTheClock) {
    Screen s;
    appear(s);
    // Fetched before the expansion, because bannerView() is null once the ad has moved to its own
    // container.
    auto adView = s.controller->bannerView()->mediatedAdView();
    std::optional<bool> expanded;
    // The strip grows upwards from the host's bottom edge: 460 - 300 gives a top of 160.
    s.controller->setAdvertisingViewExpanded(true, {320, 300}, true, [&](bool finished) { expanded = finished; });
    // The frames are the final ones at once; the completion waits for the animation's 0.3 s.
    EXPECT_EQ(s.strip->frame(), cg::Rect(0, 160, 320, 300));
    EXPECT_TRUE(s.controller->isAdViewExpanded());
    EXPECT_EQ(s.controller->expandedAdView(), adView);
    EXPECT_EQ(adView->superview(), s.controller->expandedAdViewContainer().get());
    EXPECT_EQ(s.controller->bannerView(), nullptr);
    // The steps of 0.29 and 0.01 bracket the end of the animation, so both an early and a late
    // completion would fail.
    advance(0.29);
    EXPECT_FALSE(expanded.has_value());
    advance(0.01);
    EXPECT_EQ(expanded, true);
    // The strip now lies above the content.
    EXPECT_EQ(s.host->subviews().back(), s.strip);

    int requests = SwitchedNetworkEvent::requests;
    // The strip turns transparent at once, but the expanded ad is let go only in the completion,
    // after which the strip is opaque again and a new ad is asked for.
    s.controller->didRotateFromInterfaceOrientation(ui::InterfaceOrientation::Portrait);
    EXPECT_EQ(s.strip->alpha(), 0);
    advance(0.29);
    EXPECT_TRUE(s.controller->isAdViewExpanded());  // disposed when the collapse ends
    advance(0.01);
    EXPECT_FALSE(s.controller->isAdViewExpanded());
    EXPECT_EQ(s.strip->alpha(), 1);
    EXPECT_EQ(adView->superview(), nullptr);
    advance(1);
    // Exactly one more request: the collapse must not ask twice.
    EXPECT_EQ(SwitchedNetworkEvent::requests, requests + 1);
    EXPECT_TRUE(s.controller->adReceived());
    EXPECT_EQ(s.content->frame(), kShortContent);

    // Without an expanded ad a rotation only re-runs the decision: the ad there is kept.
    s.controller->didRotateFromInterfaceOrientation(ui::InterfaceOrientation::Portrait);
    advance(1);
    EXPECT_EQ(SwitchedNetworkEvent::requests, requests + 1);
    EXPECT_EQ(s.content->frame(), kShortContent);
}

TEST_F(JXKAdMobBannerControllerTests, ReceivedOrFailedAdsEndAnExpandedAd) {
    Screen s;
    appear(s);
    // Without animation the expanded state holds as soon as the call returns, so the clock is not
    // advanced here.
    s.controller->setAdvertisingViewExpanded(true, {320, 200}, false, {});
    ASSERT_TRUE(s.controller->isAdViewExpanded());
    // Disposing the banner during the extraction left the appearance flag alone.
    EXPECT_FALSE(s.controller->shouldRequestAdvertisingInViewDidAppear());
    s.controller->requestNewAd();
    advance(1);
    EXPECT_FALSE(s.controller->isAdViewExpanded());
    EXPECT_TRUE(s.controller->shouldRequestAdvertisingInViewDidAppear());
    EXPECT_EQ(s.content->frame(), kShortContent);

    s.controller->setAdvertisingViewExpanded(true, {320, 200}, false, {});
    ASSERT_TRUE(s.controller->isAdViewExpanded());
    // The failure is delivered by hand and names a banner view the controller did not create, so
    // the collapse does not depend on which banner reports it.
    svc::AdMobBannerView other(svc::kAdMobAdSizeBanner);
    s.controller->adViewDidFailToReceiveAdWithError(other, svc::AdMobMediation::noFillError());
    EXPECT_FALSE(s.controller->isAdViewExpanded());
}

TEST_F(JXKAdMobBannerControllerTests, BackgroundHidesTheStripAndTheForegroundAsksAgainAfterATenthOfASecond) {
    Screen s;
    appear(s);
    auto app = ui::Application::sharedApplication();
    app->launch();
    s.controller->setAdvertisingViewExpanded(true, {320, 200}, false, {});
    app->enterBackground();
    EXPECT_EQ(s.content->frame(), kFullContent);  // at once, without animation
    EXPECT_FALSE(s.controller->isAdViewExpanded());

    // The expansion dropped the first banner view, so the second half needs a new one to show that
    // going to the background keeps it.
    s.controller->requestNewAd();
    advance(1);
    ASSERT_NE(s.controller->bannerView(), nullptr);
    app->enterBackground();
    EXPECT_NE(s.controller->bannerView(), nullptr);  // the banner view stays
    int requests = SwitchedNetworkEvent::requests;
    app->enterForeground();
    // The checks at 0.09 s and 0.11 s lie on either side of the 0.1 s delay.
    advance(0.09);
    EXPECT_EQ(SwitchedNetworkEvent::requests, requests);
    advance(0.02);
    EXPECT_EQ(SwitchedNetworkEvent::requests, requests + 1);
    advance(1);
    EXPECT_EQ(s.content->frame(), kShortContent);
}

TEST_F(JXKAdMobBannerControllerTests, AControllerThatWentIsNotReachedByItsBannerView) {
    // Held by pointer so that the screen and its controller can be destroyed while the test still
    // owns the banner view.
    auto screen = std::make_unique<Screen>();
    appear(*screen);
    std::shared_ptr<svc::AdMobBannerView> banner = screen->controller->bannerView();
    screen.reset();
    EXPECT_EQ(banner->delegate(), nullptr);
    EXPECT_EQ(banner->superview(), nullptr);
    banner->loadRequest(nullptr);
    advance(1);  // the ad arrives with nobody to tell
    EXPECT_NE(banner->mediatedAdView(), nullptr);
}

TEST_F(JXKAdMobBannerControllerTests, TheStripFollowsTheHostOrStaysAtItsBottomWhenVisibilityIsNotToggled) {
    Screen s;
    EXPECT_EQ(s.controller->estimatedAdSize(), (cg::Size{320, 50}));
    EXPECT_EQ(s.controller->advertisingViewFrameWhenHidden(true), cg::Rect(0, 460, 320, 50));
    EXPECT_EQ(s.controller->advertisingViewFrameWhenHidden(false), cg::Rect(0, 410, 320, 50));
    s.controller->setTogglesAdvertisingViewVisibility(false);
    // A frame that the show or hide layout would not produce (20 from the top, 300 high), so
    // getting it back for both values of hidden proves that the content is left as it was.
    s.content->setFrame(cg::Rect(0, 20, 320, 300));
    for (bool hidden : {true, false}) {
        EXPECT_EQ(s.controller->contentViewFrameWhenAdvertisingIsHidden(hidden), cg::Rect(0, 20, 320, 300));
        EXPECT_EQ(s.controller->advertisingViewFrameWhenHidden(hidden), cg::Rect(0, 410, 320, 50));
    }
}

}  // namespace
}  // namespace jxk_ad_mob_banner_controller_tests
