#pragma once
// The texts of the "KP&L" resource bundle: the text of `key`, else the English default.
// Any thread.
#include <string>
#include <string_view>

#include "platform/foundation/Bundle.h"

inline std::string KPLLocalizedString(std::string_view key, std::string_view defaultValue) {
    auto bundle = ns::Bundle::bundleNamed("KP&L");
    return bundle ? bundle->localizedString(key, defaultValue) : std::string(defaultValue);
}
