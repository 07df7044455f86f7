/*
 * Keeps the details of the latest banner request and lets an AdMarvel view fetch the ad.
 * requestBannerAd stores the request and then starts the view; the view comes back through the
 * delegate methods, which answer from the stored fields or pass its reports to the mediation
 * delegate. A second request overwrites the fields and reuses the same view.
 */
#include "advertising/mediation/JXKAdMobMarvelCustomEventBanner.h"

#include "advertising/mediation/JXKAdMobCustomEventLocation.h"
#include "advertising/mediation/JXKAdMobServerParameter.h"

JXKAdMobMarvelCustomEventBanner::~JXKAdMobMarvelCustomEventBanner() {
    // getAdSucceeded hands out a shared pointer to the view, so the view can outlive this event.
    if (adMarvelView_) adMarvelView_->setDelegate(nullptr);
}

// The delimiter is read through a virtual method, so a subclass changes both ids by overriding
// that alone. With "~~~", "12~~~34" gives partner "12" and site "34", while "12" alone gives no
// site id.
std::optional<std::string> JXKAdMobMarvelCustomEventBanner::partnerIDForServerParameter(const std::string& parameter) const {
    return JXKAdMobServerParameter::field(parameter, serverParameterDelimiter(), 0);
}

std::optional<std::string> JXKAdMobMarvelCustomEventBanner::siteIDForServerParameter(const std::string& parameter) const {
    return JXKAdMobServerParameter::field(parameter, serverParameterDelimiter(), 1);
}

void JXKAdMobMarvelCustomEventBanner::requestBannerAd(svc::AdMobAdSize adSize, const std::string& serverParameter,
                                                      const std::string&, const svc::AdMobCustomEventRequest& request) {
    // The four fields must be set before getAdWithNotification, since the view's questions are
    // answered from them.
    requestAdSize_ = adSize;
    requestParameter_ = serverParameter;
    requestIsForTesting_ = request.isTesting;
    requestLocation_ = JXKAdMobLocationForRequest(request);
    if (!adMarvelView_) {
        // shared_from_this needs an event already owned by a shared_ptr, so the view cannot be
        // made in the constructor.
        adMarvelView_ = svc::AdMarvelView::createAdMarvelViewWithDelegate(
            std::dynamic_pointer_cast<svc::AdMarvelViewDelegate>(shared_from_this()));
    }
    adMarvelView_->getAdWithNotification();
}

std::optional<std::string> JXKAdMobMarvelCustomEventBanner::partnerId(svc::AdMarvelView&) {
    return partnerIDForServerParameter(requestParameter_);
}

std::optional<std::string> JXKAdMobMarvelCustomEventBanner::siteId(svc::AdMarvelView&) {
    return siteIDForServerParameter(requestParameter_);
}

ui::ViewController* JXKAdMobMarvelCustomEventBanner::applicationUIViewController(svc::AdMarvelView&) {
    auto d = delegate();
    return d ? d->viewControllerForPresentingModalView() : nullptr;
}

cg::Rect JXKAdMobMarvelCustomEventBanner::adViewFrame(svc::AdMarvelView&) {
    return cg::Rect(cg::Point{0, 0}, svc::sizeFromAdMobAdSize(requestAdSize_));
}

void JXKAdMobMarvelCustomEventBanner::getAdSucceeded(svc::AdMarvelView&) {
    if (auto d = delegate()) d->customEventBannerDidReceiveAd(*this, adMarvelView_);
}

void JXKAdMobMarvelCustomEventBanner::getAdFailed(svc::AdMarvelView&) {
    if (auto d = delegate()) d->customEventBannerDidFailAd(*this, std::nullopt);
}

void JXKAdMobMarvelCustomEventBanner::adDidClick(svc::AdMarvelView&) {
    if (auto d = delegate()) d->customEventBannerWasClicked(*this);
}

void JXKAdMobMarvelCustomEventBanner::fullScreenWebViewActivated(svc::AdMarvelView&) {
    if (auto d = delegate()) d->customEventBannerWillPresentModal(*this);
}

void JXKAdMobMarvelCustomEventBanner::fullScreenWebViewClosed(svc::AdMarvelView&) {
    if (auto d = delegate()) d->customEventBannerDidDismissModal(*this);
}
