#pragma once
// JXKMediaThumbnailsView: the first screen of the media gallery: a vertically scrolling grid of
// square thumbnails, one per media asset, with a badge and a duration for videos and audios, a
// highlight under the finger, and a footer that counts the assets by kind. A tap is reported
// through `thumbnailSelectionHandler`; the owner then opens the carousel.
//
// Thumbnails come through the view's own fetcher: only from memory while a cell is set up during
// scrolling, from every source once scrolling stops (after a jump without animation: after the
// next layout; on reload). A queued download starts only while its asset is still on screen, and
// a thumbnail that arrives late lands only in a cell that still shows its asset.
//
// Contract: main thread. The view owns its grid, footer, fetcher and handlers; the grid's handlers
// and the fetcher's veto hold the view weakly; a pending thumbnail load and the delayed highlight
// hold it until they run. Destroying the view cancels the fetcher's downloads.
#include <functional>
#include <memory>

#include "platform/ui/View.h"
#include "toolkit/cache/JXKImageFetcher.h"
#include "toolkit/media-gallery/JXKMediaAsset.h"

class JXKGridView;
class JXKGridCellFixedSize;
class JXKMediaThumbnailView_;
class JXKMediaThumbnailsCountView_;

class JXKMediaThumbnailsView : public ui::View {
protected:
    // Only a factory makes one (this class's `initWithFrame`, a subclass's own): the set-up it runs
    // once the view has its shared pointer builds the parts every method uses.
    struct Made_ {
        explicit Made_() = default;
    };

public:
    NS_CLASS_NAME(JXKMediaThumbnailsView)
    using SelectionHandler = std::function<void(long index)>;
    using ConnectionHandler = std::function<std::shared_ptr<JXKURLConnection>(const std::shared_ptr<JXKMediaAsset>& asset, long index)>;

    // Use `initWithFrame`: the set-up needs the view's shared pointer.
    static std::shared_ptr<JXKMediaThumbnailsView> initWithFrame(cg::Rect frame);
    JXKMediaThumbnailsView(Made_, cg::Rect frame);
    ~JXKMediaThumbnailsView() override;

    const JXKMediaAssetList& mediaAssets() const { return mediaAssets_; }
    // A list of other assets: the grid's count, the footer and its text follow; nothing reloads
    // (call `reloadThumbnails`). The same assets again do nothing.
    void setMediaAssets(JXKMediaAssetList assets);
    // Empties the fetcher's memory when asked to, cancels every download, reloads the grid and
    // loads the visible thumbnails from every source.
    void reloadThumbnails();

    // Made on first read; its veto and handlers are locked.
    const std::shared_ptr<JXKImageFetcher>& thumbnailsFetcher();
    bool usesThumbnailImageFileCache() const { return usesThumbnailImageFileCache_; }
    void setUsesThumbnailImageFileCache(bool uses) { usesThumbnailImageFileCache_ = uses; }
    bool purgesThumbnailsMemoryCacheWhenReloading() const { return purgesThumbnailsMemoryCacheWhenReloading_; }
    void setPurgesThumbnailsMemoryCacheWhenReloading(bool purges) { purgesThumbnailsMemoryCacheWhenReloading_ = purges; }
    cg::Size thumbnailSize() const { return thumbnailSize_; }
    void setThumbnailSize(cg::Size size);
    cg::Size thumbnailOffset() const { return thumbnailOffset_; }
    void setThumbnailOffset(cg::Size offset);
    cg::Float topPadding() const { return topPadding_; }
    void setTopPadding(cg::Float padding);
    bool displaysMediaAssetsCount() const { return displaysMediaAssetsCount_; }
    void setDisplaysMediaAssetsCount(bool displays);
    bool showsSelection() const { return showsSelection_; }
    void setShowsSelection(bool shows) { showsSelection_ = shows; }

    // Told of every tap on a thumbnail (whether or not `showsSelection` is on).
    SelectionHandler thumbnailSelectionHandler;
    // Makes the download connection of a thumbnail; nil (or no handler): the standard one.
    ConnectionHandler thumbnailConnectionHandler;

    // Indexes outside the assets are ignored. Without animation the thumbnails of the new
    // position load after the next layout; an animated scroll loads them when it ends.
    void scrollToMediaAssetAtIndex(long index, bool animated);
    void scrollToTopAnimated(bool animated);
    // The highlighted thumbnail's index, or JXKMediaAssetIndexNotFound.
    long selectedMediaAsset() const;
    void deselectSelectedMediaAsset();
    // Calls `thumbnailSelectionHandler`; a subclass may override it.
    virtual void didSelectMediaAssetAtIndex(long index);

    void layoutSubviews() override;
    void setBackgroundColor(std::optional<cg::Color> color) override;

    // --- The parts below are the view's own; subclasses may override the configuration. ---
    const std::shared_ptr<JXKGridView>& gridView_() const { return grid_; }
    const std::shared_ptr<JXKMediaThumbnailsCountView_>& mediaAssetsCountView_() const { return countView_; }
    void loadThumbnailForMediaAsset_(const std::shared_ptr<JXKMediaAsset>& asset, bool onlyFromMemory, long index,
                                     const std::shared_ptr<JXKMediaThumbnailView_>& cell);
    void loadVisibleThumbnails_();
    std::shared_ptr<JXKMediaThumbnailView_> createThumbnailCell_();
    virtual void configureThumbnailCell_(const std::shared_ptr<JXKMediaThumbnailView_>& cell,
                                         const std::shared_ptr<JXKMediaAsset>& asset, long index);
    virtual void configureThumbnailCellBottomView_(const std::shared_ptr<JXKMediaThumbnailView_>& cell,
                                                   const std::shared_ptr<JXKMediaAsset>& asset, long index);
    void selectCellAtIndex_(long index);
    void deselectCellAtIndex_(long index);
    void setImageInCell_(const std::shared_ptr<cg::Image>& image, const std::shared_ptr<JXKMediaThumbnailView_>& cell);
    void setImageInCellAtIndex_(const std::shared_ptr<cg::Image>& image, long index);
    std::shared_ptr<cg::Image> videoCellImage_();
    std::shared_ptr<cg::Image> audioCellImage_();
    bool shouldShowMediaAssetsCountView_() const;
    void toggleMediaAssetsCountViewIfNeeded_();
    void updateMediaAssetsCountViewWithMediaAssets_(const JXKMediaAssetList& assets);
    static std::string mediaAssetsCountStringForMediaAssets_(const JXKMediaAssetList& assets);
    void adjustGridView_();
    // Whole columns, centred: the width a whole number of cells take (never negative), the
    // leftover split on both sides. A cell under one point wide, or a width smaller than the
    // offset, gives the bounds' origin and no leftover.
    static cg::Rect gridFrameForBounds_(cg::Rect bounds, cg::Size thumbnailSize, cg::Size imageOffset);
    static std::shared_ptr<JXKGridCellFixedSize> cellSizeWithThumbnailSize_(cg::Size thumbnailSize, cg::Size imageOffset);

protected:
    // The set-up `initWithFrame` runs once the view has its shared pointer; a subclass's own
    // factory calls it the same way.
    void commonInitialization_();

private:
    void attachGridHandlers_();

    JXKMediaAssetList mediaAssets_;
    std::shared_ptr<JXKImageFetcher> thumbnailsFetcher_;
    bool usesThumbnailImageFileCache_ = false;
    bool purgesThumbnailsMemoryCacheWhenReloading_ = false;
    cg::Size thumbnailSize_;
    cg::Size thumbnailOffset_;
    cg::Float topPadding_ = 0;
    bool displaysMediaAssetsCount_ = true;
    bool showsSelection_ = true;

    std::shared_ptr<JXKGridView> grid_;
    std::shared_ptr<JXKMediaThumbnailsCountView_> countView_;
    std::shared_ptr<cg::Image> videoBadge_;
    std::shared_ptr<cg::Image> audioBadge_;
    bool videoBadgeLoaded_ = false;
    bool audioBadgeLoaded_ = false;
    long selectedCellIndex_ = -1;
    bool needsLoadingVisibleThumbnails_ = false;
};
