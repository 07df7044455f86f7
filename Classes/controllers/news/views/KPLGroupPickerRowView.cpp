/*
 * Builds a picker row with an icon on the left and a label beside it, and holds its height at
 * kHeight whatever frame is asked for. The constructor and setFrame both pass the frame through
 * withRowHeight.
 */
#include "Classes/controllers/news/views/KPLGroupPickerRowView.h"

#include "platform/ui/Font.h"

namespace {

cg::Rect withRowHeight(cg::Rect frame) {
    return cg::Rect(frame.x(), frame.y(), frame.width(), KPLGroupPickerRowView::kHeight);
}

}  // namespace

KPLGroupPickerRowView::KPLGroupPickerRowView(cg::Rect frame) : ui::View(withRowHeight(frame)) {
    setBackgroundColor(cg::Color::clear());
    // Touches pass through the row to the view behind it.
    setUserInteractionEnabled(false);

    imageView_ = std::make_shared<ui::ImageView>(cg::Rect(10, 8, 22, 22));
    imageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    imageView_->setUserInteractionEnabled(false);
    addSubview(imageView_);

    // The label starts 10 points after the icon, which ends at 32. In a row 320 wide it is 274
    // wide and ends at 316, leaving 4 points on the right.
    textLabel_ = std::make_shared<ui::Label>(cg::Rect(42, 8, bounds().width() - 46, 22));
    textLabel_->setBackgroundColor(cg::Color::clear());
    textLabel_->setTextColor(cg::Color::black());
    textLabel_->setHighlightedTextColor(cg::Color::white());
    textLabel_->setFont(ui::Font::boldSystemFontOfSize(20));
    textLabel_->setShadowColor(cg::Color::white());
    textLabel_->setShadowOffset(cg::Size{0, 1});
    addSubview(textLabel_);
}

void KPLGroupPickerRowView::setFrame(cg::Rect frame) {
    ui::View::setFrame(withRowHeight(frame));
}
