#pragma once
// KPLBadgeButton: a button with a count badge at its bottom-right corner (the tablet's toolbar
// buttons of results, photo galleries and magazine). The badge is built at the first layout; it is
// hidden while the badge value is empty or nil and keeps its distance to the right and bottom
// edges when the button is resized. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

class KPLBadgeButton : public ui::Button {
public:
    NS_CLASS_NAME(KPLBadgeButton)
    explicit KPLBadgeButton(cg::Rect frame = cg::kRectZero) : ui::Button(frame) {}

    const std::optional<std::string>& badgeValue() const { return badgeValue_; }
    void setBadgeValue(std::optional<std::string> value);
    cg::Size badgeOffset() const { return badgeOffset_; }
    void setBadgeOffset(cg::Size offset);
    // The badge (nil before the first layout).
    const std::shared_ptr<ui::View>& badgeView() const { return badgeView_; }
    const std::shared_ptr<ui::Label>& badgeLabel() const { return badgeLabel_; }

    void layoutSubviews() override;
    void describe(ui::ScreenDescription& out) const override;

private:
    cg::Rect badgeFrame() const;
    bool badgeHidden() const { return !badgeValue_ || badgeValue_->empty(); }

    std::optional<std::string> badgeValue_;
    cg::Size badgeOffset_{7, 7};
    std::shared_ptr<ui::View> badgeView_;
    std::shared_ptr<ui::ImageView> badgeImageView_;
    std::shared_ptr<ui::Label> badgeLabel_;
};
