// The custom-content browser: its own page and the page last reached, the toolbar's slots and
// buttons, the open-in-browser sheet, the saved state and the tablet's master button and ads.
#include <gtest/gtest.h>

#include "Classes/controllers/base/KPLWebViewController.h"
#include "Classes/services/KPLParameters.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Window.h"
#include "testing/FakeURLProtocol.h"
#include "testing/TestEnvironment.h"

namespace kpl_web_view_controller_tests {
namespace {

using testing::FakeURLProtocol;

// Home and Other get canned answers in SetUp. Slow gets none, so a load of it stays open until a
// test answers it or stops it.
const char* kHome = "http://club.example/home";
const char* kOther = "http://club.example/other";
const char* kSlow = "http://club.example/slow";

// Runs the browser against a fake network and a manual clock. Each page load needs a step of
// advance() before its result can be checked.
class KPLWebViewControllerTests : public testing::TestEnvironment {
protected:
    void SetUp() override {
        // Replaces the shared parameters before a browser exists. Advertising is supported here
        // because the tablet test checks when ads may show.
        KPLParameters::setSharedInstance(std::make_shared<KPLParameters>(ns::Value::Dictionary{
            {"KPLAdvertisingSupported", true}, {"KPLGeolocationSupported", false}}));
        FakeURLProtocol::install();
        FakeURLProtocol::respond(kHome, FakeURLProtocol::Answer::text("<title>Home</title><a href='other'>x</a>", 200, "text/html"));
        FakeURLProtocol::respond(kOther, FakeURLProtocol::Answer::text("<title>Other</title>", 200, "text/html"));
        // Fallback for addresses without a canned answer: returning nullopt leaves the request
        // pending, which is what answerPending() later completes.
        FakeURLProtocol::respondWith([](const net::URLRequest&) { return std::nullopt; });
        app->launch();
    }
    // The device is shared between tests, so the Pad idiom set by the tablet test has to be undone
    // here.
    void TearDown() override { ui::Device::currentDevice()->setUserInterfaceIdiom(ui::UserInterfaceIdiom::Phone); }

    // Shows a browser on the home page and lets its first load end. The button option is set
    // before the browser enters the window, so the first toolbar layout already knows it.
    std::shared_ptr<KPLWebViewController> show(bool openInBrowser = false) {
        auto browser = KPLWebViewController::initWithURL(ns::URL::withString(kHome));
        browser->setUsesOpenInBrowserButton(openInBrowser);
        window->setRootViewController(browser);
        window->makeKeyAndVisible();
        advance(1);
        return browser;
    }
    static std::string lastURL(const KPLWebViewController& browser) {
        // An empty string stands for no request yet, so a comparison with a real address fails
        // instead of dereferencing nothing.
        return browser.lastURLRequest() ? browser.lastURLRequest()->url().absoluteString() : "";
    }
    // An item that is not in the toolbar gives items.size(), which never equals the positions
    // counted back from the end in the tests.
    static std::size_t indexOf(const KPLWebViewController& browser, const std::shared_ptr<ui::BarButtonItem>& item) {
        const auto& items = browser.topToolbar()->items();
        return static_cast<std::size_t>(std::find(items.begin(), items.end(), item) - items.begin());
    }

    // Phone-sized; the tablet test replaces it with a larger window before showing its browser.
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(cg::Rect(0, 0, 320, 480));
    std::shared_ptr<ui::Application> app = ui::Application::sharedApplication();
};

TEST_F(KPLWebViewControllerTests, HomeGoesBackToTheFirstPageWhileAReturnKeepsThePageReached) {
    auto browser = show();
    EXPECT_EQ(FakeURLProtocol::requestCount(kHome), 1);
    EXPECT_EQ(lastURL(*browser), kHome);
    EXPECT_FALSE(browser->webView()->isHidden());

    // A tap on a link moves the last request to Other, while the browser still remembers Home as
    // its own page.
    browser->webView()->simulateLinkTap(kOther);
    advance(1);
    EXPECT_EQ(lastURL(*browser), kOther);
    EXPECT_TRUE(browser->backBarButtonItem()->isEnabled());

    // Back from a long stay in the background: the page last reached, not the first one.
    app->enterBackground();
    // One second past the reload interval, so coming back to the foreground must reload. Other is
    // then requested a second time, and Home stays at one request.
    advance(KPLLoadingViewController::kForegroundReloadInterval + 1);
    app->enterForeground();
    advance(1);
    EXPECT_EQ(FakeURLProtocol::requestCount(kOther), 2);
    EXPECT_EQ(FakeURLProtocol::requestCount(kHome), 1);

    browser->homeBarButtonItemPressed();
    advance(1);
    EXPECT_EQ(FakeURLProtocol::requestCount(kHome), 2);
    EXPECT_EQ(lastURL(*browser), kHome);
    // Going home counts as a reload, not as a first load, although it requests the first page
    // again.
    EXPECT_EQ(browser->lastLoadContentsReason(), KPLLoadingContentsReasonReload);
}

TEST_F(KPLWebViewControllerTests, StopIsOnlyForLoadsTheUserStartedInsideThePage) {
    FakeURLProtocol::respond(kHome, FakeURLProtocol::Answer::text("<title>Home</title>", 200, "text/html"));
    auto browser = KPLWebViewController::initWithURL(ns::URL::withString(kSlow));
    window->setRootViewController(browser);
    window->makeKeyAndVisible();
    advance(1);
    // The screen's own load: stop in the slot but disabled, the spinner turning.
    ASSERT_TRUE(browser->webView()->isLoading());
    EXPECT_TRUE(browser->inhibitStop());
    // Stop and home share one slot, the second from the end. Stop holds it while a page loads and
    // home takes it back afterwards.
    EXPECT_EQ(indexOf(*browser, browser->stopBarButtonItem()), browser->topToolbar()->items().size() - 2);
    EXPECT_FALSE(browser->stopBarButtonItem()->isEnabled());
    EXPECT_TRUE(browser->spinner()->isAnimating());

    // The assertion also proves that a request for the slow page was really waiting; without one
    // the checks below would say nothing about the end of a load.
    ASSERT_TRUE(FakeURLProtocol::answerPending(kSlow, FakeURLProtocol::Answer::text("<title>Slow</title>", 200, "text/html")));
    advance(1);
    EXPECT_FALSE(browser->inhibitStop());
    EXPECT_FALSE(browser->spinner()->isAnimating());
    EXPECT_EQ(indexOf(*browser, browser->homeBarButtonItem()), browser->topToolbar()->items().size() - 2);

    // A link of the page that takes its time: stop is enabled.
    browser->webView()->simulateLinkTap("http://club.example/slow");
    // A short step, so the load has begun but the test can still catch it in progress.
    advance(0.1);
    EXPECT_TRUE(browser->webView()->isLoading());
    // Same slot and same address as before, but the load now comes from a tapped link, so stop is
    // no longer inhibited.
    EXPECT_TRUE(browser->stopBarButtonItem()->isEnabled());
    browser->stopBarButtonItemPressed();
    advance(1);
    // Stopping is a cancellation, not an error.
    EXPECT_TRUE(browser->errorLabel()->isHidden());
    // The page that was already on screen remains visible after the stop.
    EXPECT_FALSE(browser->webView()->isHidden());
}

TEST_F(KPLWebViewControllerTests, TheOpenInBrowserButtonEndsTheToolbarAndOpensThePageOnScreen) {
    auto browser = show(true);
    const auto& items = browser->topToolbar()->items();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back(), browser->actionBarButtonItem());
    // The action button takes the end of the toolbar, which leaves home third from the end instead
    // of second.
    EXPECT_EQ(indexOf(*browser, browser->homeBarButtonItem()), items.size() - 3);
    // Laid out again, the toolbar keeps one action button.
    browser->layoutTopToolbarAnimated(false);
    EXPECT_EQ(std::count(items.begin(), items.end(), browser->actionBarButtonItem()), 1);

    browser->webView()->simulateLinkTap(kOther);
    advance(1);
    browser->actionBarButtonItemPressed();
    auto sheet = browser->presentedActionSheet();
    ASSERT_TRUE(sheet);
    // The first other button of the sheet is the one that opens the page outside the application.
    browser->actionSheetClickedButtonAtIndex(*sheet, sheet->firstOtherButtonIndex());
    ASSERT_FALSE(app->openedURLs().empty());
    // The address handed over is that of the page reached by the link, not the one the browser was
    // created with.
    EXPECT_EQ(app->openedURLs().back(), kOther);

    // The background closes a sheet still shown.
    browser->actionBarButtonItemPressed();
    app->enterBackground();
    EXPECT_FALSE(browser->presentedActionSheet());
}

TEST_F(KPLWebViewControllerTests, TheSavedStateIsTheFirstPageOnly) {
    // Created with the open-in-browser button and moved to another page, so the checks below can
    // tell what the state carries and what it leaves out.
    auto browser = show(true);
    browser->webView()->simulateLinkTap(kOther);
    advance(1);
    auto state = browser->instanceState();
    EXPECT_EQ(state->instanceClass(), std::optional<std::string>("KPLWebViewController"));
    ASSERT_TRUE(state->userInfoValue("URL"));
    EXPECT_EQ(*state->userInfoValue("URL")->string(), kHome);

    auto restored = KPLWebViewController::initWithInstanceState(*state);
    ASSERT_TRUE(restored);
    // The restored browser already has its request for Home before it is put in a window.
    EXPECT_EQ(lastURL(*restored), kHome);
    // The original had this option on. It is not part of the saved state, so the restored browser
    // starts with it off and its owner must set it again.
    EXPECT_FALSE(restored->usesOpenInBrowserButton());
    EXPECT_FALSE(restored->customAdvertisingBackgroundColor());

    // A state without an address makes no browser.
    KPLInstanceState empty;
    // The class name is filled in, so the absent address is the reason no browser is made.
    empty.setInstanceClass("KPLWebViewController");
    EXPECT_FALSE(KPLWebViewController::initWithInstanceState(empty));
}

TEST_F(KPLWebViewControllerTests, OnTheTabletTheMasterButtonAndAdsFollowTheOrientation) {
    // The idiom has to be Pad before the browser is built and shown, and the window is taller than
    // wide so that the test starts in portrait.
    ui::Device::currentDevice()->setUserInterfaceIdiom(ui::UserInterfaceIdiom::Pad);
    window = std::make_shared<ui::Window>(cg::Rect(0, 0, 768, 1024));
    auto browser = show();
    EXPECT_TRUE(browser->topToolbarHighlightView()->isHidden());
    auto master = ui::BarButtonItem::initWithTitle("Master", ui::BarButtonItemStyle::Bordered);
    browser->setMasterBarButtonItem(master);
    // The title is given to the browser, which writes it onto the item: "Master" becomes "Club".
    browser->setMasterBarButtonItemTitle("Club");
    browser->setShowsMasterBarButtonItem(true);
    // The test lays the button out explicitly after setting the item, its title and the flag; it
    // then leads the toolbar.
    browser->layoutMasterBarButtonItem();
    ASSERT_FALSE(browser->topToolbar()->items().empty());
    EXPECT_EQ(browser->topToolbar()->items().front(), master);
    EXPECT_EQ(master->title(), "Club");
    EXPECT_TRUE(browser->shouldShowAdvertising());

    // Ads were allowed in portrait a moment ago; turning the device is the only change before the
    // opposite answer.
    app->rotateTo(ui::InterfaceOrientation::LandscapeLeft);
    advance(1);
    EXPECT_FALSE(browser->shouldShowAdvertising());
    browser->setShowsMasterBarButtonItem(false);
    browser->layoutMasterBarButtonItem();
    EXPECT_NE(browser->topToolbar()->items().front(), master);

    // A custom colour for the advertising area.
    browser->setCustomAdvertisingBackgroundColor(cg::Color(0, 0.2f, 0.4f, 1));
    EXPECT_EQ(browser->advertisingViewBackgroundColor(), cg::Color(0, 0.2f, 0.4f, 1));
}

}  // namespace
}  // namespace kpl_web_view_controller_tests
