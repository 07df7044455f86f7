/*
 * Shows a list of assets as a grid of thumbnails with an optional counting footer. The grid asks
 * for cells through handlers; a new or recycled cell first gets only what memory holds. The full
 * load, from caches, files and network, runs for the visible cells when a scroll ends, on a
 * reload, or after the layout that follows a jump without animation. A loaded picture reaches a
 * cell only if it still shows the asset asked for. The handlers share the asset list, the selected
 * index and the needs-loading flag with the public methods.
 */
#include "toolkit/media-gallery/JXKMediaThumbnailsView.h"

#include <cmath>

#include "platform/dispatch/Queue.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/Nib.h"
#include "toolkit/grid/JXKGridView.h"
#include "toolkit/media-gallery/JXKMediaGalleryImageFetcher_.h"
#include "toolkit/media-gallery/JXKMediaGalleryUtils_.h"
#include "toolkit/media-gallery/JXKMediaThumbnailView_.h"
#include "toolkit/media-gallery/JXKMediaThumbnailsCountView_.h"
#include "toolkit/utilities/JXK.h"

namespace {

constexpr double kHighlightDelay = 0.1;

// Null when the file is not found or cannot be read. The printed name is what the cell's describe
// shows in brackets.
std::shared_ptr<cg::Image> badgeImage(const char* fileName, const char* printedName) {
    auto url = JXK::URLForImageFileNamed(fileName, JXKMediaGalleryUtils_::frameworkBundle());
    if (!url) return nullptr;
    auto image = cg::Image::imageWithContentsOfFile(url->path());
    if (image) ui::setNameOfImage(image, printedName);
    return image;
}

// -1 stands for an asset that is neither video nor audio; configureThumbnailCellBottomView_ uses
// the same number when there is no asset at all.
double durationOf(const JXKMediaAsset& asset) {
    if (auto* video = dynamic_cast<const JXKMediaVideoAsset*>(&asset)) return video->mediaDuration();
    if (auto* audio = dynamic_cast<const JXKMediaAudioAsset*>(&asset)) return audio->mediaDuration();
    return -1;
}

}  // namespace

std::shared_ptr<JXKMediaThumbnailsView> JXKMediaThumbnailsView::initWithFrame(cg::Rect frame) {
    auto view = std::make_shared<JXKMediaThumbnailsView>(Made_{}, frame);
    // Runs after make_shared and not in the constructor, because the grid handlers need a weak
    // reference to the view, which exists only once a shared pointer owns it.
    view->commonInitialization_();
    return view;
}

JXKMediaThumbnailsView::JXKMediaThumbnailsView(Made_, cg::Rect frame) : ui::View(frame) {}

JXKMediaThumbnailsView::~JXKMediaThumbnailsView() {
    // thumbnailsFetcher() hands the fetcher out, so it may outlive the view; its downloads and
    // veto are ended here. It is still null when nobody asked for it, which tearDown accepts.
    JXKMediaGalleryImageFetcher_::tearDown(thumbnailsFetcher_.get());
    if (grid_) grid_->removeAllHandlers();
}

void JXKMediaThumbnailsView::commonInitialization_() {
    selectedCellIndex_ = -1;
    showsSelection_ = true;
    const bool pad = ui::isPad();
    // Size and offset are set before the grid is made, since its frame and cell size are computed
    // from them. On a pad a cell measures 104 + 5 = 109 points, elsewhere 75 + 4 = 79.
    thumbnailSize_ = pad ? cg::Size{104, 104} : cg::Size{75, 75};
    thumbnailOffset_ = pad ? cg::Size{5, 5} : cg::Size{4, 4};
    grid_ = std::make_shared<JXKGridView>(gridFrameForBounds_(bounds(), thumbnailSize_, thumbnailOffset_));
    grid_->setAlwaysBounceVertical(true);
    grid_->setClipsToBounds(false);
    grid_->setBackgroundColor(backgroundColor());
    grid_->setDirection(JXKGridDirectionVertical);
    grid_->setDetectsDoubleTapGesture(false);
    grid_->setDetectsLongPressGesture(false);
    grid_->setCellSize(cellSizeWithThumbnailSize_(thumbnailSize_, thumbnailOffset_));
    displaysMediaAssetsCount_ = true;
    attachGridHandlers_();
    addSubview(grid_);
}

// The view owns the grid and the grid owns these handlers, so they hold the view weakly; a strong
// capture would keep both alive for good.
void JXKMediaThumbnailsView::attachGridHandlers_() {
    auto weak = weakAs<JXKMediaThumbnailsView>();
    grid_->didLayoutSubviewsHandler = [weak] {
        auto self = weak.lock();
        if (!self || !self->needsLoadingVisibleThumbnails_) return;
        // Cleared before loading, so that a further layout caused by the load does not start it
        // over.
        self->needsLoadingVisibleThumbnails_ = false;
        self->loadVisibleThumbnails_();
    };
    grid_->cellCreationHandler = [weak](long index) -> std::shared_ptr<ui::View> {
        auto self = weak.lock();
        if (!self) return nullptr;
        auto cell = std::dynamic_pointer_cast<JXKMediaThumbnailView_>(
            self->grid_->dequeueViewWithIdentifier(JXKMediaThumbnailView_::kRecycleIdentifier));
        if (!cell) {
            cell = self->createThumbnailCell_();
            if (!cell) return nullptr;
            cell->setRecycleIdentifier(JXKMediaThumbnailView_::kRecycleIdentifier);
        }
        auto asset = JXK::array(self->mediaAssets_, index);
        // Must come before configuring: the load started there gives its picture only to a cell
        // whose mediaAsset is the asset asked for.
        cell->setMediaAsset(asset);
        self->configureThumbnailCell_(cell, asset, index);
        return cell;
    };
    grid_->scrollHandler = [weak] {
        auto self = weak.lock();
        // Any scroll drops the highlight, so it does not travel along with a moving cell.
        if (self && self->selectedCellIndex_ != -1) self->deselectCellAtIndex_(self->selectedCellIndex_);
    };
    grid_->cellTouchedHandler = [weak](long index, const ui::Touches&) {
        auto self = weak.lock();
        if (!self || !self->showsSelection_) return;
        if (self->grid_->isDragging() || self->grid_->isDecelerating()) {
            if (self->selectedCellIndex_ != -1) self->deselectCellAtIndex_(self->selectedCellIndex_);
            return;
        }
        // The highlight waits a moment, so a touch that starts a drag highlights nothing.
        dispatch::Queue::main()->after(kHighlightDelay, [self, index] {
            // Asked again because a drag may have begun during the delay. The captured `self` is
            // strong, so the view lives at least until this has run.
            if (self->grid_->isDragging() || self->grid_->isDecelerating()) return;
            // The old highlight goes first, because selectedCellIndex_ remembers one cell only;
            // overwriting it would leave the earlier overlay showing.
            if (self->selectedCellIndex_ != -1) self->deselectCellAtIndex_(self->selectedCellIndex_);
            self->selectCellAtIndex_(index);
        });
    };
    grid_->cellTappedHandler = [weak](long index) {
        if (auto self = weak.lock()) self->didSelectMediaAssetAtIndex(index);
    };
    grid_->scrollCompletionHandler = [weak](JXKGridScrollKind) {
        // Cells that appeared during the scroll were filled from memory only; this is where their
        // missing pictures are fetched.
        if (auto self = weak.lock()) self->loadVisibleThumbnails_();
    };
}

const std::shared_ptr<JXKImageFetcher>& JXKMediaThumbnailsView::thumbnailsFetcher() {
    // Made on first use. From then on setThumbnailSize must pass size changes on, because the
    // display size is handed over only once here.
    if (!thumbnailsFetcher_) {
        auto weak = weakAs<JXKMediaThumbnailsView>();
        // The veto looks at the list and the visible cells of the moment it is asked, not of the
        // moment the load was requested, so a download whose cell has since scrolled away is
        // refused. A view that is gone refuses them all.
        thumbnailsFetcher_ = JXKMediaGalleryImageFetcher_::fetcherForAssetsOnScreen([weak](const JXKMediaAsset& asset) {
            auto self = weak.lock();
            return self && JXKMediaGalleryUtils_::isVisibleMediaAsset(asset, self->mediaAssets_, *self->grid_);
        });
        thumbnailsFetcher_->setDisplaySize(thumbnailSize_);
    }
    return thumbnailsFetcher_;
}

void JXKMediaThumbnailsView::setMediaAssets(JXKMediaAssetList assets) {
    if (assets == mediaAssets_) return;
    mediaAssets_ = std::move(assets);
    // The list is stored before the grid learns the count, because the cell creation handler reads
    // mediaAssets_ for the indexes the grid asks about.
    grid_->setNumberOfCells(static_cast<long>(mediaAssets_.size()));
    // Toggling comes before updating: the footer must exist before its text can be set, and an
    // emptied list removes it. When it stays, the update still refreshes the counts.
    toggleMediaAssetsCountViewIfNeeded_();
    updateMediaAssetsCountViewWithMediaAssets_(mediaAssets_);
}

void JXKMediaThumbnailsView::reloadThumbnails() {
    auto& fetcher = thumbnailsFetcher();
    // The cache is emptied before the grid reloads; otherwise the memory-only lookup for the new
    // cells would bring the old pictures back.
    if (purgesThumbnailsMemoryCacheWhenReloading_) fetcher->cache()->cleanMemoryCache();
    // Old loads are dropped first, so that only those started below for the visible cells remain.
    fetcher->cancelAllLoads();
    grid_->reloadData();
    loadVisibleThumbnails_();
}

void JXKMediaThumbnailsView::setThumbnailSize(cg::Size size) {
    if (size == thumbnailSize_) return;
    thumbnailSize_ = size;
    // No fetcher is made just for this: one created later takes the size from thumbnailSize_. Only
    // the size matters to it, which is why setThumbnailOffset leaves it alone.
    if (thumbnailsFetcher_) thumbnailsFetcher_->setDisplaySize(thumbnailSize_);
    grid_->setCellSize(cellSizeWithThumbnailSize_(thumbnailSize_, thumbnailOffset_));
    adjustGridView_();
}

void JXKMediaThumbnailsView::setThumbnailOffset(cg::Size offset) {
    if (offset == thumbnailOffset_) return;
    thumbnailOffset_ = offset;
    grid_->setCellSize(cellSizeWithThumbnailSize_(thumbnailSize_, thumbnailOffset_));
    adjustGridView_();
}

void JXKMediaThumbnailsView::setTopPadding(cg::Float padding) {
    if (padding == topPadding_) return;
    topPadding_ = padding;
    adjustGridView_();
}

void JXKMediaThumbnailsView::setDisplaysMediaAssetsCount(bool displays) {
    if (displays == displaysMediaAssetsCount_) return;
    displaysMediaAssetsCount_ = displays;
    toggleMediaAssetsCountViewIfNeeded_();
    updateMediaAssetsCountViewWithMediaAssets_(mediaAssets_);
}

void JXKMediaThumbnailsView::scrollToMediaAssetAtIndex(long index, bool animated) {
    // An index outside the list is ignored, so an empty list never scrolls.
    if (index < 0 || index >= static_cast<long>(mediaAssets_.size())) return;
    grid_->scrollToCellAtIndex(index, JXKGridScrollPositionHead, true, animated);
    if (!animated) {
        // The cells at the new position are settled only by the next layout, so the load is put
        // off until then through this flag. An animated scroll leaves the load to the scroll
        // completion handler.
        needsLoadingVisibleThumbnails_ = true;
        setNeedsLayout();
    }
}

void JXKMediaThumbnailsView::scrollToTopAnimated(bool animated) {
    grid_->scrollToHeadShiftingBackByHeadContentInset(true, animated);
    if (!animated) {
        // The same delayed load as in scrollToMediaAssetAtIndex.
        needsLoadingVisibleThumbnails_ = true;
        setNeedsLayout();
    }
}

long JXKMediaThumbnailsView::selectedMediaAsset() const {
    // Checked against the current list because setMediaAssets leaves selectedCellIndex_ alone:
    // with cell 5 selected and a new list of 3 assets, the answer is JXKMediaAssetIndexNotFound.
    if (selectedCellIndex_ >= 0 && selectedCellIndex_ < static_cast<long>(mediaAssets_.size())) return selectedCellIndex_;
    return JXKMediaAssetIndexNotFound;
}

void JXKMediaThumbnailsView::deselectSelectedMediaAsset() {
    if (selectedCellIndex_ != -1) deselectCellAtIndex_(selectedCellIndex_);
}

void JXKMediaThumbnailsView::didSelectMediaAssetAtIndex(long index) {
    // The highlight is left as it is; the owner clears it with deselectSelectedMediaAsset, or the
    // next scroll does.
    if (thumbnailSelectionHandler) thumbnailSelectionHandler(index);
}

void JXKMediaThumbnailsView::layoutSubviews() {
    ui::View::layoutSubviews();
    adjustGridView_();
    // The grid's own layout runs in the same pass; its did-layout handler loads what a jump
    // without animation asked for.
    if (needsLoadingVisibleThumbnails_) grid_->setNeedsLayout();
}

void JXKMediaThumbnailsView::setBackgroundColor(std::optional<cg::Color> color) {
    ui::View::setBackgroundColor(color);
    // Grid and footer may both be missing: the grid before commonInitialization_ has made it, the
    // footer while no count is shown. A footer made later copies the grid's colour.
    if (grid_) grid_->setBackgroundColor(color);
    if (countView_) countView_->setBackgroundColor(color);
}

// --- Cells ---------------------------------------------------------------------------------------

std::shared_ptr<JXKMediaThumbnailView_> JXKMediaThumbnailsView::createThumbnailCell_() {
    // Registration has to precede both ways of making the cell below, since the builder is found
    // by name in the gallery's bundle.
    JXKMediaThumbnailView_::registerNibIfNeeded();
    auto bundle = JXKMediaGalleryUtils_::frameworkBundle();
    if (bundle) {
        if (auto cell = JXK::objectOfClass<JXKMediaThumbnailView_>(std::nullopt, bundle, nullptr, ns::Value())) return cell;
    }
    // A build without the bundle folder still has the nib's builder.
    auto nib = ui::Nib::nibWithName(JXKMediaThumbnailView_::kNibName, JXKMediaGalleryUtils_::kBundleName);
    if (!nib) return nullptr;
    for (const auto& object : nib->instantiateWithOwner(nullptr)) {
        if (auto cell = std::dynamic_pointer_cast<JXKMediaThumbnailView_>(object)) return cell;
    }
    return nullptr;
}

void JXKMediaThumbnailsView::configureThumbnailCell_(const std::shared_ptr<JXKMediaThumbnailView_>& cell,
                                                     const std::shared_ptr<JXKMediaAsset>& asset, long index) {
    cell->setBackgroundColor(backgroundColor());
    cell->setImageOffset(thumbnailOffset_);
    // A recycled cell may still carry the highlight of the asset it showed before.
    if (cell->selectionOverlayView()) cell->selectionOverlayView()->setHidden(true);
    // The old picture is cleared before the lookup, so a memory miss leaves an empty cell and not
    // another asset's thumbnail.
    setImageInCell_(nullptr, cell);
    // `true` limits this to memory: cells are set up while the grid scrolls, and no connection
    // should be made for each one passing by. loadVisibleThumbnails_ does the rest.
    if (asset) loadThumbnailForMediaAsset_(asset, true, index, cell);
    configureThumbnailCellBottomView_(cell, asset, index);
}

// Badge, strip and text are set on each call, including to nothing, so a cell recycled from a
// video to a photo loses its badge and duration. YouTube videos share the video badge.
void JXKMediaThumbnailsView::configureThumbnailCellBottomView_(const std::shared_ptr<JXKMediaThumbnailView_>& cell,
                                                               const std::shared_ptr<JXKMediaAsset>& asset, long) {
    std::shared_ptr<cg::Image> badge;
    bool shown = false;
    const JXKMediaAssetKind kind = asset ? asset->mediaKind() : JXKMediaAssetKindNone;
    if (kind == JXKMediaAssetKindVideo || kind == JXKMediaAssetKindYouTubeVideo) {
        badge = videoCellImage_();
        shown = true;
    } else if (kind == JXKMediaAssetKindAudio) {
        badge = audioCellImage_();
        shown = true;
    }
    if (cell->mediaKindImageView()) cell->mediaKindImageView()->setImage(badge);
    if (cell->bottomView()) cell->bottomView()->setHidden(!shown);
    if (cell->durationLabel()) {
        const double duration = asset ? durationOf(*asset) : -1;
        cell->durationLabel()->setText(JXKMediaDurationIsShown(duration) ? JXK::stringRepresentationOfTimeInterval(duration) : "");
    }
}

void JXKMediaThumbnailsView::loadThumbnailForMediaAsset_(const std::shared_ptr<JXKMediaAsset>& asset, bool onlyFromMemory,
                                                         long index, const std::shared_ptr<JXKMediaThumbnailView_>& cell) {
    bool provided = false;
    auto own = JXKMediaGalleryUtils_::userProvidedThumbnailForMediaAsset(*asset, &provided);
    if (provided) {
        // An image provided by the asset ends the search, even a null one: the cell is then
        // emptied and no address is asked for.
        setImageInCell_(own.value_or(nullptr), cell);
        return;
    }
    auto url = JXKMediaGalleryUtils_::thumbnailURLForMediaAsset(*asset);
    // Without an address there is nothing to load, and the cell keeps what it shows.
    if (!url) return;
    const bool everywhere = !onlyFromMemory;
    // For an https thumbnail with the file cache on, a full load searches memory, file cache and
    // network, and a file URL searches memory and the file. With onlyFromMemory both search memory
    // alone.
    const auto domains = JXKMediaGalleryUtils_::thumbnailSearchDomainsForMediaAsset(
        *asset, true, usesThumbnailImageFileCache_ && everywhere, everywhere, everywhere);
    const auto locations = JXKMediaGalleryUtils_::thumbnailCacheLocationsForMediaAsset(*asset, true, usesThumbnailImageFileCache_);
    std::shared_ptr<JXKURLConnection> connection;
    // The owner's connection handler is asked only for a full load, so scrolling past a cell does
    // not make it build connections. When it is absent or returns null, the standard thumbnail
    // connection is used.
    if (everywhere) {
        auto handed = thumbnailConnectionHandler ? thumbnailConnectionHandler(asset, index) : nullptr;
        connection = JXKMediaGalleryImageFetcher_::connectionForMediaAsset(
            asset, *url, handed ? std::move(handed) : JXKImageFetcher::standardConnectionForThumbnailAtURL(*url));
    }
    // Held weakly: a view that is gone has cancelled its downloads and has no cell to fill.
    auto weak = weakAs<JXKMediaThumbnailsView>();
    std::weak_ptr<JXKMediaThumbnailView_> weakCell = cell;
    thumbnailsFetcher()->loadImageForURL(
        url, domains, locations, connection,
        [weak, weakCell, asset, index](const std::shared_ptr<cg::Image>& image, JXKImageFetcherSearchDomain) {
            auto self = weak.lock();
            if (!self) return;
            // The thumbnail goes only to a cell that still shows its asset: the one it was asked
            // for, else the one now at its index; a cell recycled for another asset keeps its own.
            auto target = weakCell.lock();
            if (!target || target->mediaAsset() != asset) {
                target = std::dynamic_pointer_cast<JXKMediaThumbnailView_>(self->grid_->cellViewAtIndex(index));
            }
            if (target && target->mediaAsset() == asset) self->setImageInCell_(image, target);
        });
}

void JXKMediaThumbnailsView::loadVisibleThumbnails_() {
    for (long index : grid_->indexesOfVisibleCells()) {
        auto cell = std::dynamic_pointer_cast<JXKMediaThumbnailView_>(grid_->cellViewAtIndex(index));
        // Visible cells are asked for again even if memory already filled them; memory is among
        // the places searched, so such a cell can be served from there.
        if (cell && cell->mediaAsset()) loadThumbnailForMediaAsset_(cell->mediaAsset(), false, index, cell);
    }
}

void JXKMediaThumbnailsView::selectCellAtIndex_(long index) {
    if (auto cell = std::dynamic_pointer_cast<JXKMediaThumbnailView_>(grid_->cellViewAtIndex(index))) {
        if (cell->selectionOverlayView()) cell->selectionOverlayView()->setHidden(false);
    }
    // The index is kept even when the grid has no cell there, so the selection does not depend on
    // the overlay having been shown.
    selectedCellIndex_ = index;
}

void JXKMediaThumbnailsView::deselectCellAtIndex_(long index) {
    if (auto cell = std::dynamic_pointer_cast<JXKMediaThumbnailView_>(grid_->cellViewAtIndex(index))) {
        if (cell->selectionOverlayView()) cell->selectionOverlayView()->setHidden(true);
    }
    selectedCellIndex_ = -1;
}

void JXKMediaThumbnailsView::setImageInCell_(const std::shared_ptr<cg::Image>& image,
                                             const std::shared_ptr<JXKMediaThumbnailView_>& cell) {
    if (cell && cell->imageView()) cell->imageView()->setImage(image);
}

void JXKMediaThumbnailsView::setImageInCellAtIndex_(const std::shared_ptr<cg::Image>& image, long index) {
    setImageInCell_(image, std::dynamic_pointer_cast<JXKMediaThumbnailView_>(grid_->cellViewAtIndex(index)));
}

std::shared_ptr<cg::Image> JXKMediaThumbnailsView::videoCellImage_() {
    // A flag and not a null check marks the attempt, so a missing badge file is looked for once
    // and not for each cell.
    if (!videoBadgeLoaded_) {
        videoBadge_ = badgeImage("JXKMediaThumbnailView_video.png", "video");
        videoBadgeLoaded_ = true;
    }
    return videoBadge_;
}

std::shared_ptr<cg::Image> JXKMediaThumbnailsView::audioCellImage_() {
    if (!audioBadgeLoaded_) {
        audioBadge_ = badgeImage("JXKMediaThumbnailView_audio.png", "audio");
        audioBadgeLoaded_ = true;
    }
    return audioBadge_;
}

// --- Footer --------------------------------------------------------------------------------------

bool JXKMediaThumbnailsView::shouldShowMediaAssetsCountView_() const {
    return displaysMediaAssetsCount_ && !mediaAssets_.empty();
}

void JXKMediaThumbnailsView::toggleMediaAssetsCountViewIfNeeded_() {
    if (shouldShowMediaAssetsCountView_()) {
        // An existing footer is kept, so changing a non-empty list only changes its text.
        if (!countView_) {
            countView_ = std::make_shared<JXKMediaThumbnailsCountView_>(cg::Rect(0, 0, 200, 65));
            countView_->setBackgroundColor(grid_->backgroundColor());
            grid_->setTailView(countView_);
        }
    } else if (countView_) {
        countView_ = nullptr;
        grid_->setTailView(nullptr);
    }
}

void JXKMediaThumbnailsView::updateMediaAssetsCountViewWithMediaAssets_(const JXKMediaAssetList& assets) {
    if (countView_ && countView_->label()) countView_->label()->setText(mediaAssetsCountStringForMediaAssets_(assets));
}

// Counts by kind and leaves out null entries, other kinds and zero counts. Twelve images and one
// YouTube video, in a build without the bundle, give "PHOTOS" and "VIDEO" as texts, lowercased and
// joined to "12 photos, 1 video". An empty list gives an empty string.
std::string JXKMediaThumbnailsView::mediaAssetsCountStringForMediaAssets_(const JXKMediaAssetList& assets) {
    long photos = 0, videos = 0, audios = 0;
    for (const auto& asset : assets) {
        if (!asset) continue;
        switch (asset->mediaKind()) {
            case JXKMediaAssetKindImage: ++photos; break;
            case JXKMediaAssetKindVideo:
            case JXKMediaAssetKindYouTubeVideo: ++videos; break;
            case JXKMediaAssetKindAudio: ++audios; break;
            default: break;
        }
    }
    std::vector<std::string> parts;
    auto add = [&parts](long count, const char* singular, const char* plural) {
        if (count == 0) return;
        const char* key = count == 1 ? singular : plural;
        parts.push_back(std::to_string(count) + " " + ns::lowercase(JXKMediaGalleryUtils_::localizedStringForKey(key, key)));
    };
    add(photos, "PHOTO", "PHOTOS");
    add(videos, "VIDEO", "VIDEOS");
    add(audios, "AUDIO", "AUDIOS");
    return ns::join(parts, ", ");
}

// --- Layout --------------------------------------------------------------------------------------

void JXKMediaThumbnailsView::adjustGridView_() {
    const cg::Rect frame = gridFrameForBounds_(bounds(), thumbnailSize_, thumbnailOffset_);
    // This runs on each layout, so values are set only when they differ; setting them regardless
    // could ask for yet another layout.
    if (grid_->frame() != frame) grid_->setFrame(frame);
    const cg::EdgeInsets inset{topPadding_, 0, 0, 0};
    if (grid_->contentInset() != inset) grid_->setContentInset(inset);
    // The negative right inset moves the scroll indicator outward by one offset, into the margin
    // the grid's frame leaves there. The grid does not clip to its bounds, so it can still be
    // seen.
    const cg::EdgeInsets indicators{inset.top, 0, 0, -thumbnailOffset_.width};
    if (grid_->scrollIndicatorInsets() != indicators) grid_->setScrollIndicatorInsets(indicators);
}

// Fits the grid to whole columns and centres it. Each cell has its offset at the left, so one more
// offset is kept free at the right to match. For a width of 480 with 75 + 4 points per cell, 476
// are available, 476 % 79 leaves 2, and the grid becomes 474 wide, six columns, moved right by 1.
cg::Rect JXKMediaThumbnailsView::gridFrameForBounds_(cg::Rect bounds, cg::Size thumbnailSize, cg::Size imageOffset) {
    const cg::Float available = bounds.width() - imageOffset.width;
    const cg::Float cell = thumbnailSize.width + imageOffset.width;
    // A width smaller than the offset leaves no room; a cell under one point has no whole columns.
    if (!(available > 0) || !std::isfinite(available)) return cg::Rect(bounds.origin.x, bounds.origin.y, 0, bounds.height());
    if (!(cell >= 1) || !std::isfinite(cell)) return cg::Rect(bounds.origin.x, bounds.origin.y, available, bounds.height());
    // The remainder is taken in whole points after dropping fractions; the check above keeps the
    // divisor at 1 or more, so it cannot be zero.
    const long leftover = static_cast<long>(available) % static_cast<long>(cell);
    if (leftover >= 1) {
        // Halving whole numbers rounds down: a leftover of 3 moves the grid by 1 and leaves 2 at
        // the right.
        return cg::Rect(bounds.origin.x + static_cast<cg::Float>(leftover / 2), bounds.origin.y,
                        available - static_cast<cg::Float>(leftover), bounds.height());
    }
    return cg::Rect(bounds.origin.x, bounds.origin.y, available, bounds.height());
}

std::shared_ptr<JXKGridCellFixedSize> JXKMediaThumbnailsView::cellSizeWithThumbnailSize_(cg::Size thumbnailSize,
                                                                                         cg::Size imageOffset) {
    // The offset is part of the cell, which is why neighbouring thumbnails are one offset apart;
    // containerViewFrame_ takes it off again inside the cell.
    return JXKGridCellFixedSize::initWithSize(
        {thumbnailSize.width + imageOffset.width, thumbnailSize.height + imageOffset.height});
}
