/*
 * Drives a banner through request, display, expansion and disposal, and keeps the content view and
 * the strip in matching frames. Requests start from the screen's appearance, a rotation or the
 * return to the foreground; the banner's answer sets adReceived_, which
 * toggleAdvertisingViewVisibilityAnimated reads to show the strip or to hide it and ask again. An
 * expanded ad is first pulled out of its banner, which is then disposed, so the two have separate
 * disposal methods. Both can set shouldRequestAdvertisingInViewDidAppear_, so that the next
 * appearance starts over, and requestNewAd clears it. Frames come from the virtual geometry
 * methods.
 */
#include "advertising/mediation/JXKAdMobBannerController.h"

#include <cmath>

#include "platform/dispatch/Queue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/WebView.h"

JXKAdMobBannerController::JXKAdMobBannerController() { registerToApplicationNotifications(); }

JXKAdMobBannerController::~JXKAdMobBannerController() {
    // The observers hold a plain this, so they go before the views do.
    unregisterFromApplicationNotifications();
    // What disposeBannerView and disposeExpandedAdView would do, without calling the hooks of a
    // subclass that is already gone.
    if (bannerView_) {
        bannerView_->removeFromSuperview();
        bannerView_->setDelegate(nullptr);
    }
    if (isAdViewExpanded_ && expandedAdView_) expandedAdView_->removeFromSuperview();
    if (expandedAdViewContainer_) expandedAdViewContainer_->removeFromSuperview();
}

// Works only while a shared_ptr owns the controller: shared_from_this throws in the constructor
// and the destructor, so methods that call this one must not run there.
std::shared_ptr<JXKAdMobBannerController> JXKAdMobBannerController::selfPointer() {
    return std::static_pointer_cast<JXKAdMobBannerController>(shared_from_this());
}

void JXKAdMobBannerController::setContentView(std::shared_ptr<ui::View> view) {
    // Setting the same view again leaves its autoresizing mask alone, even if it was changed
    // meanwhile.
    if (view == contentView_) return;
    contentView_ = std::move(view);
    if (contentView_) contentView_->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
}

void JXKAdMobBannerController::setAdvertisingView(std::shared_ptr<ui::View> view) {
    if (view == advertisingView_) return;
    advertisingView_ = std::move(view);
    if (advertisingView_) {
        advertisingView_->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleTopMargin);
    }
}

// --- The screen's life cycle ---

void JXKAdMobBannerController::viewDidLoad() { setAdvertisingViewHidden(true, false, {}); }

void JXKAdMobBannerController::viewWillAppear(bool) {
    if (shouldShowAds()) return;
    auto self = selfPointer();
    // The banner and the expanded ad are dropped in the completion, once the strip has its hidden
    // frame. disposeBannerView leaves the request flag alone while an ad is expanded, but
    // disposeExpandedAdView then sets it, so the next appearance starts over in both cases.
    setAdvertisingViewHidden(true, false, [self](bool) {
        self->disposeBannerView();
        self->disposeExpandedAdView();
    });
}

void JXKAdMobBannerController::viewDidAppear(bool) {
    // The flag is clear while a request or a banner from it stands, so coming back to the screen
    // does not ask for another ad each time.
    if (!shouldRequestAdvertisingInViewDidAppear_) return;
    shouldRequestAdvertisingInViewDidAppear_ = false;
    toggleAdvertisingViewVisibilityAnimated(true, {});
}

void JXKAdMobBannerController::didRotateFromInterfaceOrientation(ui::InterfaceOrientation) {
    // Without an expanded ad the toggle is enough: it computes the frames again from the host's
    // new bounds.
    if (!isAdViewExpanded_) {
        toggleAdvertisingViewVisibilityAnimated(true, {});
        return;
    }
    std::weak_ptr<JXKAdMobBannerController> weak = selfPointer();
    // The collapse runs before the disposal, which would otherwise take the ad away in
    // mid-animation. requestNewAd comes last because disposeExpandedAdView sets the request flag
    // and requestNewAd clears it; the other way round, the next appearance would start a second
    // round.
    setAdvertisingViewExpanded(false, cg::kSizeZero, true, [weak](bool) {
        if (auto self = weak.lock()) {
            self->disposeExpandedAdView();
            self->requestNewAd();
        }
    });
}

// --- Showing and hiding ---

void JXKAdMobBannerController::setAdvertisingViewHidden(bool hidden, bool animated, std::function<void(bool)> completion) {
    auto self = selfPointer();
    // The frames are computed inside the block, from the state at that moment. Without animation
    // the duration is 0 but the path is the same, so the completion still belongs to the
    // animation.
    ui::View::animate(
        animated ? kAnimationDuration : 0, 0, ui::kAnimationOptionAllowUserInteraction,
        [self, hidden] {
            if (self->contentView_) self->contentView_->setFrame(self->contentViewFrameWhenAdvertisingIsHidden(hidden));
            if (self->advertisingView_) self->advertisingView_->setFrame(self->advertisingViewFrameWhenHidden(hidden));
        },
        std::move(completion));
}

void JXKAdMobBannerController::toggleAdvertisingViewVisibilityAnimated(bool animated, std::function<void(bool)> completion) {
    auto self = selfPointer();
    if (shouldShowAds()) {
        if (adReceived_) {
            setAdvertisingViewHidden(false, animated, std::move(completion));
            return;
        }
        // shouldShowAds is asked again because its answer may change while the strip moves. The
        // request is made even when the animation was interrupted.
        setAdvertisingViewHidden(true, animated, [self, completion](bool finished) {
            if (self->shouldShowAds()) self->requestNewAd();
            if (completion) completion(finished);
        });
        return;
    }
    setAdvertisingViewHidden(true, animated, [self, completion](bool finished) {
        // An interrupted hide may mean that a newer animation is showing the strip again, so the
        // banner is dropped only after a finished one.
        if (finished) {
            self->disposeBannerView();
            self->disposeExpandedAdView();
        }
        if (completion) completion(finished);
    });
}

bool JXKAdMobBannerController::shouldShowAds() const {
    // A handler replaces the default test entirely: when one is set, missing views are not checked
    // here.
    if (shouldShowAdsHandler_) return shouldShowAdsHandler_();
    return contentView_ != nullptr && advertisingView_ != nullptr;
}

// --- Ads ---

void JXKAdMobBannerController::requestNewAd() {
    // Cleared first so that viewDidAppear does not ask a second time. An existing banner view is
    // reused, and adReceived_ keeps its value until the banner reports.
    shouldRequestAdvertisingInViewDidAppear_ = false;
    if (!bannerView_) bannerView_ = newBannerView();
    bannerView_->loadRequest(newAdRequest());
}

std::shared_ptr<svc::AdMobBannerView> JXKAdMobBannerController::newBannerView() {
    std::shared_ptr<svc::AdMobBannerView> banner = bannerViewCreator_ ? bannerViewCreator_() : nullptr;
    if (!banner) banner = std::make_shared<svc::AdMobBannerView>(svc::kAdMobAdSizeBanner);
    // Remembered so that estimatedAdSize can still give the strip a height after the banner is
    // disposed.
    lastRequestedAdSize_ = banner->adSize();
    banner->setDelegate(selfPointer());
    banner->setBackgroundColor(advertisingView_ ? advertisingView_->backgroundColor() : std::nullopt);
    // A tap on the status bar scrolls to the top only when a single scroll view on screen allows
    // it, so the ad's web view gives up that right in favour of the content. Only direct subviews
    // are searched, and the search ends at the first web view.
    for (const auto& subview : banner->subviews()) {
        if (auto* web = dynamic_cast<ui::WebView*>(subview.get())) {
            web->scrollView()->setScrollsToTop(false);
            break;
        }
    }
    return banner;
}

std::shared_ptr<svc::AdMobRequest> JXKAdMobBannerController::newAdRequest() {
    std::shared_ptr<svc::AdMobRequest> request = adRequestCreator_ ? adRequestCreator_() : nullptr;
    return request ? request : svc::AdMobRequest::request();
}

void JXKAdMobBannerController::disposeBannerView() {
    adReceived_ = false;
    if (bannerView_) {
        bannerView_->removeFromSuperview();
        // Someone else may still hold the banner view; without a delegate it can no longer report
        // to this controller.
        bannerView_->setDelegate(nullptr);
        bannerView_.reset();
    }
    // During an extraction isAdViewExpanded_ is already true and the flag stays as it was,
    // otherwise the next appearance would ask for a new ad while the expanded one is showing.
    if (!isAdViewExpanded_) shouldRequestAdvertisingInViewDidAppear_ = true;
}

// --- Expanded ads ---

void JXKAdMobBannerController::setAdvertisingViewExpanded(bool expanded, cg::Size size, bool animated,
                                                          std::function<void(bool)> completion) {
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
                        // The strip is about to grow over the content, so it is raised above it
                        // first.
                        parent->insertSubviewAbove(self->advertisingView_, self->contentView_.get());
                    }
                    // The container was just made to fill the strip at its old size; this frame
                    // change stretches it along through its autoresizing mask.
                    self->advertisingView_->setFrame(target);
                }
            },
            std::move(completion));
        return;
    }
    // Collapsing ignores the size. The strip fades out while a nested hide moves it, and its alpha
    // returns to 1 only when that hide has ended, ready for the next ad. The caller's completion
    // is passed to the nested hide alone, so it runs once.
    ui::View::animate(
        duration, 0, 0,
        [self, animated, completion] {
            if (self->advertisingView_) self->advertisingView_->setAlpha(0);
            self->setAdvertisingViewHidden(true, animated, [self, completion](bool finished) {
                if (self->advertisingView_) self->advertisingView_->setAlpha(1);
                if (completion) completion(finished);
            });
        },
        {});
}

void JXKAdMobBannerController::extractExpandedAdViewToOriginalTargetSize(cg::Size size) {
    // A second call during an expansion would find no banner and replace the expanded ad with
    // null.
    if (isAdViewExpanded_) return;
    // Set before disposeBannerView below, which reads it to decide about the request flag.
    isAdViewExpanded_ = true;
    expandedAdView_ = bannerView_ ? bannerView_->mediatedAdView() : nullptr;
    // The hook runs while the banner still exists. After it the ad view leaves the banner, and
    // only then is the banner disposed; expandedAdView_ keeps the ad alive through this.
    retainDelegateOfExpandedAdView(expandedAdView_);
    if (expandedAdView_) expandedAdView_->removeFromSuperview();
    disposeBannerView();
    cg::Rect strip = advertisingView_ ? advertisingView_->bounds() : cg::kRectZero;
    expandedAdViewContainer_ = std::make_shared<ui::ScrollView>(strip);
    // The phone's textured scroll-view background; the tablet shows the screen through.
    expandedAdViewContainer_->setBackgroundColor(ui::isPad() ? cg::Color::clear() : cg::Color(0.435f, 0.443f, 0.478f, 1));
    if (expandedAdView_) {
        expandedAdView_->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
        expandedAdView_->setFrame(cg::Rect(cg::Point{0, 0}, expandedAdView_->frame().size));
        expandedAdViewContainer_->addSubview(expandedAdView_);
    }
    // The content has the ad's full size while the container is limited by the strip: an ad 600
    // high in a container 480 high leaves 120 to scroll.
    expandedAdViewContainer_->setContentSize(size);
    expandedAdViewContainer_->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight |
                                                  ui::kAutoresizingFlexibleTopMargin);
    expandedAdViewContainer_->setFrame(strip);
    if (advertisingView_) advertisingView_->addSubview(expandedAdViewContainer_);
}

void JXKAdMobBannerController::disposeExpandedAdView() {
    // Every received or failed ad calls this method. Without the guard each such call would set
    // the request flag even with nothing expanded.
    if (!isAdViewExpanded_) return;
    releaseDelegateOfExpandableAdView(expandedAdView_);
    if (expandedAdView_) expandedAdView_->removeFromSuperview();
    expandedAdView_.reset();
    if (expandedAdViewContainer_) expandedAdViewContainer_->removeFromSuperview();
    expandedAdViewContainer_.reset();
    isAdViewExpanded_ = false;
    shouldRequestAdvertisingInViewDidAppear_ = true;
}

// --- Geometry ---

cg::Size JXKAdMobBannerController::estimatedAdSize() const {
    // Takes the first size that is not zero in both dimensions: the live banner's, the last
    // requested one, then the standard banner's. The strip thus has a height before the first
    // banner exists.
    cg::Size size = bannerView_ ? svc::sizeFromAdMobAdSize(bannerView_->adSize()) : cg::kSizeZero;
    if (size.width == 0 && size.height == 0) size = svc::sizeFromAdMobAdSize(lastRequestedAdSize_);
    if (size.width == 0 && size.height == 0) size = svc::sizeFromAdMobAdSize(svc::kAdMobAdSizeBanner);
    return size;
}

cg::Rect JXKAdMobBannerController::contentViewFrameWhenAdvertisingIsHidden(bool hidden) const {
    // With toggling off the content is never moved, whatever the hidden argument.
    if (!togglesAdvertisingViewVisibility_) return contentView_ ? contentView_->frame() : cg::kRectZero;
    cg::Rect frame = view_ ? view_->bounds() : cg::kRectZero;
    // In a host 480 high, an ad 50 high leaves the content 430.
    if (!hidden) frame.size.height -= estimatedAdSize().height;
    return frame;
}

cg::Rect JXKAdMobBannerController::advertisingViewFrameWhenHidden(bool hidden) const {
    cg::Rect host = view_ ? view_->bounds() : cg::kRectZero;
    cg::Float height = estimatedAdSize().height;
    // The strip starts where the content ends. In a host 480 high with an ad 50 high, that is 480
    // when hidden, just below the host, and 430 when shown; with toggling off it is 430 in both
    // states. An override of the content frame therefore moves the strip too.
    cg::Float top = togglesAdvertisingViewVisibility_ ? contentViewFrameWhenAdvertisingIsHidden(hidden).maxY()
                                                     : host.height() - height;
    return cg::Rect(0, top, host.width(), height);
}

cg::Rect JXKAdMobBannerController::advertisingViewFrameWhenExpandedToSize(cg::Size size) const {
    cg::Float hostHeight = view_ ? view_->frame().height() : 0;
    cg::Float rounded = std::round(hostHeight);
    cg::Float height = size.height;
    // The height is limited to the host's, and a zero height means the whole host. For a host 480
    // high, 600 gives 480 at y 0, 300 gives 300 at y 180, and 0 gives 480. The width stays the
    // strip's own, not the ad's.
    if (height > rounded) height = rounded;
    if (height < 0.000001f) height = rounded;
    cg::Rect current = advertisingView_ ? advertisingView_->frame() : cg::kRectZero;
    return cg::Rect(current.x(), hostHeight - height, current.width(), height);
}

// --- Application events ---

void JXKAdMobBannerController::registerToApplicationNotifications() {
    auto center = ns::NotificationCenter::defaultCenter();
    // Called from the constructor, where selfPointer cannot be used yet, so the blocks capture
    // this and depend on the tokens being dropped in the destructor.
    backgroundToken_ = center->addObserver(ui::kApplicationDidEnterBackgroundNotification, nullptr,
                                           [this](const ns::Notification& n) { applicationDidEnterBackground(n); });
    foregroundToken_ = center->addObserver(ui::kApplicationWillEnterForegroundNotification, nullptr,
                                           [this](const ns::Notification& n) { applicationWillEnterForeground(n); });
}

void JXKAdMobBannerController::unregisterFromApplicationNotifications() {
    backgroundToken_.reset();
    foregroundToken_.reset();
}

void JXKAdMobBannerController::applicationDidEnterBackground(const ns::Notification&) {
    // Only the strip is hidden; the banner view stays and is reused by the request made on return.
    setAdvertisingViewHidden(true, false, {});
    disposeExpandedAdView();
}

void JXKAdMobBannerController::applicationWillEnterForeground(const ns::Notification&) {
    auto self = selfPointer();
    dispatch::Queue::main()->after(kForegroundRequestDelay, [self] {
        // Asked after the delay, so the answer is the one valid then. The strip stays hidden until
        // the banner reports an ad.
        if (self->shouldShowAds()) {
            self->requestNewAd();
        } else {
            self->disposeBannerView();
        }
    });
}

// --- The banner view's delegate ---

void JXKAdMobBannerController::adViewDidReceiveAd(svc::AdMobBannerView&) {
    // The banner enters the strip only once it has an ad, and enters it again after a failure has
    // removed it.
    if (bannerView_ && advertisingView_ && bannerView_->superview() != advertisingView_.get()) {
        advertisingView_->addSubview(bannerView_);
    }
    // Set before the toggle, which would otherwise hide the strip and send another request.
    adReceived_ = true;
    toggleAdvertisingViewVisibilityAnimated(true, {});
    disposeExpandedAdView();
}

void JXKAdMobBannerController::adViewDidFailToReceiveAdWithError(svc::AdMobBannerView& banner, const ns::Error&) {
    adReceived_ = false;
    // The banner view object stays with the controller; only its place in the strip goes.
    std::weak_ptr<ns::Object> failed = banner.weak_from_this();
    // The banner leaves the strip only after it has slid away. If the hide was interrupted, a new
    // ad may be coming into view, so the banner stays. The weak pointer keeps this completion from
    // prolonging the banner's life.
    setAdvertisingViewHidden(true, true, [failed](bool finished) {
        if (!finished) return;
        if (auto b = std::static_pointer_cast<ui::View>(failed.lock())) b->removeFromSuperview();
    });
    // No new request follows a failure here; a rotation or the return to the foreground can bring
    // the next one.
    disposeExpandedAdView();
}
