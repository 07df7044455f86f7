/*
 * Keeps a small count badge in step with a stored text and offset. The setters store their value
 * first and touch the badge views only if those exist, so both may be called before the button is
 * laid out. The first layoutSubviews then builds the views from whatever was stored. Setters and
 * layout both go through badgeFrame and badgeHidden, so the two paths cannot disagree.
 */
#include "Classes/controllers/shell/views/KPLBadgeButton.h"

#include <cmath>

#include "Classes/additions/UIImage+KPLAdditions.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScreenPrinter.h"

void KPLBadgeButton::setBadgeValue(std::optional<std::string> value) {
    if (value == badgeValue_) return;
    badgeValue_ = std::move(value);
    if (badgeLabel_) badgeLabel_->setText(badgeValue_.value_or(""));
    if (badgeView_) badgeView_->setHidden(badgeHidden());
}

void KPLBadgeButton::setBadgeOffset(cg::Size offset) {
    if (offset == badgeOffset_) return;
    badgeOffset_ = offset;
    if (badgeView_) badgeView_->setFrame(badgeFrame());
}

cg::Rect KPLBadgeButton::badgeFrame() const {
    // Before the badge exists its size counts as zero. With a 100 x 40 button, a 20 x 18 badge and
    // the offset 7, 7, the origin is 100 - 20 + 7 = 87 and 40 - 18 + 7 = 29, so the badge sticks
    // out 7 points past the right and bottom edges.
    cg::Size badge = badgeView_ ? badgeView_->frame().size : cg::kSizeZero;
    return cg::Rect(frame().width() - badge.width + badgeOffset_.width, frame().height() - badge.height + badgeOffset_.height,
                    badge.width, badge.height);
}

void KPLBadgeButton::layoutSubviews() {
    ui::Button::layoutSubviews();
    // Layout runs many times but the views are built once; after that the autoresizing mask set
    // below keeps the badge in its corner.
    if (badgeView_) return;
    // A positive offset puts part of the badge outside the button's bounds, where clipping would
    // cut it off.
    setClipsToBounds(false);
    auto image = KPLAdditions::bundledImageNamed("KPLButtonBadge.png");
    cg::Size imageSize = image ? image->size() : cg::kSizeZero;
    // Nine tenths of the picture's size, rounded up to whole points: a width of 21 gives 18.9, so
    // 19. A missing picture gives a badge of zero size.
    cg::Size size{std::ceil(imageSize.width * 0.9f), std::ceil(imageSize.height * 0.9f)};
    badgeView_ = std::make_shared<ui::View>(cg::Rect(cg::kPointZero, size));
    badgeView_->setOpaque(false);
    badgeImageView_ = std::make_shared<ui::ImageView>(cg::Rect(cg::kPointZero, size));
    badgeImageView_->setImage(image);
    badgeImageView_->setContentMode(ui::ContentMode::ScaleToFill);
    badgeImageView_->setBackgroundColor(cg::Color::clear());
    badgeLabel_ = std::make_shared<ui::Label>(cg::Rect(4, -3, size.width - 8, size.height));
    badgeLabel_->setBackgroundColor(cg::Color::clear());
    badgeLabel_->setText(badgeValue_.value_or(""));
    badgeLabel_->setFont(ui::Font::boldSystemFontOfSize(11));
    badgeLabel_->setAdjustsFontSizeToFitWidth(true);
    badgeLabel_->setMinimumFontSize(6);
    badgeLabel_->setTextColor(cg::Color::white());
    badgeLabel_->setTextAlignment(ui::TextAlignment::Center);
    badgeView_->addSubview(badgeImageView_);
    badgeView_->addSubview(badgeLabel_);
    // Touches on the badge must not be taken by it, since it lies over the button.
    badgeView_->setUserInteractionEnabled(false);
    badgeView_->setAutoresizingMask(ui::kAutoresizingFlexibleLeftMargin | ui::kAutoresizingFlexibleTopMargin);
    badgeView_->setFrame(badgeFrame());
    badgeView_->setHidden(badgeHidden());
    addSubview(badgeView_);
}

void KPLBadgeButton::describe(ui::ScreenDescription& out) const {
    std::string line = "button";
    if (!currentTitle().empty()) line += " " + ui::ScreenDescription::quote(currentTitle());
    if (auto image = currentImage()) {
        const std::string name = ui::nameOfImage(image.get());
        line += name.empty() ? " [image]" : " [image " + name + "]";
    }
    // The badge text is reported only while the badge is showing, so an empty value adds no
    // parentheses.
    if (badgeView_ && !badgeView_->isHidden()) line += " (" + badgeValue_.value_or("") + ")";
    out.line(line);
}
