#pragma once
// KPLPhotogalleryCell: a row of the photo-gallery list: a time cell with a thumbnail and a
// "now live" badge whose translucent red background stays while the row is highlighted or
// selected. Nib "KPLPhotogalleryCell"; reuse identifier "PhotogalleryCell". In the printout a row
// painted in a notification colour (an album not yet opened) reads "(new)" after its texts.
#include "Classes/controllers/media/views/KPLTimeCell.h"

inline constexpr const char* KPLPhotogalleryCellReuseIdentifier = "PhotogalleryCell";

class KPLPhotogalleryCell : public KPLTimeCell {
public:
    NS_CLASS_NAME(KPLPhotogalleryCell)
    explicit KPLPhotogalleryCell(std::string reuseIdentifier = KPLPhotogalleryCellReuseIdentifier);
    std::shared_ptr<ui::ImageView> thumbnailImageView() const { return thumbnailImageView_.lock(); }
    std::shared_ptr<ui::Label> nowLiveLabel() const { return nowLiveLabel_.lock(); }
    // RGB (0.8, 0, 0) with alpha 0.43.
    static cg::Color nowLiveColor_();

    void awakeFromNib() override;
    std::vector<std::string> printedTexts(const ui::ScreenDescription& out) const override;

protected:
    void updateLabelsForState(bool highlighted) override;

private:
    std::weak_ptr<ui::ImageView> thumbnailImageView_;
    std::weak_ptr<ui::Label> nowLiveLabel_;
};
