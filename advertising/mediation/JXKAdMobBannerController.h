#pragma once
// JXKAdMobBannerController: the controller of one advertising banner inside one screen. The screen
// hands it a host view, the view of its contents and the advertising strip; the controller owns
// one banner view of the ad mediation SDK, asks for ads through it and moves the two views: while
// no ad shows the content fills the host and the strip waits below the host's bottom edge; when an
// ad arrives the content is shortened by the ad's height and the strip fills the freed space. An
// ad that grows can be taken out of the banner and shown over the content at its full size in a
// scrolling container, and collapsed again. It hides the strip when the application goes to the
// background and asks for a new ad 0.1 s after it comes back.
//
// What may vary is left to three blocks (whether ads show, how a banner is made, how a request is
// made), the geometry operations and two hooks around an expanded ad view's delegate.
//
// Ownership: the screen owns the controller (made with std::make_shared) and clears the three
// blocks before it goes; the controller holds the three views and the banner view strongly and is
// the banner view's delegate. Animation completions and the foreground re-request hold the
// controller until they have run. Main thread only.
#include <functional>
#include <memory>
#include <optional>

#include "platform/foundation/NotificationCenter.h"
#include "platform/services/AdMobBannerView.h"
#include "platform/ui/Orientation.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

class JXKAdMobBannerController : public ns::Object, public svc::AdMobBannerViewDelegate {
public:
    NS_CLASS_NAME(JXKAdMobBannerController)
    using JXKAdMobBannerControllerShouldShowAdsHandler = std::function<bool()>;
    using JXKAdMobBannerControllerBannerViewCreator = std::function<std::shared_ptr<svc::AdMobBannerView>()>;
    using JXKAdMobBannerControllerAdRequestCreator = std::function<std::shared_ptr<svc::AdMobRequest>()>;

    static constexpr double kAnimationDuration = 0.3;
    static constexpr double kForegroundRequestDelay = 0.1;

    JXKAdMobBannerController();
    ~JXKAdMobBannerController() override;

    // --- Properties ---
    const std::shared_ptr<svc::AdMobBannerView>& bannerView() const { return bannerView_; }
    const std::shared_ptr<ui::View>& view() const { return view_; }
    void setView(std::shared_ptr<ui::View> view) { view_ = std::move(view); }
    const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
    // Gives a new content view flexible width and height.
    void setContentView(std::shared_ptr<ui::View> view);
    const std::shared_ptr<ui::View>& advertisingView() const { return advertisingView_; }
    // Gives a new advertising view flexible width and a flexible top margin.
    void setAdvertisingView(std::shared_ptr<ui::View> view);
    const std::shared_ptr<ui::View>& expandedAdView() const { return expandedAdView_; }
    bool isAdViewExpanded() const { return isAdViewExpanded_; }
    bool adReceived() const { return adReceived_; }
    bool togglesAdvertisingViewVisibility() const { return togglesAdvertisingViewVisibility_; }
    void setTogglesAdvertisingViewVisibility(bool toggles) { togglesAdvertisingViewVisibility_ = toggles; }
    const JXKAdMobBannerControllerShouldShowAdsHandler& shouldShowAdsHandler() const { return shouldShowAdsHandler_; }
    void setShouldShowAdsHandler(JXKAdMobBannerControllerShouldShowAdsHandler handler) { shouldShowAdsHandler_ = std::move(handler); }
    const JXKAdMobBannerControllerBannerViewCreator& bannerViewCreator() const { return bannerViewCreator_; }
    void setBannerViewCreator(JXKAdMobBannerControllerBannerViewCreator creator) { bannerViewCreator_ = std::move(creator); }
    const JXKAdMobBannerControllerAdRequestCreator& adRequestCreator() const { return adRequestCreator_; }
    void setAdRequestCreator(JXKAdMobBannerControllerAdRequestCreator creator) { adRequestCreator_ = std::move(creator); }
    const std::shared_ptr<ui::ScrollView>& expandedAdViewContainer() const { return expandedAdViewContainer_; }
    bool shouldRequestAdvertisingInViewDidAppear() const { return shouldRequestAdvertisingInViewDidAppear_; }
    void setShouldRequestAdvertisingInViewDidAppear(bool should) { shouldRequestAdvertisingInViewDidAppear_ = should; }
    svc::AdMobAdSize lastRequestedAdSize() const { return lastRequestedAdSize_; }

    // --- The screen's life cycle (the arguments are not used) ---
    void viewDidLoad();
    void viewWillAppear(bool animated);
    void viewDidAppear(bool animated);
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation from);

    // --- Showing and hiding ---
    // Moves the content and advertising views to their frames for the state, in one animation
    // (0.3 s when animated); `completion` is the animation's.
    void setAdvertisingViewHidden(bool hidden, bool animated, std::function<void(bool)> completion);
    // Shows the strip when an ad is there, else hides it and asks for one; hides it and drops the
    // banner when ads are not to be shown.
    void toggleAdvertisingViewVisibilityAnimated(bool animated, std::function<void(bool)> completion);
    bool shouldShowAds() const;

    // --- Ads ---
    void requestNewAd();
    virtual std::shared_ptr<svc::AdMobBannerView> newBannerView();
    virtual std::shared_ptr<svc::AdMobRequest> newAdRequest();
    void disposeBannerView();

    // --- Expanded ads ---
    void setAdvertisingViewExpanded(bool expanded, cg::Size size, bool animated, std::function<void(bool)> completion);
    void extractExpandedAdViewToOriginalTargetSize(cg::Size size);
    void disposeExpandedAdView();
    // Hooks around the delegate of an ad view taken over for expansion; empty here.
    virtual void retainDelegateOfExpandedAdView(const std::shared_ptr<ui::View>&) {}
    virtual void releaseDelegateOfExpandableAdView(const std::shared_ptr<ui::View>&) {}

    // --- Geometry ---
    cg::Size estimatedAdSize() const;
    virtual cg::Rect contentViewFrameWhenAdvertisingIsHidden(bool hidden) const;
    virtual cg::Rect advertisingViewFrameWhenHidden(bool hidden) const;
    virtual cg::Rect advertisingViewFrameWhenExpandedToSize(cg::Size size) const;

    // --- Application events ---
    void registerToApplicationNotifications();
    void unregisterFromApplicationNotifications();
    virtual void applicationDidEnterBackground(const ns::Notification& notification);
    virtual void applicationWillEnterForeground(const ns::Notification& notification);

    // --- The banner view's delegate ---
    void adViewDidReceiveAd(svc::AdMobBannerView& banner) override;
    void adViewDidFailToReceiveAdWithError(svc::AdMobBannerView& banner, const ns::Error& error) override;

protected:
    std::shared_ptr<JXKAdMobBannerController> selfPointer();

private:
    std::shared_ptr<svc::AdMobBannerView> bannerView_;
    std::shared_ptr<ui::View> view_;
    std::shared_ptr<ui::View> contentView_;
    std::shared_ptr<ui::View> advertisingView_;
    std::shared_ptr<ui::View> expandedAdView_;
    bool isAdViewExpanded_ = false;
    bool adReceived_ = false;
    bool togglesAdvertisingViewVisibility_ = true;
    JXKAdMobBannerControllerShouldShowAdsHandler shouldShowAdsHandler_;
    JXKAdMobBannerControllerBannerViewCreator bannerViewCreator_;
    JXKAdMobBannerControllerAdRequestCreator adRequestCreator_;
    std::shared_ptr<ui::ScrollView> expandedAdViewContainer_;
    bool shouldRequestAdvertisingInViewDidAppear_ = true;
    svc::AdMobAdSize lastRequestedAdSize_ = svc::kAdMobAdSizeInvalid;
    ns::ObserverToken backgroundToken_;
    ns::ObserverToken foregroundToken_;
};
