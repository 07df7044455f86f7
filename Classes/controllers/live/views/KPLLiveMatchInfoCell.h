#pragma once
// KPLLiveMatchInfoCell: one fact of a live match on its information screen: the caption on the
// left (the inherited title label) and the value on the right. Nib and reuse identifier
// "KPLLiveMatchInfoCell". Main thread only.
#include <memory>

#include "Classes/views/KPLTitleCell.h"

inline constexpr const char* KPLLiveMatchInfoCellReuseIdentifier = "KPLLiveMatchInfoCell";

class KPLLiveMatchInfoCell : public KPLTitleCell {
public:
    NS_CLASS_NAME(KPLLiveMatchInfoCell)
    explicit KPLLiveMatchInfoCell(std::string reuseIdentifier = KPLLiveMatchInfoCellReuseIdentifier)
        : KPLTitleCell(std::move(reuseIdentifier)) {
        registerOutlet("valueLabel", valueLabel_);
    }
    std::shared_ptr<ui::Label> valueLabel() const { return valueLabel_.lock(); }

protected:
    void updateLabelsForState(bool highlighted) override {
        KPLTitleCell::updateLabelsForState(highlighted);
        setLabel(valueLabel(), highlighted);
    }

private:
    std::weak_ptr<ui::Label> valueLabel_;
};
