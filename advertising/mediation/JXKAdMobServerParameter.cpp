/*
 * Splits a server parameter into its fields and picks one by position.
 */
#include "advertising/mediation/JXKAdMobServerParameter.h"

#include "platform/foundation/StringUtilities.h"

namespace JXKAdMobServerParameter {

std::vector<std::string> fields(std::string_view parameter, std::string_view delimiter) {
    // An empty parameter therefore has no field even at index 0, and field answers nullopt instead
    // of an empty string.
    if (parameter.empty()) return {};
    return ns::split(parameter, delimiter);
}

std::optional<std::string> field(std::string_view parameter, std::string_view delimiter, std::size_t index) {
    auto pieces = fields(parameter, delimiter);
    if (index >= pieces.size()) return std::nullopt;
    return pieces[index];
}

}  // namespace JXKAdMobServerParameter
