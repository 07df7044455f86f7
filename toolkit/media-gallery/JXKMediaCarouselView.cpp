/*
 * Shows a list of media as full-width pages of a horizontal paging grid and loads the medium of
 * the page in view. Loading has two passes: a cell being configured tries memory only and falls
 * back to a spinner and thumbnail, then loadCurrentMedia_ does the full load once a scroll ends
 * or, after a jump, once the grid has laid out. Results come back through callbacks that hold the
 * cell weakly and check that it still shows the same asset. loadedMediaIndexes_ records finished
 * pages and decides whether photos may zoom.
 */
#include "toolkit/media-gallery/JXKMediaCarouselView.h"

#include <algorithm>
#include <cmath>

#include "platform/services/MoviePlayerController.h"
#include "platform/ui/Screen.h"
#include "toolkit/grid/JXKGridCellOptions.h"
#include "toolkit/grid/JXKGridCellSize.h"
#include "toolkit/grid/JXKGridView.h"
#include "toolkit/media-gallery/JXKMediaCarouselCellView_.h"
#include "toolkit/media-gallery/JXKMediaGalleryImageFetcher_.h"
#include "toolkit/media-gallery/JXKMediaGalleryUtils_.h"
#include "toolkit/stream-extractor/QVYouTubeExtractor.h"
#include "toolkit/utilities/JXK.h"

namespace {

using Cell = std::shared_ptr<JXKMediaCarouselCellView_>;

// A starting frame only: the size handler given to the grid answers with the whole container for a
// page.
constexpr cg::Rect kNewCellFrame{0, 0, 200, 200};

// Callers choose how strict the test is. A scale of 1.00005 still counts as unzoomed for the
// overlay (0.0001) but not for placing the image (0.00001).
bool isScaleOne(cg::Float scale, cg::Float tolerance) { return std::fabs(scale - 1) <= tolerance; }

}  // namespace

// Set-up runs after make_shared because the grid's handlers capture a weak pointer to the
// carousel, which does not exist while the constructor is running.
std::shared_ptr<JXKMediaCarouselView> JXKMediaCarouselView::initWithFrame(cg::Rect frame) {
    auto view = std::make_shared<JXKMediaCarouselView>(Made_{}, frame);
    view->commonInitialization_();
    return view;
}

JXKMediaCarouselView::JXKMediaCarouselView(Made_, cg::Rect frame) : ui::View(frame) {}

// Sources of callbacks are silenced first (fetchers, grid handlers, extractor), and only then are
// the cells emptied, so nothing can refill a page while it is being cleaned.
JXKMediaCarouselView::~JXKMediaCarouselView() {
    for (auto* fetcher : {thumbnailsFetcher_.get(), imagesFetcher_.get()}) JXKMediaGalleryImageFetcher_::tearDown(fetcher);
    if (grid_) grid_->removeAllHandlers();
    if (extractor_) {
        // Dropped before cancelling, so that no result can be delivered whatever cancel does.
        extractor_->setCompletionHandler(nullptr);
        extractor_->cancel();
    }
    if (!grid_) return;
    // Players stop and pages empty; the extractor is already gone.
    for (const auto& views : {grid_->visibleViews(), grid_->enqueuedViews()}) {
        if (!views) continue;
        // Enqueued cells are visited as well as visible ones, since the grid may be kept alive
        // elsewhere and its recycled cells would keep their images and players.
        for (const auto& view : *views) {
            auto cell = std::dynamic_pointer_cast<JXKMediaCarouselCellView_>(view);
            if (!cell) continue;
            cell->imageView()->setImage(nullptr);
            if (auto player = std::dynamic_pointer_cast<JXKMediaCarouselPlayerCellView_>(cell)) player->cleanup();
        }
    }
}

void JXKMediaCarouselView::commonInitialization_() {
    grid_ = std::make_shared<JXKGridView>(gridFrame_());
    // A page is as large as the grid itself, so one paging step moves by exactly one medium;
    // currentMediaAssetIndex relies on this when it divides by the grid's width.
    grid_->setCellSize(JXKGridCellSize::initWithSizeHandler([](cg::Size container) { return container; }));
    grid_->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
    // Takes over a colour set before the grid existed; later changes go through
    // setBackgroundColor.
    grid_->setBackgroundColor(backgroundColor());
    grid_->setDirection(JXKGridDirectionHorizontal);
    grid_->setPagingEnabled(true);
    grid_->setShowsVerticalScrollIndicator(false);
    grid_->setShowsHorizontalScrollIndicator(false);
    grid_->setDetectsDoubleTapGesture(true);
    grid_->setDetectsLongPressGesture(false);
    overlayViewInsets_ = {};
    attachGridHandlers_();
    addSubview(grid_);
}

// The grid is owned by the carousel and keeps these closures, so they hold the carousel weakly; a
// strong capture would keep both alive for ever. Each handler that needs the carousel copes with
// its being gone.
void JXKMediaCarouselView::attachGridHandlers_() {
    auto weak = weakAs<JXKMediaCarouselView>();
    grid_->didLayoutSubviewsHandler = [weak] {
        auto self = weak.lock();
        if (!self || !self->needsLoadingVisibleMedias_) return;
        // Cleared before loading, so a layout set off by the load itself does not start a second
        // one.
        self->needsLoadingVisibleMedias_ = false;
        self->loadCurrentMedia_();
    };
    grid_->cellCreationHandler = [weak](long index) -> std::shared_ptr<ui::View> {
        auto self = weak.lock();
        if (!self) return nullptr;
        auto asset = JXK::array(self->mediaAssets_, index);
        auto cell = self->createOrDequeueCellForMediaAsset_(asset);
        self->configureCellView_(cell, asset, index);
        return cell;
    };
    grid_->cellEnqueuedHandler = [weak](const std::shared_ptr<ui::View>& view, long index) {
        auto self = weak.lock();
        auto cell = std::dynamic_pointer_cast<JXKMediaCarouselCellView_>(view);
        if (self && cell) self->cleanHiddenCell_(cell, index);
    };
    grid_->cellOptionsHandler = [weak](long index) -> std::shared_ptr<JXKGridCellOptions> {
        auto self = weak.lock();
        if (!self) return nullptr;
        // A page not yet loaded gets no zoom range, so a thumbnail cannot be zoomed;
        // didLoadMediaAsset_ sets the options again when the photo is there.
        return self->cellOptionsForMediaAsset_(JXK::array(self->mediaAssets_, index), self->isLoadedMediaAssetAtIndex_(index));
    };
    grid_->scrollHandler = [weak] {
        auto self = weak.lock();
        if (!self) return;
        // Swallows the single scroll event made by a jump from scrollToMediaAssetAtIndex, so the
        // owner's scrollHandler does not hear of it.
        if (self->notAnimatedScrolling_) {
            self->notAnimatedScrolling_ = false;
            return;
        }
        if (self->scrollHandler) self->scrollHandler();
    };
    grid_->scrollCompletionHandler = [weak](JXKGridScrollKind) {
        if (auto self = weak.lock()) self->didScrollToMediaAssetAtIndex(self->currentMediaAssetIndex(), true);
    };
    grid_->cellTappedHandler = [weak](long index) {
        if (auto self = weak.lock()) self->didTapMediaAssetAtIndex(index);
    };
    grid_->cellZoomHandler = [weak](const std::shared_ptr<ui::View>&, ui::View*, long index, cg::Float scale) {
        auto self = weak.lock();
        if (!self) return;
        if (self->mediaAssetZoomedHandler) self->mediaAssetZoomedHandler(index, scale);
        // Zooming in hides a visible overlay, and coming back to scale 1 shows a hidden one. While
        // the page stays zoomed with the overlay hidden, nothing changes.
        self->toggleOverlayAfterUserTouch_(index);
    };
    grid_->cellZoomViewHandler = [](const std::shared_ptr<ui::View>& view, long) -> ui::View* {
        auto* cell = dynamic_cast<JXKMediaCarouselCellView_*>(view.get());
        return cell ? cell->imageView().get() : nullptr;
    };
    // At scale 1 the fitted frame is used. When zoomed, the image is centred in the page without
    // its gap, then moved right by half the gap: with bounds 340 wide and an offset of 20 it is
    // centred in 320 and shifted by 10.
    grid_->cellZoomedViewFrameHandler = [weak](const std::shared_ptr<ui::View>& view, ui::View* zoomed, long, cg::Float scale,
                                               cg::Size boundsSize) -> cg::Rect {
        auto self = weak.lock();
        auto* cell = dynamic_cast<JXKMediaCarouselCellView_*>(view.get());
        if (!cell) return zoomed ? zoomed->frame() : cg::kRectZero;
        if (!self || isScaleOne(scale, 0.00001f) || !zoomed) return cell->centeredImageFrame();
        const cg::Float offset = self->mediaOffset_;
        cg::Rect frame = JXKGridView::centeredZoomedViewFrame(zoomed->frame(), {boundsSize.width - offset, boundsSize.height});
        return frame.offsetBy(offset / 2, 0);
    };
    // Adds the gap to the zoomed width so that both edges of the medium can be scrolled clear of
    // it: an image 640 wide with an offset of 20 gives a content width of 660, 10 spare on each
    // side.
    grid_->cellZoomedViewContentSizeHandler = [weak](const std::shared_ptr<ui::View>&, ui::View* zoomed, long, cg::Float,
                                                     cg::Size boundsSize) -> cg::Size {
        auto self = weak.lock();
        const cg::Size size = zoomed ? zoomed->frame().size : boundsSize;
        return {size.width + (self ? self->mediaOffset_ : 0), size.height};
    };
    grid_->cellDidLayoutSubviewsHandler = [weak](const std::shared_ptr<ui::View>& view, long index) {
        auto self = weak.lock();
        auto cell = std::dynamic_pointer_cast<JXKMediaCarouselCellView_>(view);
        // Left alone while zoomed, when the image's frame comes from cellZoomedViewFrameHandler
        // instead.
        if (self && cell && isScaleOne(self->grid_->zoomScaleOfCellAtIndex(index), 0.00001f)) cell->centerImage();
    };
}

// --- Public operations ---------------------------------------------------------------------------

void JXKMediaCarouselView::setMediaAssets(JXKMediaAssetList assets) {
    // An equal list changes nothing, not even the cell count. Loaded marks are kept by index and
    // are not cleared here; reloadMedias does that.
    if (assets == mediaAssets_) return;
    mediaAssets_ = std::move(assets);
    grid_->setNumberOfCells(static_cast<long>(mediaAssets_.size()));
}

// Starts every page afresh. The fetcher members are read directly rather than through their
// getters, so a fetcher that was never needed is not made just to be cancelled.
void JXKMediaCarouselView::reloadMedias() {
    if (thumbnailsFetcher_) thumbnailsFetcher_->cancelAllLoads();
    if (imagesFetcher_) {
        if (purgesImagesMemoryCacheWhenReloading_) imagesFetcher_->cache()->cleanMemoryCache();
        imagesFetcher_->cancelAllLoads();
    }
    // Must come before reloadData: configureCellView_ skips loading for an index still marked as
    // loaded, which would leave the new cell without image or spinner.
    loadedMediaIndexes_.clear();
    grid_->reloadData();
    loadCurrentMedia_();
}

// Rounds the scroll position down to a page: with a grid 340 wide, an offset of 680 gives page 2
// and 500 gives page 1, until the next page is fully reached.
long JXKMediaCarouselView::currentMediaAssetIndex() const {
    const cg::Float width = grid_->bounds().width();
    // Before the first layout the grid has no width: no page is in view.
    if (!(width > 0)) return JXKMediaAssetIndexNotFound;
    const double page = std::floor(grid_->contentOffset().x / width);
    // A pull before the first page gives a negative page, and one at or past the count has no
    // asset; both count as no page. Written as a negated comparison so that a NaN is caught too,
    // before the cast to long.
    if (!(page >= 0) || page >= static_cast<double>(mediaAssets_.size())) return JXKMediaAssetIndexNotFound;
    return static_cast<long>(page);
}

// An index out of range is ignored. An animated scroll finishes later through the grid's
// scrollCompletionHandler; a jump is finished here at once.
void JXKMediaCarouselView::scrollToMediaAssetAtIndex(long index, bool animated) {
    if (index < 0 || index >= static_cast<long>(mediaAssets_.size())) return;
    // Set before the grid moves, because its scroll handler may run inside the call below.
    notAnimatedScrolling_ = !animated;
    const cg::Point before = grid_->contentOffset();
    grid_->scrollToCellAtIndex(index, JXKGridScrollPositionHead, animated);
    // A jump to where the grid already is makes no scroll event to swallow.
    if (!animated && grid_->contentOffset() == before) notAnimatedScrolling_ = false;
    if (!animated) didScrollToMediaAssetAtIndex(index, false);
}

void JXKMediaCarouselView::didTapMediaAssetAtIndex(long index) {
    // The owner hears of the tap before the overlay changes, so a handler that reads the overlay's
    // state sees the old one.
    if (mediaAssetTappedHandler) mediaAssetTappedHandler(index);
    toggleOverlayAfterUserTouch_(index);
}

// Showing needs a page at scale 1, while hiding needs a page that exists and is not a web view. A
// hidden overlay on a zoomed page meets neither condition and stays hidden.
void JXKMediaCarouselView::toggleOverlayAfterUserTouch_(long index) {
    if (!togglesOverlayViewOnUserTouch_) return;
    if (shouldShowOverlayViewAtIndex(index)) {
        setOverlayViewHidden(false, true);
    } else if (!overlayViewHidden_ && canHideOverlayViewAtIndex(index)) {
        setOverlayViewHidden(true, true);
    }
}

// After an animated scroll the page's cell is there and can load at once. After a jump the grid
// may not have made it yet, so the load waits for the grid's next layout, and
// scrollCompletionHandler is not called.
void JXKMediaCarouselView::didScrollToMediaAssetAtIndex(long index, bool animated) {
    if (animated) {
        loadCurrentMedia_();
        if (scrollCompletionHandler) scrollCompletionHandler();
    } else {
        needsLoadingVisibleMedias_ = true;
        setNeedsLayout();
        grid_->setNeedsLayout();
    }
    // Also true when the index has no cell yet, so a jump to a page still to be made brings the
    // overlay back.
    if (!canHideOverlayViewAtIndex(index)) setOverlayViewHidden(false, animated);
}

// Answers whether a hidden overlay should come back, so it is false when the overlay is already
// visible.
bool JXKMediaCarouselView::shouldShowOverlayViewAtIndex(long index) const {
    return isScaleOne(grid_->zoomScaleOfCellAtIndex(index), 0.0001f) && overlayViewHidden_;
}

// A page playing through its web view keeps its overlay. The web view also turns off the cell's
// own tap detection, so a hidden overlay could not be tapped back.
bool JXKMediaCarouselView::canHideOverlayViewAtIndex(long index) const {
    auto cell = cellAtIndex_(index);
    if (!cell) return false;
    auto page = std::dynamic_pointer_cast<JXKMediaCarouselYouTubeCellView_>(cell);
    return !(page && page->usingWebView());
}

// Only the page in view changes at once; other cells take the stored state when configureCellView_
// prepares them.
void JXKMediaCarouselView::setOverlayViewHidden(bool hidden, bool animated) {
    overlayViewHidden_ = hidden;
    if (auto cell = cellAtIndex_(currentMediaAssetIndex())) cell->setOverlayViewHidden(hidden, animated);
}

void JXKMediaCarouselView::setOverlayViewInsets(cg::EdgeInsets insets, bool animated) {
    if (insets == overlayViewInsets_) return;
    overlayViewInsets_ = insets;
    // The cell gets the sum of these insets and half the gap, not the bare value, because the cell
    // is wider than the visible medium.
    if (auto cell = cellAtIndex_(currentMediaAssetIndex())) cell->setOverlayViewInsets(cellOverlayViewInsets_(), animated);
}

void JXKMediaCarouselView::setMediaOffset(cg::Float offset) {
    if (offset == mediaOffset_) return;
    mediaOffset_ = offset;
    grid_->setFrame(gridFrame_());
}

void JXKMediaCarouselView::setBackgroundColor(std::optional<cg::Color> color) {
    ui::View::setBackgroundColor(color);
    // The grid is missing until commonInitialization_ has run.
    if (grid_) grid_->setBackgroundColor(color);
}

void JXKMediaCarouselView::layoutSubviews() {
    ui::View::layoutSubviews();
    // The grid resizes with the carousel; its own layout (in the same pass) loads a pending medium.
    if (needsLoadingVisibleMedias_) grid_->setNeedsLayout();
}

// --- Fetchers ------------------------------------------------------------------------------------

std::shared_ptr<JXKMediaGalleryImageFetcher_> JXKMediaCarouselView::makeFetcher_() {
    auto weak = weakAs<JXKMediaCarouselView>();
    // Tells the fetcher whether an asset is on screen; once the carousel is gone the answer is no.
    return JXKMediaGalleryImageFetcher_::fetcherForAssetsOnScreen([weak](const JXKMediaAsset& asset) {
        auto self = weak.lock();
        return self && JXKMediaGalleryUtils_::isVisibleMediaAsset(asset, self->mediaAssets_, *self->grid_);
    });
}

// Made on first use and then shared by all thumbnails. It keeps the default reporting and size,
// unlike the fetcher for full photos.
const std::shared_ptr<JXKImageFetcher>& JXKMediaCarouselView::thumbnailsFetcher() {
    if (!thumbnailsFetcher_) thumbnailsFetcher_ = makeFetcher_();
    return thumbnailsFetcher_;
}

const std::shared_ptr<JXKImageFetcher>& JXKMediaCarouselView::imagesFetcher() {
    if (!imagesFetcher_) {
        auto fetcher = makeFetcher_();
        // A full photo whose download fails (reset, cut short, timed out) says so as one that came
        // as no picture does, instead of a spinner turning until the next swipe.
        fetcher->setReportsFailedDownloads(true);
        // A photo fills the screen at most, in either orientation.
        const cg::Rect screen = ui::Screen::mainScreen().bounds();
        // The longer side is used both ways, so a rotation needs no new decode: a 320 by 480
        // screen gives 480 by 480.
        const cg::Float side = std::max(screen.width(), screen.height());
        fetcher->setDisplaySize(cg::Size{side, side});
        imagesFetcher_ = std::move(fetcher);
    }
    return imagesFetcher_;
}

// --- Geometry ------------------------------------------------------------------------------------

cg::Rect JXKMediaCarouselView::gridFrame_() const {
    const cg::Rect b = bounds();
    return cg::Rect(b.origin.x - mediaOffset_ / 2, b.origin.y, b.width() + mediaOffset_, b.height());
}

cg::EdgeInsets JXKMediaCarouselView::cellViewInsets_() const { return {0, mediaOffset_ / 2, 0, mediaOffset_ / 2}; }

cg::EdgeInsets JXKMediaCarouselView::cellOverlayViewInsets_() const {
    const cg::EdgeInsets cell = cellViewInsets_();
    return {cell.top + overlayViewInsets_.top, cell.left + overlayViewInsets_.left, cell.bottom + overlayViewInsets_.bottom,
            cell.right + overlayViewInsets_.right};
}

std::shared_ptr<JXKGridCellOptions> JXKMediaCarouselView::cellOptionsForMediaAsset_(const std::shared_ptr<JXKMediaAsset>& asset,
                                                                                    bool permitsZoomIfRequested) const {
    auto options = std::make_shared<JXKGridCellOptions>();
    options->setShowsVerticalScrollIndicator(false);
    options->setShowsHorizontalScrollIndicator(false);
    options->setScrollIndicatorInsets({0, mediaOffset_ / 2, 0, mediaOffset_ / 2});
    // Only photos get a zoom range, and only when the caller allows it; other pages keep the
    // default scales of the options.
    if (permitsZoomIfRequested && asset && asset->mediaKind() == JXKMediaAssetKindImage) {
        options->setMinimumZoomScale(imageMinimumZoomScale_);
        options->setMaximumZoomScale(imageMaximumZoomScale_);
    }
    return options;
}

// --- Cells ---------------------------------------------------------------------------------------

std::shared_ptr<JXKMediaCarouselCellView_> JXKMediaCarouselView::cellAtIndex_(long index) const {
    if (index == JXKMediaAssetIndexNotFound) return nullptr;
    return std::dynamic_pointer_cast<JXKMediaCarouselCellView_>(grid_->cellViewAtIndex(index));
}

// Picks the cell class by kind and reuses a recycled one of that class if the grid has one. A null
// asset or an unknown kind gets the plain base cell.
Cell JXKMediaCarouselView::createOrDequeueCellForMediaAsset_(const std::shared_ptr<JXKMediaAsset>& asset) {
    const JXKMediaAssetKind kind = asset ? asset->mediaKind() : JXKMediaAssetKindNone;
    // The pointer argument only carries the class to the template and is never read, hence the
    // null pointers below.
    auto dequeue = [this]<class T>(T*) -> Cell {
        // Equals the identifier given to new cells, so a photo page cannot come back as a player
        // page.
        const std::string identifier = T::staticClassName();
        if (auto cell = std::dynamic_pointer_cast<T>(grid_->dequeueViewWithIdentifier(identifier))) return cell;
        return JXKMediaCarouselCellView_::initWithFrame<T>(kNewCellFrame, identifier);
    };
    switch (kind) {
        case JXKMediaAssetKindImage: return dequeue(static_cast<JXKMediaCarouselImageCellView_*>(nullptr));
        case JXKMediaAssetKindVideo:
        case JXKMediaAssetKindAudio: return dequeue(static_cast<JXKMediaCarouselPlayerCellView_*>(nullptr));
        case JXKMediaAssetKindYouTubeVideo: return dequeue(static_cast<JXKMediaCarouselYouTubeCellView_*>(nullptr));
        default: return dequeue(static_cast<JXKMediaCarouselCellView_*>(nullptr));
    }
}

// Resets whatever a recycled cell may still carry, then makes the memory-only attempt. The asset
// must be set before loading, since the callbacks compare it to see whether the cell is still
// theirs.
void JXKMediaCarouselView::configureCellView_(const Cell& cell, const std::shared_ptr<JXKMediaAsset>& asset, long index) {
    cell->setBackgroundColor(backgroundColor());
    cell->setInsets(cellViewInsets_());
    cell->setMediaAsset(asset);
    cell->setOverlayViewHidden(overlayViewHidden_, false);
    cell->setOverlayViewInsets(cellOverlayViewInsets_(), false);
    cell->setCaptionText(asset ? asset->mediaCaption() : std::nullopt);
    cell->setLoadingFailureText(std::nullopt);
    if (auto player = std::dynamic_pointer_cast<JXKMediaCarouselPlayerCellView_>(cell)) {
        auto weak = weakAs<JXKMediaCarouselView>();
        std::weak_ptr<JXKMediaCarouselPlayerCellView_> weakCell = player;
        // Looks the asset up at the time of the tap instead of keeping the index, which would go
        // stale if the list changed. For an asset listed more than once, the first index found is
        // reported, whichever copy was tapped.
        player->tapHandler = [weak, weakCell] {
            auto self = weak.lock();
            auto tapped = weakCell.lock();
            if (!self || !tapped || !tapped->mediaAsset()) return;
            auto indexes = JXKMediaGalleryUtils_::indexesOfMediaAsset(*tapped->mediaAsset(), self->mediaAssets_);
            if (!indexes.empty()) self->didTapMediaAssetAtIndex(*indexes.begin());
        };
    }
    if (!asset || isLoadedMediaAssetAtIndex_(index)) return;
    loadMediaForMediaAsset_(asset, index, true, cell);
    // A photo in memory, or one supplied by the owner, may have been marked as loaded during the
    // call above and then needs neither spinner nor thumbnail. Videos, audios and YouTube pages do
    // nothing in a memory-only pass, so they get both.
    if (!isLoadedMediaAssetAtIndex_(index)) {
        cell->activityIndicator()->startAnimating();
        configureThumbnailInCell_(cell, asset, index);
    }
}

void JXKMediaCarouselView::cleanHiddenCell_(const Cell& cell, long index) {
    cell->imageView()->setImage(nullptr);
    if (auto player = std::dynamic_pointer_cast<JXKMediaCarouselPlayerCellView_>(cell)) player->cleanup();
    if (std::dynamic_pointer_cast<JXKMediaCarouselYouTubeCellView_>(cell) && extractor_) {
        bool pageStillVisible = false;
        if (auto visible = grid_->visibleViews()) {
            for (const auto& view : *visible) {
                // The cell being hidden may still be in the grid's visible list and must not count
                // as a reason to keep the extractor.
                if (view != cell && std::dynamic_pointer_cast<JXKMediaCarouselYouTubeCellView_>(view)) pageStillVisible = true;
            }
        }
        if (!pageStillVisible) {
            extractor_->setCompletionHandler(nullptr);
            extractor_->cancel();
            // Forgetting the extractor also forgets its address; otherwise a return to the same
            // page would look as if it were already running or done, and nothing would load.
            extractor_ = nullptr;
        }
    }
    // Its image or player is gone, so the page has to load again when it comes back.
    loadedMediaIndexes_.erase(index);
}

void JXKMediaCarouselView::configureThumbnailInCell_(const Cell& cell, const std::shared_ptr<JXKMediaAsset>& asset, long index) {
    // Removes the previous asset's picture from a recycled cell in case no thumbnail is found.
    cell->setCenteredImage(nullptr);
    loadThumbnailForMediaAsset_(asset, index, cell);
}

void JXKMediaCarouselView::loadThumbnailForMediaAsset_(const std::shared_ptr<JXKMediaAsset>& asset, long, const Cell& cell) {
    // Separates "the owner supplies no thumbnail" from "the owner supplies an empty one": the
    // latter clears the image and stops the search.
    bool provided = false;
    auto own = JXKMediaGalleryUtils_::userProvidedThumbnailForMediaAsset(*asset, &provided);
    if (provided) {
        cell->setCenteredImage(own.value_or(nullptr));
        return;
    }
    std::weak_ptr<JXKMediaCarouselCellView_> weakCell = cell;
    // Asks the memory cache only; a thumbnail is not downloaded for this.
    thumbnailsFetcher()->loadImageForURL(JXKMediaGalleryUtils_::thumbnailURLForMediaAsset(*asset),
                                         JXKImageFetcherSearchDomainMemoryCache, 0, nullptr,
                                         [weakCell, asset](const std::shared_ptr<cg::Image>& image, JXKImageFetcherSearchDomain) {
                                             // A memory answer comes at once; the cell still shows the asset.
                                             auto target = weakCell.lock();
                                             if (target && target->mediaAsset() == asset) target->setCenteredImage(image);
                                         });
}

// With onlyFromMemory set, only photos can do anything; players and extractions start just for the
// page in view, through loadCurrentMedia_.
void JXKMediaCarouselView::loadMediaForMediaAsset_(const std::shared_ptr<JXKMediaAsset>& asset, long index, bool onlyFromMemory,
                                                   const Cell& cell) {
    switch (asset->mediaKind()) {
        case JXKMediaAssetKindImage: loadFullImageForMediaImageAsset_(asset, onlyFromMemory, index, cell); return;
        case JXKMediaAssetKindVideo:
        case JXKMediaAssetKindAudio: {
            auto player = std::dynamic_pointer_cast<JXKMediaCarouselPlayerCellView_>(cell);
            auto url = asset->mediaURL();
            if (onlyFromMemory || !url || !player) return;
            player->imageView()->setImage(nullptr);
            // Has to precede the next line: the cell makes its player on first use, and until then
            // moviePlayer() is null.
            player->setMediaURL(url, asset->mediaKind());
            player->moviePlayer()->setShouldAutoplay(autoplaysMedias_);
            didLoadMediaAsset_(asset, index, cell);
            return;
        }
        case JXKMediaAssetKindYouTubeVideo: {
            auto page = asset->mediaURL();
            if (onlyFromMemory || !page || !std::dynamic_pointer_cast<JXKMediaCarouselYouTubeCellView_>(cell)) return;
            if (extractor_ && extractor_->youTubeURL() == page) return;  // running or done
            if (extractor_) {
                // One extractor serves all YouTube pages, so asking for another page gives up the
                // one in progress.
                extractor_->cancel();
            } else {
                extractor_ = std::make_shared<QVYouTubeExtractor>();
            }
            auto weak = weakAs<JXKMediaCarouselView>();
            std::weak_ptr<JXKMediaCarouselCellView_> weakCell = cell;
            extractor_->setCompletionHandler([weak, weakCell, asset, index, page](const std::optional<ns::URL>& stream,
                                                                                  const std::optional<ns::Error>&) {
                auto self = weak.lock();
                auto target = std::dynamic_pointer_cast<JXKMediaCarouselYouTubeCellView_>(weakCell.lock());
                // A cell that shows another asset by now drops the result.
                if (!self || !target || target->mediaAsset() != asset) return;
                // Without a stream the page itself is embedded. This is settled before
                // didLoadMediaAsset_, which looks at usingWebView to decide whether the overlay
                // must be visible.
                if (stream) {
                    target->setMediaURL(stream, false);
                } else {
                    target->setMediaURL(page, true);
                }
                self->didLoadMediaAsset_(asset, index, target);
            });
            extractor_->setYouTubeURL(page);
            extractor_->start();
            return;
        }
        default: return;
    }
}

void JXKMediaCarouselView::loadFullImageForMediaImageAsset_(const std::shared_ptr<JXKMediaAsset>& asset, bool onlyFromMemory,
                                                            long index, const Cell& cell) {
    bool provided = false;
    auto own = JXKMediaGalleryUtils_::userProvidedFullImageForMediaImageAsset(*asset, &provided);
    // An image from the owner counts as loaded even in the memory-only pass, and even when it is
    // nil.
    if (provided) {
        cell->setCenteredImage(own.value_or(nullptr));
        didLoadMediaAsset_(asset, index, cell);
        return;
    }
    auto url = JXKMediaGalleryUtils_::fullImageURLForMediaImageAsset(*asset);
    if (!url) return;
    const bool everywhere = !onlyFromMemory;
    // The memory-only pass leaves out the file cache as well as the wider domains, while the cache
    // locations below are the same for both passes.
    const auto domains = JXKMediaGalleryUtils_::fullImageSearchDomainsForMediaImageAsset(
        *asset, usesImageMemoryCache_, usesImageFileCache_ && everywhere, everywhere, everywhere);
    const auto locations =
        JXKMediaGalleryUtils_::fullImageCacheLocationsForMediaImageAsset(*asset, usesImageMemoryCache_, usesImageFileCache_);
    std::shared_ptr<JXKURLConnection> connection;
    if (everywhere) {
        // Another try at a page that failed: the spinner again instead of the failure.
        if (!cell->loadingFailureLabel()->isHidden()) {
            cell->setLoadingFailureText(std::nullopt);
            cell->activityIndicator()->startAnimating();
        }
        connection = JXKMediaGalleryImageFetcher_::connectionForMediaAsset(
            asset, *url, imageConnectionHandler ? imageConnectionHandler(asset, index) : nullptr);
    }
    // Held weakly: a carousel that is gone has cancelled its downloads and has no page to fill.
    auto weak = weakAs<JXKMediaCarouselView>();
    std::weak_ptr<JXKMediaCarouselCellView_> weakCell = cell;
    imagesFetcher()->loadImageForURL(
        url, domains, locations, connection,
        [weak, weakCell, asset, index](const std::shared_ptr<cg::Image>& image, JXKImageFetcherSearchDomain domain) {
            auto self = weak.lock();
            if (!self) return;
            auto target = weakCell.lock();
            // The page may have been recycled and made again during the download, so the cell now
            // at the index gets a chance, provided it shows the same asset.
            if (!target || target->mediaAsset() != asset) target = self->cellAtIndex_(index);
            if (!target || target->mediaAsset() != asset) return;
            target->setCenteredImage(image);
            // No image from the memory cache is an ordinary miss and stays silent; only a remote
            // or file answer without an image is shown as a failure.
            if (image) {
                self->didLoadMediaAsset_(asset, index, target);
            } else if (domain == JXKImageFetcherSearchDomainRemote || domain == JXKImageFetcherSearchDomainFile) {
                // The photo's download failed, or it came and is no picture (an error page, a bomb,
                // damaged bytes): said instead of a spinner that would turn for ever.
                target->setLoadingFailureText(JXKMediaGalleryUtils_::localizedStringForKey(
                    "MEDIA_ASSET_LOADING_FAILED", "The photo could not be loaded."));
            }
        });
}

// The common end of every successful load. A photo may zoom from here on, and a page that turned
// out to be a web view gets its overlay back.
void JXKMediaCarouselView::didLoadMediaAsset_(const std::shared_ptr<JXKMediaAsset>& asset, long index, const Cell& cell) {
    loadedMediaIndexes_.insert(index);
    cell->activityIndicator()->stopAnimating();
    if (asset->mediaKind() == JXKMediaAssetKindImage) grid_->setOptions(cellOptionsForMediaAsset_(asset, true), index);
    if (!canHideOverlayViewAtIndex(index)) setOverlayViewHidden(false, true);
    if (mediaAssetDisplayedHandler) mediaAssetDisplayedHandler(asset, index);
}

// The one place that asks for a full load. It does nothing while no page is in view or its cell
// does not exist yet.
void JXKMediaCarouselView::loadCurrentMedia_() {
    const long index = currentMediaAssetIndex();
    if (index == JXKMediaAssetIndexNotFound) return;
    auto cell = cellAtIndex_(index);
    if (cell && cell->mediaAsset()) loadMediaForMediaAsset_(cell->mediaAsset(), index, false, cell);
}
