/*
 * Runs the life of an ad banner: a data manager fetches ads into a buffer, one is shown at a time,
 * and a timer calls for the next. bannerStatus_ drives the sequence: None until the first entrance
 * ends, Shown while an ad stands, Leaving while it goes out, with animationDidStop moving it on.
 * The first ad appears once an ad has loaded and allowAdVisualization has been called, in either
 * order. Callbacks from timers, animations and notifications hold the controller weakly, and
 * controllerIsActive_ turns late ones away after fwnprivate_end_.
 */
#include "advertising/ad-network-client/UI4WBannerPrivateController.h"

#include <algorithm>
#include <cstdio>

#include "advertising/ad-network-client/FWNLoadingView.h"
#include "advertising/ad-network-client/FWNUtilities.h"
#include "advertising/ad-network-client/UI4WBannerController.h"
#include "advertising/ad-network-client/UI4WBannerNibs.h"
#include "advertising/ad-network-client/UI4WBannerView.h"
#include "platform/foundation/FileManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"

// Names the layout to load for a banner type. A type without a layout gives nullopt, which makes
// initWithType return null.
std::optional<std::string> UI4WBannerPrivateController::nibNameForType(UI4WBannerType type) {
    switch (type) {
        case kUI4WBannerTypeSmall: return "adViewSmallModel";
        case kUI4WBannerTypeLarge: return "adViewLargeModel";
        case kUI4WBannerTypeDynamic: return "adViewDynamicModel";
        default: return std::nullopt;
    }
}

UI4WBannerPrivateController::UI4WBannerPrivateController(std::string nibName, UI4WBannerType type)
    : ui::ViewController(std::move(nibName), kBundleName), adFormatType_(type) {
    // The layouts are built in code, so their builders have to be registered before the view is
    // first loaded by name.
    UI4WBannerNibs::registerNibsIfNeeded();
    // Ties each outlet name used by the layouts to the member it fills. The members are empty
    // until the view loads, so the methods below test an outlet before using it.
    registerOutlet("container", container_);
    registerOutlet("adTitle", adTitle_);
    registerOutlet("adDescription", adDescription_);
    registerOutlet("adUrl", adUrl_);
    registerOutlet("l4wMessage", l4wMessage_);
    registerOutlet("adImage", adImage_);
    registerOutlet("backImage", backImage_);
    registerOutlet("adProvider", adProvider_);
    registerOutlet("activityIndicator", activityIndicator_);
    registerOutlet("bannerActivityIndicator", bannerActivityIndicator_);
    registerOutlet("adBigImageView", adBigImageView_);
    registerOutlet("backgroundOverlayImageView", backgroundOverlayImageView_);
}

// Creates a controller and stores its settings without asking for any ad; that begins in
// viewDidLoad, which passes the settings to the data manager. Callers must expect null for an
// unsupported type.
std::shared_ptr<UI4WBannerPrivateController> UI4WBannerPrivateController::initWithType(
    UI4WBannerType type, std::int32_t adid, std::optional<std::string> reference, std::optional<std::string> domain, bool adultAd,
    std::int32_t adBuffer, std::vector<std::string> keywords) {
    auto nib = nibNameForType(type);
    if (!nib) return nullptr;
    auto controller = std::make_shared<UI4WBannerPrivateController>(*nib, type);
    controller->ad_id_ = adid;
    controller->adultContent_ = adultAd;
    controller->adRef_ = std::move(reference);
    controller->keywords_ = std::move(keywords);
    controller->publisherDomain_ = std::move(domain);
    // The buffer size is held between 2 and 10: a request for 0 becomes 2 and one for 25 becomes
    // 10.
    controller->P4WBannerAdBuffer_ = std::clamp<std::int32_t>(adBuffer, 2, 10);
    controller->imageDownloader_ = std::make_shared<UI4WImageDownloader>();
    controller->adBufferList_.reserve(static_cast<std::size_t>(controller->P4WBannerAdBuffer_) + 1);
    return controller;
}

UI4WBannerPrivateController::~UI4WBannerPrivateController() { fwnprivate_end_(); }

// Stops and releases everything the controller started. It also runs from the destructor, when no
// shared pointer to the controller can be made any more, so nothing called from here may ask for
// one; that is why the popup is dismissed without animation. Each member is tested before use, so
// a second call finds nothing to do.
void UI4WBannerPrivateController::fwnprivate_end_() {
    controllerIsActive_ = false;
    backgroundObserver_.reset();
    if (dataManager_) {
        // Delegates are removed before stopping or cancelling, here and for both downloaders
        // below, so that the stop itself cannot call back into a controller being taken down.
        dataManager_->setDelegate({});
        dataManager_->stop();
        dataManager_.reset();
    }
    if (adRotationTimer_) adRotationTimer_->invalidate();
    if (msgRotationTimer_) msgRotationTimer_->invalidate();
    adRotationTimer_.reset();
    msgRotationTimer_.reset();
    if (auto spinner = activityIndicator()) spinner->stopAnimating();
    if (auto spinner = bannerActivityIndicator()) spinner->stopAnimating();
    if (imageDownloader_) {
        imageDownloader_->setDelegate({});
        imageDownloader_->cancelDownload();
        imageDownloader_.reset();
    }
    if (cameraRollImageDownloader_) {
        cameraRollImageDownloader_->setDelegate({});
        cameraRollImageDownloader_->cancelDownload();
        cameraRollImageDownloader_.reset();
    }
    cameraRollSave_.reset();
    if (fwnprivate_phonePopupAlertView_) dismissPhonePopupAnimated(false);
    if (publisherView_ || adWebView_ || loadingView_) fwnprivate_close_();
    hideProgressHUDAnimated(false);
    progressHUD_.reset();
    adBufferList_.clear();
    currentAd_.reset();
}

// The location comes from the application's delegate, which is handed the public controller. If
// either of the two is gone the result is null, which callers treat as an unknown position.
std::shared_ptr<svc::Location> UI4WBannerPrivateController::currentLocation() {
    auto delegate = delegate_.lock();
    auto facade = publicController_.lock();
    if (!delegate || !facade) return nullptr;
    return delegate->currentLocationFor4WnetBannerController(*facade);
}

// --- View and ad source

void UI4WBannerPrivateController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    if (ui::Device::currentDevice()->isMultitaskingSupported()) {
        std::weak_ptr<UI4WBannerPrivateController> weak = sharedAs<UI4WBannerPrivateController>();
        // Going to the background withdraws the phone popup and the landing page, so the user
        // returns to the plain banner. Both calls do nothing when neither is open.
        backgroundObserver_ = ns::NotificationCenter::defaultCenter()->addObserver(
            ui::kApplicationDidEnterBackgroundNotification, nullptr, [weak](const ns::Notification&) {
                auto self = weak.lock();
                if (!self) return;
                self->dismissPhonePopupAnimated(false);
                self->fwnprivate_close_();
            });
    }
    // The resting frames are recorded before setInitialPosition moves the container. Later
    // animations start their sums from these values, so repeated shifts do not add up.
    if (auto c = container()) containerHome_ = c->frame();
    if (auto l = adTitle()) titleHome_ = l->frame();
    if (auto l = adDescription()) descriptionHome_ = l->frame();
    if (auto l = adUrl()) urlHome_ = l->frame();
    setInitialPosition();

    dataManager_ = std::make_shared<UI4WBannerDataManager>();
    dataManager_->setADID(ad_id_);
    dataManager_->setReference(adRef_);
    dataManager_->setDomain(publisherDomain_);
    dataManager_->setAdultEnabled(adultContent_);
    dataManager_->setAdBufferSize(P4WBannerAdBuffer_);
    dataManager_->setKeywords(keywords_);
    dataManager_->setDelegate(weakAs<UI4WBannerPrivateController>());
    dataManager_->setInMobiSiteID(inMobiSiteID_);
    dataManager_->setLocation(currentLocation());
    // The first attempt may answer at once (it never does for provider 0, but stay safe).
    controllerIsActive_ = true;
    dataManager_->start();

    if (auto message = l4wMessage()) message->setText("ad by 4Wnet");
    // A colour set before the view existed was only stored by setAdBackgroundColor, and is applied
    // now.
    if (backcolor_) {
        if (auto c = container()) c->setBackgroundColor(backcolor_);
    }
}

void UI4WBannerPrivateController::dataManagerDidLoadAds(UI4WBannerDataManager&, const std::vector<E4WAdvertise>& ads,
                                                        FWNAdProvider) {
    if (!controllerIsActive_ || ads.empty()) return;
    // The new list replaces whatever was left in the buffer, and its first ad becomes the current
    // one: of three ads, one is shown and two wait for takeNextAdFromBuffer.
    adBufferList_ = ads;
    isAdValid_ = true;
    currentAd_ = adBufferList_.front();
    adBufferList_.erase(adBufferList_.begin());
    isAdAvailable_ = true;
    if (auto spinner = bannerActivityIndicator()) spinner->stopAnimating();
    // Before the first ad the banner enters directly. When one stands, it leaves first, and its
    // texts change only once it is out. During an exit nothing is needed, since the end of that
    // exit reads currentAd_ and so picks up the new ad.
    if (adCanBeVisualized_) {
        if (bannerStatus_ == kUI4WBannerStatusNone) {
            updateAdMessage();
            handleBannerEntering();
        } else if (bannerStatus_ == kUI4WBannerStatusShown) {
            bannerStatus_ = kUI4WBannerStatusLeaving;
            handleBannerExiting();
        }
    }
    // The delegate may let go of the controller inside its callback, so a reference is held until
    // the method ends. The other methods that call the delegate do the same.
    auto self = sharedAs<UI4WBannerPrivateController>();
    if (auto delegate = delegate_.lock()) delegate->adDidLoad();
}

void UI4WBannerPrivateController::dataManagerDidFailLoadingAdsForProvider(UI4WBannerDataManager& manager, FWNAdProvider,
                                                                          const std::optional<ns::Error>& error) {
    if (!controllerIsActive_) return;
    isAdValid_ = false;
    // Only a banner that has never shown an ad is blanked and made transparent. If one is already
    // on show it stays there while other providers are tried.
    if (adCanBeVisualized_ && !isAdAvailable_ && bannerStatus_ == kUI4WBannerStatusNone) {
        for (const auto& label : {adTitle(), adDescription(), adUrl()}) {
            if (label) label->setText("");
        }
        if (auto spinner = activityIndicator()) spinner->stopAnimating();
        if (auto spinner = bannerActivityIndicator()) spinner->stopAnimating();
        if (auto c = container()) c->setAlpha(0);
    }
    auto self = sharedAs<UI4WBannerPrivateController>();
    // The delegate may end the controller during adError, which releases the data manager. This
    // reference keeps the manager valid for the calls below, and the second check of
    // controllerIsActive_ stops the search in that case.
    auto keepManager = manager.sharedAs<UI4WBannerDataManager>();
    if (auto delegate = delegate_.lock()) delegate->adError(error);
    if (!controllerIsActive_) return;
    // Each failure moves on to the next provider, whose answer comes back to one of these two
    // callbacks. The search ends when the manager says that all of them returned no ads.
    if (manager.everyProviderHasReturnedNoAds()) {
        auto delegate = delegate_.lock();
        auto facade = publicController_.lock();
        if (delegate && facade) delegate->bannerControllerDidFindNoAds(*facade);
    } else {
        manager.reloadWithNextProvider();
    }
}

// Needs a buffer with at least one ad, which refreshAd checks before calling. The exit begins only
// from Shown; in the other states the ad is just made current for the step that follows.
void UI4WBannerPrivateController::takeNextAdFromBuffer() {
    currentAd_ = adBufferList_.front();
    adBufferList_.erase(adBufferList_.begin());
    isAdValid_ = true;
    isAdAvailable_ = true;
    if (auto spinner = bannerActivityIndicator()) spinner->stopAnimating();
    if (adCanBeVisualized_ && bannerStatus_ == kUI4WBannerStatusShown) {
        bannerStatus_ = kUI4WBannerStatusLeaving;
        handleBannerExiting();
    }
    auto self = sharedAs<UI4WBannerPrivateController>();
    if (auto delegate = delegate_.lock()) delegate->adDidLoad();
}

// Uses up the buffered ads before asking the network again. With the buffer empty it turns to the
// next provider and marks the ad as neither valid nor available, but currentAd_ and the banner
// stay as they are until the answer arrives.
void UI4WBannerPrivateController::refreshAd() {
    if (!controllerIsActive_ || !dataManager_) return;
    if (adBufferList_.empty()) {
        dataManager_->setLocation(currentLocation());
        dataManager_->setAdProvider(dataManager_->nextAdProvider());
        isAdValid_ = false;
        isAdAvailable_ = false;
        dataManager_->reload();
        return;
    }
    takeNextAdFromBuffer();
}

void UI4WBannerPrivateController::refreshAdWithDomain(std::optional<std::string> domain) {
    publisherDomain_ = std::move(domain);
    refreshAd();
}

// Only stores the values. The frequency is read when an entrance ends, with 0 meaning no rotation,
// and the entering animation already when the view loads, so a call after that changes only later
// entrances.
void UI4WBannerPrivateController::setAdRotationTime(int frequency, UI4WBannerAnimation entering, UI4WBannerAnimation exiting) {
    adRotationFrequency_ = frequency;
    bannerEnteringAnimation_ = entering;
    bannerExitingAnimation_ = exiting;
}

void UI4WBannerPrivateController::setAdBackgroundColor(std::optional<cg::Color> color) {
    backcolor_ = std::move(color);
    if (!isViewLoaded()) return;
    if (auto c = container()) c->setBackgroundColor(backcolor_);
}

void UI4WBannerPrivateController::setBackviewTransparent(bool transparent) {
    if (!transparent || !isViewLoaded()) return;
    if (auto back = backImage()) back->setAlpha(0);
}

// Opens the gate for showing ads. If one has already arrived it enters now; if not,
// dataManagerDidLoadAds starts the entrance when it comes.
void UI4WBannerPrivateController::allowAdVisualization() {
    adCanBeVisualized_ = true;
    if (isAdAvailable_ && bannerStatus_ == kUI4WBannerStatusNone) {
        updateAdMessage();
        handleBannerEntering();
    }
}

// --- Texts and image

void UI4WBannerPrivateController::updateAdMessage() {
    if (!isAdValid_ || !currentAd_) return;
    // An earlier picture of banner size may have hidden these views, so they are shown again
    // before the new texts go in.
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{adTitle(), backgroundOverlayImageView(), adDescription(), adUrl()}) {
        if (view) view->setHidden(false);
    }
    if (auto l = adTitle()) l->setText(currentAd_->title().value_or(""));
    if (auto l = adUrl()) l->setText(currentAd_->linkUrl().value_or(""));
    if (auto l = adDescription()) {
        const auto& description = currentAd_->description();
        bool empty = !description || description->empty();
        // In the small format an empty description is replaced by the title, so the description
        // label is not left blank when the rotation brings it up.
        l->setText(adFormatType_ == kUI4WBannerTypeSmall && empty ? currentAd_->title().value_or("") : description.value_or(""));
    }
    if (auto big = adBigImageView()) {
        big->setImage(nullptr);
        big->setAnimationImages({});
        big->stopAnimating();
    }
    imageRequest();
}

void UI4WBannerPrivateController::imageRequest() {
    if (!isAdValid_ || !currentAd_ || !imageDownloader_) return;
    // A single downloader serves all the banner's pictures. Cancelling first keeps the picture of
    // an earlier ad from arriving under the texts of the new one.
    imageDownloader_->cancelDownload();
    imageDownloader_->setDelegate(weakAs<UI4WBannerPrivateController>());
    imageDownloader_->setUrlString(currentAd_->imageUrl());
    imageDownloader_->startDownload();
    if (auto spinner = activityIndicator()) spinner->startAnimating();
    // The dimmed picture and the spinner mark the wait; showBanner sets the opacity back to 1 and
    // stops the spinner, also after a failure.
    if (auto image = adImage()) image->setAlpha(0.25f);
}

// Tells by size whether a picture is a whole banner or an illustration beside the text. Both
// limits are included and measured on the first frame: 300 by 40 is big, 300 by 39 is not. No
// picture counts as small.
bool UI4WBannerPrivateController::isBigBanner(const std::shared_ptr<FWNImage>& image) {
    auto first = image ? image->firstFrame() : nullptr;
    return first && first->size().width >= 300 && first->size().height >= 40;
}

namespace {

void showFrames(ui::ImageView& view, const std::shared_ptr<FWNImage>& image) {
    if (image && image->isAnimated()) {
        // The first frame is also set as the plain image, so that something remains visible
        // whenever the animation is not running. A repeat count of 0 means that it loops without
        // end.
        view.setImage(image->firstFrame());
        view.setAnimationImages(image->frames());
        view.setAnimationDuration(image->duration());
        view.setAnimationRepeatCount(0);
        view.startAnimating();
    } else {
        view.setAnimationImages({});
        view.stopAnimating();
        view.setImage(image ? image->firstFrame() : nullptr);
    }
}

// "big image stadio.png", "image scarpe.gif (5 frames, 2.0 s)", or "" without image.
std::string imageDescription(const std::shared_ptr<FWNImage>& image, bool big, const std::optional<std::string>& address) {
    if (!image || !image->firstFrame()) return "";
    std::string out = big ? "big image" : "image";
    // Keeps what follows the last slash. Without a slash rfind returns npos, and adding 1 wraps it
    // to 0, so the whole address is used.
    if (address) out += " " + address->substr(address->rfind('/') + 1);
    if (image->isAnimated()) {
        char timing[64];
        std::snprintf(timing, sizeof timing, " (%zu frames, %.1f s)", image->frames().size(), image->duration());
        out += timing;
    }
    return out;
}

void empty(ui::ImageView& view) {
    view.setImage(nullptr);
    view.setAnimationImages({});
    view.stopAnimating();
}

}  // namespace

// Switches between two looks. A big picture takes the place of the small one and hides the texts,
// except the title in the dynamic format; a small one, or none, empties the big view and brings
// the texts back. Each branch clears the view it does not use, so two pictures never show
// together.
void UI4WBannerPrivateController::showBanner(const std::shared_ptr<FWNImage>& image, bool big) {
    if (big) {
        if (auto small = adImage()) empty(*small);
        if (auto view = adBigImageView()) showFrames(*view, image);
        if (auto l = adTitle()) l->setHidden(adFormatType_ != kUI4WBannerTypeDynamic);
        if (auto overlay = backgroundOverlayImageView(); overlay && adFormatType_ == kUI4WBannerTypeLarge) overlay->setHidden(true);
        if (auto l = adDescription()) l->setHidden(true);
        if (auto l = adUrl()) l->setHidden(true);
    } else {
        if (auto view = adBigImageView()) empty(*view);
        // A failed download shows no picture rather than the previous ad's.
        if (auto small = adImage()) showFrames(*small, image);
        for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{adTitle(), backgroundOverlayImageView(), adDescription(), adUrl()}) {
            if (view) view->setHidden(false);
        }
    }
    if (auto spinner = activityIndicator()) spinner->stopAnimating();
    if (auto small = adImage()) small->setAlpha(1);
    if (auto banner = std::dynamic_pointer_cast<UI4WBannerView>(view())) {
        banner->setImageDescription(imageDescription(image, big, currentAd_ ? currentAd_->imageUrl() : std::nullopt));
    }
}

void UI4WBannerPrivateController::imageDownloaderDidFinishLoadingImage(UI4WImageDownloader& downloader,
                                                                       const std::shared_ptr<FWNImage>& image) {
    // The camera roll downloader reports to this same delegate, so each callback tells the two
    // apart by address. A failed download arrives as a null image and takes the small branch of
    // showBanner.
    if (&downloader != imageDownloader_.get()) return;
    showBanner(image, isBigBanner(image));
}

void UI4WBannerPrivateController::imageDownloaderDidFinishLoadingBytes(UI4WImageDownloader& downloader,
                                                                       std::optional<ns::Data> bytes) {
    if (&downloader == cameraRollImageDownloader_.get()) didDownloadImageRequestedByLandingPage(std::move(bytes));
}

void UI4WBannerPrivateController::imageDownloaderDidReceiveErrorAnswer(UI4WImageDownloader& downloader, const std::string& why) {
    // An error answer to the banner's own picture is passed over here; only a picture requested by
    // the landing page has a save to fail.
    if (&downloader != cameraRollImageDownloader_.get()) return;
    // An error answer is no picture to save: the save fails as any other does.
    cameraRollSave_.reset();
    imageRequestedByLandingPageDidFinishSavingWithError(
        ns::Error::withDescription(ns::kURLErrorDomain, ns::kURLErrorResourceUnavailable, "The picture came with " + why + "."));
}

// --- Animations

namespace {

// Where the container stands, and how opaque, at the start of an entrance or the end of an exit
// of the animation: offset by the banner's size, or grown by half around its centre.
std::pair<cg::Rect, cg::Float> animationState(UI4WBannerAnimation animation, cg::Rect home, cg::Size banner, bool entering) {
    // With a banner of 320 by 50 resting at 0, 0, animation 1 stands at y = 50 and animation 2 at
    // y = -50, just outside the banner. Animation 5 gives -80, -12.5 with a size of 480 by 75:
    // half as large again, with the centre still at 160, 25, and transparent. Animation 0 stays in
    // place and enters from an opacity of 0.9.
    switch (animation) {
        case 0: return {home, entering ? 0.9f : 1.0f};
        case 1: return {home.offsetBy(0, banner.height), 1};
        case 2: return {home.offsetBy(0, -banner.height), 1};
        case 3: return {home.offsetBy(-banner.width, 0), 1};
        case 4: return {home.offsetBy(banner.width, 0), 1};
        case 5:
            return {cg::Rect{home.origin.x - home.size.width / 4, home.origin.y - home.size.height / 4, home.size.width * 1.5f,
                             home.size.height * 1.5f},
                    0};
        case 6: return {home, 0};
        default: return {home, 1};
    }
}

}  // namespace

// Puts the container where its entrance begins, without animating. It has to run before
// handleBannerEntering, which only states where the movement ends.
void UI4WBannerPrivateController::setInitialPosition() {
    auto c = container();
    if (!c) return;
    auto [frame, alpha] = animationState(bannerEnteringAnimation_, containerHome_, view()->bounds().size, true);
    c->setFrame(frame);
    c->setAlpha(alpha);
    // With an invisible exit, later entrances only brighten in place.
    if (bannerExitingAnimation_ == 0) bannerEnteringAnimation_ = 0;
}

void UI4WBannerPrivateController::animateContainer(cg::Rect frame, cg::Float alpha) {
    auto c = container();
    if (!c) return;
    std::weak_ptr<UI4WBannerPrivateController> weak = sharedAs<UI4WBannerPrivateController>();
    // Each animation takes a new number and its end counts only if the number is still the latest.
    // If an exit has number 4 and an entrance starts as number 5 before it is over, the end of 4
    // is ignored.
    unsigned generation = ++animationGeneration_;
    ui::View::animate(kAnimationDuration, 0, 0, [c, frame, alpha] {
        c->setFrame(frame);
        c->setAlpha(alpha);
    }, [weak, generation](bool finished) {
        // Only the latest entrance or exit moves the banner on: one that a later one interrupted
        // has nothing left to finish.
        auto self = weak.lock();
        if (self && self->animationGeneration_ == generation) self->animationDidStop(finished);
    });
}

void UI4WBannerPrivateController::handleBannerEntering() { animateContainer(containerHome_, 1); }

void UI4WBannerPrivateController::handleBannerExiting() {
    auto [frame, alpha] = animationState(bannerExitingAnimation_, containerHome_, view()->bounds().size, false);
    animateContainer(frame, alpha);
}

// Carries the banner to its next step whenever a movement ends. After an exit the new ad's texts
// go in while the old content is out of the way, and the entrance follows. After an entrance the
// picture is requested and the timers start.
void UI4WBannerPrivateController::animationDidStop(bool) {
    if (!controllerIsActive_) return;
    if (bannerStatus_ == kUI4WBannerStatusLeaving) {
        // The status changes before the entrance starts, so that the end of the entrance takes the
        // other branch rather than being read as another exit.
        bannerStatus_ = kUI4WBannerStatusShown;
        updateAdMessage();
        setInitialPosition();
        handleBannerEntering();
    } else {
        imageRequest();
        if (adRotationFrequency_ != 0) startExpiryTimer();
        // The status is None only at the end of the first entrance, so the message rotation is
        // started once; after that it restarts its own timer. The large format has no rotation.
        if (bannerStatus_ == kUI4WBannerStatusNone &&
            (adFormatType_ == kUI4WBannerTypeSmall || adFormatType_ == kUI4WBannerTypeDynamic)) {
            startMessageRotationTimer();
        }
        bannerStatus_ = kUI4WBannerStatusShown;
    }
    auto self = sharedAs<UI4WBannerPrivateController>();
    if (auto delegate = delegate_.lock()) delegate->adDidEndAnimation();
}

// --- Timers

void UI4WBannerPrivateController::startExpiryTimer() {
    // Frequency 1 waits 60 seconds, 3 waits 25 and any other value 40; the caller has already
    // excluded 0. The timer fires once and is set again after the next entrance, so the time an ad
    // takes to load or move is not counted.
    double interval = adRotationFrequency_ == 1 ? 60 : adRotationFrequency_ == 3 ? 25 : 40;
    // A running expiry timer is replaced (the banner keeps one pending expiry).
    if (adRotationTimer_) adRotationTimer_->invalidate();
    std::weak_ptr<UI4WBannerPrivateController> weak = sharedAs<UI4WBannerPrivateController>();
    adRotationTimer_ = ns::Timer::scheduledTimer(interval, false, [weak](ns::Timer&) {
        if (auto self = weak.lock()) self->adExpired();
    });
}

void UI4WBannerPrivateController::startMessageRotationTimer() {
    // Frequency 0 gives 20 seconds, 2 gives 7 and any other value 15. The timer fires once, and
    // the method it calls starts the next one.
    double interval = messageRotationFrequency_ == 0 ? 20 : messageRotationFrequency_ == 2 ? 7 : 15;
    if (msgRotationTimer_) msgRotationTimer_->invalidate();
    std::weak_ptr<UI4WBannerPrivateController> weak = sharedAs<UI4WBannerPrivateController>();
    bool dynamic = adFormatType_ == kUI4WBannerTypeDynamic;
    msgRotationTimer_ = ns::Timer::scheduledTimer(interval, false, [weak, dynamic](ns::Timer&) {
        auto self = weak.lock();
        if (!self) return;
        if (dynamic) self->dinMsgMustRotate();
        else self->msgMustRotate();
    });
}

// Moves to the next ad first and then tells the delegate that the old one has expired.
void UI4WBannerPrivateController::adExpired() {
    if (!controllerIsActive_) return;
    refreshAd();
    auto self = sharedAs<UI4WBannerPrivateController>();
    if (auto delegate = delegate_.lock()) delegate->adMessageValidityDidExpire();
}

// Alternates between title with address (state 0) and description (state 1) by sliding all three
// labels up by the container's height while their opacities cross. With a height of 50, a title
// resting at y = 5 goes to -45 and a description resting at 55 comes to 5; the next turn returns
// them to their resting frames.
void UI4WBannerPrivateController::msgMustRotate() {
    if (!controllerIsActive_) return;
    auto title = adTitle();
    auto description = adDescription();
    auto url = adUrl();
    auto c = container();
    cg::Float shift = c ? c->frame().size.height : 0;
    bool toOne = msgRotationState_ == 0;
    cg::Rect t = titleHome_, d = descriptionHome_, u = urlHome_;
    if (toOne) {
        t.origin.y -= shift;
        d.origin.y -= shift;
        u.origin.y -= shift;
    }
    ui::View::animate(kMessageAnimationDuration, 0, 0, [=] {
        if (title) { title->setFrame(t); title->setAlpha(toOne ? 0 : 1); }
        if (url) { url->setFrame(u); url->setAlpha(toOne ? 0 : 1); }
        if (description) { description->setFrame(d); description->setAlpha(toOne ? 1 : 0); }
    }, {});
    // The state changes as soon as the animation starts, not when it ends, so the next turn goes
    // the other way even if this one was interrupted.
    msgRotationState_ = toOne ? 1 : 0;
    startMessageRotationTimer();
}

void UI4WBannerPrivateController::dinMsgMustRotate() {
    if (!controllerIsActive_) return;
    auto c = container();
    bool toOne = msgRotationState_ == 0;
    if (c) {
        cg::Rect frame = containerHome_;
        // In the dynamic format the container itself moves instead of the labels. When it stands
        // at its resting place, subtracting its present y from the resting y gives 0, so it moves
        // to the top edge of its parent; the next turn takes it back.
        if (toOne) frame.origin.y -= c->frame().origin.y;
        ui::View::animate(kMessageAnimationDuration, 0, 0, [c, frame] { c->setFrame(frame); }, {});
    }
    msgRotationState_ = toOne ? 1 : 0;
    startMessageRotationTimer();
}

// --- Resources

std::shared_ptr<ns::Bundle> UI4WBannerPrivateController::fwnprivate_bundle_() {
    auto outer = ns::Bundle::bundleNamed(kBundleName);
    if (!outer) return nullptr;
    // The files sit in a "resources" directory inside the named bundle, which is opened as a
    // bundle of its own. Callers must allow for null.
    return ns::Bundle::bundleWithPath(outer->bundlePath() + "/resources");
}

std::string UI4WBannerPrivateController::fwnprivate_localizedStringForKey_(const std::string& key) {
    auto bundle = fwnprivate_bundle_();
    // Without the bundle the key itself is returned, so buttons and headings still have some text.
    return bundle ? bundle->localizedString(key) : key;
}

std::shared_ptr<cg::Image> UI4WBannerPrivateController::fwnprivate_bundledImageNamed_(const std::string& name,
                                                                                      const std::string& type) {
    if (name.empty()) return nullptr;
    auto bundle = fwnprivate_bundle_();
    if (!bundle) return nullptr;
    std::string extension = type.empty() ? "png" : type;
    std::optional<std::string> path;
    if (ui::Screen::mainScreen().scale() > 1.1) path = bundle->pathForResource(name + "@2x", extension);
    if (!path) path = bundle->pathForResource(name, extension);
    auto image = path ? cg::Image::imageWithContentsOfFile(*path) : nullptr;
    // Named as a bundle's image is, so what shows it can say which picture it is.
    ui::setNameOfImage(image, name + "." + extension);
    return image;
}

// The result is optional and callers rely on that: without a decoded text the phone popup and the
// image download do not start, and a popup's message is left out.
std::optional<std::string> UI4WBannerPrivateController::fwnprivate_URLDecodeString_(const std::string& text) {
    return FWNUtilities::URLDecodeString(text);
}
