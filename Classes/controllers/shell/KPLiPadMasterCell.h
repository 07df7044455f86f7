#pragma once
// KPLiPadMasterCell: a row of the tablet's master list: a label and an icon. Its nib "KPLiPadMasterCell"
// of "KP&L" carries the reuse identifier "MasterCell". The label's etch (its shadow one point down)
// goes away while the row is highlighted or selected. Main thread only.
#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class KPLiPadMasterCell : public ui::TableViewCell {
public:
    NS_CLASS_NAME(KPLiPadMasterCell)
    static constexpr const char* kReuseIdentifier = "MasterCell";
    static constexpr const char* kNibName = "KPLiPadMasterCell";

    // A new cell from the nib (registered on first use).
    static std::shared_ptr<KPLiPadMasterCell> newCell();
    KPLiPadMasterCell();

    std::shared_ptr<ui::Label> label() const { return label_.lock(); }
    std::shared_ptr<ui::ImageView> iconImageView() const { return iconImageView_.lock(); }

    void setSelected(bool selected, bool animated) override;
    void setHighlighted(bool highlighted, bool animated) override;
    void adjustLabelEtch();

private:
    std::weak_ptr<ui::Label> label_;
    std::weak_ptr<ui::ImageView> iconImageView_;
};
