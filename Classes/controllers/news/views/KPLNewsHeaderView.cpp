/*
 * Builds the day header from its frame: a tinted background, a one-point translucent line and a
 * title label added last, so the title draws over the line. The title's colours and shadow are
 * looked up once, in the constructor, so later parameter changes do not reach an existing header.
 */
#include "Classes/controllers/news/views/KPLNewsHeaderView.h"

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/services/KPLParameters.h"
#include "platform/ui/ScreenPrinter.h"

KPLNewsHeaderView::KPLNewsHeaderView(cg::Rect frame) : ui::View(frame) {
    setBackgroundColor(KPLAdditions::navigationBarTintColor());
    auto line = std::make_shared<ui::View>(cg::Rect(0, frame.height() - 1, 320, 1));
    line->setBackgroundColor(cg::Color(0, 0, 0, 0.3f));
    // The flexible top margin keeps the line on the bottom edge when the header's height changes.
    line->setAutoresizingMask(ui::kAutoresizingFlexibleTopMargin | ui::kAutoresizingFlexibleWidth);
    addSubview(line);
    titleLabel_ = std::make_shared<ui::Label>(cg::Rect(frame.x() + 9, frame.y() - 2, frame.width() - 18, frame.height()));
    titleLabel_->setBackgroundColor(cg::Color::clear());
    titleLabel_->setFont(ui::Font::boldSystemFontOfSize(16));
    titleLabel_->setTextColor(KPLParameters::colorFromParameterValue(KPLParameters::parameterForKey("KPLNewsHeaderViewTitleColor")));
    titleLabel_->setShadowColor(
        KPLParameters::colorFromParameterValue(KPLParameters::parameterForKey("KPLNewsHeaderViewTitleShadowColor")));
    titleLabel_->setShadowOffset(KPLParameters::sizeFromParameterValue(KPLParameters::parameterForKey("KPLNewsHeaderViewTitleShadowSize")));
    addSubview(titleLabel_);
}

void KPLNewsHeaderView::describe(ui::ScreenDescription& out) const {
    // A header without a title adds nothing to the description.
    if (!titleLabel_->text().empty()) out.line("header " + ui::ScreenDescription::quote(titleLabel_->text()));
}
