/*
 * Shows a text ad fetched from the ad server, either as a banner that can expand when tapped or as
 * an interstitial covering its superview. Construction queues the load on the main run loop; the
 * answer ends in `loaded` or `failed`, and taps on the two buttons drive the rest. The flags for
 * expanded and shown decide which taps and window changes have an effect. The delegate is told of
 * each step and is fetched anew for every call.
 */
#include "platform/services/AdAgioView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/net/URLConnection.h"
#include "platform/services/AdServerRequest.h"
#include "platform/services/AdButton.h"
#include "platform/ui/ScreenPrinter.h"

namespace svc {

namespace {
constexpr cg::Float kCloseWidth = 60;
constexpr cg::Float kCloseHeight = 30;
}  // namespace

AdAgioView::AdAgioView(cg::Rect frame, bool automaticLocation, bool interstitial)
    : ui::View(frame), automaticLocation_(automaticLocation), interstitial_(interstitial) {
    // The SDK loads once its maker has configured the view, which happens in the same turn.
    // (No shared pointer exists yet: the block checks that the view still lives.)
    ns::RunLoop::main().perform([this, alive = std::weak_ptr<int>(alive_)] {
        // Must come first: if the view is gone, `this` dangles and even weak_from_this() may not
        // be called.
        if (!alive.lock()) return;
        // A view not owned by a shared pointer loads nothing; otherwise `self` holds it through
        // the call.
        if (auto self = weak_from_this().lock()) load();
    });
}

AdAgioView::~AdAgioView() {
    if (connection_) connection_->cancel();
}

void AdAgioView::load() {
    ns::Value::Dictionary query{{"format", ns::Value(interstitial_ ? "interstitial" : "banner")}};
    if (clientID_) query["client"] = ns::Value(static_cast<std::int64_t>(*clientID_));
    if (positionID_) query["position"] = ns::Value(*positionID_);
    if (keywords_) query["keywords"] = ns::Value(*keywords_);
    // The callback holds the view weakly, so a pending request does not keep it alive.
    std::weak_ptr<ns::Object> weak = weak_from_this();
    connection_ = requestAdServer(kAdAgioAdServerAddress, query, [weak](ns::Result<ns::Value> answer) {
        auto self = std::static_pointer_cast<AdAgioView>(weak.lock());
        if (!self) return;
        self->connection_.reset();
        if (!answer) {
            self->failed(answer.error());
            return;
        }
        self->loaded(*answer);
    });
}

void AdAgioView::failed(const ns::Error& error) {
    // The server's "no ad" is translated into AdAgio's own domain and code; other errors reach the
    // delegate unchanged.
    if (error.domain() == kAdServerErrorDomain && error.code() == kAdServerErrorNoAd) {
        if (auto d = delegate()) d->adAgioViewDidFailWithError(*this, ns::Error(kAdAgioNoBannerErrorDomain, kAdAgioNoBannerErrorCode));
        return;
    }
    if (auto d = delegate()) d->adAgioViewDidFailWithError(*this, error);
}

void AdAgioView::loaded(const ns::Value& ad) {
    const std::string* text = ad["text"].string();
    if (!text || text->empty()) {
        failed(ns::Error::withDescription(kAdServerErrorDomain, kAdServerErrorBadAnswer, "An AdAgio ad without text"));
        return;
    }
    text_ = *text;
    expandedText_ = ad["expandedText"].string() ? *ad["expandedText"].string() : text_;
    // A rich ad grows to a sensible height only; anything else is a plain ad.
    double height = ad["expandedHeight"].doubleValue().value_or(0);
    // 300 is kept; a missing height, -5 or 3000 becomes 0, and a tap on the banner is then
    // reported as a click instead of expanding it.
    expandedHeight_ = height > 0 && height <= 2048 ? height : 0;
    // Remembered as the size `tapClose` shrinks back to.
    bannerSize_ = frame().size;

    // A later load reuses the button and only renews its title and frame.
    if (!adButton_) {
        adButton_ = makeAdButton(bounds(), text_, [weak = weak_from_this()] {
            if (auto self = std::static_pointer_cast<AdAgioView>(weak.lock())) self->tapAd();
        });
        addSubview(adButton_);
    }
    adButton_->setTitle(text_, ui::kControlStateNormal);
    adButton_->setFrame(bounds());
    // Comes before showing, so a delegate that adds the view to a superview in this call still
    // gets its interstitial shown.
    if (auto d = delegate()) d->adAgioViewDidReceiveAd(*this);
    if (interstitial_) showInterstitial();
}

void AdAgioView::showInterstitial() {
    auto* parent = superview();
    // Without a superview there is nothing to cover: the shown flag stays false and no appearance
    // is reported.
    if (!parent) return;
    interstitialShown_ = true;
    coverSuperview();
    parent->bringSubviewToFront(this);
    if (auto d = delegate()) d->adAgioViewDidAppear(*this);
}

// The whole of the superview, with "Close" in its top right corner.
void AdAgioView::coverSuperview() {
    setFrame(superview()->bounds());
    showCloseButton();
}

// The window turned under a shown interstitial: it lays itself out for the new size as it does
// when it first shows, so it still covers the screen and "Close" stays in reach.
void AdAgioView::windowDidChangeSize() {
    if (!interstitialShown_ || !superview()) return;
    coverSuperview();
}

// The ad's text below a "Close" button in the top right corner.
void AdAgioView::showCloseButton() {
    cg::Rect area = bounds();
    // In an area of 320 by 480 the ad starts at y 30 and is 450 high, and "Close" sits at x 260,
    // 60 wide.
    adButton_->setFrame(cg::Rect(0, kCloseHeight, area.width(), area.height() - kCloseHeight));
    cg::Rect corner(area.width() - kCloseWidth, 0, kCloseWidth, kCloseHeight);
    if (!closeButton_) {
        closeButton_ = makeAdButton(corner, "Close", [weak = weak_from_this()] {
            if (auto self = std::static_pointer_cast<AdAgioView>(weak.lock())) self->tapClose();
        });
        addSubview(closeButton_);
    }
    closeButton_->setFrame(corner);
    closeButton_->setHidden(false);
}

void AdAgioView::tapAd() {
    // While expanded, further taps on the ad do nothing; only "Close" leads back.
    if (text_.empty() || expanded_) return;
    // Holds the view until the method ends, since a delegate may drop its last reference during a
    // call and members are still used afterwards.
    auto keep = weak_from_this().lock();
    if (interstitial_ || expandedHeight_ <= 0) {
        if (auto d = delegate()) d->adAgioViewDidClick(*this);
        return;
    }
    // Only the height grows: a 320 by 50 banner with an expanded height of 200 becomes 320 by 200,
    // of which the ad's text gets the lower 170.
    cg::Size size{bannerSize_.width, static_cast<cg::Float>(expandedHeight_)};
    if (auto d = delegate()) d->adAgioViewWillExpandToSize(*this, size);
    expanded_ = true;
    setFrame(cg::Rect(frame().origin, size));
    adButton_->setTitle(expandedText_, ui::kControlStateNormal);
    showCloseButton();
    if (auto d = delegate()) d->adAgioViewDidExpandToSize(*this, size);
}

void AdAgioView::tapClose() {
    auto keep = weak_from_this().lock();
    if (interstitial_) {
        // Cleared so that a later window change does not lay out the closed ad again. The view is
        // hidden but stays in its superview.
        interstitialShown_ = false;
        setHidden(true);
        if (auto d = delegate()) d->adAgioViewDidDisappear(*this);
        return;
    }
    if (!expanded_) return;
    expanded_ = false;
    // Uses the current origin, so a banner moved while expanded shrinks where it now stands.
    setFrame(cg::Rect(frame().origin, bannerSize_));
    adButton_->setTitle(text_, ui::kControlStateNormal);
    adButton_->setFrame(bounds());
    closeButton_->setHidden(true);
    if (auto d = delegate()) d->adAgioViewDidShrinkToSize(*this, bannerSize_);
    if (auto d = delegate()) d->adAgioViewDidShrink(*this);
}

void AdAgioView::describe(ui::ScreenDescription& out) const {
    // Nothing is printed until an ad has arrived.
    if (text_.empty()) return;
    out.line(interstitial_ ? "AdAgio interstitial" : expanded_ ? "AdAgio banner (expanded)" : "AdAgio banner");
    ui::ScreenDescription::Indent indent(out);
    out.describeSubviews(*this);
}

}  // namespace svc
