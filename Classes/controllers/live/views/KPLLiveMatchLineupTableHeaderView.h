#pragma once
// KPLLiveMatchLineupTableHeaderView: the head of one team's line-up table: the club's icon and
// name, the formation and the coach. Nib "KPLLiveMatchLineupTableHeaderView". Main thread only.
#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class KPLLiveMatchLineupTableHeaderView : public ui::View {
public:
    NS_CLASS_NAME(KPLLiveMatchLineupTableHeaderView)
    explicit KPLLiveMatchLineupTableHeaderView(cg::Rect frame = cg::Rect()) : ui::View(frame) {
        registerOutlet("iconImageView", iconImageView_);
        registerOutlet("teamNameLabel", teamNameLabel_);
        registerOutlet("formLabel", formLabel_);
        registerOutlet("coachLabel", coachLabel_);
    }

    std::shared_ptr<ui::ImageView> iconImageView() const { return iconImageView_.lock(); }
    std::shared_ptr<ui::Label> teamNameLabel() const { return teamNameLabel_.lock(); }
    std::shared_ptr<ui::Label> formLabel() const { return formLabel_.lock(); }
    std::shared_ptr<ui::Label> coachLabel() const { return coachLabel_.lock(); }

    // One line: "header", the club's icon by name, its name, the formation and the coach.
    void describe(ui::ScreenDescription& out) const override;

private:
    std::weak_ptr<ui::ImageView> iconImageView_;
    std::weak_ptr<ui::Label> teamNameLabel_;
    std::weak_ptr<ui::Label> formLabel_;
    std::weak_ptr<ui::Label> coachLabel_;
};
