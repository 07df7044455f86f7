#pragma once
// JXKMediaThumbnailView_: one cell of the thumbnails grid: the thumbnail in a container kept at the
// cell's offset, a bottom strip with the video or audio badge and the duration, and a highlight
// overlay (hidden unless the cell is selected). Made from the nib "JXKMediaThumbnailView_" of the
// "JXKMediaGallery" bundle (`newCell`); recycled by the grid under the identifier
// "JXKMediaThumbnailView_". Main thread only.
#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "toolkit/grid/JXKRecyclable.h"
#include "toolkit/media-gallery/JXKMediaAsset.h"

class JXKMediaThumbnailView_ : public JXKRecyclableView {
public:
    NS_CLASS_NAME(JXKMediaThumbnailView_)
    static constexpr const char* kNibName = "JXKMediaThumbnailView_";
    static constexpr const char* kRecycleIdentifier = "JXKMediaThumbnailView_";

    JXKMediaThumbnailView_();

    // Registers the cell's nib in the gallery's bundle when it is not registered.
    static void registerNibIfNeeded();

    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::View>& containerView() const { return containerView_; }
    const std::shared_ptr<ui::View>& bottomView() const { return bottomView_; }
    const std::shared_ptr<ui::ImageView>& mediaKindImageView() const { return mediaKindImageView_; }
    const std::shared_ptr<ui::Label>& durationLabel() const { return durationLabel_; }
    const std::shared_ptr<ui::View>& selectionOverlayView() const { return selectionOverlayView_; }

    cg::Size imageOffset() const { return imageOffset_; }
    // A new offset re-frames the container so that it stays exactly the thumbnail's size.
    void setImageOffset(cg::Size offset);
    // The cell's bounds moved by the offset and narrowed by it.
    cg::Rect containerViewFrame_() const;

    const std::shared_ptr<JXKMediaAsset>& mediaAsset() const { return mediaAsset_; }
    void setMediaAsset(std::shared_ptr<JXKMediaAsset> asset) { mediaAsset_ = std::move(asset); }

    // One line: the thumbnail by its image name, the badge, the duration, the highlight.
    void describe(ui::ScreenDescription& out) const override;

private:
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::View> containerView_;
    std::shared_ptr<ui::View> bottomView_;
    std::shared_ptr<ui::ImageView> mediaKindImageView_;
    std::shared_ptr<ui::Label> durationLabel_;
    std::shared_ptr<ui::View> selectionOverlayView_;
    cg::Size imageOffset_;
    std::shared_ptr<JXKMediaAsset> mediaAsset_;
};
