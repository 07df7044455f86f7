/*
 * Runs an AdAgio view for the mediation and relays what happens to it. The first request builds
 * the shared request object and the view, with this event as the view's delegate; each request
 * then renews the weak references to the event and to the mediation's delegate, which the
 * callbacks lock when they run. Received ads, failures, clicks and modal screens go to that
 * delegate, while clicks and size changes are posted as notifications.
 */
#include "advertising/mediation/JXKAdMobAdAgioCustomBannerEvent.h"

#include "advertising/mediation/JXKAdMobAdAgioCustomBannerEventNotifications.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ViewController.h"

JXKAdMobAdAgioCustomBannerEvent::~JXKAdMobAdAgioCustomBannerEvent() {
    // `hasAdAgioView` is asked first because `adAgioView` makes the view when there is none, which
    // would build one here just to clear its delegate.
    if (commonStuff_ && commonStuff_->hasAdAgioView()) commonStuff_->adAgioView()->setDelegate(nullptr);
}

void JXKAdMobAdAgioCustomBannerEvent::requestBannerAd(svc::AdMobAdSize adSize, const std::string& serverParameter,
                                                      const std::string&, const svc::AdMobCustomEventRequest& request) {
    processBannerRequest(adSize, serverParameter, request);
}

void JXKAdMobAdAgioCustomBannerEvent::processBannerRequest(svc::AdMobAdSize adSize, const std::string& serverParameter,
                                                           const svc::AdMobCustomEventRequest& request) {
    // A later request keeps the first one's size, server parameter and location flag, and the same
    // view; only the weak references below are renewed.
    if (!commonStuff_) {
        // The braced list runs the hooks strictly from left to right: delimiter, client id,
        // position id, keywords. Plain function arguments would not fix that order.
        auto common = JXKAdMobAdAgioCommonStuff_::commonStuffForRequest(
            adSize, serverParameter, request, false,
            {serverParametersDelimiter(), clientIDWithServerParameter(serverParameter),
             positionIDWithServerParameter(serverParameter), keywordsStringWithServerParameter(serverParameter)});
        // Stored before the view is made and given its delegate, because `adAgioViewDidReceiveAd`
        // reads this member without testing it.
        commonStuff_ = common;
        commonStuff_->adAgioView()->setDelegate(std::dynamic_pointer_cast<svc::AdAgioViewDelegate>(shared_from_this()));
    }
    // Kept so that the callbacks can lock it: a lock gives null when the event is already going
    // away, where `shared_from_this` would throw.
    weakSelf_ = std::static_pointer_cast<JXKAdMobAdAgioCustomBannerEvent>(shared_from_this());
    weakDelegate_ = delegate();
}

void JXKAdMobAdAgioCustomBannerEvent::adAgioViewDidReceiveAd(svc::AdAgioView&) {
    if (auto d = weakDelegate_.lock()) d->customEventBannerDidReceiveAd(*this, commonStuff_->adAgioView());
}

void JXKAdMobAdAgioCustomBannerEvent::adAgioViewDidFailWithError(svc::AdAgioView&, const ns::Error& error) {
    // The mediation hears nothing in this case, neither a received ad nor a failure.
    if (JXKAdMobAdAgioCommonStuff_::shouldIgnoreAdAgioError(error)) return;
    if (auto d = weakDelegate_.lock()) d->customEventBannerDidFailAd(*this, error);
}

void JXKAdMobAdAgioCustomBannerEvent::adAgioViewDidClick(svc::AdAgioView&) {
    // The lock keeps the delegate alive through the call. When it is gone the click is dropped
    // entirely, so the notification is not posted either.
    auto d = weakDelegate_.lock();
    if (!d) return;
    d->customEventBannerWasClicked(*this);
    ns::NotificationCenter::defaultCenter()->post(JXKAdMobAdAgioCustomBannerEventClickNotification, weakSelf_.lock());
}

// The size changes reach observers through notifications alone, so unlike a click they are posted
// even when the mediation's delegate is gone.
void JXKAdMobAdAgioCustomBannerEvent::adAgioViewWillExpandToSize(svc::AdAgioView&, cg::Size size) {
    postNotification(JXKAdMobAdAgioCustomBannerEventWillExpandNotification, size);
}

void JXKAdMobAdAgioCustomBannerEvent::adAgioViewDidExpandToSize(svc::AdAgioView&, cg::Size size) {
    postNotification(JXKAdMobAdAgioCustomBannerEventDidExpandNotification, size);
}

void JXKAdMobAdAgioCustomBannerEvent::adAgioViewDidShrinkToSize(svc::AdAgioView&, cg::Size size) {
    postNotification(JXKAdMobAdAgioCustomBannerEventDidShrinkNotification, size);
}

void JXKAdMobAdAgioCustomBannerEvent::adAgioViewPresentModalViewController(svc::AdAgioView&,
                                                                            const std::shared_ptr<ui::ViewController>& controller,
                                                                            bool animated) {
    auto d = weakDelegate_.lock();
    if (!d) return;
    // The delegate may have no controller to present from; the modal screen is then not shown and
    // nobody is told.
    if (auto* presenter = d->viewControllerForPresentingModalView()) presenter->presentViewController(controller, animated, nullptr);
}

void JXKAdMobAdAgioCustomBannerEvent::postNotification(const char* name, cg::Size size) {
    // The event stays alive while its observers react (a collapse may let the mediation drop it).
    auto self = weakSelf_.lock();
    ns::Value::Dictionary info{{JXKAdMobAdAgioCustomBannerEventSizeUserInfoKey, jxkAdAgioSizeUserInfoValue(size)}};
    // The size is in the info each time, the view only when it exists. Observers must allow for
    // the missing key, and the test keeps a notification from creating a view.
    if (commonStuff_ && commonStuff_->hasAdAgioView()) {
        info[JXKAdMobAdAgioCustomBannerEventAdAgioViewUserInfoKey] = ns::Value(commonStuff_->adAgioView());
    }
    ns::NotificationCenter::defaultCenter()->post(name, self, info);
}
