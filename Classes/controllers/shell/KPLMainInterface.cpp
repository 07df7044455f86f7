/*
 * Ties each main nib name, under the empty bundle name, to a builder that returns a new
 * application delegate as the only top-level object.
 */
#include "Classes/controllers/shell/KPLMainInterface.h"

#include "Classes/controllers/shell/KPLiPadAppDelegate.h"
#include "Classes/controllers/shell/KPLiPhoneAppDelegate.h"
#include "platform/ui/Nib.h"

namespace KPLMainInterface {

void registerAll() {
    ui::Nib::registerBuilder("", kPhoneNibName, [](const std::shared_ptr<ns::Object>&, const ns::Value&) {
        return std::vector<std::shared_ptr<ns::Object>>{std::make_shared<KPLiPhoneAppDelegate>()};
    });
    ui::Nib::registerBuilder("", kTabletNibName, [](const std::shared_ptr<ns::Object>&, const ns::Value&) {
        return std::vector<std::shared_ptr<ns::Object>>{std::make_shared<KPLiPadAppDelegate>()};
    });
}

void registerIfNeeded() {
    // One missing nib is enough to register both; the one still present is simply replaced.
    if (!ui::Nib::nibWithName(kPhoneNibName) || !ui::Nib::nibWithName(kTabletNibName)) registerAll();
}

}  // namespace KPLMainInterface
