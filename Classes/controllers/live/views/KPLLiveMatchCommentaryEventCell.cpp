/*
 * Gives a commentary row's height and title metrics through static functions, so that they can be
 * asked for without a cell, and adds the highlight mark to the row's printout.
 */
#include "Classes/controllers/live/views/KPLLiveMatchCommentaryEventCell.h"

#include "Classes/Models/LiveMatch/KPLLiveMatchCommentaryEvent.h"
#include "Classes/additions/UIColor+KPLAdditions.h"

// The padding counts only from the minimum up: a 43-point text gives 44, a 44-point one 52.
cg::Float KPLLiveMatchCommentaryEventCell::heightForTextHeight(cg::Float textHeight) {
    return textHeight < kMinimumHeight ? kMinimumHeight : textHeight + kTextVerticalPadding;
}

cg::Float KPLLiveMatchCommentaryEventCell::titleLabelWidth() {
    return static_cast<cg::Float>(KPLLiveMatchCommentaryEventTitleWidth);
}

ui::Font KPLLiveMatchCommentaryEventCell::titleLabelFont() {
    return ui::Font::systemFontOfSize(static_cast<cg::Float>(KPLLiveMatchCommentaryEventTitleFontSize));
}

ui::LineBreakMode KPLLiveMatchCommentaryEventCell::titleLabelLineBreakMode() { return KPLLiveMatchCommentaryEventTitleLineBreakMode; }

std::vector<std::string> KPLLiveMatchCommentaryEventCell::printedTexts(const ui::ScreenDescription& out) const {
    auto texts = KPLIconCell::printedTexts(out);
    // No highlight flag is read here: the background colour alone decides.
    if (backgroundColor() == KPLAdditions::notificationLightBackgroundColor()) texts.emplace_back("[highlighted]");
    return texts;
}
