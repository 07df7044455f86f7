#pragma once
// KPLIdleLiveMatchCell: a match without live commentary: the teams and score of the live match
// cell, its date and a line of other facts (tournament, stadium). Its two added labels lose their
// etched shadow while the row is highlighted or selected. Nib and reuse identifier
// "KPLIdleLiveMatchCell".
#include "Classes/controllers/live/views/KPLLiveMatchCell.h"

inline constexpr const char* KPLIdleLiveMatchCellReuseIdentifier = "KPLIdleLiveMatchCell";

class KPLIdleLiveMatchCell : public KPLLiveMatchCell {
public:
    NS_CLASS_NAME(KPLIdleLiveMatchCell)
    KPLIdleLiveMatchCell() : KPLLiveMatchCell(KPLIdleLiveMatchCellReuseIdentifier) {
        registerOutlet("dateLabel", dateLabel_);
        registerOutlet("otherInfosLabel", otherInfosLabel_);
    }
    static float height() { return 64.0f; }

    std::shared_ptr<ui::Label> dateLabel() const { return dateLabel_.lock(); }
    std::shared_ptr<ui::Label> otherInfosLabel() const { return otherInfosLabel_.lock(); }

protected:
    std::vector<std::shared_ptr<ui::Label>> etchedLabels() const override { return {dateLabel(), otherInfosLabel()}; }

private:
    std::weak_ptr<ui::Label> dateLabel_;
    std::weak_ptr<ui::Label> otherInfosLabel_;
};
