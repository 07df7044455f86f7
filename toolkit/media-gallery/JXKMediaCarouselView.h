#pragma once
// JXKMediaCarouselView: the full-screen page of the media gallery: the assets one per page in a
// horizontally paging grid, `mediaOffset` points apart while swiping. Photos are fitted and zoom
// from 1 to 3 once their full image is shown; videos and audios play in an embedded movie player;
// a video page is resolved to a stream by the stream extractor (one extraction at a time) and
// shown in the player, or as the page's embed when no stream is found. While the full medium
// loads, the page shows the thumbnail from memory and a spinner; a photo whose download fails or
// that comes as no picture says it could not be loaded. The medium of the page at rest loads when
// scrolling stops; the neighbours built while swiping look only in memory.
//
// A caption overlay follows taps and zooms (unless the owner drives it); the owner hears of
// scrolling, taps, zooms and each medium displayed through handler blocks.
//
// Contract: main thread. The carousel owns its grid, fetchers, extractor and handlers; the grid's
// handlers, the fetchers' vetoes, the extractor's completion and the player cells' tap handlers
// hold it weakly. Destroying it cancels the downloads and the extraction and cleans every cell up.
#include <functional>
#include <memory>
#include <set>

#include "platform/ui/View.h"
#include "toolkit/cache/JXKImageFetcher.h"
#include "toolkit/media-gallery/JXKMediaAsset.h"

class JXKGridView;
class JXKGridCellOptions;
class JXKMediaCarouselCellView_;
class JXKMediaGalleryImageFetcher_;
class QVYouTubeExtractor;

class JXKMediaCarouselView : public ui::View {
protected:
    // Only a factory makes one (this class's `initWithFrame`, a subclass's own): the set-up it runs
    // once the view has its shared pointer builds the parts every method uses.
    struct Made_ {
        explicit Made_() = default;
    };

public:
    NS_CLASS_NAME(JXKMediaCarouselView)
    using Handler = std::function<void()>;
    using IndexHandler = std::function<void(long index)>;
    using ZoomHandler = std::function<void(long index, cg::Float scale)>;
    using DisplayedHandler = std::function<void(const std::shared_ptr<JXKMediaAsset>& asset, long index)>;
    using ConnectionHandler = std::function<std::shared_ptr<JXKURLConnection>(const std::shared_ptr<JXKMediaAsset>& asset, long index)>;

    // Use `initWithFrame`: the set-up needs the view's shared pointer.
    static std::shared_ptr<JXKMediaCarouselView> initWithFrame(cg::Rect frame);
    JXKMediaCarouselView(Made_, cg::Rect frame);
    ~JXKMediaCarouselView() override;

    const JXKMediaAssetList& mediaAssets() const { return mediaAssets_; }
    // Other assets: the grid's count follows; nothing reloads. The same assets again do nothing.
    void setMediaAssets(JXKMediaAssetList assets);
    // Cancels the downloads, empties the images' memory when asked to, forgets which pages are
    // loaded, reloads the grid and loads the current page's medium.
    void reloadMedias();

    // The page in view; JXKMediaAssetIndexNotFound outside the assets and before the grid has a
    // width.
    long currentMediaAssetIndex() const;
    // Indexes outside the assets are ignored. Without animation the medium loads after the next
    // layout and neither `scrollHandler` nor `scrollCompletionHandler` hears of the jump.
    void scrollToMediaAssetAtIndex(long index, bool animated);
    virtual void didTapMediaAssetAtIndex(long index);
    virtual void didScrollToMediaAssetAtIndex(long index, bool animated);
    // Zoom 1 (within 0.0001) and the overlay hidden.
    bool shouldShowOverlayViewAtIndex(long index) const;
    // A page exists there and is not a video page showing its embed.
    bool canHideOverlayViewAtIndex(long index) const;
    bool isOverlayViewHidden() const { return overlayViewHidden_; }
    // Applied to the current page; the others take it when they are configured.
    void setOverlayViewHidden(bool hidden, bool animated);
    cg::EdgeInsets overlayViewInsets() const { return overlayViewInsets_; }
    void setOverlayViewInsets(cg::EdgeInsets insets, bool animated);

    const std::shared_ptr<JXKImageFetcher>& thumbnailsFetcher();
    const std::shared_ptr<JXKImageFetcher>& imagesFetcher();
    bool usesImageMemoryCache() const { return usesImageMemoryCache_; }
    void setUsesImageMemoryCache(bool uses) { usesImageMemoryCache_ = uses; }
    bool usesImageFileCache() const { return usesImageFileCache_; }
    void setUsesImageFileCache(bool uses) { usesImageFileCache_ = uses; }
    bool purgesImagesMemoryCacheWhenReloading() const { return purgesImagesMemoryCacheWhenReloading_; }
    void setPurgesImagesMemoryCacheWhenReloading(bool purges) { purgesImagesMemoryCacheWhenReloading_ = purges; }
    cg::Float mediaOffset() const { return mediaOffset_; }
    void setMediaOffset(cg::Float offset);
    cg::Float imageMinimumZoomScale() const { return imageMinimumZoomScale_; }
    void setImageMinimumZoomScale(cg::Float scale) { imageMinimumZoomScale_ = scale; }
    cg::Float imageMaximumZoomScale() const { return imageMaximumZoomScale_; }
    void setImageMaximumZoomScale(cg::Float scale) { imageMaximumZoomScale_ = scale; }
    bool autoplaysMedias() const { return autoplaysMedias_; }
    void setAutoplaysMedias(bool autoplays) { autoplaysMedias_ = autoplays; }
    bool togglesOverlayViewOnUserTouch() const { return togglesOverlayViewOnUserTouch_; }
    void setTogglesOverlayViewOnUserTouch(bool toggles) { togglesOverlayViewOnUserTouch_ = toggles; }

    Handler scrollHandler;
    Handler scrollCompletionHandler;
    IndexHandler mediaAssetTappedHandler;
    ZoomHandler mediaAssetZoomedHandler;
    DisplayedHandler mediaAssetDisplayedHandler;
    ConnectionHandler imageConnectionHandler;

    void setBackgroundColor(std::optional<cg::Color> color) override;
    void layoutSubviews() override;

    // --- The carousel's own parts. ---
    const std::shared_ptr<JXKGridView>& gridView_() const { return grid_; }
    const std::shared_ptr<QVYouTubeExtractor>& youTubeExtractor_() const { return extractor_; }
    cg::Rect gridFrame_() const;
    cg::EdgeInsets cellViewInsets_() const;
    cg::EdgeInsets cellOverlayViewInsets_() const;
    bool isLoadedMediaAssetAtIndex_(long index) const { return loadedMediaIndexes_.count(index) > 0; }
    std::shared_ptr<JXKGridCellOptions> cellOptionsForMediaAsset_(const std::shared_ptr<JXKMediaAsset>& asset,
                                                                  bool permitsZoomIfRequested) const;

protected:
    // The set-up `initWithFrame` runs once the view has its shared pointer; a subclass's own
    // factory calls it the same way.
    void commonInitialization_();

private:
    void attachGridHandlers_();
    std::shared_ptr<JXKMediaCarouselCellView_> createOrDequeueCellForMediaAsset_(const std::shared_ptr<JXKMediaAsset>& asset);
    void configureCellView_(const std::shared_ptr<JXKMediaCarouselCellView_>& cell, const std::shared_ptr<JXKMediaAsset>& asset,
                            long index);
    void cleanHiddenCell_(const std::shared_ptr<JXKMediaCarouselCellView_>& cell, long index);
    void loadMediaForMediaAsset_(const std::shared_ptr<JXKMediaAsset>& asset, long index, bool onlyFromMemory,
                                 const std::shared_ptr<JXKMediaCarouselCellView_>& cell);
    void loadFullImageForMediaImageAsset_(const std::shared_ptr<JXKMediaAsset>& asset, bool onlyFromMemory, long index,
                                          const std::shared_ptr<JXKMediaCarouselCellView_>& cell);
    void configureThumbnailInCell_(const std::shared_ptr<JXKMediaCarouselCellView_>& cell,
                                   const std::shared_ptr<JXKMediaAsset>& asset, long index);
    void loadThumbnailForMediaAsset_(const std::shared_ptr<JXKMediaAsset>& asset, long index,
                                     const std::shared_ptr<JXKMediaCarouselCellView_>& cell);
    void didLoadMediaAsset_(const std::shared_ptr<JXKMediaAsset>& asset, long index,
                            const std::shared_ptr<JXKMediaCarouselCellView_>& cell);
    void loadCurrentMedia_();
    void toggleOverlayAfterUserTouch_(long index);
    std::shared_ptr<JXKMediaCarouselCellView_> cellAtIndex_(long index) const;
    std::shared_ptr<JXKMediaGalleryImageFetcher_> makeFetcher_();

    JXKMediaAssetList mediaAssets_;
    std::shared_ptr<JXKImageFetcher> thumbnailsFetcher_;
    std::shared_ptr<JXKImageFetcher> imagesFetcher_;
    bool usesImageMemoryCache_ = false;
    bool usesImageFileCache_ = true;
    bool purgesImagesMemoryCacheWhenReloading_ = true;
    cg::Float mediaOffset_ = 20;
    cg::Float imageMinimumZoomScale_ = 1;
    cg::Float imageMaximumZoomScale_ = 3;
    bool autoplaysMedias_ = false;
    bool togglesOverlayViewOnUserTouch_ = true;

    std::shared_ptr<JXKGridView> grid_;
    std::set<long> loadedMediaIndexes_;
    std::shared_ptr<QVYouTubeExtractor> extractor_;
    bool needsLoadingVisibleMedias_ = false;
    bool notAnimatedScrolling_ = false;
    bool overlayViewHidden_ = false;
    cg::EdgeInsets overlayViewInsets_;
};
