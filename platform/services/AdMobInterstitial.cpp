/*
 * Loads one full-screen ad through custom events tried in order, then presents it at most once.
 * loadRequest fetches the list, tryEvent starts an entry, and the Adapter marks the ad ready or
 * queues the next index. Three flags guard the order of calls: loading_ is cleared only when no
 * entry is left, so a load can be repeated after no fill but not after an ad was received, and
 * used_ is final once presenting starts.
 */
#include "platform/services/AdMobInterstitial.h"

#include "platform/foundation/RunLoop.h"
#include "platform/services/AdMobMediation.h"

namespace svc {

class AdMobInterstitial::Adapter : public AdMobCustomEventInterstitialDelegate {
public:
    explicit Adapter(AdMobInterstitial* owner) : owner_(owner) {}
    void customEventInterstitialDidReceiveAd(AdMobCustomEventInterstitial& event, const std::shared_ptr<ns::Object>&) override {
        // Ignores an event that is no longer the one being served, as well as reports made after
        // the owner is gone.
        if (!owner_ || &event != owner_->event_.get()) return;
        // Keeps the interstitial alive should the delegate release it in the callback.
        auto keep = owner_->weak_from_this().lock();
        owner_->ready_ = true;
        if (auto d = owner_->delegate()) d->interstitialDidReceiveAd(*owner_);
    }
    void customEventInterstitialDidFailAd(AdMobCustomEventInterstitial& event, const std::optional<ns::Error>&) override {
        if (!owner_ || &event != owner_->event_.get()) return;
        std::weak_ptr<ns::Object> weak = owner_->weak_from_this();
        std::size_t next = owner_->eventIndex_ + 1;
        // Waiting a turn matters because tryEvent replaces event_, which could destroy the failing
        // event while its own call is still running.
        ns::RunLoop::main().perform([weak, next] {
            if (auto self = std::static_pointer_cast<AdMobInterstitial>(weak.lock())) self->tryEvent(next);
        });
    }
    void customEventInterstitialWillDismiss(AdMobCustomEventInterstitial&) override {
        if (auto d = owner_ ? owner_->delegate() : nullptr) d->interstitialWillDismissScreen(*owner_);
    }
    void customEventInterstitialDidDismiss(AdMobCustomEventInterstitial&) override {
        if (auto d = owner_ ? owner_->delegate() : nullptr) d->interstitialDidDismissScreen(*owner_);
    }
    void customEventInterstitialWillLeaveApplication(AdMobCustomEventInterstitial&) override {
        if (auto d = owner_ ? owner_->delegate() : nullptr) d->interstitialWillLeaveApplication(*owner_);
    }
    AdMobInterstitial* owner_;
};

AdMobInterstitial::AdMobInterstitial(std::string adUnitID)
    : adUnitID_(std::move(adUnitID)), adapter_(std::make_shared<Adapter>(this)) {}

// The adapter may outlive its owner while an event holds it locked, so the raw pointer is cleared.
AdMobInterstitial::~AdMobInterstitial() { adapter_->owner_ = nullptr; }

void AdMobInterstitial::loadRequest(const std::shared_ptr<AdMobRequest>& request) {
    if (loading_ || used_ || ready_) return;
    loading_ = true;
    // request_ is never null after this, and tryEvent relies on that.
    request_ = request ? request : AdMobRequest::request();
    std::weak_ptr<ns::Object> weak = weak_from_this();
    AdMobMediation::shared()->fetchCustomEvents(adUnitID_, [weak](std::vector<AdMobCustomEventConfiguration> events) {
        auto self = std::static_pointer_cast<AdMobInterstitial>(weak.lock());
        if (!self) return;
        self->events_ = std::move(events);
        self->tryEvent(0);
    });
}

void AdMobInterstitial::tryEvent(std::size_t index) {
    auto self = std::static_pointer_cast<AdMobInterstitial>(weak_from_this().lock());
    const auto events = events_;
    for (; index < events.size(); ++index) {
        auto event = AdMobMediation::makeInterstitialEvent(events[index].className);
        // A class name that yields no event is skipped: if entry 0 is unknown, entry 1 is asked
        // and eventIndex_ becomes 1.
        if (!event) continue;
        // Set before the request so that a report made from within it passes the Adapter's
        // identity check.
        event_ = event;
        eventIndex_ = index;
        event->setDelegate(adapter_);
        AdMobCustomEventRequest request;
        request.isTesting = request_->isTesting();
        if (auto& location = request_->location()) {
            request.userHasLocation = true;
            request.userLatitude = location->latitude;
            request.userLongitude = location->longitude;
            request.userLocationAccuracyInMeters = location->accuracyInMeters;
        }
        event->requestInterstitialAd(events[index].serverParameter, events[index].label, request);
        return;
    }
    event_.reset();
    // Cleared before the delegate hears of the failure, so it can call loadRequest again from that
    // callback.
    loading_ = false;
    if (auto d = delegate()) d->interstitialDidFailToReceiveAdWithError(*this, AdMobMediation::noFillError());
}

void AdMobInterstitial::presentFromRootViewController(ui::ViewController& controller) {
    if (!ready_ || used_ || !event_) return;
    auto self = std::static_pointer_cast<AdMobInterstitial>(weak_from_this().lock());
    // Both flags change before the delegate is told, so a second present call made from
    // interstitialWillPresentScreen returns at the check above.
    used_ = true;
    ready_ = false;
    if (auto d = delegate()) d->interstitialWillPresentScreen(*this);
    event_->presentFromRootViewController(controller);
}

}  // namespace svc
