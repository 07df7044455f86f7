/*
 * Prints the view's text as one quoted line, or nothing when empty.
 */
#include "platform/ui/TextView.h"

#include "platform/ui/ScreenPrinter.h"

namespace ui {

void TextView::describe(ScreenDescription& out) const {
    if (!text_.empty()) out.line("text " + ScreenDescription::quote(text_));
}

}  // namespace ui
