/*
 * Lays out the footer's single label, which grows with the view and takes on its background
 * colour.
 */
#include "toolkit/media-gallery/JXKMediaThumbnailsCountView_.h"

JXKMediaThumbnailsCountView_::JXKMediaThumbnailsCountView_(cg::Rect frame) : ui::View(frame) {
    label_ = std::make_shared<ui::Label>(bounds().insetBy(5, 5));
    label_->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
    label_->setBackgroundColor(backgroundColor());
    label_->setFont(ui::Font::systemFontOfSize(18));
    label_->setTextAlignment(ui::TextAlignment::Center);
    label_->setTextColor(cg::Color::white(1.0f / 3.0f));
    addSubview(label_);
}

void JXKMediaThumbnailsCountView_::setBackgroundColor(std::optional<cg::Color> color) {
    // The colour is copied here, because the label's call below moves it away.
    ui::View::setBackgroundColor(color);
    if (label_) label_->setBackgroundColor(std::move(color));
}
