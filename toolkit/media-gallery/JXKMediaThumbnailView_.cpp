/*
 * Builds the thumbnail cell in code, keeps its container in step with the offset and prints the
 * cell as text. The constructor ties outlet names to the fields; the nib builder makes the
 * subviews and fills the fields through those names. The thumbnails view then sets the offset,
 * asset, image and texts. The cell only holds these and starts no loading itself.
 */
#include "toolkit/media-gallery/JXKMediaThumbnailView_.h"

#include "platform/ui/Image.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ScreenPrinter.h"
#include "toolkit/media-gallery/JXKMediaGalleryUtils_.h"

JXKMediaThumbnailView_::JXKMediaThumbnailView_() {
    // These names must match the keys the nib builder passes to setValueForKey; a name changed in
    // one place only would leave its field unfilled.
    registerOutlet("imageView", imageView_);
    registerOutlet("containerView", containerView_);
    registerOutlet("bottomView", bottomView_);
    registerOutlet("mediaKindImageView", mediaKindImageView_);
    registerOutlet("durationLabel", durationLabel_);
    registerOutlet("selectionOverlayView", selectionOverlayView_);
}

void JXKMediaThumbnailView_::registerNibIfNeeded() {
    // An already registered nib is kept, so calling this before each cell is made costs only a
    // lookup.
    if (ui::Nib::nibWithName(kNibName, JXKMediaGalleryUtils_::kBundleName)) return;
    // A phone-sized cell (75 x 75 thumbnail at a 4-point offset); the grid gives it its real size
    // and the container and overlay follow. The strip holds the badge at its left and the duration
    // at its right, over the bottom of the thumbnail.
    ui::Nib::registerBuilder(JXKMediaGalleryUtils_::kBundleName, kNibName, [](const std::shared_ptr<ns::Object>&, const ns::Value&) {
        auto cell = std::make_shared<JXKMediaThumbnailView_>();
        // 79 is the 75-point thumbnail plus the 4-point offset at the left and top; nothing is
        // added at the right or bottom.
        cell->setFrame(cg::Rect(0, 0, 79, 79));
        auto container = std::make_shared<ui::View>(cg::Rect(4, 4, 75, 75));
        container->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
        container->setClipsToBounds(true);
        auto image = std::make_shared<ui::ImageView>(container->bounds());
        image->setContentMode(ui::ContentMode::ScaleAspectFill);
        image->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
        // 58 + 17 = 75, so the strip ends at the container's bottom edge; the flexible top margin
        // keeps it there when the container grows.
        auto bottom = std::make_shared<ui::View>(cg::Rect(0, 58, 75, 17));
        bottom->setBackgroundColor(cg::Color(0, 0, 0, 0.6f));
        bottom->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleTopMargin);
        bottom->setHidden(true);
        auto badge = std::make_shared<ui::ImageView>(cg::Rect(4, 3, 16, 11));
        badge->setContentMode(ui::ContentMode::Center);
        auto duration = std::make_shared<ui::Label>(cg::Rect(22, 0, 50, 17));
        duration->setFont(ui::Font::boldSystemFontOfSize(11));
        duration->setTextColor(cg::Color::white());
        duration->setBackgroundColor(cg::Color::clear());
        duration->setTextAlignment(ui::TextAlignment::Right);
        duration->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
        auto overlay = std::make_shared<ui::View>(container->bounds());
        overlay->setBackgroundColor(cg::Color(0, 0, 0, 0.4f));
        overlay->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
        overlay->setHidden(true);
        bottom->addSubview(badge);
        bottom->addSubview(duration);
        // The order sets what covers what: strip over thumbnail, highlight over both.
        container->addSubview(image);
        container->addSubview(bottom);
        container->addSubview(overlay);
        cell->addSubview(container);
        cell->setValueForKey(image, "imageView");
        cell->setValueForKey(container, "containerView");
        cell->setValueForKey(bottom, "bottomView");
        cell->setValueForKey(badge, "mediaKindImageView");
        cell->setValueForKey(duration, "durationLabel");
        cell->setValueForKey(overlay, "selectionOverlayView");
        cell->awakeFromNib();
        return std::vector<std::shared_ptr<ns::Object>>{cell};
    });
}

cg::Rect JXKMediaThumbnailView_::containerViewFrame_() const {
    const cg::Rect b = bounds();
    // For a 109 x 109 cell with a 5 x 5 offset this gives a container at (5, 5) of 104 x 104.
    return cg::Rect(b.origin.x + imageOffset_.width, b.origin.y + imageOffset_.height, b.width() - imageOffset_.width,
                    b.height() - imageOffset_.height);
}

void JXKMediaThumbnailView_::setImageOffset(cg::Size offset) {
    if (offset == imageOffset_) return;
    imageOffset_ = offset;
    // The offset is stored before this, because containerViewFrame_ reads it. A later resize of
    // the cell needs no call here: the container's autoresizing keeps the margins.
    if (containerView_ && containerView_->frame() != containerViewFrame_()) containerView_->setFrame(containerViewFrame_());
}

void JXKMediaThumbnailView_::describe(ui::ScreenDescription& out) const {
    std::string line;
    const auto& image = imageView_ ? imageView_->image() : nullptr;
    if (image) {
        const std::string name = ui::nameOfImage(image.get());
        line = name.empty() ? "[image]" : "[image " + name + "]";
    } else {
        line = "[no image]";
    }
    // Badge and duration are printed only while the strip shows, as the user would see them.
    if (bottomView_ && !bottomView_->isHidden()) {
        if (mediaKindImageView_ && mediaKindImageView_->image()) {
            line += " [" + ui::nameOfImage(mediaKindImageView_->image().get()) + "]";
        }
        if (durationLabel_ && !durationLabel_->text().empty()) line += " " + durationLabel_->text();
    }
    if (selectionOverlayView_ && !selectionOverlayView_->isHidden()) line += " (highlighted)";
    out.line(line);
}
