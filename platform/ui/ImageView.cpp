/*
 * Makes image views that take no touches and measures them by their picture: the image's size sets
 * the frame at construction and answers sizeThatFits, zero without an image.
 */
#include "platform/ui/ImageView.h"

#include "platform/graphics/Image.h"

namespace ui {

ImageView::ImageView(cg::Rect frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::ImageView(std::shared_ptr<cg::Image> image) : View(cg::Rect()) {
    setUserInteractionEnabled(false);
    if (image) setFrame(cg::Rect(cg::Point{0, 0}, image->size()));
    image_ = std::move(image);
}

cg::Size ImageView::sizeThatFits(cg::Size) const { return image_ ? image_->size() : cg::Size{0, 0}; }

}  // namespace ui
