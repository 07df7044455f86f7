/*
 * Reads single attributes for the decoders; the other two readers build on text, which keeps a
 * missing attribute apart from an empty one.
 */
#include "Classes/operations/KPLFeedAttributes.h"

#include "Classes/additions/NSString+KPLAdditions.h"
#include "platform/xml/Document.h"

namespace KPLFeedAttributes {

std::optional<std::string> text(const xml::Node& node, std::string_view name) {
    auto found = node.attributeForName(name);
    if (!found) return std::nullopt;
    return found->stringValue();
}

std::int32_t number(const xml::Node& node, std::string_view name) {
    auto value = text(node, name);
    return value ? KPLAdditions::intValue(*value) : 0;
}

std::shared_ptr<KPLTeam> teamWithIcon(const xml::Node& node, std::string_view nameAttribute, std::string_view iconAttribute) {
    auto name = text(node, nameAttribute);
    auto team = name ? KPLTeam::teamNamed(*name) : nullptr;
    auto icon = text(node, iconAttribute);
    // The prefix test also admits "https" and skips relative or empty addresses. The cache test
    // comes last, once a team and a usable icon address are known.
    if (team && icon && icon->starts_with("http") && !team->hasValidCachedIcon()) {
        team->downloadIconAtURL(ns::URL::withString(*icon));
    }
    return team;
}

}  // namespace KPLFeedAttributes
