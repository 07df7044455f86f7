/*
 * Builds the bubble in its constructor from two subviews, the image first so that the label is
 * drawn above it. Both follow the bubble's size through their autoresizing masks.
 */
#include "Classes/views/KPLHintCalloutView.h"

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/additions/UIImage+KPLAdditions.h"
#include "platform/ui/ScreenPrinter.h"

KPLHintCalloutView::KPLHintCalloutView(cg::Rect frame, KPLHintCalloutViewArrowDirection direction) : ui::View(frame) {
    bool right = direction == KPLHintCalloutViewArrowDirectionRight;
    cg::Rect imageFrame(0, 0, frame.width(), frame.height());
    backgroundImageView_ = std::make_shared<ui::ImageView>(imageFrame);
    backgroundImageView_->setContentMode(ui::ContentMode::ScaleToFill);
    backgroundImageView_->setBackgroundColor(cg::Color::clear());
    backgroundImageView_->setOpaque(false);
    backgroundImageView_->setImage(KPLAdditions::bundledImageNamed(right ? "KPLHintCallout-Right.png" : "KPLHintCallout.png"));
    // The stretch rectangle is in fractions of the image. With the right arrow the stretched part
    // runs from 0.07 to 0.895 of the width (0.07 + 0.825), and what lies outside it, the arrow
    // included, keeps its shape.
    backgroundImageView_->setContentStretch(right ? cg::Rect(0.07f, 0.0309f, 0.825f, 0.6126f)
                                                  : cg::Rect(0.056f, 0.102f, 0.87f, 0.808f));
    backgroundImageView_->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
    addSubview(backgroundImageView_);
    // A 200 by 80 bubble gives a text frame of 180 by 50 at (10, 15); the right arrow takes 3 more
    // from the width, leaving 177.
    cg::Rect textFrame = imageFrame.insetBy(10, 15);
    if (right) textFrame.size.width -= 3;
    textLabel_ = std::make_shared<ui::Label>(textFrame);
    textLabel_->setBackgroundColor(cg::Color::clear());
    textLabel_->setNumberOfLines(0);
    textLabel_->setFont(ui::Font::systemFontOfSize(14));
    textLabel_->setTextColor(KPLAdditions::darkTitleColor());
    textLabel_->setShadowColor(KPLAdditions::lightTitleShadowColor());
    textLabel_->setShadowOffset({0, 1});
    textLabel_->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
    addSubview(textLabel_);
}

void KPLHintCalloutView::describe(ui::ScreenDescription& out) const {
    // A bubble without text prints no line.
    if (!textLabel_->text().empty()) out.line("hint " + ui::ScreenDescription::quote(textLabel_->text()));
}
