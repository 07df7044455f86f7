/*
 * Adds four outlets to the title cell and extends its shadow treatment to three more labels. The
 * base class calls updateLabelsForState from both setHighlighted and setSelected, so no state
 * setter is needed here.
 */
#pragma once
// KPLClassificationRowCell: a row of the standings: position, team icon, name and points. Nib
// "KPLClassificationRowCell"; reuse identifier "ClassificationCell".
#include "Classes/views/KPLTitleCell.h"
#include "platform/ui/ImageView.h"

inline constexpr const char* KPLClassificationRowCellReuseIdentifier = "ClassificationCell";

class KPLClassificationRowCell : public KPLTitleCell {
public:
    NS_CLASS_NAME(KPLClassificationRowCell)
    explicit KPLClassificationRowCell(std::string reuseIdentifier = KPLClassificationRowCellReuseIdentifier)
        : KPLTitleCell(std::move(reuseIdentifier)) {
        registerOutlet("positionLabel", positionLabel_);
        registerOutlet("nameLabel", nameLabel_);
        registerOutlet("pointsLabel", pointsLabel_);
        registerOutlet("iconImageView", iconImageView_);
    }
    std::shared_ptr<ui::Label> positionLabel() const { return positionLabel_.lock(); }
    std::shared_ptr<ui::Label> nameLabel() const { return nameLabel_.lock(); }
    std::shared_ptr<ui::Label> pointsLabel() const { return pointsLabel_.lock(); }
    std::shared_ptr<ui::ImageView> iconImageView() const { return iconImageView_.lock(); }

protected:
    void updateLabelsForState(bool highlighted) override {
        // The base call treats the title label; without it a connected title would keep its shadow
        // on a highlighted row.
        KPLTitleCell::updateLabelsForState(highlighted);
        setLabel(pointsLabel(), highlighted);
        setLabel(nameLabel(), highlighted);
        setLabel(positionLabel(), highlighted);
    }

private:
    // Weak references do not keep the views alive. A getter gives null for a view that is gone or
    // was never connected, and setLabel accepts that null.
    std::weak_ptr<ui::Label> positionLabel_;
    std::weak_ptr<ui::Label> nameLabel_;
    std::weak_ptr<ui::Label> pointsLabel_;
    std::weak_ptr<ui::ImageView> iconImageView_;
};
