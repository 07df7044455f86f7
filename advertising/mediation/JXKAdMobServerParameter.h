#pragma once
// Reading the server parameter of a custom event: the text the mediation service configured for
// the slot, fields joined by a delimiter that depends on the network. Nothing in it is trusted: a
// field that should be a number is one only when it is all digits and fits.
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
// A whole non-negative 32-bit number (blanks around it allowed); nullopt for anything else.
std::optional<std::int32_t> nonNegativeInt32(std::string_view text);

}  // namespace JXKAdMobServerParameter
