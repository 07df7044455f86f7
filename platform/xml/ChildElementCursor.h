#pragma once
// xml::ChildElementCursor: a position among the direct child elements of a node, for decoders that
// read a record in one pass: names are compared and an element's single text run is read in place,
// without a handle, a vector or a string per child. Copy a cursor to remember an element.
// Borrowed: it holds no reference to the document, so the node it was made from must outlive it
// (and every copy). Threads: as the document.
#include <string>
#include <string_view>

#include "platform/xml/Node.h"

namespace xml {

class ChildElementCursor {
public:
    // At the first child element of `parent`; at the end when it has none (or is no element).
    explicit ChildElementCursor(const Node& parent);

    bool atEnd() const { return raw_ == nullptr; }
    // To the next sibling element; at the end after the last. Not at the end.
    void next();

    // Whether the element's qualified name is `name` ("title", "media:group"), compared in place.
    // Unlike Node::elementsForName, a prefixed name does not also match by namespace.
    bool hasName(std::string_view name) const;
    // The element's string value, as Node::stringValue gives it. The view points into the document
    // when the element holds one run of text (or CDATA) that is valid UTF-8; otherwise the text is
    // built in `scratch` (bytes that are not UTF-8 read as U+FFFD). Valid until the document goes or
    // `scratch` changes.
    std::string_view text(std::string& scratch) const;
    // An owning handle of the element.
    Node node() const;

private:
    const Node* parent_;
    void* raw_;  // the libxml2 element, or null at the end
};

}  // namespace xml
