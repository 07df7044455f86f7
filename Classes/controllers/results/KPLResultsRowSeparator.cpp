/*
 * Styles a row so that it can be run again on a reused cell: the background view and the line are
 * made if missing, then found again on later calls.
 */
#include "Classes/controllers/results/KPLResultsRowSeparator.h"

#include <memory>

#include "Classes/additions/UIColor+KPLAdditions.h"

namespace KPLResultsRowSeparator {

void styleCellForDisplay(ui::TableViewCell& cell, ui::IndexPath indexPath) {
    cell.setBackgroundColor(KPLAdditions::lightBackgroundColor());
    auto background = cell.backgroundView();
    if (!background) {
        background = std::make_shared<ui::View>(cell.bounds());
        cell.setBackgroundView(background);
    }
    auto* line = background->viewWithTag(kSeparatorTag);
    // viewWithTag also answers the view itself; the background view is never the line.
    if (!line || line == background.get()) {
        auto separator = std::make_shared<ui::View>(cg::Rect(1, 0, 300, 1));
        separator->setBackgroundColor(KPLAdditions::darkTitleShadowColor());
        separator->setTag(kSeparatorTag);
        background->addSubview(separator);
        line = separator.get();
    }
    // Set both ways on each call, because a reused cell may have served the first row before, or
    // may serve it now.
    line->setHidden(indexPath.row == 0);
}

}  // namespace KPLResultsRowSeparator
