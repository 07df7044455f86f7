#pragma once
// xml::Document: a parsed XML or HTML document (the document layer over libxml2) and the entry point
// of XPath queries. A cheap, copyable handle: copies share one parsed tree, and every xml::Node taken
// from it keeps the tree alive, so nodes stay valid after the Document handle is gone.
//
// Keeps of the original document layer: documents from data (optionally with an encoding name) read
// with recovery, so a damaged feed still gives the tree the parser could build; documents from a
// string read strictly (a string that is not one well-formed element gives an error); HTML documents;
// XPath queries for all nodes or the first, with an optional prefix -> namespace table.
// Differs: failures are ns::Result errors instead of nil plus an out-parameter; no editing of the
// tree. Left out: DTD validation, XInclude, pretty printing options.
//
// Safety: the network is never used and no external DTD or entity is loaded. The parser does not
// substitute entities; after parsing, references to the document's own entities are replaced by
// their content within a fixed budget, and a document that needs more (an entity bomb) is an error.
// So string values and queries never expand anything. Malformed input gives an error.
//
// Threads: a document may be parsed and read on any thread; one document (and its nodes) must not be
// used from two threads at once.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

namespace xml {

class Node;
namespace detail {
struct DocumentStorage;
struct NodeAccess;
}

// Error domain of parse and query failures of the document layer.
inline constexpr const char* kXMLDocumentErrorDomain = "KPLXMLDocumentErrorDomain";
enum XMLDocumentErrorCode : std::int64_t {
    kXMLDocumentErrorEmptyInput = 1,       // no bytes at all
    kXMLDocumentErrorTooLarge = 2,         // more bytes than the parser accepts
    kXMLDocumentErrorMalformed = 3,        // the parser gave no document (or no root element)
    kXMLDocumentErrorUnknownEncoding = 4,  // the encoding name is not supported
    kXMLDocumentErrorInvalidXPath = 5,     // the expression does not compile or does not evaluate
    kXMLDocumentErrorNotANodeSet = 6,      // the expression evaluates to a number, string or boolean
    kXMLDocumentErrorEntityExpansion = 7,  // its entities expand beyond the budget
    kXMLDocumentErrorBeyondLimits = 8,     // the parser stopped at one of its limits (elements nested
                                           // deeper than 256 levels): what it built is not the document
};

// Prefix -> namespace URI, registered for one query (e.g. {"media", "urn:example:media"}).
using NamespaceMap = std::map<std::string, std::string, std::less<>>;

class Document {
public:
    // XML from bytes, with recovery: a truncated or slightly damaged document still gives the tree
    // built so far; one the parser stops reading at a limit (nesting too deep) is an error instead, as
    // what it built would read as a feed listing nothing. Without an encoding name the parser detects it (byte order mark, XML declaration,
    // else UTF-8); with one (e.g. "ISO-8859-1"), that encoding is used whatever the document declares.
    static ns::Result<Document> fromData(const ns::Data& data);
    static ns::Result<Document> fromData(const ns::Data& data, std::string_view encodingName);
    // XML from a UTF-8 string, strict: any well-formedness error (two root elements, an entity that
    // XML does not define such as &nbsp;) gives an error, never a partial tree.
    static ns::Result<Document> fromString(std::string_view xml);
    // HTML with libxml2's HTML parser (lenient; errors and warnings are not reported). Without an
    // encoding name the parser detects it (meta charset), else UTF-8 is assumed.
    static ns::Result<Document> htmlFromData(const ns::Data& data);
    static ns::Result<Document> htmlFromData(const ns::Data& data, std::string_view encodingName);
    static ns::Result<Document> htmlFromString(std::string_view html);

    bool isHTML() const;
    // The root element; a parsed document always has one.
    Node rootElement() const;

    // XPath from the document node. The result is in document order; namespace nodes (namespace::*)
    // are left out. An expression that does not compile, or that gives no node set, is an error.
    ns::Result<std::vector<Node>> nodesForXPath(std::string_view path, const NamespaceMap& namespaces = {}) const;
    // The first node of nodesForXPath; nullopt when it selects nothing.
    ns::Result<std::optional<Node>> firstNodeForXPath(std::string_view path,
                                                      const NamespaceMap& namespaces = {}) const;

    // The whole document as text: XMLString as XML (with its declaration), HTMLString with the HTML
    // serialiser (void elements without end tags, no declaration).
    std::string XMLString() const;
    std::string HTMLString() const;

private:
    friend class Node;
    friend struct detail::NodeAccess;
    explicit Document(std::shared_ptr<detail::DocumentStorage> storage) : storage_(std::move(storage)) {}
    std::shared_ptr<detail::DocumentStorage> storage_;
};

}  // namespace xml

#include "platform/xml/Node.h"
