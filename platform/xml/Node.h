#pragma once
// xml::Node: one node of an xml::Document (element, attribute, text, ...), as a handle that keeps
// its document alive. Copyable; two handles are equal when they name the same node.
//
// Keeps of the original document layer: name, local name, prefix and namespace URI; the string value
// (an element's whole text content, an attribute's value); child count and children; child elements
// and attributes by name; relative XPath queries with an optional namespace table; serialisation.
// Differs: a missing node is std::optional instead of nil; every text handed out (names, values,
// serialisations) is valid UTF-8: bytes of a document that are not are read as U+FFFD each.
// Left out: editing the tree.
// Threads: as the document it belongs to.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/xml/Document.h"

namespace xml {

namespace detail {
struct NodeAccess;
}

class Node {
public:
    enum class Kind { Element, Attribute, Text, CDATA, Comment, ProcessingInstruction, Document, Other };

    Kind kind() const;
    bool isElement() const { return kind() == Kind::Element; }

    // The qualified name ("media:group", "title"); "text", "comment" and so on for other kinds;
    // "" for the document node.
    std::string name() const;
    std::string localName() const;
    std::optional<std::string> prefix() const;
    std::optional<std::string> URI() const;

    // Text content: an element's text and CDATA at any depth, in order; an attribute's value; a text
    // node's text; the root element's text for the document node.
    std::string stringValue() const;

    // Every child node (text, comments and elements alike), and their count.
    std::size_t childCount() const;
    std::vector<Node> children() const;
    std::optional<Node> childAtIndex(std::size_t index) const;

    // Direct child elements whose qualified name is `name`, in document order. A name with a prefix
    // ("media:group") also matches children of the same local name whose namespace is the one the
    // prefix has at this node.
    std::vector<Node> elementsForName(std::string_view name) const;
    // The attributes of an element, in document order (empty for other kinds).
    std::vector<Node> attributes() const;
    // The attribute of that qualified name, or nullopt.
    std::optional<Node> attributeForName(std::string_view name) const;

    // The parent node (an attribute's element; the document node for the root element); nullopt for
    // the document node.
    std::optional<Node> parent() const;
    // The document this node belongs to.
    Document document() const;

    // XPath with this node as the context node ("thumbs/thumb3", "media:group/media:player/@url").
    // Same rules as Document::nodesForXPath.
    ns::Result<std::vector<Node>> nodesForXPath(std::string_view path, const NamespaceMap& namespaces = {}) const;
    ns::Result<std::optional<Node>> firstNodeForXPath(std::string_view path,
                                                      const NamespaceMap& namespaces = {}) const;

    // This node and its subtree as text, with the XML or the HTML serialiser.
    std::string XMLString() const;
    std::string HTMLString() const;

    bool operator==(const Node& other) const { return raw_ == other.raw_; }

private:
    friend struct detail::NodeAccess;
    Node(std::shared_ptr<detail::DocumentStorage> storage, void* raw) : storage_(std::move(storage)), raw_(raw) {}
    std::shared_ptr<detail::DocumentStorage> storage_;
    void* raw_ = nullptr;  // the libxml2 node (xmlNode or xmlAttr); owned by storage_
};

}  // namespace xml
