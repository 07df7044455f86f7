#pragma once
// KPLInProgressLiveMatchCell: a match whose live commentary runs: the teams and score of the live
// match cell, the minute (or the kick-off time) and a caption. Its two added labels lose their
// etched shadow while the row is highlighted or selected. Nib and reuse identifier
// "KPLInProgressLiveMatchCell".
#include "Classes/controllers/live/views/KPLLiveMatchCell.h"

inline constexpr const char* KPLInProgressLiveMatchCellReuseIdentifier = "KPLInProgressLiveMatchCell";

class KPLInProgressLiveMatchCell : public KPLLiveMatchCell {
public:
    NS_CLASS_NAME(KPLInProgressLiveMatchCell)
    KPLInProgressLiveMatchCell() : KPLLiveMatchCell(KPLInProgressLiveMatchCellReuseIdentifier) {
        registerOutlet("timeLabel", timeLabel_);
        registerOutlet("captionLabel", captionLabel_);
    }
    static float height() { return 54.0f; }

    std::shared_ptr<ui::Label> timeLabel() const { return timeLabel_.lock(); }
    std::shared_ptr<ui::Label> captionLabel() const { return captionLabel_.lock(); }

protected:
    std::vector<std::shared_ptr<ui::Label>> etchedLabels() const override { return {timeLabel(), captionLabel()}; }

private:
    std::weak_ptr<ui::Label> timeLabel_;
    std::weak_ptr<ui::Label> captionLabel_;
};
