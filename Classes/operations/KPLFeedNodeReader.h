#pragma once
// KPLFeedNodeReader: how the outlet's XML decoders read a record element: among the direct child
// elements of a name the last one counts, and its text is its whole string value.
// Thread-safe (a node belongs to the thread that decodes its document).
#include <optional>
#include <string>
#include <string_view>

#include "platform/xml/ChildElementCursor.h"
#include "platform/xml/Node.h"

namespace KPLFeedNodeReader {

// The last direct child element named `name` (without a prefix), found in one pass in place; nil
// when there is none. Borrows `node`, like the cursor.
inline std::optional<xml::ChildElementCursor> lastChildCursor(const xml::Node& node, std::string_view name) {
    std::optional<xml::ChildElementCursor> last;
    for (xml::ChildElementCursor child(node); !child.atEnd(); child.next()) {
        if (child.hasName(name)) last = child;
    }
    return last;
}

// The last direct child element named `name`; nil when there is none.
inline std::optional<xml::Node> lastChild(const xml::Node& node, std::string_view name) {
    // A prefixed name also matches by namespace, which only elementsForName knows.
    if (name.find(':') != std::string_view::npos) {
        auto elements = node.elementsForName(name);
        if (elements.empty()) return std::nullopt;
        return elements.back();
    }
    auto last = lastChildCursor(node, name);
    if (!last) return std::nullopt;
    return last->node();
}

// The string value of the last direct child element named `name`; nil when there is none.
inline std::optional<std::string> lastChildText(const xml::Node& node, std::string_view name) {
    if (name.find(':') != std::string_view::npos) {
        auto element = lastChild(node, name);
        if (!element) return std::nullopt;
        return element->stringValue();
    }
    auto last = lastChildCursor(node, name);
    if (!last) return std::nullopt;
    std::string scratch;
    const std::string_view text = last->text(scratch);
    if (text.data() == scratch.data()) return scratch;
    return std::string(text);
}

// The string value of the first node the relative XPath `path` finds; nil when none or on error.
inline std::optional<std::string> firstNodeText(const xml::Node& node, std::string_view path) {
    auto found = node.firstNodeForXPath(path);
    if (!found.ok() || !*found) return std::nullopt;
    return (*found)->stringValue();
}

}  // namespace KPLFeedNodeReader
