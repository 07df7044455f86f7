/*
 * Decides from the device idiom and the server parameter's JSON whether a custom event serves a
 * request.
 */
#include "advertising/mediation/KPLCustomEventTabletRule.h"

#include "platform/foundation/JSONSerialization.h"
#include "platform/ui/Device.h"

namespace KPLCustomEventTabletRule {

bool shouldProcessRequestWithParameter(std::string_view serverParameter) {
    if (ui::userInterfaceIdiom() != ui::UserInterfaceIdiom::Pad) return true;
    if (serverParameter.empty()) return false;
    auto json = ns::JSONSerialization::JSONObjectWithData(serverParameter);
    if (!json || !json->isDictionary()) return false;
    const ns::Value& supported = (*json)["pad_supported"];
    // The kind is checked before the conversion: {"pad_supported": 1} is served, while 0 or a
    // nested object is refused.
    if (!supported.isNumber() && !supported.isString()) return false;
    return supported.toBool(false);
}

}  // namespace KPLCustomEventTabletRule
