/*
 * Gives the labels, clock and thumbnail of a time row colours that match the row behind them, and
 * passes highlight changes on to the labels. Outlets that are gone are skipped.
 */
#include "Classes/controllers/media/views/KPLTimeCell.h"

KPLTimeCell::KPLTimeCell(std::string reuseIdentifier) : KPLTitleCell(std::move(reuseIdentifier)) {
    registerOutlet("dateLabel", dateLabel_);
    registerOutlet("timeLabel", timeLabel_);
    registerOutlet("clockImageView", clockImageView_);
}

void KPLTimeCell::updateLabelsForState(bool highlighted) {
    // The time cell treats all three labels itself, the title included.
    setLabel(timeLabel(), highlighted);
    // The base version is not called, so a change made there does not reach time cells.
    setLabel(dateLabel(), highlighted);
    setLabel(titleLabel(), highlighted);
}

void KPLTimeCell::setRowColors(const cg::Color& backgroundColor, const cg::Color& textShadowColor, ui::View* thumbnail) {
    // The thumbnail is passed in because the subclasses hold it, not this class.
    if (thumbnail) thumbnail->setBackgroundColor(backgroundColor);
    if (auto clock = clockImageView()) clock->setBackgroundColor(backgroundColor);
    for (const auto& label : {timeLabel(), titleLabel(), dateLabel()}) {
        if (!label) continue;
        label->setBackgroundColor(backgroundColor);
        label->setShadowColor(textShadowColor);
    }
}
