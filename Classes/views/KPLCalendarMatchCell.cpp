/*
 * Binds the nib's views to weak members by outlet name and switches the label shadows with the row
 * state. Both state setters run the base class first and then etchLabels with their own new value,
 * so the latest call decides the look.
 */
#include "Classes/views/KPLCalendarMatchCell.h"

KPLCalendarMatchCell::KPLCalendarMatchCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    registerOutlet("homeLabel", homeLabel_);
    registerOutlet("awayLabel", awayLabel_);
    registerOutlet("scoreLabel", scoreLabel_);
    registerOutlet("homeImageView", homeImageView_);
    registerOutlet("awayImageView", awayImageView_);
}

void KPLCalendarMatchCell::etchLabels(bool highlighted) {
    cg::Size offset = highlighted ? cg::Size{0, 0} : cg::Size{0, 1};
    for (const auto& label : {homeLabel(), awayLabel(), scoreLabel()}) {
        // A label that was never connected, or is already gone, locks to null and is skipped.
        if (label) label->setShadowOffset(offset);
    }
}

void KPLCalendarMatchCell::setHighlighted(bool highlighted, bool animated) {
    ui::TableViewCell::setHighlighted(highlighted, animated);
    etchLabels(highlighted);
}

void KPLCalendarMatchCell::setSelected(bool selected, bool animated) {
    ui::TableViewCell::setSelected(selected, animated);
    etchLabels(selected);
}
