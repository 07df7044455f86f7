/*
 * Walks a parent's child elements along libxml2's sibling links; the constructor and next() both
 * skip text, comments and other non-elements through elementFrom, so a null position is the one
 * sign of the end.
 */
#include "platform/xml/ChildElementCursor.h"

#include <libxml/tree.h>

#include "platform/foundation/StringUtilities.h"
#include "platform/xml/DocumentInternal.h"

namespace xml {

using detail::NodeAccess;

namespace {

xmlNodePtr elementFrom(xmlNodePtr n) {
    while (n && n->type != XML_ELEMENT_NODE) n = n->next;
    return n;
}

}  // namespace

ChildElementCursor::ChildElementCursor(const Node& parent)
    : parent_(&parent), raw_(elementFrom(NodeAccess::raw(parent)->children)) {}

void ChildElementCursor::next() { raw_ = elementFrom(static_cast<xmlNodePtr>(raw_)->next); }

bool ChildElementCursor::hasName(std::string_view name) const {
    return detail::hasQualifiedName(static_cast<xmlNodePtr>(raw_), name);
}

std::string_view ChildElementCursor::text(std::string& scratch) const {
    const xmlNodePtr only = static_cast<xmlNodePtr>(raw_)->children;
    // An element without children gives an empty view and leaves scratch untouched.
    if (!only) return {};
    // A lone text run "News" is returned in place; "a" followed by a child element makes two
    // children, so the value is built in scratch.
    if (!only->next && (only->type == XML_TEXT_NODE || only->type == XML_CDATA_SECTION_NODE)) {
        const std::string_view text = detail::view(only->content);
        if (ns::isValidUTF8(text)) return text;
    }
    scratch = node().stringValue();
    return scratch;
}

Node ChildElementCursor::node() const {
    return NodeAccess::make(NodeAccess::storage(*parent_), static_cast<xmlNodePtr>(raw_));
}

}  // namespace xml
