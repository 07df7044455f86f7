/*
 * Connects AdAgio banner notifications to the expansion state of a banner controller. The
 * constructor starts four observations and the destructor ends them; between the two, a
 * will-expand notification opens the ad view and a did-shrink notification closes it, disposes of
 * it and asks for a new ad. Taps and the move to the background switch a flag in the crash
 * reporter.
 */
#include "advertising/mediation/KPLAdMobBannerController.h"

#include "advertising/mediation/JXKAdMobAdAgioCustomBannerEventNotifications.h"
#include "platform/services/CrashReporter.h"

namespace {

// Gives null when the notification carries no view; the expand and shrink handlers treat that case
// differently.
std::shared_ptr<ui::View> adAgioViewOf(const ns::Notification& notification) {
    auto it = notification.userInfo.find(JXKAdMobAdAgioCustomBannerEventAdAgioViewUserInfoKey);
    return it == notification.userInfo.end() ? nullptr : it->second.objectAs<ui::View>();
}

}  // namespace

KPLAdMobBannerController::KPLAdMobBannerController() { registerToNotifications(); }

KPLAdMobBannerController::~KPLAdMobBannerController() { unregisterFromNotifications(); }

void KPLAdMobBannerController::registerToNotifications() {
    auto center = ns::NotificationCenter::defaultCenter();
    // The handlers capture a raw this, so the tokens must not outlive the controller.
    clickToken_ = center->addObserver(JXKAdMobAdAgioCustomBannerEventClickNotification, nullptr,
                                      [this](const ns::Notification& n) { adAgioCustomBannerClickedNotification(n); });
    willExpandToken_ = center->addObserver(JXKAdMobAdAgioCustomBannerEventWillExpandNotification, nullptr,
                                           [this](const ns::Notification& n) { adAgioCustomBannerWillExpandNotification(n); });
    didExpandToken_ = center->addObserver(JXKAdMobAdAgioCustomBannerEventDidExpandNotification, nullptr,
                                          [this](const ns::Notification& n) { adAgioCustomBannerDidExpandNotification(n); });
    didShrinkToken_ = center->addObserver(JXKAdMobAdAgioCustomBannerEventDidShrinkNotification, nullptr,
                                          [this](const ns::Notification& n) { adAgioCustomBannerDidShrinkNotification(n); });
}

void KPLAdMobBannerController::unregisterFromNotifications() {
    clickToken_.reset();
    willExpandToken_.reset();
    didExpandToken_.reset();
    didShrinkToken_.reset();
}

cg::Rect KPLAdMobBannerController::contentViewFrameWhenAdvertisingIsHidden(bool hidden) const {
    cg::Rect frame = JXKAdMobBannerController::contentViewFrameWhenAdvertisingIsHidden(hidden);
    // Moving the top down and cutting the height by the same margin keeps the bottom edge: y 0 and
    // height 430 with margin 44 become y 44 and height 386, still ending at 430.
    frame.origin.y += contentTopMargin_;
    frame.size.height -= contentTopMargin_;
    return frame;
}

void KPLAdMobBannerController::retainDelegateOfExpandedAdView(const std::shared_ptr<ui::View>& view) {
    JXKAdMobBannerController::retainDelegateOfExpandedAdView(view);
    // The cast gives null for a null view or one of another kind, and the field then keeps its
    // earlier value.
    if (auto* adAgio = dynamic_cast<svc::AdAgioView*>(view.get())) expandedViewDelegate_ = adAgio->delegate();
}

void KPLAdMobBannerController::releaseDelegateOfExpandableAdView(const std::shared_ptr<ui::View>& view) {
    JXKAdMobBannerController::releaseDelegateOfExpandableAdView(view);
    expandedViewDelegate_.reset();
}

void KPLAdMobBannerController::applicationDidEnterBackground(const ns::Notification& notification) {
    JXKAdMobBannerController::applicationDidEnterBackground(notification);
    svc::CrashReporter::sharedReporter()->setBoolValue(false, KPLAdMobBannerControllerAdAgioBannerClickedKey);
}

void KPLAdMobBannerController::adAgioCustomBannerClickedNotification(const ns::Notification&) {
    svc::CrashReporter::sharedReporter()->setBoolValue(true, KPLAdMobBannerControllerAdAgioBannerClickedKey);
}

void KPLAdMobBannerController::adAgioCustomBannerWillExpandNotification(const ns::Notification& notification) {
    auto view = adAgioViewOf(notification);
    // Observers hear notifications from any sender, so comparing the views picks out the
    // controller concerned. One that is already expanded ignores the notification and does not
    // start a second expansion.
    if (isAdViewExpanded() || !view || !bannerView() || view != bannerView()->mediatedAdView()) return;
    auto it = notification.userInfo.find(JXKAdMobAdAgioCustomBannerEventSizeUserInfoKey);
    // A notification without a size expands with a zero size.
    cg::Size size = it == notification.userInfo.end() ? cg::kSizeZero : jxkAdAgioSizeFromUserInfoValue(it->second);
    setAdvertisingViewExpanded(true, size, true, {});
}

void KPLAdMobBannerController::adAgioCustomBannerDidExpandNotification(const ns::Notification&) {}

void KPLAdMobBannerController::adAgioCustomBannerDidShrinkNotification(const ns::Notification& notification) {
    auto view = adAgioViewOf(notification);
    if (!isAdViewExpanded() || (view && view != expandedAdView())) return;
    // The completion holds a weak pointer, so it neither keeps the controller alive nor touches
    // one already destroyed.
    std::weak_ptr<JXKAdMobBannerController> weak = selfPointer();
    setAdvertisingViewExpanded(false, cg::kSizeZero, true, [weak](bool) {
        if (auto self = weak.lock()) {
            // The old view is disposed of before the new request, and both steps run whatever the
            // completion's bool says.
            self->disposeExpandedAdView();
            self->requestNewAd();
        }
    });
}
