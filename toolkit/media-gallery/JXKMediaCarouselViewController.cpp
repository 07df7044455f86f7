/*
 * Runs the page screen around a media carousel, keeping the status bar, navigation bar and caption
 * overlay in step. Loading the view creates the carousel if none was supplied, attaches handlers
 * to it and runs the completion block; the first appearance then applies styles, insets and the
 * remembered page. Carousel events and movie-player notifications mostly meet in `setBarsHidden_`,
 * which changes the bars first and then the overlay if the current page permits it. Flags for
 * rotation and full-screen playback stop scroll events from hiding the bars in the meantime.
 */
#include "toolkit/media-gallery/JXKMediaCarouselViewController.h"

#include "platform/foundation/StringUtilities.h"
#include "platform/services/MoviePlayerController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "toolkit/media-gallery/JXKMediaGalleryUtils_.h"

namespace {

// The mask takes two integers, the position and the count; written as "%i" or "%d", in order or by
// position. Any other placeholder leaves the title out rather than misreading the text.
std::optional<std::string> filledMask(const std::string& mask, long position, long count) {
    // The order matters: the first number is the position, the second the count. Page 3 of 12
    // passes {3, 12}, so a mask "%i / %i" gives "3 / 12".
    const long long numbers[] = {position, count};
    return ns::formatIntegers(mask, numbers);
}

}  // namespace

std::shared_ptr<JXKMediaCarouselViewController> JXKMediaCarouselViewController::initWithNibName(std::string nibName,
                                                                                               std::string nibBundleName,
                                                                                               Completion completion) {
    return std::make_shared<JXKMediaCarouselViewController>(std::move(nibName), std::move(nibBundleName), std::move(completion));
}

// Notifications can be observed this early because their blocks capture plain `this`. The
// carousel's handlers need a weak pointer, which exists only once a shared pointer owns the
// controller, so they wait for `viewDidLoad`.
JXKMediaCarouselViewController::JXKMediaCarouselViewController(std::string nibName, std::string nibBundleName,
                                                               Completion completion)
    : ui::ViewController(std::move(nibName), std::move(nibBundleName)), completionHandler_(std::move(completion)) {
    registerToMoviePlayerNotifications_();
    managesBarsTransparency_ = true;
    setWantsFullScreenLayout(true);
}

// The carousel is shared and may outlive the controller, so its handlers are cleared here. In a
// destructor the virtual call reaches this class's version, never a subclass's override.
JXKMediaCarouselViewController::~JXKMediaCarouselViewController() {
    unregisterFromMoviePlayerNotifications_();
    if (carouselView_) detachHandlersFromCarouselView(*carouselView_);
}

void JXKMediaCarouselViewController::registerToMoviePlayerNotifications_() {
    // The tokens are members: the observers end with the controller, so `this` never dangles.
    auto center = ns::NotificationCenter::defaultCenter();
    willEnterFullscreenObserver_ = center->addObserver(svc::kMoviePlayerWillEnterFullscreenNotification, nullptr,
                                                       [this](const ns::Notification&) { moviePlayerWillEnterFullscreenNotification_(); });
    didExitFullscreenObserver_ = center->addObserver(svc::kMoviePlayerDidExitFullscreenNotification, nullptr,
                                                     [this](const ns::Notification&) { moviePlayerDidExitFullscreenNotification_(); });
}

void JXKMediaCarouselViewController::unregisterFromMoviePlayerNotifications_() {
    // Assigning an empty token drops the old one and so ends that observation.
    willEnterFullscreenObserver_ = ns::ObserverToken();
    didExitFullscreenObserver_ = ns::ObserverToken();
}

void JXKMediaCarouselViewController::moviePlayerWillEnterFullscreenNotification_() {
    // The flag goes up before the bars change, so scroll events arriving during playback already
    // find it set.
    fullscreenMoviePlayer_ = true;
    setBarsHidden_(true, true);
}

void JXKMediaCarouselViewController::moviePlayerDidExitFullscreenNotification_() {
    fullscreenMoviePlayer_ = false;
    setBarsHidden_(false, true);
}

void JXKMediaCarouselViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto& root = view();
    root->setBackgroundColor(cg::Color::black());
    // A carousel set beforehand is kept as it is: it gets the handlers below, but not this frame,
    // resizing, colour or touch setting, nor is it added to the view here.
    if (!carouselView_) {
        carouselView_ = JXKMediaCarouselView::initWithFrame(root->bounds());
        carouselView_->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
        carouselView_->setBackgroundColor(root->backgroundColor());
        // Taps are answered by `mediaAssetTappedHandler`, which moves bars and overlay together;
        // the carousel's own toggling would compete with it.
        carouselView_->setTogglesOverlayViewOnUserTouch(false);
        root->addSubview(carouselView_);
    }
    // Attached before the completion block runs, so the block finds the handlers in place and may
    // replace them.
    attachHandlersToCarouselView(*carouselView_);
    // The block is moved out and the member cleared before the call, so it runs once even if the
    // view loads again, and what it captured is released when this scope ends.
    if (auto completion = std::move(completionHandler_)) {
        completionHandler_ = nullptr;
        completion(*this);
    }
    // Read after the completion block, which may have chosen another page; `viewWillAppear`
    // returns to this index.
    mediaAssetIndexAfterCompletion_ = carouselView_->currentMediaAssetIndex();
}

void JXKMediaCarouselViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Only the first appearance goes further. Later ones must neither overwrite the saved bar
    // styles nor throw the user back to the initial page.
    if (viewWillAppearCalled_) return;
    viewWillAppearCalled_ = true;
    auto application = ui::Application::sharedApplication();
    auto* navigation = navigationController();
    // Both styles are saved before either is changed, since `viewWillDisappear` restores from
    // these values.
    prevStatusBarStyle_ = static_cast<int>(application->statusBarStyle());
    prevNavBarStyle_ = navigation ? static_cast<int>(navigation->navigationBar()->barStyle()) : 0;
    if (managesBarsTransparency_) {
        application->setStatusBarStyle(ui::StatusBarStyle::BlackTranslucent, true);
        if (navigation) navigation->navigationBar()->setBarStyle(ui::BarStyle::BlackTranslucent);
    }
    if (carouselView_) {
        carouselView_->setOverlayViewInsets(carouselInset_(), false);
        // The layout of the appearing view may have moved the page.
        carouselView_->scrollToMediaAssetAtIndex(mediaAssetIndexAfterCompletion_, false);
    }
}

void JXKMediaCarouselViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (!managesBarsTransparency_) return;
    ui::Application::sharedApplication()->setStatusBarStyle(static_cast<ui::StatusBarStyle>(prevStatusBarStyle_), true);
    if (auto* navigation = navigationController()) navigation->navigationBar()->setBarStyle(static_cast<ui::BarStyle>(prevNavBarStyle_));
}

// Pads turn every way, other devices every way but upside down. `supportedInterfaceOrientations`
// states the same policy as a mask, so change the two together.
bool JXKMediaCarouselViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const {
    return ui::isPad() || orientation != ui::InterfaceOrientation::PortraitUpsideDown;
}

ui::InterfaceOrientationMask JXKMediaCarouselViewController::supportedInterfaceOrientations() const {
    return ui::isPad() ? ui::kInterfaceOrientationMaskAll : ui::kInterfaceOrientationMaskAllButUpsideDown;
}

void JXKMediaCarouselViewController::willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) {
    ui::ViewController::willRotateToInterfaceOrientation(orientation, duration);
    // Stays set until `didRotateFromInterfaceOrientation`; scrolls reported in between are not
    // taken as a reason to hide the bars.
    isRotating_ = true;
}

void JXKMediaCarouselViewController::didRotateFromInterfaceOrientation(ui::InterfaceOrientation orientation) {
    ui::ViewController::didRotateFromInterfaceOrientation(orientation);
    isRotating_ = false;
}

void JXKMediaCarouselViewController::willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                                               double duration) {
    ui::ViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
    // The insets are worked out again for the bars in the new orientation, and animated so that
    // the caption moves along with the rotation.
    if (carouselView_) carouselView_->setOverlayViewInsets(carouselInset_(), true);
}

// With no page in view, or a mask that cannot be filled, the title is emptied rather than left
// showing an old number.
void JXKMediaCarouselViewController::updateTitle() { setTitle(localizedTitle_().value_or("")); }

std::optional<std::string> JXKMediaCarouselViewController::localizedTitle_() const {
    if (!carouselView_) return std::nullopt;
    const long index = carouselView_->currentMediaAssetIndex();
    if (index == JXKMediaAssetIndexNotFound) return std::nullopt;
    const std::string mask =
        JXKMediaGalleryUtils_::localizedStringForKey("MEDIA_ASSET_NUMBER_OF_MEDIA_ASSETS_TOTAL_MASK", "Media Asset Number");
    // Indexes start at 0 and the title at 1: index 2 of 12 assets passes 3 and 12.
    return filledMask(mask, index + 1, static_cast<long>(carouselView_->mediaAssets().size()));
}

void JXKMediaCarouselViewController::attachHandlersToCarouselView(JXKMediaCarouselView& pages) {
    auto weak = weakAs<JXKMediaCarouselViewController>();
    // The handlers are stored in the carousel itself, so a strong pointer to it in their captures
    // would keep it alive for good.
    std::weak_ptr<JXKMediaCarouselView> weakPages = pages.weakAs<JXKMediaCarouselView>();
    pages.scrollHandler = [weak, weakPages] {
        auto self = weak.lock();
        auto carousel = weakPages.lock();
        if (!self || !carousel || self->isRotating_ || self->fullscreenMoviePlayer_) return;
        // A video page showing its embed cannot hide its overlay, so the bars stay as well. The
        // same answer covers the case of no page in view.
        if (carousel->canHideOverlayViewAtIndex(carousel->currentMediaAssetIndex())) self->setBarsHidden_(true, true);
    };
    // Unanimated jumps do not reach this handler, so the title after one depends on a separate
    // `updateTitle` call.
    pages.scrollCompletionHandler = [weak, weakPages] {
        auto self = weak.lock();
        if (self && weakPages.lock()) self->updateTitle();
    };
    pages.mediaAssetTappedHandler = [weak, weakPages](long index) {
        auto self = weak.lock();
        auto carousel = weakPages.lock();
        if (!self || !carousel) return;
        // Hidden bars come back on any page, while hiding them needs the page's consent; a page
        // that refuses can therefore never trap the user without bars.
        if (self->areBarsHidden_()) {
            self->setBarsHidden_(false, true);
        } else if (carousel->canHideOverlayViewAtIndex(index)) {
            self->setBarsHidden_(true, true);
        }
    };
    // Zooming moves only the overlay, not the bars. Zooming from 1 to 2 hides a visible caption;
    // returning to 1 brings it back if the bars are showing, otherwise it waits for them.
    pages.mediaAssetZoomedHandler = [weak, weakPages](long index, cg::Float) {
        auto self = weak.lock();
        auto carousel = weakPages.lock();
        if (!self || !carousel) return;
        if (carousel->shouldShowOverlayViewAtIndex(index)) {
            if (!self->areBarsHidden_() && carousel->isOverlayViewHidden()) carousel->setOverlayViewHidden(false, true);
        } else if (!carousel->isOverlayViewHidden() && carousel->canHideOverlayViewAtIndex(index)) {
            carousel->setOverlayViewHidden(true, true);
        }
    };
    pages.mediaAssetDisplayedHandler = [weak, weakPages](const std::shared_ptr<JXKMediaAsset>&, long) {
        auto self = weak.lock();
        auto carousel = weakPages.lock();
        // Here the overlay leads and the bars follow, so a newly displayed medium leaves both in
        // the same state.
        if (self && carousel) self->setBarsHidden_(carousel->isOverlayViewHidden(), true);
    };
}

// Mirrors `attachHandlersToCarouselView`: a handler added there needs clearing here too.
void JXKMediaCarouselViewController::detachHandlersFromCarouselView(JXKMediaCarouselView& pages) {
    pages.scrollHandler = nullptr;
    pages.scrollCompletionHandler = nullptr;
    pages.mediaAssetTappedHandler = nullptr;
    pages.mediaAssetZoomedHandler = nullptr;
    pages.mediaAssetDisplayedHandler = nullptr;
}

void JXKMediaCarouselViewController::setBarsHidden_(bool hidden, bool animated) {
    ui::Application::sharedApplication()->setStatusBarHidden(hidden, animated);
    if (auto* navigation = navigationController()) {
        auto bar = navigation->navigationBar();
        std::weak_ptr<ui::ViewController> weakNavigation = navigation->sharedController();
        // The bar fades through its alpha, and the navigation controller learns the new state only
        // on completion, so a hiding bar is still there to be seen fading. Until then
        // `isNavigationBarHidden` reports the old state.
        ui::View::animate(animated ? kBarsAnimationDuration : 0, 0, 0, [bar, hidden] { bar->setAlpha(hidden ? 0 : 1); },
                          [weakNavigation, hidden](bool) {
                              auto controller = std::static_pointer_cast<ui::NavigationController>(weakNavigation.lock());
                              if (controller) controller->setNavigationBarHidden(hidden);
                          });
    }
    if (!carouselView_) return;
    const long index = carouselView_->currentMediaAssetIndex();
    if (hidden) {
        if (carouselView_->canHideOverlayViewAtIndex(index)) carouselView_->setOverlayViewHidden(true, animated);
    } else if (carouselView_->shouldShowOverlayViewAtIndex(index)) {
        // The insets are set for visible bars and without animation before the overlay is
        // revealed, so the caption appears in its final place instead of sliding there.
        carouselView_->setOverlayViewInsets(carouselInsetWithHiddenBars_(false), false);
        carouselView_->setOverlayViewHidden(false, animated);
    }
}

bool JXKMediaCarouselViewController::areBarsHidden_() const {
    auto* navigation = navigationController();
    // Without a navigation controller the status bar alone decides; counting the missing bar as
    // visible would make the result always false, and a tap could never bring the status bar back.
    const bool navigationHidden = !navigation || navigation->isNavigationBarHidden();
    return navigationHidden && ui::Application::sharedApplication()->isStatusBarHidden();
}

cg::EdgeInsets JXKMediaCarouselViewController::carouselInset_() const { return carouselInsetWithHiddenBars_(areBarsHidden_()); }

cg::EdgeInsets JXKMediaCarouselViewController::carouselInsetWithHiddenBars_(bool hidden) const {
    if (hidden) return {};
    // Only the top edge is inset, by the height of the bars above; with hidden bars the overlay
    // gets the full area.
    return {JXKMediaGalleryUtils_::heightOfBarsAbove(navigationController()), 0, 0, 0};
}
