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
//
// The controller lives in headers only: the screen base of the application (another library)
// creates it, and the screens' library does not link the advertising library.
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

#include "platform/dispatch/Queue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/AdMobBannerView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"

class JXKAdMobBannerController : public ns::Object, public svc::AdMobBannerViewDelegate {
public:
    NS_CLASS_NAME(JXKAdMobBannerController)
    using JXKAdMobBannerControllerShouldShowAdsHandler = std::function<bool()>;
    using JXKAdMobBannerControllerBannerViewCreator = std::function<std::shared_ptr<svc::AdMobBannerView>()>;
    using JXKAdMobBannerControllerAdRequestCreator = std::function<std::shared_ptr<svc::AdMobRequest>()>;

    static constexpr double kAnimationDuration = 0.3;
    static constexpr double kForegroundRequestDelay = 0.1;

    JXKAdMobBannerController() { registerToApplicationNotifications(); }
    ~JXKAdMobBannerController() override {
        unregisterFromApplicationNotifications();
        if (bannerView_) {
            bannerView_->removeFromSuperview();
            bannerView_->setDelegate(nullptr);
        }
        if (isAdViewExpanded_ && expandedAdView_) expandedAdView_->removeFromSuperview();
        if (expandedAdViewContainer_) expandedAdViewContainer_->removeFromSuperview();
    }

    // --- Properties ---
    const std::shared_ptr<svc::AdMobBannerView>& bannerView() const { return bannerView_; }
    const std::shared_ptr<ui::View>& view() const { return view_; }
    void setView(std::shared_ptr<ui::View> view) { view_ = std::move(view); }
    const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
    void setContentView(std::shared_ptr<ui::View> view) {
        if (view == contentView_) return;
        contentView_ = std::move(view);
        if (contentView_) contentView_->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
    }
    const std::shared_ptr<ui::View>& advertisingView() const { return advertisingView_; }
    void setAdvertisingView(std::shared_ptr<ui::View> view) {
        if (view == advertisingView_) return;
        advertisingView_ = std::move(view);
        if (advertisingView_) {
            advertisingView_->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleTopMargin);
        }
    }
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
    void viewDidLoad() { setAdvertisingViewHidden(true, false, {}); }
    void viewWillAppear(bool) {
        if (shouldShowAds()) return;
        auto self = selfPointer();
        setAdvertisingViewHidden(true, false, [self](bool) {
            self->disposeBannerView();
            self->disposeExpandedAdView();
        });
    }
    void viewDidAppear(bool) {
        if (!shouldRequestAdvertisingInViewDidAppear_) return;
        shouldRequestAdvertisingInViewDidAppear_ = false;
        toggleAdvertisingViewVisibilityAnimated(true, {});
    }
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation) {
        if (!isAdViewExpanded_) {
            toggleAdvertisingViewVisibilityAnimated(true, {});
            return;
        }
        std::weak_ptr<JXKAdMobBannerController> weak = selfPointer();
        setAdvertisingViewExpanded(false, cg::kSizeZero, true, [weak](bool) {
            if (auto self = weak.lock()) {
                self->disposeExpandedAdView();
                self->requestNewAd();
            }
        });
    }

    // --- Showing and hiding ---
    // Moves the content and advertising views to their frames for the state, in one animation
    // (0.3 s when animated); `completion` is the animation's.
    void setAdvertisingViewHidden(bool hidden, bool animated, std::function<void(bool)> completion) {
        auto self = selfPointer();
        ui::View::animate(
            animated ? kAnimationDuration : 0, 0, ui::kAnimationOptionAllowUserInteraction,
            [self, hidden] {
                if (self->contentView_) self->contentView_->setFrame(self->contentViewFrameWhenAdvertisingIsHidden(hidden));
                if (self->advertisingView_) self->advertisingView_->setFrame(self->advertisingViewFrameWhenHidden(hidden));
            },
            std::move(completion));
    }
    void toggleAdvertisingViewVisibilityAnimated(bool animated, std::function<void(bool)> completion) {
        auto self = selfPointer();
        if (shouldShowAds()) {
            if (adReceived_) {
                setAdvertisingViewHidden(false, animated, std::move(completion));
                return;
            }
            setAdvertisingViewHidden(true, animated, [self, completion](bool finished) {
                if (self->shouldShowAds()) self->requestNewAd();
                if (completion) completion(finished);
            });
            return;
        }
        setAdvertisingViewHidden(true, animated, [self, completion](bool finished) {
            if (finished) {
                self->disposeBannerView();
                self->disposeExpandedAdView();
            }
            if (completion) completion(finished);
        });
    }
    bool shouldShowAds() const {
        if (shouldShowAdsHandler_) return shouldShowAdsHandler_();
        return contentView_ != nullptr && advertisingView_ != nullptr;
    }

    // --- Ads ---
    void requestNewAd() {
        shouldRequestAdvertisingInViewDidAppear_ = false;
        if (!bannerView_) bannerView_ = newBannerView();
        bannerView_->loadRequest(newAdRequest());
    }
    virtual std::shared_ptr<svc::AdMobBannerView> newBannerView() {
        std::shared_ptr<svc::AdMobBannerView> banner = bannerViewCreator_ ? bannerViewCreator_() : nullptr;
        if (!banner) banner = std::make_shared<svc::AdMobBannerView>(svc::kAdMobAdSizeBanner);
        lastRequestedAdSize_ = banner->adSize();
        banner->setDelegate(selfPointer());
        banner->setBackgroundColor(advertisingView_ ? advertisingView_->backgroundColor() : std::nullopt);
        for (const auto& subview : banner->subviews()) {
            if (auto* web = dynamic_cast<ui::WebView*>(subview.get())) {
                web->scrollView()->setScrollsToTop(false);
                break;
            }
        }
        return banner;
    }
    virtual std::shared_ptr<svc::AdMobRequest> newAdRequest() {
        std::shared_ptr<svc::AdMobRequest> request = adRequestCreator_ ? adRequestCreator_() : nullptr;
        return request ? request : svc::AdMobRequest::request();
    }
    void disposeBannerView() {
        adReceived_ = false;
        if (bannerView_) {
            bannerView_->removeFromSuperview();
            bannerView_->setDelegate(nullptr);
            bannerView_.reset();
        }
        if (!isAdViewExpanded_) shouldRequestAdvertisingInViewDidAppear_ = true;
    }

    // --- Expanded ads ---
    void setAdvertisingViewExpanded(bool expanded, cg::Size size, bool animated, std::function<void(bool)> completion) {
        auto self = selfPointer();
        double duration = animated ? kAnimationDuration : 0;
        if (expanded) {
            ui::View::animate(
                duration, 0, 0,
                [self, size] {
                    cg::Rect target = self->advertisingViewFrameWhenExpandedToSize(size);
                    self->extractExpandedAdViewToOriginalTargetSize(size);
                    if (self->advertisingView_) {
                        if (auto* parent = self->advertisingView_->superview()) {
                            parent->insertSubviewAbove(self->advertisingView_, self->contentView_.get());
                        }
                        self->advertisingView_->setFrame(target);
                    }
                },
                std::move(completion));
            return;
        }
        ui::View::animate(duration, 0, 0, [self, animated, completion] {
            if (self->advertisingView_) self->advertisingView_->setAlpha(0);
            self->setAdvertisingViewHidden(true, animated, [self, completion](bool finished) {
                if (self->advertisingView_) self->advertisingView_->setAlpha(1);
                if (completion) completion(finished);
            });
        }, {});
    }
    void extractExpandedAdViewToOriginalTargetSize(cg::Size size) {
        if (isAdViewExpanded_) return;
        isAdViewExpanded_ = true;
        expandedAdView_ = bannerView_ ? bannerView_->mediatedAdView() : nullptr;
        retainDelegateOfExpandedAdView(expandedAdView_);
        if (expandedAdView_) expandedAdView_->removeFromSuperview();
        disposeBannerView();
        cg::Rect strip = advertisingView_ ? advertisingView_->bounds() : cg::kRectZero;
        expandedAdViewContainer_ = std::make_shared<ui::ScrollView>(strip);
        expandedAdViewContainer_->setBackgroundColor(ui::isPad() ? cg::Color::clear() : cg::Color(0.435f, 0.443f, 0.478f, 1));
        if (expandedAdView_) {
            expandedAdView_->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
            expandedAdView_->setFrame(cg::Rect(cg::Point{0, 0}, expandedAdView_->frame().size));
            expandedAdViewContainer_->addSubview(expandedAdView_);
        }
        expandedAdViewContainer_->setContentSize(size);
        expandedAdViewContainer_->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight |
                                                      ui::kAutoresizingFlexibleTopMargin);
        expandedAdViewContainer_->setFrame(strip);
        if (advertisingView_) advertisingView_->addSubview(expandedAdViewContainer_);
    }
    void disposeExpandedAdView() {
        if (!isAdViewExpanded_) return;
        releaseDelegateOfExpandableAdView(expandedAdView_);
        if (expandedAdView_) expandedAdView_->removeFromSuperview();
        expandedAdView_.reset();
        if (expandedAdViewContainer_) expandedAdViewContainer_->removeFromSuperview();
        expandedAdViewContainer_.reset();
        isAdViewExpanded_ = false;
        shouldRequestAdvertisingInViewDidAppear_ = true;
    }
    // Hooks around the delegate of an ad view taken over for expansion; empty here.
    virtual void retainDelegateOfExpandedAdView(const std::shared_ptr<ui::View>&) {}
    virtual void releaseDelegateOfExpandableAdView(const std::shared_ptr<ui::View>&) {}

    // --- Geometry ---
    cg::Size estimatedAdSize() const {
        cg::Size size = bannerView_ ? svc::sizeFromAdMobAdSize(bannerView_->adSize()) : cg::kSizeZero;
        if (size.width == 0 && size.height == 0) size = svc::sizeFromAdMobAdSize(lastRequestedAdSize_);
        if (size.width == 0 && size.height == 0) size = svc::sizeFromAdMobAdSize(svc::kAdMobAdSizeBanner);
        return size;
    }
    virtual cg::Rect contentViewFrameWhenAdvertisingIsHidden(bool hidden) const {
        if (!togglesAdvertisingViewVisibility_) return contentView_ ? contentView_->frame() : cg::kRectZero;
        cg::Rect frame = view_ ? view_->bounds() : cg::kRectZero;
        if (!hidden) frame.size.height -= estimatedAdSize().height;
        return frame;
    }
    virtual cg::Rect advertisingViewFrameWhenHidden(bool hidden) const {
        cg::Rect host = view_ ? view_->bounds() : cg::kRectZero;
        cg::Float height = estimatedAdSize().height;
        cg::Float top = togglesAdvertisingViewVisibility_ ? contentViewFrameWhenAdvertisingIsHidden(hidden).maxY()
                                                         : host.height() - height;
        return cg::Rect(0, top, host.width(), height);
    }
    virtual cg::Rect advertisingViewFrameWhenExpandedToSize(cg::Size size) const {
        cg::Float hostHeight = view_ ? view_->frame().height() : 0;
        cg::Float rounded = std::round(hostHeight);
        cg::Float height = size.height;
        if (height > rounded) height = rounded;
        if (height < 0.000001f) height = rounded;
        cg::Rect current = advertisingView_ ? advertisingView_->frame() : cg::kRectZero;
        return cg::Rect(current.x(), hostHeight - height, current.width(), height);
    }

    // --- Application events ---
    void registerToApplicationNotifications() {
        auto center = ns::NotificationCenter::defaultCenter();
        backgroundToken_ = center->addObserver(ui::kApplicationDidEnterBackgroundNotification, nullptr,
                                               [this](const ns::Notification& n) { applicationDidEnterBackground(n); });
        foregroundToken_ = center->addObserver(ui::kApplicationWillEnterForegroundNotification, nullptr,
                                               [this](const ns::Notification& n) { applicationWillEnterForeground(n); });
    }
    void unregisterFromApplicationNotifications() {
        backgroundToken_.reset();
        foregroundToken_.reset();
    }
    virtual void applicationDidEnterBackground(const ns::Notification&) {
        setAdvertisingViewHidden(true, false, {});
        disposeExpandedAdView();
    }
    virtual void applicationWillEnterForeground(const ns::Notification&) {
        auto self = selfPointer();
        dispatch::Queue::main()->after(kForegroundRequestDelay, [self] {
            if (self->shouldShowAds()) {
                self->requestNewAd();
            } else {
                self->disposeBannerView();
            }
        });
    }

    // --- The banner view's delegate ---
    void adViewDidReceiveAd(svc::AdMobBannerView&) override {
        if (bannerView_ && advertisingView_ && bannerView_->superview() != advertisingView_.get()) {
            advertisingView_->addSubview(bannerView_);
        }
        adReceived_ = true;
        toggleAdvertisingViewVisibilityAnimated(true, {});
        disposeExpandedAdView();
    }
    void adViewDidFailToReceiveAdWithError(svc::AdMobBannerView& banner, const ns::Error&) override {
        adReceived_ = false;
        std::weak_ptr<ns::Object> failed = banner.weak_from_this();
        setAdvertisingViewHidden(true, true, [failed](bool finished) {
            if (!finished) return;
            if (auto b = std::static_pointer_cast<ui::View>(failed.lock())) b->removeFromSuperview();
        });
        disposeExpandedAdView();
    }

protected:
    std::shared_ptr<JXKAdMobBannerController> selfPointer() {
        return std::static_pointer_cast<JXKAdMobBannerController>(shared_from_this());
    }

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
