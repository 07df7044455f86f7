/*
 * Runs the thumbnail grid screen: it hosts the grid view, manages the bar styles around it and
 * opens a carousel on a tap. Loading the view creates the grid if none was set and attaches the
 * tap handler; the first appearance records the bar styles and decides whether the grid needs top
 * padding. A tap raises a flag before pushing the carousel, and the disappearance that follows
 * reads that flag to leave the bars alone. The carousel is filled later, through a callback that
 * copies the assets and shares the thumbnail cache.
 */
#include "toolkit/media-gallery/JXKMediaThumbnailsViewController.h"

#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "toolkit/media-gallery/JXKMediaCarouselViewController.h"
#include "toolkit/media-gallery/JXKMediaGalleryUtils_.h"

namespace {

// Kept as ints to compare directly with the recorded styles, which are stored as ints.
constexpr int kTranslucentStatusBarStyle = static_cast<int>(ui::StatusBarStyle::BlackTranslucent);
constexpr int kTranslucentNavigationBarStyle = static_cast<int>(ui::BarStyle::BlackTranslucent);

}  // namespace

std::shared_ptr<JXKMediaThumbnailsViewController> JXKMediaThumbnailsViewController::initWithNibName(std::string nibName,
                                                                                                   std::string nibBundleName,
                                                                                                   Completion completion) {
    return std::make_shared<JXKMediaThumbnailsViewController>(std::move(nibName), std::move(nibBundleName), std::move(completion));
}

JXKMediaThumbnailsViewController::JXKMediaThumbnailsViewController(std::string nibName, std::string nibBundleName,
                                                                   Completion completion)
    : ui::ViewController(std::move(nibName), std::move(nibBundleName)), completionHandler_(std::move(completion)) {
    managesBarsTransparency_ = true;
    // The view extends under the bars, which is why the grid needs top padding.
    setWantsFullScreenLayout(true);
}

// The view is shared and can outlive the controller, so its handler is cleared. A virtual call in
// a destructor does not reach a subclass's override, so a subclass with its own handlers must
// detach them in its own destructor.
JXKMediaThumbnailsViewController::~JXKMediaThumbnailsViewController() {
    if (thumbnailsView_) detachHandlersFromThumbnailsView(*thumbnailsView_);
}

void JXKMediaThumbnailsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto& root = view();
    root->setBackgroundColor(cg::Color::white());
    // A view set beforehand is kept with its own frame, mask and colour; it only receives the
    // handlers below.
    if (!thumbnailsView_) {
        thumbnailsView_ = JXKMediaThumbnailsView::initWithFrame(root->bounds());
        thumbnailsView_->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
        thumbnailsView_->setBackgroundColor(root->backgroundColor());
        root->addSubview(thumbnailsView_);
    }
    attachHandlersToThumbnailsView(*thumbnailsView_);
    // Moving the block to a local keeps it alive during the call, and clearing the member, whose
    // state after a move is unspecified, ensures that a second load cannot run it again.
    if (auto completion = std::move(completionHandler_)) {
        completionHandler_ = nullptr;
        completion(*this);
    }
}

void JXKMediaThumbnailsViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    auto application = ui::Application::sharedApplication();
    auto* navigation = navigationController();
    // The styles are recorded once, before they are changed; recording again on return from the
    // carousel would save the translucent styles as the ones to restore.
    const bool first = !viewWillAppearCalled_;
    if (first) {
        viewWillAppearCalled_ = true;
        prevStatusBarStyle_ = static_cast<int>(application->statusBarStyle());
        prevNavBarStyle_ = navigation ? static_cast<int>(navigation->navigationBar()->barStyle()) : 0;
        if (managesBarsTransparency_) {
            application->setStatusBarStyle(ui::StatusBarStyle::BlackTranslucent, true);
            if (navigation) navigation->navigationBar()->setBarStyle(ui::BarStyle::BlackTranslucent);
            hasTopPadding_ = true;
        } else {
            // With unmanaged bars, padding is used only if both were already translucent black;
            // one match is not enough.
            hasTopPadding_ = prevStatusBarStyle_ == kTranslucentStatusBarStyle && prevNavBarStyle_ == kTranslucentNavigationBarStyle;
        }
    }
    if (thumbnailsView_) {
        if (hasTopPadding_) {
            // Recomputed on each appearance, as the bars' height may have changed meanwhile. The
            // scroll to top happens only the first time, so returning from a carousel keeps the
            // grid's position.
            thumbnailsView_->setTopPadding(topPadding_());
            if (first) thumbnailsView_->scrollToTopAnimated(false);
        }
        thumbnailsView_->deselectSelectedMediaAsset();
    }
}

void JXKMediaThumbnailsViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // Tap, push: the flag is set, so the styles stay and the flag is cleared. Back, then leave:
    // the flag is clear, so the recorded styles return.
    if (managesBarsTransparency_ && !isPushingCarousel_) {
        ui::Application::sharedApplication()->setStatusBarStyle(static_cast<ui::StatusBarStyle>(prevStatusBarStyle_), true);
        if (auto* navigation = navigationController()) {
            navigation->navigationBar()->setBarStyle(static_cast<ui::BarStyle>(prevNavBarStyle_));
        }
    } else {
        // The carousel keeps the translucent bars; they are restored when this screen later
        // disappears without pushing one.
        isPushingCarousel_ = false;
    }
}

// Gives the same rule as the mask below; change both together.
bool JXKMediaThumbnailsViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const {
    return ui::isPad() || orientation != ui::InterfaceOrientation::PortraitUpsideDown;
}

ui::InterfaceOrientationMask JXKMediaThumbnailsViewController::supportedInterfaceOrientations() const {
    return ui::isPad() ? ui::kInterfaceOrientationMaskAll : ui::kInterfaceOrientationMaskAllButUpsideDown;
}

void JXKMediaThumbnailsViewController::willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                                                 double duration) {
    ui::ViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
    if (hasTopPadding_ && thumbnailsView_) thumbnailsView_->setTopPadding(topPadding_());
}

void JXKMediaThumbnailsViewController::attachHandlersToThumbnailsView(JXKMediaThumbnailsView& thumbnails) {
    // The controller owns the view and the view owns this handler, so a strong capture would form
    // a cycle.
    auto weak = weakAs<JXKMediaThumbnailsViewController>();
    thumbnails.thumbnailSelectionHandler = [weak](long index) {
        auto self = weak.lock();
        if (!self) return;
        // Set before the push, because the push leads to `viewWillDisappear`, which reads it.
        self->isPushingCarousel_ = true;
        auto carousel = self->newCarouselViewControllerToShowMediaAssetAtIndex(index);
        if (auto* navigation = self->navigationController()) {
            navigation->pushViewController(carousel, true);
        } else {
            // Nothing was pushed, so a flag left set would make the next disappearance skip
            // restoring the bars.
            self->isPushingCarousel_ = false;
        }
    };
}

void JXKMediaThumbnailsViewController::detachHandlersFromThumbnailsView(JXKMediaThumbnailsView& thumbnails) {
    thumbnails.thumbnailSelectionHandler = nullptr;
}

std::shared_ptr<JXKMediaCarouselViewController> JXKMediaThumbnailsViewController::newCarouselViewControllerToShowMediaAssetAtIndex(
    long index) {
    // The carousel does not keep this controller alive; if it is gone when the callback runs, the
    // carousel is left unconfigured.
    auto weak = weakAs<JXKMediaThumbnailsViewController>();
    return JXKMediaCarouselViewController::initWithNibName("", "", [weak, index](JXKMediaCarouselViewController& carousel) {
        if (auto self = weak.lock()) self->configureCarouselViewController(carousel, index);
    });
}

void JXKMediaThumbnailsViewController::configureCarouselViewController(JXKMediaCarouselViewController& carousel, long index) {
    const auto& pages = carousel.carouselView();
    if (pages && thumbnailsView_) {
        // The assets go in before the scroll, since the index is a position in this list.
        pages->setMediaAssets(thumbnailsView_->mediaAssets());
        // The thumbnails seen in the grid show at once as the pages' placeholders.
        pages->thumbnailsFetcher()->setCache(thumbnailsView_->thumbnailsFetcher()->cache());
        pages->scrollToMediaAssetAtIndex(index, false);
    }
    carousel.updateTitle();
    // Runs last, so it can override anything set above, including the title.
    if (carouselConfigurator) carouselConfigurator(carousel, index);
}

cg::Float JXKMediaThumbnailsViewController::topPadding_() const {
    return JXKMediaGalleryUtils_::heightOfBarsAbove(navigationController());
}
