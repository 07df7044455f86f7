/*
 * Checks the in-app browser: what its initializers set up, how it loads its first page, and how
 * title, spinner and toolbar follow the loading. Pages come from a fake URL protocol, which either
 * answers at once with a prepared page or leaves the request pending until the test answers it.
 * Most tests push the browser onto a navigation controller in a window and advance the clock so
 * that the transition and the load can finish. The rest ask the browser directly about advertising
 * and rotation, which depend on the device kind.
 */
#include <gtest/gtest.h>

#include "Classes/controllers/base/JXWebViewController.h"
#include "Classes/controllers/base/KPLNavigationController.h"
#include "Classes/services/KPLParameters.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Window.h"
#include "testing/FakeURLProtocol.h"
#include "testing/TestEnvironment.h"

namespace jx_web_view_controller_tests {
namespace {

using testing::FakeURLProtocol;

const char* kPageOne = "http://site.example/one";
const char* kPageTwo = "http://site.example/two";

// The URL is dereferenced unchecked, so pass only text that parses.
net::URLRequest request(const char* url) { return net::URLRequest(*ns::URL::withString(url)); }

class JXWebViewControllerTests : public testing::TestEnvironment {
protected:
    // The fake protocol and its answers are in place before the app launches, so no request can go
    // out to the network. Advertising is supported here, which leaves the browser's own switch and
    // the orientation to decide whether it shows.
    void SetUp() override {
        KPLParameters::setSharedInstance(std::make_shared<KPLParameters>(ns::Value::Dictionary{
            {"KPLAdvertisingSupported", true}, {"KPLGeolocationSupported", false}}));
        FakeURLProtocol::install();
        // The link is relative: on this page "two" resolves to kPageTwo.
        FakeURLProtocol::respond(kPageOne, FakeURLProtocol::Answer::text("<title>One</title><a href='two'>next</a>", 200, "text/html"));
        FakeURLProtocol::respond(kPageTwo, FakeURLProtocol::Answer::text("<p>no title</p>", 200, "text/html"));
        app->launch();
    }
    // The device is shared by all tests, so a test that turns it into a tablet must not leave it
    // that way.
    void TearDown() override { ui::Device::currentDevice()->setUserInterfaceIdiom(ui::UserInterfaceIdiom::Phone); }

    // A navigation controller on screen with a plain root, onto which the browser is pushed.
    std::shared_ptr<KPLNavigationController> showNavigation() {
        auto navigation = KPLNavigationController::initWithRootViewController(std::make_shared<ui::ViewController>());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        // Lets the root screen finish appearing before anything is pushed onto it.
        advance(1);
        return navigation;
    }

    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(cg::Rect(0, 0, 320, 480));
    std::shared_ptr<ui::Application> app = ui::Application::sharedApplication();
};

TEST_F(JXWebViewControllerTests, InitializersSetUpTheBrowser) {
    auto browser = JXWebViewController::initToLoadURL(*ns::URL::withString(kPageOne), true);
    EXPECT_EQ(browser->title(), "Loading...");
    EXPECT_TRUE(browser->advertisingDisabled());
    EXPECT_FALSE(browser->shouldShowAdvertising());
    EXPECT_EQ(browser->spinnerStyle(), ui::ActivityIndicatorViewStyle::White);
    // The request is only stored at this point; loading waits for the view.
    EXPECT_EQ(browser->requestToLoad(), request(kPageOne));
    ASSERT_EQ(browser->toolbarItems().size(), 9u);
    EXPECT_EQ(browser->backItem()->imageName(), "JXCommonImages_backToolbarArrow.png");
    EXPECT_EQ(browser->forwardItem()->imageName(), "JXCommonImages_forwardToolbarArrow.png");
    EXPECT_EQ(browser->refreshItem()->systemItem(), ui::BarButtonSystemItem::Refresh);
    EXPECT_EQ(browser->stopItem()->systemItem(), ui::BarButtonSystemItem::Stop);
    // Item 2 is a spacer between the controls, so its width is the fixed spacing.
    EXPECT_EQ(browser->toolbarItems()[2]->width(), JXWebViewController::kWebControlsSpacing);
    // No page has been loaded yet, so there is nothing to go back to, reload or stop.
    for (const auto& item : {browser->backItem(), browser->refreshItem(), browser->stopItem(), browser->forwardItem()}) {
        EXPECT_FALSE(item->isEnabled());
    }

    auto plain = JXWebViewController::initToLoadHTML("<p>hello</p>", false);
    EXPECT_TRUE(plain->toolbarItems().empty());
    // Without web controls the items are not created at all, so code that uses them must allow for
    // null.
    EXPECT_EQ(plain->backItem(), nullptr);
    EXPECT_EQ(plain->HTMLToLoad(), "<p>hello</p>");

    // The idiom must be set before the browser is made: White on the phone, Gray on the tablet.
    ui::Device::currentDevice()->setUserInterfaceIdiom(ui::UserInterfaceIdiom::Pad);
    EXPECT_EQ(JXWebViewController::initWithWebControls(false)->spinnerStyle(), ui::ActivityIndicatorViewStyle::Gray);
}

TEST_F(JXWebViewControllerTests, LoadsOnceThenFollowsThePageWithControlsAndTitle) {
    auto navigation = showNavigation();
    auto browser = JXWebViewController::initToLoadRequest(request(kPageOne), true);
    navigation->pushViewController(browser, true);
    advance(1);
    // The stored request is cleared once it has been handed to the web view, so appearing again
    // does not load the first page a second time.
    EXPECT_FALSE(browser->requestToLoad().has_value());
    EXPECT_EQ(FakeURLProtocol::requestCount(kPageOne), 1);
    EXPECT_EQ(browser->title(), "One");
    EXPECT_EQ(browser->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_TRUE(browser->refreshItem()->isEnabled());
    EXPECT_FALSE(browser->stopItem()->isEnabled());
    EXPECT_FALSE(browser->backItem()->isEnabled());

    // A second page: the spinner shows while it loads (the screen has appeared), then its empty title.
    FakeURLProtocol::uninstall();
    FakeURLProtocol::install();  // pages now wait for the test
    EXPECT_TRUE(browser->webView()->simulateLinkTap("two"));
    runUntilIdle();
    // The spinner sits in the right bar button while a page loads, and the slot is empty again
    // afterwards.
    auto spinnerItem = browser->navigationItem()->rightBarButtonItem();
    ASSERT_NE(spinnerItem, nullptr);
    auto spinner = std::dynamic_pointer_cast<ui::ActivityIndicatorView>(spinnerItem->customView());
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_EQ(spinner->activityIndicatorViewStyle(), ui::ActivityIndicatorViewStyle::White);
    EXPECT_TRUE(browser->stopItem()->isEnabled());
    EXPECT_FALSE(browser->refreshItem()->isEnabled());
    // Going back is possible as soon as the second load has started, before its page arrives.
    EXPECT_TRUE(browser->backItem()->isEnabled());
    ASSERT_TRUE(FakeURLProtocol::answerPending(kPageTwo, FakeURLProtocol::Answer::text("<p>no title</p>", 200, "text/html")));
    runUntilIdle();
    // A page without a title clears the old one; "One" must not linger.
    EXPECT_EQ(browser->title(), "");
    EXPECT_EQ(browser->navigationItem()->rightBarButtonItem(), nullptr);

    // Back through the toolbar item.
    FakeURLProtocol::respond(kPageOne, FakeURLProtocol::Answer::text("<title>One</title>", 200, "text/html"));
    EXPECT_TRUE(browser->backItem()->press());
    runUntilIdle();
    EXPECT_EQ(browser->title(), "One");
    EXPECT_TRUE(browser->forwardItem()->isEnabled());
    EXPECT_FALSE(browser->backItem()->isEnabled());
}

TEST_F(JXWebViewControllerTests, AFailedLoadStopsTheSpinnerAndOffersReload) {
    // The load fails with a "not connected" error instead of an HTTP status.
    FakeURLProtocol::respond("http://down.example/", FakeURLProtocol::Answer::failure(ns::kURLErrorNotConnectedToInternet));
    auto navigation = showNavigation();
    auto browser = JXWebViewController::initToLoadURL(*ns::URL::withString("http://down.example/"), true);
    navigation->pushViewController(browser, true);
    advance(1);
    EXPECT_EQ(browser->navigationItem()->rightBarButtonItem(), nullptr);
    EXPECT_TRUE(browser->refreshItem()->isEnabled());
    EXPECT_FALSE(browser->stopItem()->isEnabled());
    // No page arrived to give a title, so the initial text stays.
    EXPECT_EQ(browser->title(), "Loading...");
}

TEST_F(JXWebViewControllerTests, ALoadStartedBeforeTheScreenAppearedShowsNoSpinner) {
    FakeURLProtocol::uninstall();
    FakeURLProtocol::install();  // the page stays pending
    auto browser = JXWebViewController::initToLoadURL(*ns::URL::withString(kPageOne), false);
    // Asking for the view creates it and starts the load, although the browser was never pushed or
    // shown.
    browser->view();  // loads before any appearance
    runUntilIdle();
    EXPECT_EQ(browser->navigationItem()->rightBarButtonItem(), nullptr);
}

TEST_F(JXWebViewControllerTests, TheToolbarShowsOnlyForWebControlsAndAnAnimatedAppearance) {
    struct Case {
        const char* name;
        bool webControls;
        bool animated;
        bool toolbarShown;
    };
    // Both conditions are needed; either one alone leaves the toolbar hidden.
    const Case cases[] = {
        {"controls, animated", true, true, true},
        {"controls, not animated", true, false, false},
        {"no controls, animated", false, true, false},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh navigation controller, so a toolbar shown by one cannot carry
        // over to the next.
        auto navigation = showNavigation();
        // A plain red makes it visible that the toolbar takes its tint from the navigation bar.
        navigation->navigationBar()->setTintColor(cg::Color::rgba(1, 0, 0, 1));
        auto browser = JXWebViewController::initToLoadURL(*ns::URL::withString(kPageOne), c.webControls);
        navigation->pushViewController(browser, c.animated);
        advance(1);
        EXPECT_EQ(!navigation->isToolbarHidden(), c.toolbarShown) << c.name;
        if (c.toolbarShown) {
            EXPECT_EQ(navigation->toolbar()->tintColor(), cg::Color::rgba(1, 0, 0, 1));
            // Leaving animated hides the toolbar it showed.
            navigation->popViewControllerAnimated(true);
            advance(1);
            EXPECT_TRUE(navigation->isToolbarHidden()) << c.name;
        }
    }
}

TEST_F(JXWebViewControllerTests, AdvertisingFollowsTheSwitchAndTheTabletOrientation) {
    auto browser = JXWebViewController::initWithWebControls(false);
    browser->view();
    // Advertising is off from the start, even though the parameters support it.
    EXPECT_FALSE(browser->shouldShowAdvertising());
    browser->setAdvertisingDisabled(false);
    EXPECT_TRUE(browser->shouldShowAdvertising());

    ui::Device::currentDevice()->setUserInterfaceIdiom(ui::UserInterfaceIdiom::Pad);
    EXPECT_TRUE(browser->shouldShowAdvertising());
    // Landscape hides advertising on the tablet although the switch is on; portrait, checked just
    // above, does not.
    app->setStatusBarOrientation(ui::InterfaceOrientation::LandscapeLeft);
    EXPECT_FALSE(browser->shouldShowAdvertising());
    // The orientation belongs to the shared application, so it is put back by hand.
    app->setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
}

TEST_F(JXWebViewControllerTests, RotatesEverywhereOnTheTabletAndStaysPortraitOnThePhone) {
    auto browser = JXWebViewController::initWithWebControls(false);
    EXPECT_EQ(browser->supportedInterfaceOrientations(), ui::kInterfaceOrientationMaskPortrait);
    EXPECT_TRUE(browser->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
    EXPECT_FALSE(browser->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
    // The same browser now answers differently, so the device kind is read on each call and not
    // fixed when it is made.
    ui::Device::currentDevice()->setUserInterfaceIdiom(ui::UserInterfaceIdiom::Pad);
    EXPECT_EQ(browser->supportedInterfaceOrientations(), ui::kInterfaceOrientationMaskAll);
    EXPECT_TRUE(browser->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::PortraitUpsideDown));
}

}  // namespace
}  // namespace jx_web_view_controller_tests
