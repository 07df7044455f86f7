#pragma once
// Reading the server parameter of a custom event: the text the mediation service configured for
// the slot, fields joined by a delimiter that depends on the network.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace JXKAdMobServerParameter {

// The pieces between the delimiters; an empty parameter has none.
std::vector<std::string> fields(std::string_view parameter, std::string_view delimiter);
// The piece at `index`, nullopt when there are fewer pieces.
std::optional<std::string> field(std::string_view parameter, std::string_view delimiter, std::size_t index);

}  // namespace JXKAdMobServerParameter
