#pragma once
// KPLMoreCell: the "more" row of the paged lists: a caption and a spinner that the list shows
// while the next page loads. The caption is "More News..." (the "KP&L" text of that key) until
// the list sets its own; the label shows the caption from the next layout on. Part of each paged
// list's nib (its `moreCell` outlet). Main thread only.
#include <memory>
#include <string>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class KPLMoreCell : public ui::TableViewCell {
public:
    NS_CLASS_NAME(KPLMoreCell)
    KPLMoreCell();

    std::shared_ptr<ui::ActivityIndicatorView> spinner() const { return spinner_.lock(); }
    std::shared_ptr<ui::Label> moreLabel() const { return moreLabel_.lock(); }
    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption) { caption_ = std::move(caption); }

    // Highlighted: white text without shadow; otherwise the dark title colour with an etched shadow.
    void setLabelHighlighted(bool highlighted);
    void setHighlighted(bool highlighted, bool animated) override;
    void setSelected(bool selected, bool animated) override;
    void awakeFromNib() override;
    void layoutSubviews() override;
    std::vector<std::string> printedTexts(const ui::ScreenDescription& out) const override;

private:
    std::weak_ptr<ui::ActivityIndicatorView> spinner_;
    std::weak_ptr<ui::Label> moreLabel_;
    std::string caption_;
};
