#pragma once
// KPLFeedNodeReader: how the outlet's XML decoders read a record element: among the direct child
// elements of a name the last one counts, and its text is its whole string value.
// Thread-safe (a node belongs to the thread that decodes its document).
#include <optional>
#include <string>
#include <string_view>

#include "platform/xml/Node.h"

namespace KPLFeedNodeReader {

// The string value of the last direct child element named `name`; nil when there is none.
inline std::optional<std::string> lastChildText(const xml::Node& node, std::string_view name) {
    auto elements = node.elementsForName(name);
    if (elements.empty()) return std::nullopt;
    return elements.back().stringValue();
}

// The string value of the first node the relative XPath `path` finds; nil when none or on error.
inline std::optional<std::string> firstNodeText(const xml::Node& node, std::string_view path) {
    auto found = node.firstNodeForXPath(path);
    if (!found.ok() || !*found) return std::nullopt;
    return (*found)->stringValue();
}

}  // namespace KPLFeedNodeReader
