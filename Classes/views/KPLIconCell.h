#pragma once
// KPLIconCell: a title cell with an icon (the team channel picker's rows, nib
// "KPLTeamChannelPickerViewControllerCell", reuse identifier "TeamCell").
#include "Classes/views/KPLTitleCell.h"
#include "platform/ui/ImageView.h"

inline constexpr const char* KPLIconCellReuseIdentifier = "TeamCell";
inline constexpr const char* KPLIconCellNibName = "KPLTeamChannelPickerViewControllerCell";

class KPLIconCell : public KPLTitleCell {
public:
    NS_CLASS_NAME(KPLIconCell)
    explicit KPLIconCell(std::string reuseIdentifier = KPLIconCellReuseIdentifier) : KPLTitleCell(std::move(reuseIdentifier)) {
        registerOutlet("iconImageView", iconImageView_);
    }
    std::shared_ptr<ui::ImageView> iconImageView() const { return iconImageView_.lock(); }

private:
    std::weak_ptr<ui::ImageView> iconImageView_;
};
