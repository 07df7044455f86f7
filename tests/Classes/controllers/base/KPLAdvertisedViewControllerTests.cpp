/*
 * Checks when an advertised screen asks for its banner and when it may present an interstitial,
 * with ad events that fill at once standing in for real ad networks. SetUp ties two ad unit names
 * to those events and registers the nib, so a test has to show a screen, feed the location manager
 * a fix or an error, and advance the time. Parameters, mediation, location manager and application
 * are shared objects, which is why the setup must come before a screen is shown.
 */
#include <gtest/gtest.h>

#include "Classes/controllers/base/KPLAdvertisedViewController.h"
#include "Classes/services/KPLLocationManager.h"
#include "Classes/services/KPLParameters.h"
#include "Classes/views/KPLNibs.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/services/AdMobMediation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Window.h"
#include "testing/TestEnvironment.h"

namespace kpl_advertised_view_controller_tests {
namespace {

// Answers inside the request itself with a view of the requested size, so a banner counts as
// received as soon as the controller asks for one.
class FilledBannerEvent : public svc::AdMobCustomEventBanner {
public:
    NS_CLASS_NAME(FilledBannerEvent)
    void requestBannerAd(svc::AdMobAdSize size, const std::string&, const std::string&, const svc::AdMobCustomEventRequest&) override {
        if (auto d = delegate()) d->customEventBannerDidReceiveAd(*this, std::make_shared<ui::View>(cg::Rect(0, 0, size.width, size.height)));
    }
};

class FilledInterstitialEvent : public svc::AdMobCustomEventInterstitial {
public:
    // Static because the mediation creates the event from its class name and the test holds no
    // instance. The count outlives a test, so a test that reads it sets it to 0 first.
    NS_CLASS_NAME(FilledInterstitialEvent)
    static inline int presented = 0;
    void requestInterstitialAd(const std::string&, const std::string&, const svc::AdMobCustomEventRequest&) override {
        if (auto d = delegate()) d->customEventInterstitialDidReceiveAd(*this, nullptr);
    }
    void presentFromRootViewController(ui::ViewController&) override { ++presented; }
};

class AdvertisedScreen : public KPLAdvertisedViewController {
public:
    // The nib builder in SetUp is registered under this same name; the two strings must stay
    // equal.
    NS_CLASS_NAME(AdvertisedScreen)
    AdvertisedScreen() : KPLAdvertisedViewController("", "KP&L") {}
    bool wantsInterstitial = false;
    // The wish alone is not enough: couldShowInterstitialAd() still applies, and that is how the
    // limit per foreground period reaches this screen.
    bool shouldRequestInterstitialAd() override { return wantsInterstitial && couldShowInterstitialAd(); }
};

class KPLAdvertisedViewControllerTests : public testing::TestEnvironment {
protected:
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(cg::Rect(0, 0, 320, 480));
    std::shared_ptr<ui::Application> app = ui::Application::sharedApplication();

    void SetUp() override {
        KPLParameters::setSharedInstance(std::make_shared<KPLParameters>(ns::Value::Dictionary{
            {"KPLAdMobMediationID", ns::Value("banner-unit")}, {"KPLAdMobInterstitialMediationID", ns::Value("interstitial-unit")}}));
        // setCustomEvents names the event classes by string, so both classes are registered under
        // those names before a request can look them up.
        ns::ClassRegistry::shared().registerClass<FilledBannerEvent>();
        ns::ClassRegistry::shared().registerClass<FilledInterstitialEvent>();
        svc::AdMobMediation::shared()->setCustomEvents("banner-unit", {{"FilledBannerEvent", "", ""}});
        svc::AdMobMediation::shared()->setCustomEvents("interstitial-unit", {{"FilledInterstitialEvent", "", ""}});
        ui::Nib::registerBuilder("KP&L", "AdvertisedScreen", [](const std::shared_ptr<ns::Object>& owner, const ns::Value&) {
            return KPLNibs::advertisedScreen(owner);
        });
        app->launch();
    }

    std::shared_ptr<AdvertisedScreen> show() {
        auto screen = std::make_shared<AdvertisedScreen>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        advance(1);
        return screen;
    }
    // The age is in seconds and is subtracted from now: 20 gives a fix made 20 seconds ago, -15
    // one dated 15 seconds in the future.
    static std::shared_ptr<svc::Location> fix(double accuracy, double age) {
        return std::make_shared<svc::Location>(svc::Coordinate2D{41.9, 12.5}, accuracy, ns::Date::now().addingTimeInterval(-age));
    }
};

TEST_F(KPLAdvertisedViewControllerTests, TheFirstBannerWaitsForALocationFix) {
    auto screen = show();
    auto locations = KPLLocationManager::sharedInstance();
    EXPECT_TRUE(locations->isRunning());
    EXPECT_FALSE(screen->bannerController()->adReceived());
    EXPECT_EQ(screen->bannerController()->bannerView(), nullptr);
    // Until here the screen has no banner view at all. The fix is what triggers the request, and
    // its coordinate must travel with it, as the checks on lastRequest() show.
    svc::LocationManager::sendLocation(fix(100, 0));
    advance(1);
    EXPECT_FALSE(locations->isRunning());  // the screen stops it at the first fix
    ASSERT_NE(screen->bannerController()->bannerView(), nullptr);
    EXPECT_TRUE(screen->bannerController()->adReceived());
    auto location = screen->bannerController()->bannerView()->lastRequest()->location();
    ASSERT_TRUE(location);
    EXPECT_DOUBLE_EQ(location->latitude, 41.9);
    EXPECT_EQ(screen->bannerController()->bannerView()->adUnitID(), "banner-unit");
    // The content gives up room once the banner is there: 410 is 70 points less than the window's
    // 480.
    EXPECT_EQ(screen->contentView()->frame().height(), 410);

    // After a background stay the next banner waits for a new fix again.
    app->enterBackground();
    // Going to the background drops the stored fix. Without that, the return would find a valid
    // location and have no reason to start the manager again.
    EXPECT_EQ(locations->lastValidLocation(), nullptr);
    app->enterForeground();
    advance(1);
    EXPECT_TRUE(locations->isRunning());
}

TEST_F(KPLAdvertisedViewControllerTests, ALocationErrorLetsTheBannerComeWithoutALocation) {
    auto screen = show();
    // A denied location will not arrive later, so the screen stops waiting and requests the banner
    // with no location in it.
    svc::LocationManager::sendError(ns::Error(svc::kLocationErrorDomain, svc::kLocationErrorDenied));
    advance(1);
    EXPECT_TRUE(screen->noLocationCouldBeAcquired());
    ASSERT_TRUE(screen->bannerController()->adReceived());
    EXPECT_FALSE(screen->bannerController()->bannerView()->lastRequest()->location());
    // The "not known yet" error (code 0) is stored but changes nothing.
    auto other = show();
    svc::LocationManager::sendError(ns::Error(svc::kLocationErrorDomain, svc::kLocationErrorLocationUnknown));
    EXPECT_FALSE(other->noLocationCouldBeAcquired());
    EXPECT_TRUE(KPLLocationManager::sharedInstance()->isRunning());
}

TEST_F(KPLAdvertisedViewControllerTests, FixesAreValidWhenAccurateOrRecent) {
    auto locations = KPLLocationManager::sharedInstance();
    struct Case {
        double accuracy, age;
        bool valid;
    };
    // Up to an accuracy of 3000 the age does not matter, so an hour-old fix passes. Above it the
    // fix must be less than 15 seconds from now in either direction: 14.9 and -14.9 pass, -15 does
    // not.
    const Case cases[] = {
        {3000, 3600, true}, {3001, 20, false}, {3001, 10, true}, {5000, 14.9, true}, {5000, -14.9, true}, {5000, -15, false},
        {-1, 0, false},  // the platform marks an invalid fix with a negative accuracy
    };
    for (const auto& c : cases) {
        EXPECT_EQ(locations->isValidLocation(fix(c.accuracy, c.age)), c.valid) << c.accuracy << " " << c.age;
    }
    EXPECT_FALSE(locations->isValidLocation(nullptr));
}

TEST_F(KPLAdvertisedViewControllerTests, AtMostOneInterstitialPerForegroundPeriod) {
    FilledInterstitialEvent::presented = 0;
    auto screen = std::make_shared<AdvertisedScreen>();
    // Set before the screen enters the window, since the interstitial is asked for on appearance.
    // This is why the test does not use show(), which creates and shows the screen in one go.
    screen->wantsInterstitial = true;
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    runUntilIdle();
    EXPECT_EQ(FilledInterstitialEvent::presented, 1);
    EXPECT_TRUE(screen->adInterstitialPresented());
    EXPECT_FALSE(screen->couldShowInterstitialAd());
    // Taking the screen out and putting it back makes it appear a second time, yet the count stays
    // at 1 because the period has not ended.
    window->setRootViewController(nullptr);
    window->setRootViewController(screen);
    runUntilIdle();
    EXPECT_EQ(FilledInterstitialEvent::presented, 1);
    app->enterBackground();
    // The flag is cleared on the way to the background, which lets the return present a second
    // interstitial.
    EXPECT_FALSE(screen->adInterstitialPresented());
    app->enterForeground();
    runUntilIdle();
    EXPECT_EQ(FilledInterstitialEvent::presented, 2);
}

TEST_F(KPLAdvertisedViewControllerTests, NoAdsWhenSwitchedOffOrWithoutTheViews) {
    // The banner unit is still given, so the switch alone accounts for the missing banner and for
    // the location manager staying idle.
    KPLParameters::setSharedInstance(std::make_shared<KPLParameters>(ns::Value::Dictionary{
        {"KPLAdvertisingSupported", ns::Value(false)}, {"KPLAdMobMediationID", ns::Value("banner-unit")}}));
    auto screen = show();
    EXPECT_FALSE(screen->shouldShowAdvertising());
    EXPECT_FALSE(screen->couldShowInterstitialAd());
    EXPECT_EQ(screen->bannerController()->bannerView(), nullptr);
    EXPECT_FALSE(KPLLocationManager::sharedInstance()->isRunning());

    KPLParameters::setSharedInstance(std::make_shared<KPLParameters>(ns::Value::Dictionary{
        {"KPLGeolocationSupported", ns::Value(false)}, {"KPLAdMobMediationID", ns::Value("banner-unit")}}));
    auto plain = std::make_shared<KPLAdvertisedViewController>();  // no nib: no content or advertising view
    window->setRootViewController(plain);
    advance(1);
    EXPECT_FALSE(plain->shouldShowAdvertising());
    EXPECT_EQ(plain->bannerController()->bannerView(), nullptr);
    // No fix or error is sent here, so a received banner proves that the screen did not wait for
    // one.
    auto located = show();  // geolocation off: the banner comes at once
    EXPECT_TRUE(located->bannerController()->adReceived());
}

}  // namespace
}  // namespace kpl_advertised_view_controller_tests
