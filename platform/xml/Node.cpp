/*
 * Reads a libxml2 tree through handles that pair a raw node pointer with shared ownership of the
 * document, so a node that is handed out keeps its whole tree alive. The accessors unwrap the
 * pointer with NodeAccess::raw, read the C structs directly, and wrap the nodes they find with the
 * same storage_. XPath queries on a node go to detail::evaluateXPath, which builds a fresh context
 * per call, and both string forms go to detail::serialize. No method here links, unlinks or frees
 * a tree node.
 */
#include "platform/xml/Node.h"

#include <libxml/HTMLtree.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include "platform/foundation/StringUtilities.h"
#include "platform/xml/DocumentInternal.h"

namespace xml {

using detail::hasQualifiedName;
using detail::NodeAccess;
using detail::takeString;
using detail::view;

namespace {

// libxml2 gives HTML trees their own document type, so both have to be tested. An xmlDoc shares
// just the leading link fields with xmlNode, which is why callers ask this before they read a name
// or follow a parent.
bool isDocumentNode(xmlNodePtr n) { return n->type == XML_DOCUMENT_NODE || n->type == XML_HTML_DOCUMENT_NODE; }

std::string qualifiedName(xmlNodePtr n) {
    std::string name(view(n->name));
    // xmlNode and xmlAttr hold ns at the same place, right after their common fields, so an
    // attribute cast to xmlNodePtr can be read here. Other structs, such as xmlDoc, have different
    // data there, so the type test must come first.
    xmlNsPtr ns = (n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE) ? n->ns : nullptr;
    if (ns && ns->prefix) return std::string(view(ns->prefix)) + ":" + name;
    return name;
}

// Collects the first XPath error message instead of letting libxml2 print it.
void collectXPathError(void* userData, xmlErrorPtr error) {
    auto* message = static_cast<std::string*>(userData);
    // An empty string means that nothing is recorded yet, so later errors of the same evaluation
    // cannot overwrite the first. The line end that libxml2 puts after a message is cut off
    // because evaluateXPath joins the text into a longer one.
    if (message->empty() && error && error->message) {
        *message = error->message;
        while (!message->empty() && (message->back() == '\n' || message->back() == ' ')) message->pop_back();
    }
}

}  // namespace

namespace detail {

namespace {

// Whether the NUL-terminated `s` is `name`, reading no further than a mismatch.
bool equalsTerminated(const xmlChar* s, std::string_view name) {
    if (!s) return name.empty();
    for (const char c : name) {
        if (*s == 0 || *s != static_cast<unsigned char>(c)) return false;
        ++s;
    }
    // The name is used up, so the string must end here as well; otherwise "titles" would pass for
    // "title".
    return *s == 0;
}

}  // namespace

bool hasQualifiedName(xmlNodePtr n, std::string_view name) {
    xmlNsPtr ns = (n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE) ? n->ns : nullptr;
    if (!ns || !ns->prefix) return equalsTerminated(n->name, name);
    const std::string_view local = view(n->name);
    const std::string_view prefix = view(ns->prefix);
    // For "media:group" the sizes are 5 + 1 + 5 = 11. The size test comes first: it keeps the
    // index of the colon in range and stops prefix and local name from overlapping within a
    // shorter name.
    return name.size() == prefix.size() + 1 + local.size() && name.starts_with(prefix) && name[prefix.size()] == ':' &&
           name.ends_with(local);
}

ns::Result<std::vector<Node>> evaluateXPath(const std::shared_ptr<DocumentStorage>& storage, xmlNodePtr context,
                                            std::string_view path, const NamespaceMap& namespaces) {
    // A string_view need not end in NUL, which libxml2 expects, hence the copy.
    std::string expression(path);
    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> ctx(xmlXPathNewContext(storage->doc),
                                                                         &xmlXPathFreeContext);
    if (!ctx) return documentError(kXMLDocumentErrorInvalidXPath, "Out of memory.");
    std::string message;
    ctx->error = collectXPathError;
    ctx->userData = &message;
    // Relative paths start at this node; a path that begins with "/" still starts at the
    // document's root.
    ctx->node = context;
    for (const auto& [prefix, uri] : namespaces) {
        // XPath looks prefixes up in this context, not in the declarations of the document, so a
        // prefix used in the path has to be in the table even if the document declares it ("xml"
        // is predefined).
        if (xmlXPathRegisterNs(ctx.get(), BAD_CAST prefix.c_str(), BAD_CAST uri.c_str()) != 0) {
            return documentError(kXMLDocumentErrorInvalidXPath, "Cannot register the namespace prefix \"" + prefix + "\".");
        }
    }
    // c_str() would end at an embedded NUL and a shorter expression would run, so such a path
    // takes the null result and is reported as invalid below.
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
        expression.find('\0') == std::string::npos ? xmlXPathEvalExpression(BAD_CAST expression.c_str(), ctx.get()) : nullptr,
        &xmlXPathFreeObject);
    if (!result) {
        return documentError(kXMLDocumentErrorInvalidXPath,
                             "Invalid XPath \"" + expression + "\"" + (message.empty() ? "" : ": " + message));
    }
    // A valid expression can yield a number, string or boolean, as count(item) does; that gets its
    // own error code.
    if (result->type != XPATH_NODESET) {
        return documentError(kXMLDocumentErrorNotANodeSet, "The XPath \"" + expression + "\" does not select nodes.");
    }
    std::vector<Node> nodes;
    // The node set may be null when nothing matched; the result is then an empty vector, not an
    // error.
    if (xmlNodeSetPtr set = result->nodesetval) {
        nodes.reserve(static_cast<std::size_t>(set->nodeNr));
        for (int i = 0; i < set->nodeNr; ++i) {
            xmlNodePtr n = set->nodeTab[i];
            // Namespace nodes are copies owned by the result, so no handle may outlive it.
            if (!n || n->type == XML_NAMESPACE_DECL) continue;
            // The set holds pointers to nodes that belong to the tree, so they remain valid after
            // the result object is freed, as long as storage lives.
            nodes.push_back(NodeAccess::make(storage, n));
        }
    }
    return nodes;
}

std::string serialize(const DocumentStorage& storage, xmlNodePtr node, bool asHTML) {
    if (isDocumentNode(node)) {
        xmlChar* bytes = nullptr;
        int size = 0;
        if (asHTML) htmlDocDumpMemoryFormat(storage.doc, &bytes, &size, 0);
        else xmlDocDumpMemoryEnc(storage.doc, &bytes, &size, "UTF-8");
        // The dump functions allocate the bytes and leave them to the caller. The copy is made
        // before xmlFree, and a failed dump leaves bytes null, which gives an empty string.
        std::string text = bytes ? std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size)) : "";
        xmlFree(bytes);
        return ns::replacingInvalidUTF8(std::move(text));
    }
    if (asHTML) {
        // Unformatted, so the text is exactly the tree's (no line ends added after block elements).
        std::unique_ptr<xmlOutputBuffer, decltype(&xmlOutputBufferClose)> out(xmlAllocOutputBuffer(nullptr),
                                                                              &xmlOutputBufferClose);
        if (!out) return {};
        htmlNodeDumpFormatOutput(out.get(), storage.doc, node, "UTF-8", 0);
        // Flush before the content and its size are read. The content belongs to out, which is
        // closed after the returned string has been built.
        xmlOutputBufferFlush(out.get());
        return ns::replacingInvalidUTF8(std::string_view(reinterpret_cast<const char*>(xmlOutputBufferGetContent(out.get())),
                                                         xmlOutputBufferGetSize(out.get())));
    }
    std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(), &xmlBufferFree);
    if (!buffer) return {};
    // Level 0 and format 0 add no indentation, so whitespace in the text is that of the tree.
    xmlNodeDump(buffer.get(), storage.doc, node, 0, 0);
    return ns::replacingInvalidUTF8(std::string_view(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                                                     static_cast<std::size_t>(xmlBufferLength(buffer.get()))));
}

}  // namespace detail

Node::Kind Node::kind() const {
    switch (NodeAccess::raw(*this)->type) {
        case XML_ELEMENT_NODE: return Kind::Element;
        case XML_ATTRIBUTE_NODE: return Kind::Attribute;
        case XML_TEXT_NODE: return Kind::Text;
        case XML_CDATA_SECTION_NODE: return Kind::CDATA;
        case XML_COMMENT_NODE: return Kind::Comment;
        case XML_PI_NODE: return Kind::ProcessingInstruction;
        case XML_DOCUMENT_NODE:
        case XML_HTML_DOCUMENT_NODE: return Kind::Document;
        // Document type and entity reference nodes, for example, end here.
        default: return Kind::Other;
    }
}

std::string Node::name() const {
    xmlNodePtr n = NodeAccess::raw(*this);
    if (isDocumentNode(n)) return {};
    return ns::replacingInvalidUTF8(qualifiedName(n));
}

std::string Node::localName() const {
    xmlNodePtr n = NodeAccess::raw(*this);
    if (isDocumentNode(n)) return {};
    return ns::replacingInvalidUTF8(view(n->name));
}

std::optional<std::string> Node::prefix() const {
    xmlNodePtr n = NodeAccess::raw(*this);
    // A node in a default namespace has no prefix but does have a URI, so this can be nullopt
    // while URI() is not.
    if ((n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE) && n->ns && n->ns->prefix) {
        return ns::replacingInvalidUTF8(view(n->ns->prefix));
    }
    return std::nullopt;
}

std::optional<std::string> Node::URI() const {
    xmlNodePtr n = NodeAccess::raw(*this);
    if ((n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE) && n->ns && n->ns->href) {
        return ns::replacingInvalidUTF8(view(n->ns->href));
    }
    return std::nullopt;
}

std::string Node::stringValue() const {
    xmlNodePtr n = NodeAccess::raw(*this);
    // The usual element of a feed holds one run of text: read it in place rather than through a copy.
    if (n->type == XML_ELEMENT_NODE) {
        if (!n->children) return {};
        xmlNodePtr only = n->children;
        // "<title>News</title>" is read in place; "<title>A <b>B</b></title>" has two children and
        // needs xmlNodeGetContent to gather the text at all depths.
        if (!only->next && (only->type == XML_TEXT_NODE || only->type == XML_CDATA_SECTION_NODE)) {
            return ns::replacingInvalidUTF8(view(only->content));
        }
    }
    // Entity references were replaced when the document was parsed, so this never expands any.
    return takeString(xmlNodeGetContent(n));
}

std::size_t Node::childCount() const {
    std::size_t count = 0;
    // libxml2 stores no count, so this walks the sibling list, and a loop over childAtIndex is
    // quadratic. The children of an attribute are the text nodes of its value.
    for (xmlNodePtr c = NodeAccess::raw(*this)->children; c; c = c->next) ++count;
    return count;
}

std::vector<Node> Node::children() const {
    std::vector<Node> result;
    for (xmlNodePtr c = NodeAccess::raw(*this)->children; c; c = c->next) result.push_back(NodeAccess::make(storage_, c));
    return result;
}

std::optional<Node> Node::childAtIndex(std::size_t index) const {
    for (xmlNodePtr c = NodeAccess::raw(*this)->children; c; c = c->next) {
        // Tests the old value and then decrements: index 2 is seen as 2, 1, 0 and so picks the
        // third child. An index past the end runs off the list and gives nullopt.
        if (index-- == 0) return NodeAccess::make(storage_, c);
    }
    return std::nullopt;
}

std::vector<Node> Node::elementsForName(std::string_view name) const {
    xmlNodePtr n = NodeAccess::raw(*this);
    std::vector<Node> result;
    // With a prefix, children of the same local name in the namespace the prefix has here match too.
    std::string_view local;
    const xmlChar* uri = nullptr;
    if (auto colon = name.find(':'); colon != std::string_view::npos && n->type == XML_ELEMENT_NODE) {
        std::string prefix(name.substr(0, colon));
        // The search climbs through the ancestors, so the prefix may be declared at the root. If
        // "media" is bound here to some URI, a child written "m:group" with that same URI matches
        // "media:group".
        if (xmlNsPtr ns = xmlSearchNs(storage_->doc, n, BAD_CAST prefix.c_str())) {
            uri = ns->href;
            local = name.substr(colon + 1);
        }
    }
    for (xmlNodePtr c = n->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        // The name as written is enough for a match, whichever namespace the child is in. Without
        // a usable prefix uri stays null and this is the sole test.
        bool matches = hasQualifiedName(c, name);
        if (!matches && uri && c->ns && c->ns->href) {
            matches = view(c->name) == local && xmlStrEqual(c->ns->href, uri);
        }
        if (matches) result.push_back(NodeAccess::make(storage_, c));
    }
    return result;
}

std::vector<Node> Node::attributes() const {
    xmlNodePtr n = NodeAccess::raw(*this);
    std::vector<Node> result;
    if (n->type != XML_ELEMENT_NODE) return result;
    // Namespace declarations are kept in a separate list of the element, so xmlns attributes do
    // not appear here.
    for (xmlAttrPtr a = n->properties; a; a = a->next) {
        // The cast is good for the fields the two structs share, up to ns. The content and
        // properties of an xmlNode do not exist in an xmlAttr, so code that takes a Node must
        // check the type before using them.
        result.push_back(NodeAccess::make(storage_, reinterpret_cast<xmlNodePtr>(a)));
    }
    return result;
}

std::optional<Node> Node::attributeForName(std::string_view name) const {
    xmlNodePtr n = NodeAccess::raw(*this);
    if (n->type != XML_ELEMENT_NODE) return std::nullopt;
    for (xmlAttrPtr a = n->properties; a; a = a->next) {
        auto node = reinterpret_cast<xmlNodePtr>(a);
        if (hasQualifiedName(node, name)) return NodeAccess::make(storage_, node);
    }
    return std::nullopt;
}

std::optional<Node> Node::parent() const {
    xmlNodePtr n = NodeAccess::raw(*this);
    if (isDocumentNode(n) || !n->parent) return std::nullopt;
    return NodeAccess::make(storage_, n->parent);
}

Document Node::document() const { return NodeAccess::document(storage_); }

ns::Result<std::vector<Node>> Node::nodesForXPath(std::string_view path, const NamespaceMap& namespaces) const {
    return detail::evaluateXPath(storage_, NodeAccess::raw(*this), path, namespaces);
}

ns::Result<std::optional<Node>> Node::firstNodeForXPath(std::string_view path, const NamespaceMap& namespaces) const {
    // Evaluates the full query and then keeps its first node, so it costs as much as
    // nodesForXPath.
    auto nodes = nodesForXPath(path, namespaces);
    if (!nodes.ok()) return nodes.error();
    // No match is a success that holds an empty optional, which callers can tell from an invalid
    // path.
    if (nodes->empty()) return std::optional<Node>();
    return std::optional<Node>(nodes->front());
}

std::string Node::XMLString() const { return detail::serialize(*storage_, NodeAccess::raw(*this), false); }

std::string Node::HTMLString() const { return detail::serialize(*storage_, NodeAccess::raw(*this), true); }

}  // namespace xml
