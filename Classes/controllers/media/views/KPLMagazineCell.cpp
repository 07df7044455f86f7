/*
 * Binds the magazine row's subviews to the cell under outlet names, keeps its small texts on one
 * line, and recolours the date and file size when the highlight changes. The fields are weak and
 * do not own the views, so each use locks an outlet and skips the part when it is gone.
 */
#include "Classes/controllers/media/views/KPLMagazineCell.h"

KPLMagazineCell::KPLMagazineCell(std::string reuseIdentifier) : KPLTitleCell(std::move(reuseIdentifier)) {
    registerOutlet("thumbnailImageView", thumbnailImageView_);
    registerOutlet("dateLabel", dateLabel_);
    registerOutlet("downloadedLabel", downloadedLabel_);
    registerOutlet("downloadedView", downloadedView_);
    registerOutlet("progressView", progressView_);
    registerOutlet("fileSizeLabel", fileSizeLabel_);
}

cg::Color KPLMagazineCell::downloadedColor_() { return cg::Color(0, 0.8f, 0, 0.43f); }

void KPLMagazineCell::awakeFromNib() {
    KPLTitleCell::awakeFromNib();
    if (auto label = downloadedLabel()) {
        // The text may shrink from 9 points down to 6 to fit its width; the file size has a
        // narrower range, from 12 down to 10.
        label->setNumberOfLines(1);
        label->setFont(ui::Font::boldSystemFontOfSize(9));
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumFontSize(6);
    }
    if (auto label = fileSizeLabel()) {
        label->setNumberOfLines(1);
        label->setFont(ui::Font::systemFontOfSize(12));
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumFontSize(10);
    }
}

void KPLMagazineCell::updateLabelsForState(bool highlighted) {
    KPLTitleCell::updateLabelsForState(highlighted);
    setLabel(dateLabel(), highlighted);
    setLabel(fileSizeLabel(), highlighted);
    // The platform's highlight clears the badge's background; it is put back.
    if (auto badge = downloadedView()) badge->setBackgroundColor(downloadedColor_());
}
