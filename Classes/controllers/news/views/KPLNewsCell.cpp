/*
 * Binds the news row's time, excerpt and thumbnail outlets by name, and restyles both labels after
 * the base class whenever the highlight state changes.
 */
#include "Classes/controllers/news/views/KPLNewsCell.h"

KPLNewsCell::KPLNewsCell(std::string reuseIdentifier) : KPLTitleCell(std::move(reuseIdentifier)) {
    registerOutlet("timeLabel", timeLabel_);
    registerOutlet("excerptLabel", excerptLabel_);
    registerOutlet("thumbnailImageView", thumbnailImageView_);
}

void KPLNewsCell::updateLabelsForState(bool highlighted) {
    KPLTitleCell::updateLabelsForState(highlighted);
    setLabel(excerptLabel(), highlighted);
    setLabel(timeLabel(), highlighted);
}
