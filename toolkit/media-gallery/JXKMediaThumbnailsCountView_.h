#pragma once
// JXKMediaThumbnailsCountView_: the footer under the thumbnails that counts the assets by kind
// ("12 photos, 3 videos"): one centred label inset by 5 points. Main thread only.
#include <memory>

#include "platform/ui/Label.h"

class JXKMediaThumbnailsCountView_ : public ui::View {
public:
    NS_CLASS_NAME(JXKMediaThumbnailsCountView_)
    explicit JXKMediaThumbnailsCountView_(cg::Rect frame);

    const std::shared_ptr<ui::Label>& label() const { return label_; }
    void setLabel(std::shared_ptr<ui::Label> label) { label_ = std::move(label); }
    // The view's and the label's colour.
    void setBackgroundColor(std::optional<cg::Color> color) override;

private:
    std::shared_ptr<ui::Label> label_;
};
