/*
 * Hands out the general pasteboard from one function-static holder shared by all callers.
 */
#include "platform/ui/Pasteboard.h"

#include "platform/foundation/SharedInstance.h"

namespace ui {

std::shared_ptr<Pasteboard> Pasteboard::generalPasteboard() {
    static ns::SharedInstance<Pasteboard> shared;
    return shared.get();
}

}  // namespace ui
