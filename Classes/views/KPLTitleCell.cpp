/*
 * Sends highlight and selection through one hook: each setter runs the base class and then the
 * virtual updateLabelsForState with its new value. Subclasses override that hook and pass their
 * labels to setLabel, so they need no setters of their own. The two states are not combined here;
 * the latest call decides the shadows.
 */
#include "Classes/views/KPLTitleCell.h"

KPLTitleCell::KPLTitleCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    registerOutlet("titleLabel", titleLabel_);
}

void KPLTitleCell::setLabel(const std::shared_ptr<ui::Label>& label, bool asHighlighted) {
    if (!label) return;
    label->setShadowOffset(asHighlighted ? cg::Size{0, 0} : cg::Size{0, 1});
}

void KPLTitleCell::setHighlighted(bool highlighted, bool animated) {
    ui::TableViewCell::setHighlighted(highlighted, animated);
    updateLabelsForState(highlighted);
}

void KPLTitleCell::setSelected(bool selected, bool animated) {
    ui::TableViewCell::setSelected(selected, animated);
    updateLabelsForState(selected);
}

void KPLTitleCell::updateLabelsForState(bool highlighted) { setLabel(titleLabel(), highlighted); }

void KPLTitleCell::setValueForUndefinedKey(const std::shared_ptr<ns::Object>& value, std::string_view key) {
    // Stops an empty key before the base class can treat it as undefined.
    if (key.empty()) return;
    ui::TableViewCell::setValueForUndefinedKey(value, key);
}

std::shared_ptr<ns::Object> KPLTitleCell::valueForUndefinedKey(std::string_view key) const {
    if (key.empty()) return nullptr;
    return ui::TableViewCell::valueForUndefinedKey(key);
}
