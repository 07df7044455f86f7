/*
 * Opens the landing page of a banner's ad in a simulated window and drives it as a user and the
 * page itself would: link taps, requests in the SDK's own URL scheme, redirects and load errors.
 * The fixture serves one ad from a fake feed and waits until the banner has it; open() then brings
 * up the page and lets it load. What the controller answers to the page is read from the scripts
 * its web view evaluated, and what it hands to other applications from the list of opened URLs.
 * Tests that open the page once per case close it before the next.
 */
#include <gtest/gtest.h>

#include "advertising/ad-network-client/FWNLoadingView.h"
#include "advertising/ad-network-client/UI4WBannerController.h"
#include "advertising/ad-network-client/UI4WBannerPrivateController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/services/ProgressHUD.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toolbar.h"
#include "tests/advertising/ad-network-client/AdTestSupport.h"
#include "testing/FakeURLProtocol.h"
#include "testing/TestEnvironment.h"

namespace landing_page_tests {
namespace {

using testing::FakeURLProtocol;

constexpr const char* kClick = "http://landing.example/page";
// The controller treats this address specially in two ways: its first redirect is loaded again,
// and some of its load errors are ignored.
constexpr const char* kTracking = "http://marketplace.4wnet.example/applanding/click.php";

// Without a location set, the banner is told there is no position. The geolocation test changes
// the field while the page stays open, so the controller has to ask again at each request.
struct LocationDelegate : UI4WBannerDelegate {
    std::shared_ptr<svc::Location> location;
    std::shared_ptr<svc::Location> currentLocationFor4WnetBannerController(UI4WBannerController&) override { return location; }
};

// The address must be a valid URL, since the parsed result is used without a check.
net::URLRequest requestFor(const std::string& url) { return net::URLRequest(*ns::URL::withString(url)); }

class LandingPageTest : public testing::TestEnvironment {
protected:
    LandingPageTest() {
        FakeURLProtocol::install();
        // Registered by prefix, so whatever path and query the banner asks the feed for, it gets
        // this one ad, whose click address is kClick.
        FakeURLProtocol::respondToPrefix("http://feed.4wnet.example/", FakeURLProtocol::Answer::text(
            std::string("<div><a class=\"ad\" href=\"") + kClick + "\"><div class=\"t\">Ad</div></a></div>"));
        FakeURLProtocol::respond(kClick, FakeURLProtocol::Answer::text("<html><title>Shop</title><body>shop</body></html>", 200,
                                                                       "text/html"));
        // These handlers accept every address of their scheme, so a mail or phone link can be
        // opened and then found in openedURLs().
        ui::Application::sharedApplication()->registerURLScheme("mailto", [](const ns::URL&) { return true; });
        ui::Application::sharedApplication()->registerURLScheme("tel", [](const ns::URL&) { return true; });
        banner = UI4WBannerController::initWithType(kUI4WBannerTypeSmall, 1, "r", "d", false);
        banner->setDelegate(delegate);
        // The landing page is placed in the window that holds the banner's view, so the view must
        // be in one before a page is opened.
        window->addSubview(banner->view());
        banner->allowAdVisualization();
        // Running until idle completes the feed load, and the extra second lets timed work after
        // it pass, so a test starts with the ad in place.
        runUntilIdle();
        advance(1);
    }
    UI4WBannerPrivateController& controller() { return *banner->privateController(); }
    // Opens the landing page and lets it load.
    void open() {
        // Once the loop is idle the page has loaded, but the loading view may still be fading; a
        // test that needs it gone must also advance the time.
        controller().goToTheInsertionist();
        runUntilIdle();
    }
    // Needs an open page. An empty string means that the page has received no script.
    std::string lastScript() {
        const auto& scripts = controller().adWebView()->evaluatedScripts();
        return scripts.empty() ? "" : scripts.back();
    }
    // Returns whether the web view may follow the link itself; false means the controller kept the
    // navigation from happening.
    bool tapLink(const std::string& url) { return controller().adWebView()->simulateLinkTap(url); }

    std::shared_ptr<ui::View> window = std::make_shared<ui::View>(cg::Rect{0, 0, 320, 480});
    std::shared_ptr<LocationDelegate> delegate = std::make_shared<LocationDelegate>();
    std::shared_ptr<UI4WBannerController> banner;
};

TEST_F(LandingPageTest, OpensOverTheWholeWindowAndFadesTheLoadingViewOnceLoaded) {
    controller().goToTheInsertionist();
    // Up to the runUntilIdle() below the page is still loading, so these checks see the loading
    // view, the hidden status bar and a running watchdog timer.
    auto publisher = controller().publisherView();
    ASSERT_TRUE(publisher);
    EXPECT_EQ(publisher->superview(), window.get());
    EXPECT_EQ(publisher->frame(), window->bounds());
    // The window is 480 high, so the web view leaves 40 points below it.
    EXPECT_EQ(controller().adWebView()->frame(), (cg::Rect{0, 0, 320, 440}));
    ASSERT_TRUE(controller().loadingView());
    EXPECT_TRUE(ui::Application::sharedApplication()->isStatusBarHidden());
    EXPECT_TRUE(controller().loadingWatchdogTimer() && controller().loadingWatchdogTimer()->isValid());
    runUntilIdle();
    EXPECT_TRUE(controller().willShowAdWebView());
    // The watchdog goes as soon as the page has loaded, while the loading view stays until its
    // fade is over, hence the second that is advanced next.
    EXPECT_FALSE(controller().loadingWatchdogTimer());
    advance(1);
    EXPECT_FALSE(controller().loadingView());
    EXPECT_EQ(controller().adWebView()->pageTitle(), "Shop");

    // The close button of the toolbar closes it.
    auto toolbars = publisher->descendantsOfType<ui::Toolbar>();
    ASSERT_EQ(toolbars.size(), 1u);
    auto close = std::dynamic_pointer_cast<ui::Button>(toolbars[0]->items().at(0)->customView());
    ASSERT_TRUE(close);
    close->simulateTap();
    // The local pointer keeps the container alive after closing, so it can still be asked whether
    // it left the window.
    EXPECT_FALSE(publisher->superview());
    EXPECT_FALSE(controller().adWebView());
    EXPECT_FALSE(ui::Application::sharedApplication()->isStatusBarHidden());
}

TEST_F(LandingPageTest, AnAdWithoutClickAddressOpensNothing) {
    FakeURLProtocol::respondToPrefix("http://feed.4wnet.example/",
                                     FakeURLProtocol::Answer::text("<div><a class=\"ad\"><div class=\"t\">No click</div></a></div>"));
    banner->refreshAd();
    runUntilIdle();
    advance(2);
    // Makes sure the new ad has replaced the fixture's; otherwise the old one, which has a click
    // address, would be opened below.
    ASSERT_EQ(controller().currentAd()->title(), "No click");
    controller().goToTheInsertionist();
    EXPECT_FALSE(controller().publisherView());
}

TEST_F(LandingPageTest, RoutesEachKindOfLink) {
    struct Case {
        const char* url;
        bool allowed;
        // Whether the tap takes the landing page away; of these links only the mail address does.
        bool closes;
        std::optional<std::string> opened;
        std::optional<std::string> popupTitle;
        std::optional<std::string> popupMessage;
    };
    // After "tel:_popup:" comes a number, then optionally ";" and a text. The text is decoded and
    // becomes the title, with the number as the message: "0212345678;Chiama%20il%20negozio" shows
    // "Chiama il negozio" over "0212345678". Without a text the number is the title and the
    // message is empty. The number is shown undecoded, as "+39%2002%201234" is. If the number is
    // missing or is not one, no popup appears, yet the link is still not followed.
    const Case cases[] = {
        {"http://landing.example/next", true, false, {}, {}, {}},
        {"https://landing.example/secure", true, false, {}, {}, {}},
        {"about:blank", true, false, {}, {}, {}},
        {"mailto:shop@example.com", false, true, "mailto:shop@example.com", {}, {}},
        {"tel:_popup:0212345678;Chiama%20il%20negozio", false, false, {}, "Chiama il negozio", "0212345678"},
        {"tel:_popup:+39%2002%201234;Call%20us", false, false, {}, "Call us", "+39%2002%201234"},
        {"tel:_popup:0212345678", false, false, {}, "0212345678", ""},
        {"tel:_popup:", false, false, {}, {}, {}},
        {"tel:_popup:;Only%20a%20message", false, false, {}, {}, {}},
        {"tel:_popup:javascript:alert(1)", false, false, {}, {}, {}},
        {"x-4wnetsdkrequest://unknown", false, false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        open();
        // The list of opened addresses grows over the cases, so each case compares it with its
        // length before the tap.
        std::size_t openedBefore = ui::Application::sharedApplication()->openedURLs().size();
        EXPECT_EQ(tapLink(c.url), c.allowed);
        EXPECT_EQ(controller().publisherView() == nullptr, c.closes);
        const auto& opened = ui::Application::sharedApplication()->openedURLs();
        if (c.opened) {
            ASSERT_EQ(opened.size(), openedBefore + 1);
            EXPECT_EQ(opened.back(), *c.opened);
        } else {
            EXPECT_EQ(opened.size(), openedBefore);
        }
        auto popup = controller().phonePopupAlertView();
        ASSERT_EQ(popup != nullptr, c.popupTitle.has_value());
        if (popup) {
            EXPECT_EQ(popup->title(), *c.popupTitle);
            EXPECT_EQ(popup->message(), *c.popupMessage);
            EXPECT_EQ(popup->buttonTitleAtIndex(0), "Cancel");
            EXPECT_EQ(popup->buttonTitleAtIndex(1), "Call");
            // Dismissed without animation so that no popup is left when the next case checks for
            // one.
            controller().dismissPhonePopupAnimated(false);
        }
        // This also runs after the mail link, which has closed the page already, so closing twice
        // has to be harmless.
        controller().fwnprivate_close_();
        runUntilIdle();
    }
}

TEST_F(LandingPageTest, PhonePopupCallsTheNumberAndClosesWithTheApplication) {
    open();
    tapLink("tel:_popup:0212345678;Call%20us");
    auto popup = controller().phonePopupAlertView();
    ASSERT_TRUE(popup);
    popup->simulateTapOnButton(1);
    runUntilIdle();
    // The number alone is opened: the "_popup:" marker and the title are gone.
    EXPECT_EQ(ui::Application::sharedApplication()->openedURLs().back(), "tel:0212345678");
    EXPECT_FALSE(controller().phonePopupAlertView());
    EXPECT_FALSE(controller().phonePopupNumber());

    // A popup of navigation type "other" closes the page first; going to the background closes
    // the popup too.
    open();
    // The delegate method is called directly here because the navigation type has to be chosen. A
    // tapped popup link leaves the page open, as RoutesEachKindOfLink shows.
    EXPECT_FALSE(controller().webViewShouldStartLoadWithRequest(*controller().adWebView(), requestFor("tel:_popup:12"),
                                                                ui::WebViewNavigationType::Other));
    EXPECT_FALSE(controller().publisherView());
    ASSERT_TRUE(controller().phonePopupAlertView());
    open();
    ns::NotificationCenter::defaultCenter()->post(ui::kApplicationDidEnterBackgroundNotification);
    EXPECT_FALSE(controller().phonePopupAlertView());
    EXPECT_FALSE(controller().publisherView());
}

TEST_F(LandingPageTest, GeolocationAnswersAreJSON) {
    struct Case {
        const char* name;
        std::shared_ptr<svc::Location> location;
        const char* script;
    };
    auto at = [](double latitude, double longitude) {
        return std::make_shared<svc::Location>(svc::Coordinate2D{latitude, longitude}, 100, ns::Date::now());
    };
    // JSON has no way to write NaN or infinity, so one such coordinate turns the whole answer into
    // null, the same as having no position.
    const Case cases[] = {
        {"no position", nullptr, "_4WnetSDKResponse(\"geolocation\", null);"},
        {"a position", at(45.5, 9.25), "_4WnetSDKResponse(\"geolocation\", {\"latitude\": 45.500000, \"longitude\": 9.250000});"},
        {"not a number", at(std::nan(""), 9.25), "_4WnetSDKResponse(\"geolocation\", null);"},
        {"infinite", at(45.5, INFINITY), "_4WnetSDKResponse(\"geolocation\", null);"},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->location = c.location;
        // The request is a message to the controller, not a navigation, so the page must stay
        // where it is.
        EXPECT_FALSE(tapLink("x-4wnetsdkrequest://geolocation"));
        EXPECT_EQ(lastScript(), c.script);
    }
}

TEST_F(LandingPageTest, MalformedBridgeRequestsGetNoAnswer) {
    open();
    // In order: no address, an empty one, broken escapes, an unfinished UTF-8 sequence, no command
    // at all, and an unknown command whose text would end a script call early if it were echoed
    // back.
    for (const char* url : {"x-4wnetsdkrequest://download_to_camera_roll", "x-4wnetsdkrequest://download_to_camera_roll/",
                            "x-4wnetsdkrequest://download_to_camera_roll/%zz%", "x-4wnetsdkrequest://download_to_camera_roll/%C3",
                            "x-4wnetsdkrequest://", "x-4wnetsdkrequest://whatever/x\"); alert(1); (\""}) {
        SCOPED_TRACE(url);
        tapLink(url);
        runUntilIdle();
        // The page is opened once for the whole loop, so a script from any earlier request would
        // show up here too.
        EXPECT_TRUE(controller().adWebView()->evaluatedScripts().empty());
        EXPECT_FALSE(controller().cameraRollImageDownloader());
    }
}

TEST_F(LandingPageTest, ImageRequestedByThePageIsSavedToThePhotoLibrary) {
    // 4 x 4 pixels of four bytes each make the 64 bytes.
    auto png = cg::Image::withPixels(4, 4, std::vector<std::uint8_t>(64, 128))->PNGRepresentation();
    FakeURLProtocol::respond("http://img.example/a.png",
                             FakeURLProtocol::Answer::data(std::string(png->begin(), png->end()), "image/png"));
    struct Case {
        const char* name;
        bool denied;
        const char* answer;
        std::size_t saved;  // images in the album afterwards
    };
    // The album carries over from the first case to the second: the 1 expected after the refusal
    // is the picture saved before, not a new one.
    for (const Case& c : {Case{"saved", false, "true", 1}, Case{"access refused", true, "false", 1}}) {
        SCOPED_TRACE(c.name);
        svc::PhotoLibrary::sharedInstance()->setAuthorizationDenied(c.denied);
        open();
        // The picture's address is sent percent-encoded after the slash, while the fake knows the
        // decoded form, so the download succeeds only if the controller decodes it.
        tapLink("x-4wnetsdkrequest://download_to_camera_roll/http%3A%2F%2Fimg.example%2Fa.png");
        runUntilIdle();
        EXPECT_EQ(lastScript(), std::string("_4WnetSDKResponse(\"download_to_camera_roll\", ") + c.answer + ");");
        auto saved = svc::PhotoLibrary::sharedInstance()->savedImagePaths();
        ASSERT_EQ(saved.size(), c.saved);
        auto image = cg::Image::imageWithContentsOfFile(saved[0]);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), 4);
        // The downloader is released once the library has given its result, whether the picture
        // was saved or refused.
        EXPECT_FALSE(controller().cameraRollImageDownloader());
        auto hud = controller().progressHUD();
        ASSERT_TRUE(hud);
        EXPECT_EQ(hud->mode(), svc::ProgressHUD::Mode::CustomView);
        // Over the page open now, also from the second page on (each page has its own container).
        ASSERT_EQ(hud->superview(), controller().publisherView().get());
        // The last subview is drawn in front, so the message is not hidden behind the page.
        EXPECT_EQ(hud->superview()->subviews().back(), hud);
        advance(2);
        EXPECT_TRUE(hud->isHidden());
        controller().fwnprivate_close_();
    }
}

// A picture answered with an error status was saved as if it were the picture; now it is a failed
// save, which the page hears of, and nothing of it is written.
TEST_F(LandingPageTest, ImageRequestedByThePageAnsweredWithAnErrorIsAFailedSave) {
    auto png = cg::Image::withPixels(4, 4, std::vector<std::uint8_t>(64, 128))->PNGRepresentation();
    for (int status : {404, 500}) {
        SCOPED_TRACE(status);
        auto answer = FakeURLProtocol::Answer::data(std::string(png->begin(), png->end()), "image/png");
        // The body is still a complete picture; the status alone must make the save fail.
        answer.status = status;
        FakeURLProtocol::respond("http://img.example/error.png", answer);
        open();
        tapLink("x-4wnetsdkrequest://download_to_camera_roll/http%3A%2F%2Fimg.example%2Ferror.png");
        runUntilIdle();
        EXPECT_EQ(lastScript(), "_4WnetSDKResponse(\"download_to_camera_roll\", false);");
        EXPECT_EQ(svc::PhotoLibrary::sharedInstance()->savedImagePaths(), std::vector<std::string>{});
        EXPECT_EQ(svc::PhotoLibrary::sharedInstance()->unwrittenImages().count, 0u);
        auto hud = controller().progressHUD();
        ASSERT_TRUE(hud);
        EXPECT_EQ(hud->mode(), svc::ProgressHUD::Mode::CustomView);
        controller().fwnprivate_close_();
    }
}

// A download that never gets a response is treated differently from one answered with an error
// status: the user sees the message change, but no script is sent to the page.
TEST_F(LandingPageTest, ImageRequestedByThePageThatFailsToDownloadGetsNoAnswer) {
    FakeURLProtocol::respond("http://img.example/gone.png", FakeURLProtocol::Answer::failure(-1004));
    open();
    tapLink("x-4wnetsdkrequest://download_to_camera_roll/http%3A%2F%2Fimg.example%2Fgone.png");
    auto hud = controller().progressHUD();
    ASSERT_TRUE(hud);
    // Checked before the loop runs, while the download is still under way, so the progress
    // indicator is showing.
    EXPECT_EQ(hud->mode(), svc::ProgressHUD::Mode::Indeterminate);
    EXPECT_TRUE(hud->isShowing());
    runUntilIdle();
    EXPECT_EQ(hud->mode(), svc::ProgressHUD::Mode::CustomView);
    advance(2);
    EXPECT_TRUE(hud->isHidden());
    EXPECT_TRUE(controller().adWebView()->evaluatedScripts().empty());
    EXPECT_TRUE(controller().cameraRollImageDownloader());  // kept for the next request
}

TEST_F(LandingPageTest, ASecondImageRequestCancelsTheFirst) {
    open();
    // No answer is registered for either picture, so both requests would stay pending if nothing
    // cancelled them.
    tapLink("x-4wnetsdkrequest://download_to_camera_roll/http%3A%2F%2Fimg.example%2Fslow-1.png");
    runUntilIdle();
    auto first = FakeURLProtocol::pendingRequests();
    ASSERT_EQ(first.size(), 1u);
    tapLink("x-4wnetsdkrequest://download_to_camera_roll/http%3A%2F%2Fimg.example%2Fslow-2.png");
    runUntilIdle();
    EXPECT_TRUE(first[0]->isStopped());
    // The one left is the second request; the first was stopped, not merely ignored.
    EXPECT_EQ(FakeURLProtocol::pendingRequests().size(), 1u);
}

TEST_F(LandingPageTest, LoadErrors) {
    struct Case {
        const char* name;
        ns::Error error;
        // Reports the page as loaded before the error is delivered.
        bool afterFinish;
        bool showsError;
    };
    // Builds an error with the two entries these cases depend on: the failing address, by which
    // the tracking page is recognised, and the description shown to the user.
    auto failing = [](const std::string& domain, std::int64_t code, const std::string& url) {
        return ns::Error(domain, code, {{"NSErrorFailingURLStringKey", ns::Value(url)}, {"NSLocalizedDescription", ns::Value("Down")}});
    };
    // Code -999 is how a cancelled load is reported, so it is no failure to show. For the tracking
    // page the query decides: an empty IDphone keeps the error quiet, while IDphone=77 lets it
    // through.
    const Case cases[] = {
        {"a connection error", failing("NSURLErrorDomain", -1004, kClick), false, true},
        {"a cancelled load", failing("NSURLErrorDomain", -999, kClick), false, false},
        {"an error after the page loaded", failing("NSURLErrorDomain", -1004, kClick), true, false},
        {"the tracking page without phone id", failing("WebKitErrorDomain", 102, std::string(kTracking) + "?a=1&IDphone="), false, false},
        {"the tracking page with a phone id", failing("WebKitErrorDomain", 102, std::string(kTracking) + "?IDphone=77"), false, true},
    };
    FakeURLProtocol::uninstall();
    FakeURLProtocol::install();  // the click address stays pending
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The loop is not run here as open() would do, and the click address has no answer, so the
        // page's state comes only from the two delegate calls below.
        controller().goToTheInsertionist();
        auto web = controller().adWebView();
        if (c.afterFinish) controller().webViewDidFinishLoad(*web);
        controller().webViewDidFailLoadWithError(*web, c.error);
        runUntilIdle();
        auto loading = controller().loadingView();
        if (c.afterFinish) {
            // Once the page has loaded, a later error must not stop the loading view from fading
            // away.
            advance(1);
            EXPECT_FALSE(controller().loadingView());
        } else {
            ASSERT_TRUE(loading);
            // The error is written into the loading view's own web view, which covers the page,
            // and not into the page's web view.
            bool errorPage = loading->webView()->html().find("The page could not be loaded") != std::string::npos;
            EXPECT_EQ(errorPage, c.showsError);
            if (c.showsError) {
                EXPECT_NE(loading->webView()->html().find("Down"), std::string::npos);
                // Every marker of the template is filled, none shows as it stands.
                EXPECT_EQ(loading->webView()->html().find("___"), std::string::npos) << loading->webView()->html();
                EXPECT_FALSE(loading->spinner()->isAnimating());
            }
        }
        controller().fwnprivate_close_();
    }
}

TEST_F(LandingPageTest, TheFirstRedirectToTheTrackingPageIsLoadedAgain) {
    open();
    auto web = controller().adWebView();
    auto tracking = requestFor(std::string(kTracking) + "?IDphone=1");
    // The controller refuses the redirect and issues the same request itself. That second load
    // passes through this method again and has to be allowed, or the page would never get past it.
    EXPECT_FALSE(controller().webViewShouldStartLoadWithRequest(*web, tracking, ui::WebViewNavigationType::Other));
    EXPECT_EQ(web->request()->url().absoluteString(), tracking.url().absoluteString());
    EXPECT_TRUE(controller().webViewShouldStartLoadWithRequest(*web, tracking, ui::WebViewNavigationType::Other));
}

TEST_F(LandingPageTest, QueryParameters) {
    // An address without a query gives no map at all, rather than an empty one.
    EXPECT_FALSE(UI4WBannerPrivateController::fwnprivate_parametersInURL_("http://a/b"));
    // Pairs without a name ("=3") or with a second "=" ("z=a=b") are dropped, an empty value is
    // kept, and values stay undecoded, so w remains "%20".
    auto parameters = UI4WBannerPrivateController::fwnprivate_parametersInURL_("http://a/b?x=1&y=&=3&z=a=b&w=%20");
    ASSERT_TRUE(parameters);
    EXPECT_EQ(*parameters, (std::map<std::string, std::string>{{"x", "1"}, {"y", ""}, {"w", "%20"}}));
}

}  // namespace
}  // namespace landing_page_tests
