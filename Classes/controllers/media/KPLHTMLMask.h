#pragma once
// KPLHTMLMask: the HTML masks of the media screens (the magazine's details page, the radio page):
// reading a mask of the "KP&L" bundle and putting values in place of its placeholders. Stateless;
// any thread.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace KPLHTMLMask {

// The "html" resource of that name in the "KP&L" bundle, read as UTF-8; nil when missing.
std::optional<std::string> maskNamed(std::string_view name);

// Every occurrence of each placeholder replaced by its value in one left-to-right pass over the
// mask: inserted values are never searched again, so a value that holds a placeholder stays as it
// is. Where two placeholders start at the same place the earlier pair wins.
std::string substituted(std::string_view mask, const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace KPLHTMLMask
