/*
 * Adds a thumbnail and a live badge to the time cell, and restores the badge's colour each time
 * the labels are updated for a highlight change. For printed output it appends a mark to the base
 * texts when the row has a notification colour.
 */
#include "Classes/controllers/media/views/KPLPhotogalleryCell.h"

#include "Classes/additions/UIColor+KPLAdditions.h"

KPLPhotogalleryCell::KPLPhotogalleryCell(std::string reuseIdentifier) : KPLTimeCell(std::move(reuseIdentifier)) {
    registerOutlet("thumbnailImageView", thumbnailImageView_);
    registerOutlet("nowLiveLabel", nowLiveLabel_);
}

cg::Color KPLPhotogalleryCell::nowLiveColor_() { return cg::Color(0.8f, 0, 0, 0.43f); }

void KPLPhotogalleryCell::awakeFromNib() {
    KPLTimeCell::awakeFromNib();
    if (auto label = nowLiveLabel()) {
        label->setFont(ui::Font::boldSystemFontOfSize(9));
        label->setNumberOfLines(1);
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumFontSize(6);
    }
}

void KPLPhotogalleryCell::updateLabelsForState(bool highlighted) {
    KPLTimeCell::updateLabelsForState(highlighted);
    // The platform's highlight clears the badge's background; it is put back.
    if (auto label = nowLiveLabel()) label->setBackgroundColor(nowLiveColor_());
}

std::vector<std::string> KPLPhotogalleryCell::printedTexts(const ui::ScreenDescription& out) const {
    auto texts = KPLTimeCell::printedTexts(out);
    // The background colour is the only sign used for the mark, so painting rows differently also
    // changes the printout. A row without a colour is compared as clear.
    const cg::Color colour = backgroundColor().value_or(cg::Color::clear());
    if (colour == KPLAdditions::notificationDarkBackgroundColor() || colour == KPLAdditions::notificationLightBackgroundColor()) {
        texts.emplace_back("(new)");
    }
    return texts;
}
