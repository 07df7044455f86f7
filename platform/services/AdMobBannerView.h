#pragma once
// svc::AdMobBannerView: the ad mediation SDK's banner. Keeps of the original: made with an ad
// size; the ad unit id, the root view controller (weak) and the delegate (weak); `loadRequest`
// asks the mediation (AdMobMediation) which custom events serve the ad unit and tries them in
// order, each made by its class name (a name that is not a registered custom event class is
// skipped); the first that reports an ad shows its view inside the banner (the mediated ad view)
// and the delegate hears of the received ad; when none does (or none is configured), the delegate
// hears of the failure (no fill). A new load replaces one in progress. Differs: no ads of its own
// and no automatic refresh. The printout names the banner and lets the ad's view describe itself.
// Main thread only.
#include <memory>
#include <string>

#include "platform/services/AdMobAdSize.h"
#include "platform/services/AdMobCustomEvent.h"
#include "platform/services/AdMobMediation.h"
#include "platform/services/AdMobRequest.h"
#include "platform/ui/View.h"

namespace ui { class ViewController; }

namespace svc {

class AdMobBannerView;

class AdMobBannerViewDelegate {
public:
    virtual ~AdMobBannerViewDelegate() = default;
    virtual void adViewDidReceiveAd(AdMobBannerView&) {}
    virtual void adViewDidFailToReceiveAdWithError(AdMobBannerView&, const ns::Error&) {}
    virtual void adViewWillPresentScreen(AdMobBannerView&) {}
    virtual void adViewWillDismissScreen(AdMobBannerView&) {}
    virtual void adViewDidDismissScreen(AdMobBannerView&) {}
    virtual void adViewWillLeaveApplication(AdMobBannerView&) {}
};

class AdMobBannerView : public ui::View {
public:
    NS_CLASS_NAME(GADBannerView)
    explicit AdMobBannerView(AdMobAdSize adSize, cg::Point origin = {0, 0});
    ~AdMobBannerView() override;

    AdMobAdSize adSize() const { return adSize_; }
    const std::string& adUnitID() const { return adUnitID_; }
    void setAdUnitID(std::string id) { adUnitID_ = std::move(id); }
    ui::ViewController* rootViewController() const;
    void setRootViewController(const std::shared_ptr<ui::ViewController>& controller);
    void setDelegate(const std::shared_ptr<AdMobBannerViewDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<AdMobBannerViewDelegate> delegate() const { return delegate_.lock(); }

    void loadRequest(const std::shared_ptr<AdMobRequest>& request);
    // The view of the ad shown (the custom event's view), or nil.
    const std::shared_ptr<ui::View>& mediatedAdView() const { return mediatedAdView_; }
    // The custom event serving the banner, or nil.
    const std::shared_ptr<AdMobCustomEventBanner>& currentCustomEvent() const { return event_; }
    const std::shared_ptr<AdMobRequest>& lastRequest() const { return lastRequest_; }
    int requestCount() const { return requestCount_; }

    void describe(ui::ScreenDescription& out) const override;

private:
    class Adapter;
    void tryEvent(std::size_t index, unsigned generation);
    void received(AdMobCustomEventBanner& event, const std::shared_ptr<ui::View>& view);
    void failed(AdMobCustomEventBanner& event, const std::optional<ns::Error>& error);

    AdMobAdSize adSize_;
    std::string adUnitID_;
    std::weak_ptr<ns::Object> rootViewController_;
    std::weak_ptr<AdMobBannerViewDelegate> delegate_;
    std::shared_ptr<Adapter> adapter_;
    std::shared_ptr<AdMobCustomEventBanner> event_;
    std::shared_ptr<ui::View> mediatedAdView_;
    std::shared_ptr<AdMobRequest> lastRequest_;
    std::vector<AdMobCustomEventConfiguration> events_;
    int requestCount_ = 0;
    unsigned generation_ = 0;
    std::size_t eventIndex_ = 0;
};

}  // namespace svc
