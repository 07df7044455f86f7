/*
 * Prints the header view as a single line, putting a fixed word before the texts collected from
 * the view.
 */
#include "Classes/controllers/live/views/KPLLiveMatchLineupTableHeaderView.h"

#include "platform/foundation/StringUtilities.h"
#include "platform/ui/ScreenPrinter.h"

void KPLLiveMatchLineupTableHeaderView::describe(ui::ScreenDescription& out) const {
    auto texts = out.textsIn(*this, true);
    texts.insert(texts.begin(), "header");
    out.line(ns::join(texts, " "));
}
