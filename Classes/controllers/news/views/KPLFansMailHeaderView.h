#pragma once
// KPLFansMailHeaderView: the header of the fans' mail list, from its nib: a button to compose a
// message, styled at every layout (stretchable background, title and colours of the build).
// Main thread only.
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

class KPLFansMailHeaderView : public ui::View {
public:
    NS_CLASS_NAME(KPLFansMailHeaderView)
    explicit KPLFansMailHeaderView(cg::Rect frame = cg::kRectZero) : ui::View(frame) {
        registerOutlet("composeButton", composeButton_);
    }
    std::shared_ptr<ui::Button> composeButton() const { return composeButton_.lock(); }
    // "KPLFansMailHeaderViewButtonBackground.png", stretchable with a 12 pt left cap and no top cap.
    static std::shared_ptr<cg::Image> composeButtonBackgroundImage();
    void layoutSubviews() override;

private:
    std::weak_ptr<ui::Button> composeButton_;
};
