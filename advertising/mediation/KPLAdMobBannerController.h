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
#include <memory>
#include <string>

#include "advertising/mediation/JXKAdMobBannerController.h"
#include "platform/services/AdAgioView.h"

inline constexpr const char* KPLAdMobBannerControllerAdAgioBannerClickedKey = "adagio_banner_clicked";

class KPLAdMobBannerController : public JXKAdMobBannerController {
public:
    NS_CLASS_NAME(KPLAdMobBannerController)

    KPLAdMobBannerController();
    ~KPLAdMobBannerController() override;

    float contentTopMargin() const { return contentTopMargin_; }
    void setContentTopMargin(float margin) { contentTopMargin_ = margin; }
    // The owning screen's class name; not read by the controller.
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::shared_ptr<svc::AdAgioViewDelegate>& expandedViewDelegate() const { return expandedViewDelegate_; }
    void setExpandedViewDelegate(std::shared_ptr<svc::AdAgioViewDelegate> delegate) { expandedViewDelegate_ = std::move(delegate); }

    void registerToNotifications();
    void unregisterFromNotifications();

    // The base frame moved down by the margin and shortened by as much, in both states; the strip's
    // frames follow from the content's bottom edge, which the margin leaves in place.
    cg::Rect contentViewFrameWhenAdvertisingIsHidden(bool hidden) const override;
    void retainDelegateOfExpandedAdView(const std::shared_ptr<ui::View>& view) override;
    void releaseDelegateOfExpandableAdView(const std::shared_ptr<ui::View>& view) override;
    void applicationDidEnterBackground(const ns::Notification& notification) override;

    void adAgioCustomBannerClickedNotification(const ns::Notification& notification);
    // Expands only this controller's own banner: the notified view must be the ad view its banner
    // shows (a notification without a view expands nothing).
    void adAgioCustomBannerWillExpandNotification(const ns::Notification& notification);
    void adAgioCustomBannerDidExpandNotification(const ns::Notification& notification);
    // Collapses when the notified view is the expanded one, or when the notification names none.
    void adAgioCustomBannerDidShrinkNotification(const ns::Notification& notification);

private:
    float contentTopMargin_ = 0;
    std::string name_;
    std::shared_ptr<svc::AdAgioViewDelegate> expandedViewDelegate_;
    ns::ObserverToken clickToken_;
    ns::ObserverToken willExpandToken_;
    ns::ObserverToken didExpandToken_;
    ns::ObserverToken didShrinkToken_;
};
