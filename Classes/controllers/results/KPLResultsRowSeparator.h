#pragma once
// KPLResultsRowSeparator: the look the fixtures and standings detail tables give a row before it is
// shown: the light background colour and, in the cell's background view, a one-point separator line
// at its top (made once, found again by its view tag), hidden on the first row. Main thread only.
#include "platform/ui/TableView.h"

namespace KPLResultsRowSeparator {

inline constexpr int kSeparatorTag = 77;

void styleCellForDisplay(ui::TableViewCell& cell, ui::IndexPath indexPath);

}  // namespace KPLResultsRowSeparator
