#include "Classes/views/KPLTimeCell.h"

KPLTimeCell::KPLTimeCell(std::string reuseIdentifier) : KPLTitleCell(std::move(reuseIdentifier)) {
    registerOutlet("dateLabel", dateLabel_);
    registerOutlet("timeLabel", timeLabel_);
    registerOutlet("clockImageView", clockImageView_);
}

void KPLTimeCell::updateLabelsForState(bool highlighted) {
    // The time cell treats all three labels itself, the title included.
    setLabel(timeLabel(), highlighted);
    setLabel(dateLabel(), highlighted);
    setLabel(titleLabel(), highlighted);
}
