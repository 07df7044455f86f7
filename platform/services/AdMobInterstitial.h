#pragma once
// svc::AdMobInterstitial: the ad mediation SDK's full-screen ad. Keeps of the original: made with
// an ad unit id; the delegate (weak); one `loadRequest` per object; the custom events the
// mediation (AdMobMediation) names for the ad unit tried in order; `isReady` once one reports an ad; `presentFromRootViewController`
// lets the event show it (once). The load starts at the next turn of the main run loop.
// Main thread only.
#include <memory>
#include <string>

#include "platform/services/AdMobCustomEvent.h"
#include "platform/services/AdMobMediation.h"
#include "platform/services/AdMobRequest.h"

namespace ui { class ViewController; }

namespace svc {

class AdMobInterstitial;

class AdMobInterstitialDelegate {
public:
    virtual ~AdMobInterstitialDelegate() = default;
    virtual void interstitialDidReceiveAd(AdMobInterstitial&) {}
    virtual void interstitialDidFailToReceiveAdWithError(AdMobInterstitial&, const ns::Error&) {}
    virtual void interstitialWillPresentScreen(AdMobInterstitial&) {}
    virtual void interstitialWillDismissScreen(AdMobInterstitial&) {}
    virtual void interstitialDidDismissScreen(AdMobInterstitial&) {}
    virtual void interstitialWillLeaveApplication(AdMobInterstitial&) {}
};

class AdMobInterstitial : public ns::Object {
public:
    NS_CLASS_NAME(GADInterstitial)
    explicit AdMobInterstitial(std::string adUnitID);
    ~AdMobInterstitial() override;

    const std::string& adUnitID() const { return adUnitID_; }
    void setDelegate(const std::shared_ptr<AdMobInterstitialDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<AdMobInterstitialDelegate> delegate() const { return delegate_.lock(); }

    // Only the first call loads; later calls do nothing.
    void loadRequest(const std::shared_ptr<AdMobRequest>& request);
    bool isReady() const { return ready_; }
    bool hasBeenUsed() const { return used_; }
    const std::shared_ptr<AdMobRequest>& lastRequest() const { return request_; }
    void presentFromRootViewController(ui::ViewController& controller);

private:
    class Adapter;
    void tryEvent(std::size_t index);

    std::string adUnitID_;
    std::weak_ptr<AdMobInterstitialDelegate> delegate_;
    std::shared_ptr<Adapter> adapter_;
    std::shared_ptr<AdMobCustomEventInterstitial> event_;
    std::shared_ptr<AdMobRequest> request_;
    std::vector<AdMobCustomEventConfiguration> events_;
    std::size_t eventIndex_ = 0;
    bool loading_ = false;
    bool ready_ = false;
    bool used_ = false;
};

}  // namespace svc
