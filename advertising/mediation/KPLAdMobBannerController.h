#pragma once
// KPLAdMobBannerController: the banner controller every advertised screen of the application owns.
// It is the toolkit's JXKAdMobBannerController with a top margin that keeps the content clear of
// a bar above it, the expansion of AdAgio banners (announced by the AdAgio banner event's
// notifications), the delegate of an expanded AdAgio view kept alive while it is expanded, and the
// crash reporter's key "adagio_banner_clicked", YES from an AdAgio banner tap until the
// application next goes to the background.
//
// Ownership and threads as JXKAdMobBannerController: made with std::make_shared by its screen,
// main thread only; it observes the four AdAgio notifications from any sender for its whole life.
// Header only, as its base (see JXKAdMobBannerController.h).
#include <memory>
#include <string>

#include "advertising/mediation/JXKAdMobAdAgioCustomBannerEventNotifications.h"
#include "advertising/mediation/JXKAdMobBannerController.h"
#include "platform/services/AdAgioView.h"
#include "platform/services/CrashReporter.h"

inline constexpr const char* KPLAdMobBannerControllerAdAgioBannerClickedKey = "adagio_banner_clicked";

class KPLAdMobBannerController : public JXKAdMobBannerController {
public:
    NS_CLASS_NAME(KPLAdMobBannerController)

    KPLAdMobBannerController() { registerToNotifications(); }
    ~KPLAdMobBannerController() override { unregisterFromNotifications(); }

    float contentTopMargin() const { return contentTopMargin_; }
    void setContentTopMargin(float margin) { contentTopMargin_ = margin; }
    // The owning screen's class name; not read by the controller.
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::shared_ptr<svc::AdAgioViewDelegate>& expandedViewDelegate() const { return expandedViewDelegate_; }
    void setExpandedViewDelegate(std::shared_ptr<svc::AdAgioViewDelegate> delegate) { expandedViewDelegate_ = std::move(delegate); }

    void registerToNotifications() {
        auto center = ns::NotificationCenter::defaultCenter();
        clickToken_ = center->addObserver(JXKAdMobAdAgioCustomBannerEventClickNotification, nullptr,
                                          [this](const ns::Notification& n) { adAgioCustomBannerClickedNotification(n); });
        willExpandToken_ = center->addObserver(JXKAdMobAdAgioCustomBannerEventWillExpandNotification, nullptr,
                                               [this](const ns::Notification& n) { adAgioCustomBannerWillExpandNotification(n); });
        didExpandToken_ = center->addObserver(JXKAdMobAdAgioCustomBannerEventDidExpandNotification, nullptr,
                                              [this](const ns::Notification& n) { adAgioCustomBannerDidExpandNotification(n); });
        didShrinkToken_ = center->addObserver(JXKAdMobAdAgioCustomBannerEventDidShrinkNotification, nullptr,
                                              [this](const ns::Notification& n) { adAgioCustomBannerDidShrinkNotification(n); });
    }
    void unregisterFromNotifications() {
        clickToken_.reset();
        willExpandToken_.reset();
        didExpandToken_.reset();
        didShrinkToken_.reset();
    }

    // The base frame moved down by the margin and shortened by as much, in both states; the strip's
    // frames follow from the content's bottom edge, which the margin leaves in place.
    cg::Rect contentViewFrameWhenAdvertisingIsHidden(bool hidden) const override {
        cg::Rect frame = JXKAdMobBannerController::contentViewFrameWhenAdvertisingIsHidden(hidden);
        frame.origin.y += contentTopMargin_;
        frame.size.height -= contentTopMargin_;
        return frame;
    }
    void retainDelegateOfExpandedAdView(const std::shared_ptr<ui::View>& view) override {
        JXKAdMobBannerController::retainDelegateOfExpandedAdView(view);
        if (auto* adAgio = dynamic_cast<svc::AdAgioView*>(view.get())) expandedViewDelegate_ = adAgio->delegate();
    }
    void releaseDelegateOfExpandableAdView(const std::shared_ptr<ui::View>& view) override {
        JXKAdMobBannerController::releaseDelegateOfExpandableAdView(view);
        expandedViewDelegate_.reset();
    }
    void applicationDidEnterBackground(const ns::Notification& notification) override {
        JXKAdMobBannerController::applicationDidEnterBackground(notification);
        svc::CrashReporter::sharedReporter()->setBoolValue(false, KPLAdMobBannerControllerAdAgioBannerClickedKey);
    }

    void adAgioCustomBannerClickedNotification(const ns::Notification&) {
        svc::CrashReporter::sharedReporter()->setBoolValue(true, KPLAdMobBannerControllerAdAgioBannerClickedKey);
    }
    // Expands only this controller's own banner: the notified view must be the ad view its banner
    // shows (a notification without a view expands nothing).
    void adAgioCustomBannerWillExpandNotification(const ns::Notification& notification) {
        auto view = adAgioViewOf(notification);
        if (isAdViewExpanded() || !view || !bannerView() || view != bannerView()->mediatedAdView()) return;
        auto it = notification.userInfo.find(JXKAdMobAdAgioCustomBannerEventSizeUserInfoKey);
        cg::Size size = it == notification.userInfo.end() ? cg::kSizeZero : jxkAdAgioSizeFromUserInfoValue(it->second);
        setAdvertisingViewExpanded(true, size, true, {});
    }
    void adAgioCustomBannerDidExpandNotification(const ns::Notification&) {}
    void adAgioCustomBannerDidShrinkNotification(const ns::Notification& notification) {
        auto view = adAgioViewOf(notification);
        if (!isAdViewExpanded() || (view && view != expandedAdView())) return;
        std::weak_ptr<JXKAdMobBannerController> weak = selfPointer();
        setAdvertisingViewExpanded(false, cg::kSizeZero, true, [weak](bool) {
            if (auto self = weak.lock()) {
                self->disposeExpandedAdView();
                self->requestNewAd();
            }
        });
    }

private:
    static std::shared_ptr<ui::View> adAgioViewOf(const ns::Notification& notification) {
        auto it = notification.userInfo.find(JXKAdMobAdAgioCustomBannerEventAdAgioViewUserInfoKey);
        return it == notification.userInfo.end() ? nullptr : it->second.objectAs<ui::View>();
    }

    float contentTopMargin_ = 0;
    std::string name_;
    std::shared_ptr<svc::AdAgioViewDelegate> expandedViewDelegate_;
    ns::ObserverToken clickToken_;
    ns::ObserverToken willExpandToken_;
    ns::ObserverToken didExpandToken_;
    ns::ObserverToken didShrinkToken_;
};
