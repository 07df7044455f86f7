#pragma once
// KPLYouTubeCell: a row of the video list: a time cell with a thumbnail. Nib and reuse identifier
// "KPLYouTubeCell".
#include "Classes/controllers/media/views/KPLTimeCell.h"

inline constexpr const char* KPLYouTubeCellReuseIdentifier = "KPLYouTubeCell";

class KPLYouTubeCell : public KPLTimeCell {
public:
    NS_CLASS_NAME(KPLYouTubeCell)
    explicit KPLYouTubeCell(std::string reuseIdentifier = KPLYouTubeCellReuseIdentifier) : KPLTimeCell(std::move(reuseIdentifier)) {
        registerOutlet("thumbnailImageView", thumbnailImageView_);
    }
    std::shared_ptr<ui::ImageView> thumbnailImageView() const { return thumbnailImageView_.lock(); }

private:
    std::weak_ptr<ui::ImageView> thumbnailImageView_;
};
