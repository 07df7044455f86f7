/*
 * The row fills its labels and image view through outlets registered by name in the constructor,
 * and holds them only weakly. Highlighting and printing each run the KPLTitleCell version first
 * and then add this row's part. The zone name is plain state set from outside: no label here shows
 * it, and only the printout uses it.
 */
#pragma once
// KPLClassificationRowCell: a row of the standings: position, team icon, name and points. Nib
// "KPLClassificationRowCell"; reuse identifier "ClassificationCell". The zone the row stands in, which
// its background colour shows, is named in the printout after its texts.
#include <optional>
#include <string>
#include <vector>

#include "Classes/views/KPLTitleCell.h"
#include "platform/ui/ImageView.h"

inline constexpr const char* KPLClassificationRowCellReuseIdentifier = "ClassificationCell";

class KPLClassificationRowCell : public KPLTitleCell {
public:
    NS_CLASS_NAME(KPLClassificationRowCell)
    explicit KPLClassificationRowCell(std::string reuseIdentifier = KPLClassificationRowCellReuseIdentifier)
        : KPLTitleCell(std::move(reuseIdentifier)) {
        // These keys must match the names classificationRowCell() in KPLResultsNibs.cpp passes to
        // add(); rename both together.
        registerOutlet("positionLabel", positionLabel_);
        registerOutlet("nameLabel", nameLabel_);
        registerOutlet("pointsLabel", pointsLabel_);
        registerOutlet("iconImageView", iconImageView_);
    }
    // Locking a weak reference answers null when the view was never connected or is already gone.
    std::shared_ptr<ui::Label> positionLabel() const { return positionLabel_.lock(); }
    std::shared_ptr<ui::Label> nameLabel() const { return nameLabel_.lock(); }
    std::shared_ptr<ui::Label> pointsLabel() const { return pointsLabel_.lock(); }
    std::shared_ptr<ui::ImageView> iconImageView() const { return iconImageView_.lock(); }
    const std::optional<std::string>& zoneName() const { return zoneName_; }
    // Nothing in this class clears the name, so a reused cell keeps its last zone until this is
    // called again; nullopt removes it.
    void setZoneName(std::optional<std::string> name) { zoneName_ = std::move(name); }

    std::vector<std::string> printedTexts(const ui::ScreenDescription& out) const override {
        auto texts = KPLTitleCell::printedTexts(out);
        // With the zone "Relegation" the last entry is "(Relegation)"; an unset name adds no
        // entry, but a set, empty one still adds "()".
        if (zoneName_) texts.push_back("(" + *zoneName_ + ")");
        return texts;
    }

protected:
    void updateLabelsForState(bool highlighted) override {
        KPLTitleCell::updateLabelsForState(highlighted);
        setLabel(pointsLabel(), highlighted);
        setLabel(nameLabel(), highlighted);
        setLabel(positionLabel(), highlighted);
    }

private:
    std::weak_ptr<ui::Label> positionLabel_;
    std::weak_ptr<ui::Label> nameLabel_;
    std::weak_ptr<ui::Label> pointsLabel_;
    std::weak_ptr<ui::ImageView> iconImageView_;
    std::optional<std::string> zoneName_;
};
