/*
 * Connects a screen's life cycle and the location manager's notifications to a banner controller
 * and an optional interstitial. viewDidLoad creates the banner controller, and later appearance
 * and rotation calls are passed on to it. The controller asks back through handlers whether ads
 * may show, and for its banner view and ad request. While no fix exists, shouldShowAdvertising can
 * start the location manager and answer no; the valid-location or error notification then gets the
 * banner going. Entering the background clears the location and interstitial state, so the next
 * foreground period starts afresh.
 */
#include "Classes/controllers/base/KPLAdvertisedViewController.h"

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/services/KPLLocationManager.h"
#include "Classes/services/KPLParameters.h"
#include "toolkit/utilities/JXK.h"
#include "platform/ui/Device.h"

namespace {

// Used for banners and interstitials alike. Without a valid fix the request simply carries no
// location.
std::shared_ptr<svc::AdMobRequest> requestWithLastLocation() {
    auto request = svc::AdMobRequest::request();
    if (const auto& location = KPLLocationManager::sharedInstance()->lastValidLocation()) {
        request->setLocationWithLatitude(location->coordinate().latitude, location->coordinate().longitude,
                                         location->horizontalAccuracy());
    }
    request->setTesting(false);
    return request;
}

}  // namespace

KPLAdvertisedViewController::KPLAdvertisedViewController(std::string nibName, std::string bundleName)
    : KPLViewController(std::move(nibName), std::move(bundleName)) {
    registerOutlet("contentView", contentView_);
    registerOutlet("advertisingView", advertisingView_);
    // Observing begins at construction, so a notification can arrive before viewDidLoad has made
    // the banner controller; both handlers therefore check for it.
    auto center = ns::NotificationCenter::defaultCenter();
    validLocationToken_ = center->addObserver(KPLLocationManagerValidLocationNotification, nullptr,
                                              [this](const ns::Notification& n) { locationManagerValidLocationNotification(n); });
    locationErrorToken_ = center->addObserver(KPLLocationManagerErrorNotification, nullptr,
                                              [this](const ns::Notification& n) { locationManagerErrorNotification(n); });
}

// The banner controller and the interstitial are shared objects that may outlive the screen, so
// their handlers and delegate are dropped here.
KPLAdvertisedViewController::~KPLAdvertisedViewController() {
    if (bannerController_) {
        bannerController_->setShouldShowAdsHandler(nullptr);
        bannerController_->setBannerViewCreator(nullptr);
        bannerController_->setAdRequestCreator(nullptr);
    }
    if (adInterstitial_) adInterstitial_->setDelegate(nullptr);
}

// Reads view() and both outlets, so it belongs after the nib has loaded; viewDidLoad calls it. An
// override may return null, as the callers check for that.
std::shared_ptr<KPLAdMobBannerController> KPLAdvertisedViewController::newBannerController() {
    auto controller = std::make_shared<KPLAdMobBannerController>();
    controller->setName(className());
    controller->setView(view());
    controller->setContentView(contentView());
    controller->setAdvertisingView(advertisingView());
    // The screen owns the controller, and the controller owns these handlers; a weak reference
    // avoids a cycle.
    std::weak_ptr<KPLAdvertisedViewController> weak = std::static_pointer_cast<KPLAdvertisedViewController>(sharedController());
    controller->setShouldShowAdsHandler([weak] {
        auto screen = weak.lock();
        return screen ? screen->shouldShowAdvertising() : false;
    });
    controller->setBannerViewCreator([weak] {
        auto banner = std::make_shared<svc::AdMobBannerView>(svc::kAdMobAdSizeBanner);
        banner->setAdUnitID(KPLParameters::parameterForKey("KPLAdMobMediationID").toString().value_or(""));
        if (auto screen = weak.lock()) {
            // The banner is still returned without a root view controller when the screen is gone
            // or has no presenter.
            if (auto* presenter = screen->viewControllerForPresentingModalViewControllers()) {
                banner->setRootViewController(presenter->sharedController());
            }
        }
        return banner;
    });
    controller->setAdRequestCreator([] { return requestWithLastLocation(); });
    return controller;
}

// More than a query: it may start the location manager. With geolocation on, no fix, no earlier
// error and shouldStart() true, it starts the search and returns false. Once a fix or an error is
// recorded, that branch is skipped and the answer depends only on both views being present.
bool KPLAdvertisedViewController::shouldShowAdvertising() {
    if (!KPLParameters::BOOLFromParameterValue(KPLParameters::parameterForKey("KPLAdvertisingSupported"), true)) return false;
    auto locations = KPLLocationManager::sharedInstance();
    if (KPLParameters::BOOLFromParameterValue(KPLParameters::parameterForKey("KPLGeolocationSupported"), true) &&
        !locations->lastValidLocation() && !noLocationCouldBeAcquired_ && locations->shouldStart()) {
        locations->start();
        return false;
    }
    return contentView() && advertisingView();
}

cg::Color KPLAdvertisedViewController::contentViewBackgroundColor() { return KPLAdditions::darkBackgroundColor(); }

cg::Color KPLAdvertisedViewController::advertisingViewBackgroundColor() { return KPLAdditions::darkBackgroundColor(); }

bool KPLAdvertisedViewController::couldShowInterstitialAd() {
    if (adInterstitialPresented_) return false;
    if (!KPLParameters::BOOLFromParameterValue(KPLParameters::parameterForKey("KPLAdvertisingSupported"), true)) return false;
    return KPLParameters::BOOLFromParameterValue(KPLParameters::parameterForKey("KPLInterstitialAdvertisingSupported"), true);
}

void KPLAdvertisedViewController::requestInterstitialAd() {
    // Detaches the replaced ad first, so a late answer from it can't present a second
    // interstitial.
    if (adInterstitial_) adInterstitial_->setDelegate(nullptr);
    adInterstitial_ = std::make_shared<svc::AdMobInterstitial>(
        KPLParameters::parameterForKey("KPLAdMobInterstitialMediationID").toString().value_or(""));
    adInterstitial_->setDelegate(std::dynamic_pointer_cast<svc::AdMobInterstitialDelegate>(sharedController()));
    adInterstitial_->loadRequest(requestWithLastLocation());
}

void KPLAdvertisedViewController::interstitialDidReceiveAd(svc::AdMobInterstitial& interstitial) {
    interstitial.presentFromRootViewController(*this);
    // Set when an ad is presented, not when it is requested, so a request that brings no ad leaves
    // couldShowInterstitialAd() free to allow another.
    adInterstitialPresented_ = true;
}

void KPLAdvertisedViewController::viewDidLoad() {
    KPLViewController::viewDidLoad();
    if (auto content = contentView()) content->setBackgroundColor(contentViewBackgroundColor());
    if (auto advertising = advertisingView()) advertising->setBackgroundColor(advertisingViewBackgroundColor());
    bannerController_ = newBannerController();
    if (bannerController_) bannerController_->viewDidLoad();
}

void KPLAdvertisedViewController::viewWillAppear(bool animated) {
    KPLViewController::viewWillAppear(animated);
    // On tablets the content view is laid out from the top left corner at the root view's full
    // width, keeping its own height. This comes before the banner controller's viewWillAppear, so
    // that step finds the new frame.
    if (ui::isPad()) {
        if (auto content = contentView()) {
            cg::Rect frame(0, 0, view()->frame().width(), content->frame().height());
            content->setFrame(JXK::rect(frame, JXKGeometricDimensionX | JXKGeometricDimensionY | JXKGeometricDimensionWidth |
                                                   JXKGeometricDimensionHeight));
        }
    }
    if (bannerController_) bannerController_->viewWillAppear(animated);
    // The hook answers false by default; only a subclass that overrides it gets interstitials.
    if (shouldRequestInterstitialAd()) requestInterstitialAd();
}

void KPLAdvertisedViewController::viewDidAppear(bool animated) {
    KPLViewController::viewDidAppear(animated);
    if (bannerController_) bannerController_->viewDidAppear(animated);
}

void KPLAdvertisedViewController::didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) {
    KPLViewController::didRotateFromInterfaceOrientation(from);
    if (bannerController_) bannerController_->didRotateFromInterfaceOrientation(from);
}

void KPLAdvertisedViewController::applicationDidEnterBackground(const ns::Notification& notification) {
    KPLViewController::applicationDidEnterBackground(notification);
    // Forgets the location error, the fix and the interstitial together. If the error flag stayed
    // set, shouldShowAdvertising would not wait for a fix in the next foreground period.
    noLocationCouldBeAcquired_ = false;
    auto locations = KPLLocationManager::sharedInstance();
    locations->stop();
    locations->setLastValidLocation(nullptr);
    locations->setLastError(std::nullopt);
    if (adInterstitial_) adInterstitial_->setDelegate(nullptr);
    adInterstitial_.reset();
    adInterstitialPresented_ = false;
}

void KPLAdvertisedViewController::applicationWillEnterForeground(const ns::Notification& notification) {
    KPLViewController::applicationWillEnterForeground(notification);
    if (shouldRequestInterstitialAd()) requestInterstitialAd();
}

// A fix has arrived. An expanded banner is first collapsed with animation; only when that finishes
// is the old ad view disposed of and a new ad requested, now with the location. If no banner is
// expanded, its visibility is toggled instead.
void KPLAdvertisedViewController::locationManagerValidLocationNotification(const ns::Notification&) {
    if (bannerController_) {
        if (bannerController_->isAdViewExpanded()) {
            std::weak_ptr<KPLAdvertisedViewController> weak =
                std::static_pointer_cast<KPLAdvertisedViewController>(sharedController());
            bannerController_->setAdvertisingViewExpanded(false, cg::kSizeZero, true, [weak](bool finished) {
                auto screen = weak.lock();
                // The screen may have gone during the animation, and an interrupted collapse must
                // not dispose of the view.
                if (!finished || !screen || !screen->bannerController_) return;
                screen->bannerController_->disposeExpandedAdView();
                screen->bannerController_->requestNewAd();
            });
        } else {
            bannerController_->toggleAdvertisingViewVisibilityAnimated(true, {});
        }
    }
    // One fix is enough, so the search ends here even when there is no banner controller.
    KPLLocationManager::sharedInstance()->stop();
}

void KPLAdvertisedViewController::locationManagerErrorNotification(const ns::Notification&) {
    // Set before the controller is asked, because shouldShowAdvertising reads this flag and would
    // otherwise go on waiting for a fix. A new ad is requested only if none has been received yet.
    noLocationCouldBeAcquired_ = true;
    if (bannerController_ && !bannerController_->adReceived() && bannerController_->shouldShowAds()) {
        bannerController_->requestNewAd();
    }
}
