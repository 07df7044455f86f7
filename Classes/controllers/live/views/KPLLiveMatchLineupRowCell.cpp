/*
 * Lays out the substitute's line from left to right, each label's x depending on the fitted width
 * before it.
 */
#include "Classes/controllers/live/views/KPLLiveMatchLineupRowCell.h"

void KPLLiveMatchLineupSubstituteRowCell::sizeSubstituteLabelsToFit() {
    auto number = substituteNumberLabel();
    auto name = substituteNameLabel();
    auto time = substitutionTimeLabel();
    if (!number || !name || !time) return;
    // The frames are copied first because fitting overwrites them, and y and height are put back
    // from these copies.
    const cg::Rect numberFrame = number->frame();
    const cg::Rect nameFrame = name->frame();
    const cg::Rect timeFrame = time->frame();
    number->sizeToFit();
    name->sizeToFit();
    time->sizeToFit();
    const cg::Float numberWidth = number->frame().width();
    number->setFrame(cg::Rect(numberFrame.origin.x, numberFrame.origin.y, numberWidth, numberFrame.height()));
    // With the number at x 10 and 12 wide, the name starts at 26.
    const cg::Float nameX = numberFrame.origin.x + numberWidth + (number->text().empty() ? 0 : 4);
    const cg::Float nameWidth = name->frame().width();
    name->setFrame(cg::Rect(nameX, nameFrame.origin.y, nameWidth, nameFrame.height()));
    time->setFrame(cg::Rect(nameX + nameWidth + 4, timeFrame.origin.y, time->frame().width(), timeFrame.height()));
}
