#pragma once
// KPLCalendarMatchCell: a match of the fixtures: home and away teams with their icons and the
// score; the base of the live match cells. Its three labels lose their etched shadow while the
// row is highlighted or selected. Nib and reuse identifier "KPLCalendarMatchCell".
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

inline constexpr const char* KPLCalendarMatchCellReuseIdentifier = "KPLCalendarMatchCell";

class KPLCalendarMatchCell : public ui::TableViewCell {
public:
    NS_CLASS_NAME(KPLCalendarMatchCell)
    explicit KPLCalendarMatchCell(std::string reuseIdentifier = KPLCalendarMatchCellReuseIdentifier);
    std::shared_ptr<ui::Label> homeLabel() const { return homeLabel_.lock(); }
    std::shared_ptr<ui::Label> awayLabel() const { return awayLabel_.lock(); }
    std::shared_ptr<ui::Label> scoreLabel() const { return scoreLabel_.lock(); }
    std::shared_ptr<ui::ImageView> homeImageView() const { return homeImageView_.lock(); }
    std::shared_ptr<ui::ImageView> awayImageView() const { return awayImageView_.lock(); }

    void setHighlighted(bool highlighted, bool animated) override;
    void setSelected(bool selected, bool animated) override;

private:
    void etchLabels(bool highlighted);

    std::weak_ptr<ui::Label> homeLabel_;
    std::weak_ptr<ui::Label> awayLabel_;
    std::weak_ptr<ui::Label> scoreLabel_;
    std::weak_ptr<ui::ImageView> homeImageView_;
    std::weak_ptr<ui::ImageView> awayImageView_;
};
