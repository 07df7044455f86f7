#pragma once
// KPLNewsCell: a row of the news lists: title, time, excerpt and thumbnail. Nib "KPLNewsCell"
// (with a disclosure indicator) or "KPLNewsCell_NoDisclosure"; reuse identifier "NewsCell".
#include "Classes/views/KPLTitleCell.h"
#include "platform/ui/ImageView.h"

inline constexpr const char* KPLNewsCellReuseIdentifier = "NewsCell";

class KPLNewsCell : public KPLTitleCell {
public:
    NS_CLASS_NAME(KPLNewsCell)
    explicit KPLNewsCell(std::string reuseIdentifier = KPLNewsCellReuseIdentifier);
    std::shared_ptr<ui::Label> timeLabel() const { return timeLabel_.lock(); }
    std::shared_ptr<ui::Label> excerptLabel() const { return excerptLabel_.lock(); }
    std::shared_ptr<ui::ImageView> thumbnailImageView() const { return thumbnailImageView_.lock(); }

protected:
    void updateLabelsForState(bool highlighted) override;

private:
    std::weak_ptr<ui::Label> timeLabel_;
    std::weak_ptr<ui::Label> excerptLabel_;
    std::weak_ptr<ui::ImageView> thumbnailImageView_;
};
