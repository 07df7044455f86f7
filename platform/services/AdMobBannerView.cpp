/*
 * Fills a banner slot by trying custom events one at a time until one delivers a view. loadRequest
 * fetches the list, tryEvent starts the first usable entry from an index, and the event answers
 * through the Adapter to received or failed, which queues the next index. generation_ ties fetches
 * and queued retries to the latest load, while comparing with event_ ties ad and failure reports
 * to the event now serving. The banner must be owned by a shared_ptr before loading, since the
 * callbacks find it through weak_from_this.
 */
#include "platform/services/AdMobBannerView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/services/AdMobMediation.h"
#include "platform/ui/ScreenPrinter.h"
#include "platform/ui/ViewController.h"

namespace svc {

// Receives the custom event's reports for the banner (the banner owns it; the event holds it weakly).
class AdMobBannerView::Adapter : public AdMobCustomEventBannerDelegate {
public:
    explicit Adapter(AdMobBannerView* banner) : banner_(banner) {}
    void customEventBannerDidReceiveAd(AdMobCustomEventBanner& event, const std::shared_ptr<ui::View>& view) override {
        if (banner_) banner_->received(event, view);
    }
    void customEventBannerDidFailAd(AdMobCustomEventBanner& event, const std::optional<ns::Error>& error) override {
        if (banner_) banner_->failed(event, error);
    }
    void customEventBannerWillPresentModal(AdMobCustomEventBanner&) override {
        // A destroyed banner or an expired delegate both give null here, and the report is
        // dropped.
        if (auto d = banner_ ? banner_->delegate() : nullptr) d->adViewWillPresentScreen(*banner_);
    }
    void customEventBannerWillDismissModal(AdMobCustomEventBanner&) override {
        if (auto d = banner_ ? banner_->delegate() : nullptr) d->adViewWillDismissScreen(*banner_);
    }
    void customEventBannerDidDismissModal(AdMobCustomEventBanner&) override {
        if (auto d = banner_ ? banner_->delegate() : nullptr) d->adViewDidDismissScreen(*banner_);
    }
    void customEventBannerWillLeaveApplication(AdMobCustomEventBanner&) override {
        if (auto d = banner_ ? banner_->delegate() : nullptr) d->adViewWillLeaveApplication(*banner_);
    }
    ui::ViewController* viewControllerForPresentingModalView() override {
        return banner_ ? banner_->rootViewController() : nullptr;
    }
    AdMobBannerView* banner_;
};

// An invalid size such as -1 x -1 gives a zero-sized frame, but adSize_ keeps the original values
// and passes them to the events.
AdMobBannerView::AdMobBannerView(AdMobAdSize adSize, cg::Point origin)
    : ui::View(cg::Rect(origin, sizeFromAdMobAdSize(adSize))), adSize_(adSize), adapter_(std::make_shared<Adapter>(this)) {}

// An event that has locked its delegate can keep the adapter alive past the banner; clearing the
// pointer turns later reports into no-ops.
AdMobBannerView::~AdMobBannerView() { adapter_->banner_ = nullptr; }

ui::ViewController* AdMobBannerView::rootViewController() const {
    return dynamic_cast<ui::ViewController*>(rootViewController_.lock().get());
}

void AdMobBannerView::setRootViewController(const std::shared_ptr<ui::ViewController>& controller) {
    rootViewController_ = controller;
}

void AdMobBannerView::loadRequest(const std::shared_ptr<AdMobRequest>& request) {
    lastRequest_ = request ? request : AdMobRequest::request();
    ++requestCount_;
    // Outdates whatever an earlier load still has pending: if load 1 is followed by load 2, the
    // first fetch returns with 1, finds 2 and stops before it overwrites events_.
    unsigned generation = ++generation_;
    std::weak_ptr<ns::Object> weak = weak_from_this();
    AdMobMediation::shared()->fetchCustomEvents(adUnitID_, [weak, generation](std::vector<AdMobCustomEventConfiguration> events) {
        auto self = std::static_pointer_cast<AdMobBannerView>(weak.lock());
        if (!self || generation != self->generation_) return;
        self->events_ = std::move(events);
        self->tryEvent(0, generation);
    });
}

void AdMobBannerView::tryEvent(std::size_t index, unsigned generation) {
    // A retry queued by failed may run after a newer load has begun.
    if (generation != generation_) return;
    auto self = std::static_pointer_cast<AdMobBannerView>(weak_from_this().lock());
    // A copy, because the event or delegate may start a new load from inside the calls below and
    // so replace events_ while its strings are in use.
    const auto events = events_;
    for (; index < events.size(); ++index) {
        auto event = AdMobMediation::makeBannerEvent(events[index].className);
        if (!event) continue;
        // The event, its index and its delegate are set before the request, since an event may
        // report from within requestBannerAd and received ignores one that is not event_.
        event_ = event;
        eventIndex_ = index;
        event->setDelegate(adapter_);
        AdMobCustomEventRequest request;
        if (lastRequest_) {
            request.isTesting = lastRequest_->isTesting();
            if (auto& location = lastRequest_->location()) {
                request.userHasLocation = true;
                request.userLatitude = location->latitude;
                request.userLongitude = location->longitude;
                request.userLocationAccuracyInMeters = location->accuracyInMeters;
            }
        }
        event->requestBannerAd(adSize_, events[index].serverParameter, events[index].label, request);
        return;
    }
    // No entry is left. mediatedAdView_ is not touched, so an ad from an earlier load stays on
    // show.
    event_.reset();
    if (auto d = delegate()) d->adViewDidFailToReceiveAdWithError(*this, AdMobMediation::noFillError());
}

void AdMobBannerView::received(AdMobCustomEventBanner& event, const std::shared_ptr<ui::View>& view) {
    if (&event != event_.get()) return;
    auto self = std::static_pointer_cast<AdMobBannerView>(weak_from_this().lock());
    // The old view is removed only if it differs from the new one and is still a child here, so an
    // event may deliver the same view again.
    if (mediatedAdView_ && mediatedAdView_ != view && mediatedAdView_->superview() == this) mediatedAdView_->removeFromSuperview();
    mediatedAdView_ = view;
    if (view && view->superview() != this) addSubview(view);
    if (auto d = delegate()) d->adViewDidReceiveAd(*this);
}

void AdMobBannerView::failed(AdMobCustomEventBanner& event, const std::optional<ns::Error>& error) {
    if (&event != event_.get()) return;
    (void)error;
    unsigned generation = generation_;
    std::weak_ptr<ns::Object> weak = weak_from_this();
    // With two entries, a failure at index 1 gives 2; tryEvent then finds nothing to try and
    // reports no fill.
    std::size_t next = eventIndex_ + 1;
    // The next network is asked at the next turn, as the mediation does after a report.
    ns::RunLoop::main().perform([weak, generation, next] {
        if (auto self = std::static_pointer_cast<AdMobBannerView>(weak.lock())) self->tryEvent(next, generation);
    });
}

void AdMobBannerView::describe(ui::ScreenDescription& out) const {
    if (!mediatedAdView_) return;
    out.line("ad banner");
    ui::ScreenDescription::Indent indent(out);
    out.describeSubviews(*this);
}

}  // namespace svc
