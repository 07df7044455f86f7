#pragma once
// The custom events of the ad mediation SDK: objects of the application's own classes that the
// SDK makes by class name (ns::ClassRegistry) for a slot whose mediation configuration names them,
// hands the slot's server parameter and label, and waits for them to report an ad or a failure.
// Keeps of the original: the banner and interstitial event protocols and their delegates' calls.
// The delegate is held weakly by the event; the SDK owns the event while it serves the slot.
// Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/services/AdMobAdSize.h"
#include "platform/services/AdMobRequest.h"

namespace ui {
class View;
class ViewController;
}  // namespace ui

namespace svc {

// What a custom event is told of the request.
struct AdMobCustomEventRequest {
    bool userHasLocation = false;
    double userLatitude = 0;
    double userLongitude = 0;
    double userLocationAccuracyInMeters = 0;
    bool isTesting = false;
};

class AdMobCustomEventBanner;
class AdMobCustomEventInterstitial;

class AdMobCustomEventBannerDelegate {
public:
    virtual ~AdMobCustomEventBannerDelegate() = default;
    virtual void customEventBannerDidReceiveAd(AdMobCustomEventBanner&, const std::shared_ptr<ui::View>& view) = 0;
    // `error` may be missing.
    virtual void customEventBannerDidFailAd(AdMobCustomEventBanner&, const std::optional<ns::Error>& error) = 0;
    virtual void customEventBannerWasClicked(AdMobCustomEventBanner&) {}
    virtual void customEventBannerWillPresentModal(AdMobCustomEventBanner&) {}
    virtual void customEventBannerWillDismissModal(AdMobCustomEventBanner&) {}
    virtual void customEventBannerDidDismissModal(AdMobCustomEventBanner&) {}
    virtual void customEventBannerWillLeaveApplication(AdMobCustomEventBanner&) {}
    // The controller that presents the ad's full-screen views.
    virtual ui::ViewController* viewControllerForPresentingModalView() = 0;
};

class AdMobCustomEventBanner : public ns::Object {
public:
    virtual void requestBannerAd(AdMobAdSize adSize, const std::string& serverParameter, const std::string& serverLabel,
                                 const AdMobCustomEventRequest& request) = 0;
    void setDelegate(const std::shared_ptr<AdMobCustomEventBannerDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<AdMobCustomEventBannerDelegate> delegate() const { return delegate_.lock(); }

private:
    std::weak_ptr<AdMobCustomEventBannerDelegate> delegate_;
};

class AdMobCustomEventInterstitialDelegate {
public:
    virtual ~AdMobCustomEventInterstitialDelegate() = default;
    virtual void customEventInterstitialDidReceiveAd(AdMobCustomEventInterstitial&, const std::shared_ptr<ns::Object>& ad) = 0;
    virtual void customEventInterstitialDidFailAd(AdMobCustomEventInterstitial&, const std::optional<ns::Error>& error) = 0;
    virtual void customEventInterstitialWillPresent(AdMobCustomEventInterstitial&) {}
    virtual void customEventInterstitialWillDismiss(AdMobCustomEventInterstitial&) {}
    virtual void customEventInterstitialDidDismiss(AdMobCustomEventInterstitial&) {}
    virtual void customEventInterstitialWillLeaveApplication(AdMobCustomEventInterstitial&) {}
};

class AdMobCustomEventInterstitial : public ns::Object {
public:
    virtual void requestInterstitialAd(const std::string& serverParameter, const std::string& serverLabel,
                                       const AdMobCustomEventRequest& request) = 0;
    virtual void presentFromRootViewController(ui::ViewController& rootViewController) = 0;
    void setDelegate(const std::shared_ptr<AdMobCustomEventInterstitialDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<AdMobCustomEventInterstitialDelegate> delegate() const { return delegate_.lock(); }

private:
    std::weak_ptr<AdMobCustomEventInterstitialDelegate> delegate_;
};

}  // namespace svc
