#pragma once
// Private glue of the document layer: the parsed tree owned by every Document and Node handle, and
// the libxml2 helpers shared by Document.cpp, Node.cpp and XMLParser.cpp.
#include <libxml/tree.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/Error.h"
#include "platform/xml/Document.h"

namespace xml::detail {

// Owns one libxml2 document; freed with the last handle.
struct DocumentStorage {
    xmlDocPtr doc = nullptr;
    bool html = false;

    DocumentStorage(xmlDocPtr d, bool isHTML) : doc(d), html(isHTML) {}
    DocumentStorage(const DocumentStorage&) = delete;
    DocumentStorage& operator=(const DocumentStorage&) = delete;
    ~DocumentStorage() { xmlFreeDoc(doc); }
};

struct NodeAccess {
    static Document document(std::shared_ptr<DocumentStorage> storage) { return Document(std::move(storage)); }
    static Node make(std::shared_ptr<DocumentStorage> storage, xmlNodePtr node) { return Node(std::move(storage), node); }
    static xmlNodePtr raw(const Node& node) { return static_cast<xmlNodePtr>(node.raw_); }
    static const std::shared_ptr<DocumentStorage>& storage(const Node& node) { return node.storage_; }
};

// Initialises libxml2 once per process (thread-safe).
void ensureLibXML();

// Copies a libxml2 string and frees it.
std::string takeString(xmlChar* owned);
inline std::string_view view(const xmlChar* s) {
    return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}

// Whether an element's or attribute's qualified name ("title", "media:group") is `name`, compared in place.
bool hasQualifiedName(xmlNodePtr n, std::string_view name);

ns::Error documentError(std::int64_t code, std::string description);

// Evaluates `path` with `context` as the context node (the document node for a document query).
ns::Result<std::vector<Node>> evaluateXPath(const std::shared_ptr<DocumentStorage>& storage, xmlNodePtr context,
                                            std::string_view path, const NamespaceMap& namespaces);

// Serialises a node (or the document node) with the XML or the HTML serialiser.
std::string serialize(const DocumentStorage& storage, xmlNodePtr node, bool asHTML);

}  // namespace xml::detail
