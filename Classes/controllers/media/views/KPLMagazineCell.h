#pragma once
// KPLMagazineCell: a row of the magazine list: title, date, thumbnail, file size, a download
// progress bar and a "downloaded" badge whose translucent green background stays while the row is
// highlighted or selected. Nib and reuse identifier "KPLMagazineCell".
#include "Classes/views/KPLTitleCell.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"

inline constexpr const char* KPLMagazineCellReuseIdentifier = "KPLMagazineCell";

class KPLMagazineCell : public KPLTitleCell {
public:
    NS_CLASS_NAME(KPLMagazineCell)
    explicit KPLMagazineCell(std::string reuseIdentifier = KPLMagazineCellReuseIdentifier);
    std::shared_ptr<ui::ImageView> thumbnailImageView() const { return thumbnailImageView_.lock(); }
    std::shared_ptr<ui::Label> dateLabel() const { return dateLabel_.lock(); }
    std::shared_ptr<ui::Label> downloadedLabel() const { return downloadedLabel_.lock(); }
    std::shared_ptr<ui::View> downloadedView() const { return downloadedView_.lock(); }
    std::shared_ptr<ui::ProgressView> progressView() const { return progressView_.lock(); }
    std::shared_ptr<ui::Label> fileSizeLabel() const { return fileSizeLabel_.lock(); }
    // RGB (0, 0.8, 0) with alpha 0.43.
    static cg::Color downloadedColor_();

    void awakeFromNib() override;

protected:
    void updateLabelsForState(bool highlighted) override;

private:
    std::weak_ptr<ui::ImageView> thumbnailImageView_;
    std::weak_ptr<ui::Label> dateLabel_;
    std::weak_ptr<ui::Label> downloadedLabel_;
    std::weak_ptr<ui::View> downloadedView_;
    std::weak_ptr<ui::ProgressView> progressView_;
    std::weak_ptr<ui::Label> fileSizeLabel_;
};
