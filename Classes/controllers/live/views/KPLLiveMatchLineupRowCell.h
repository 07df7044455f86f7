#pragma once
// KPLLiveMatchLineupRowCell: one player of a line-up: his number, his name (the inherited title
// label) and the icons of his goals and cards. KPLLiveMatchLineupSubstituteRowCell adds, below,
// the player who came on for him, his number, the time of the substitution and his own icons.
// Nibs and reuse identifiers are the class names. Main thread only.
#include <memory>
#include <vector>

#include "Classes/views/KPLTitleCell.h"
#include "platform/ui/ImageView.h"

inline constexpr const char* KPLLiveMatchLineupRowCellReuseIdentifier = "KPLLiveMatchLineupRowCell";
inline constexpr const char* KPLLiveMatchLineupSubstituteRowCellReuseIdentifier = "KPLLiveMatchLineupSubstituteRowCell";

class KPLLiveMatchLineupRowCell : public KPLTitleCell {
public:
    NS_CLASS_NAME(KPLLiveMatchLineupRowCell)
    using ImageViews = std::vector<std::shared_ptr<ui::ImageView>>;

    explicit KPLLiveMatchLineupRowCell(std::string reuseIdentifier = KPLLiveMatchLineupRowCellReuseIdentifier)
        : KPLTitleCell(std::move(reuseIdentifier)) {
        registerOutlet("numberLabel", numberLabel_);
    }
    std::shared_ptr<ui::Label> numberLabel() const { return numberLabel_.lock(); }
    // In the nib's order.
    const ImageViews& iconImageViews() const { return iconImageViews_; }
    void setIconImageViews(ImageViews views) { iconImageViews_ = std::move(views); }

protected:
    void updateLabelsForState(bool highlighted) override {
        KPLTitleCell::updateLabelsForState(highlighted);
        setLabel(numberLabel(), highlighted);
    }

private:
    std::weak_ptr<ui::Label> numberLabel_;
    ImageViews iconImageViews_;
};

class KPLLiveMatchLineupSubstituteRowCell : public KPLLiveMatchLineupRowCell {
public:
    NS_CLASS_NAME(KPLLiveMatchLineupSubstituteRowCell)
    explicit KPLLiveMatchLineupSubstituteRowCell(std::string reuseIdentifier = KPLLiveMatchLineupSubstituteRowCellReuseIdentifier)
        : KPLLiveMatchLineupRowCell(std::move(reuseIdentifier)) {
        registerOutlet("substituteNameLabel", substituteNameLabel_);
        registerOutlet("substituteNumberLabel", substituteNumberLabel_);
        registerOutlet("substitutionTimeLabel", substitutionTimeLabel_);
    }
    std::shared_ptr<ui::Label> substituteNameLabel() const { return substituteNameLabel_.lock(); }
    std::shared_ptr<ui::Label> substituteNumberLabel() const { return substituteNumberLabel_.lock(); }
    std::shared_ptr<ui::Label> substitutionTimeLabel() const { return substitutionTimeLabel_.lock(); }
    const ImageViews& substituteIconImageViews() const { return substituteIconImageViews_; }
    void setSubstituteIconImageViews(ImageViews views) { substituteIconImageViews_ = std::move(views); }

    // Lays the substitute's number, name and time out in one line, each at its fitted width: the
    // name 4 points after the number (none when the number is empty), the time 4 points after the
    // name; each keeps the y and height the nib gave it.
    void sizeSubstituteLabelsToFit();

protected:
    void updateLabelsForState(bool highlighted) override {
        KPLLiveMatchLineupRowCell::updateLabelsForState(highlighted);
        for (const auto& label : {substituteNameLabel(), substituteNumberLabel(), substitutionTimeLabel()}) setLabel(label, highlighted);
    }

private:
    std::weak_ptr<ui::Label> substituteNameLabel_;
    std::weak_ptr<ui::Label> substituteNumberLabel_;
    std::weak_ptr<ui::Label> substitutionTimeLabel_;
    ImageViews substituteIconImageViews_;
};
