#pragma once
// Readers of the football database's XML attributes, shared by the fixtures and standings
// decoders: an attribute's text, its number as the feeds write numbers, and the club it names with
// the download of its icon started when the feed gives an address and the cached icon is missing
// or old. Any thread (the team registry is safe there).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Classes/services/KPLTeam.h"

namespace xml {
class Node;
}

namespace KPLFeedAttributes {

// Nil when the element has no such attribute.
std::optional<std::string> text(const xml::Node& node, std::string_view name);
// The decimal integer at the start of the text; 0 when missing or without digits.
std::int32_t number(const xml::Node& node, std::string_view name);
// The team of `nameAttribute` (nil without a name); an icon address of `iconAttribute` that begins
// with "http" starts the team's icon download unless its cached icon is still valid.
std::shared_ptr<KPLTeam> teamWithIcon(const xml::Node& node, std::string_view nameAttribute, std::string_view iconAttribute);

}  // namespace KPLFeedAttributes
