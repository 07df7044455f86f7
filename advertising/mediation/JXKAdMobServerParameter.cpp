#include "advertising/mediation/JXKAdMobServerParameter.h"

#include <charconv>
#include <limits>

#include "platform/foundation/StringUtilities.h"

namespace JXKAdMobServerParameter {

std::vector<std::string> fields(std::string_view parameter, std::string_view delimiter) {
    if (parameter.empty()) return {};
    return ns::split(parameter, delimiter);
}

std::optional<std::string> field(std::string_view parameter, std::string_view delimiter, std::size_t index) {
    auto pieces = fields(parameter, delimiter);
    if (index >= pieces.size()) return std::nullopt;
    return pieces[index];
}

std::optional<std::int32_t> nonNegativeInt32(std::string_view text) {
    std::string trimmed = ns::trimmingWhitespaceAndNewlines(text);
    if (trimmed.empty()) return std::nullopt;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (error != std::errc() || end != trimmed.data() + trimmed.size()) return std::nullopt;
    if (value < 0 || value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace JXKAdMobServerParameter
