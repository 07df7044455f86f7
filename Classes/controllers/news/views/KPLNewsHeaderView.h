#pragma once
// KPLNewsHeaderView: the day header of the news lists: the navigation bar's tint with a thin dark
// line at the bottom and a bold title in the build's colours. Main thread only.
#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class KPLNewsHeaderView : public ui::View {
public:
    NS_CLASS_NAME(KPLNewsHeaderView)
    explicit KPLNewsHeaderView(cg::Rect frame);
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    void describe(ui::ScreenDescription& out) const override;

private:
    std::shared_ptr<ui::Label> titleLabel_;
};
