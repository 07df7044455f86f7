#pragma once
// KPLTimeCell: a title cell with a date, a time and a clock icon; the base of the photo-gallery
// and video cells. Its labels lose their etched shadow while the row is highlighted or selected.
#include "Classes/views/KPLTitleCell.h"
#include "platform/ui/ImageView.h"

class KPLTimeCell : public KPLTitleCell {
public:
    NS_CLASS_NAME(KPLTimeCell)
    explicit KPLTimeCell(std::string reuseIdentifier = "");
    std::shared_ptr<ui::Label> dateLabel() const { return dateLabel_.lock(); }
    std::shared_ptr<ui::Label> timeLabel() const { return timeLabel_.lock(); }
    std::shared_ptr<ui::ImageView> clockImageView() const { return clockImageView_.lock(); }
    // The row's colours on the parts drawn over it: the background behind the clock, the thumbnail
    // (when given) and the three labels, the text shadow on the labels.
    void setRowColors(const cg::Color& backgroundColor, const cg::Color& textShadowColor, ui::View* thumbnail);

protected:
    void updateLabelsForState(bool highlighted) override;

private:
    std::weak_ptr<ui::Label> dateLabel_;
    std::weak_ptr<ui::Label> timeLabel_;
    std::weak_ptr<ui::ImageView> clockImageView_;
};
