/*
 * Turns bytes or strings into a libxml2 tree and answers queries and serialisation on it. Each
 * factory goes through parse() with its own encoding and mode: parse() checks the input, runs the
 * XML or HTML parser, requires a root element and, for XML, replaces entity references before a
 * Document is returned. That replacement walks the tree with one budget for the whole document,
 * and a refused copy fails the parse. Queries and serialising start from the document node of the
 * shared storage, so they see the tree as it stands after replacement.
 */
#include "platform/xml/Document.h"

#include <libxml/HTMLparser.h>
#include <libxml/encoding.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <climits>
#include <cstring>
#include <mutex>

#include "platform/foundation/StringUtilities.h"
#include "platform/xml/DocumentInternal.h"

namespace xml {
namespace detail {

// The flag is local to the function, so concurrent first parses wait for one initialisation and
// later calls pass straight through.
void ensureLibXML() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

// Takes ownership: the libxml2 string is copied, then released with xmlFree, so the caller must
// not use or free it afterwards. Null gives an empty string.
std::string takeString(xmlChar* owned) {
    if (!owned) return {};
    std::string s(reinterpret_cast<const char*>(owned));
    xmlFree(owned);
    return ns::replacingInvalidUTF8(std::move(s));
}

ns::Error documentError(std::int64_t code, std::string description) {
    return ns::Error::withDescription(kXMLDocumentErrorDomain, code, std::move(description));
}

namespace {

// What all the document's entity references may add together once replaced by their content.
constexpr std::size_t kEntityNodeBudget = 100'000;
constexpr std::size_t kEntityByteBudget = 4 * 1024 * 1024;

// One instance serves a whole expandEntityReferences walk, so the costs of separate references add
// up instead of each starting with a fresh allowance.
struct ExpansionBudget {
    std::size_t nodes = kEntityNodeBudget;
    std::size_t bytes = kEntityByteBudget;
};

// Counts what copying `list` costs; false when it exceeds the budget (which is then spent).
bool chargeCopy(xmlNodePtr list, ExpansionBudget& budget) {
    // An element b with the text "hi" and an attribute x="1" costs three nodes (the element, its
    // text, the attribute's text) and three bytes; names are not counted.
    for (xmlNodePtr n = list; n; n = n->next) {
        if (budget.nodes == 0) return false;
        --budget.nodes;
        if (n->content) {
            std::size_t len = std::strlen(reinterpret_cast<const char*>(n->content));
            if (len > budget.bytes) return false;
            budget.bytes -= len;
        }
        // An entity reference's children point at its declaration, not at a subtree of its own.
        if (n->type != XML_ENTITY_REF_NODE && n->children && !chargeCopy(n->children, budget)) return false;
        if (n->type == XML_ELEMENT_NODE) {
            // Attributes hang off properties rather than children, so the recursion above does not
            // reach their values.
            for (xmlAttrPtr a = n->properties; a; a = a->next) {
                if (!chargeCopy(a->children, budget)) return false;
            }
        }
    }
    return true;
}

// Replaces `ref` by a copy of its entity's content, linked in place without merging text nodes so
// the caller's walk stays valid. Answers the first inserted node, or the node after `ref`.
xmlNodePtr replaceReference(xmlDocPtr doc, xmlNodePtr ref, ExpansionBudget& budget, bool& exceeded) {
    // Read before ref is freed: the walk resumes here when nothing is inserted.
    xmlNodePtr after = ref->next;
    xmlEntityPtr entity = xmlGetDocEntity(doc, ref->name);
    xmlNodePtr first = nullptr;
    // Only an internal general entity with content is copied; a reference to an undeclared,
    // external or empty one is removed with nothing in its place.
    if (entity && entity->etype == XML_INTERNAL_GENERAL_ENTITY && entity->children) {
        if (budget.nodes == 0 || !chargeCopy(entity->children, budget)) {
            exceeded = true;
            return nullptr;
        }
        --budget.nodes;
        xmlNodePtr copy = xmlDocCopyNodeList(doc, entity->children);
        first = copy;
        // Each copied node is linked just before ref, which keeps their order: with siblings A,
        // ref, C and copies X, Y the list becomes A, X, ref, C, then A, X, Y, ref, C. When ref
        // comes first, the parent's children pointer must move to the copy instead.
        for (xmlNodePtr n = copy; n;) {
            xmlNodePtr next = n->next;
            n->parent = ref->parent;
            n->prev = ref->prev;
            n->next = ref;
            if (ref->prev) ref->prev->next = n;
            else if (ref->parent) ref->parent->children = n;
            ref->prev = n;
            n = next;
        }
    }
    // Unlinking comes after the insertion: it joins the last copy to what followed ref, and
    // corrects the parent's last-child pointer if ref was the last child.
    xmlUnlinkNode(ref);
    xmlFreeNode(ref);
    // Answering the first copy makes the caller walk the inserted nodes too, so references nested
    // inside an entity's content are replaced and charged in turn.
    return first ? first : after;
}

// Walks the tree (attribute values included) and replaces every entity reference; false when the
// document's entities expand beyond the budget.
bool expandEntityReferences(xmlDocPtr doc) {
    if (!doc->intSubset && !doc->extSubset) return true;  // no declarations, so no references to expand
    ExpansionBudget budget;
    bool exceeded = false;
    // Explicit stack of sibling lists still to visit, so deep documents do not recurse.
    std::vector<xmlNodePtr> pending{doc->children};
    while (!pending.empty()) {
        xmlNodePtr n = pending.back();
        pending.pop_back();
        while (n) {
            if (n->type == XML_ENTITY_REF_NODE) {
                n = replaceReference(doc, n, budget, exceeded);
                if (exceeded) return false;
                continue;
            }
            // Only elements are descended into, so the declarations under the DTD node stay as
            // they are. The lists pushed may be null, which the inner loop skips.
            if (n->type == XML_ELEMENT_NODE) {
                for (xmlAttrPtr a = n->properties; a; a = a->next) pending.push_back(a->children);
                pending.push_back(n->children);
            }
            n = n->next;
        }
    }
    return true;
}

std::string lastErrorDescription(xmlParserCtxtPtr ctxt, const char* fallback) {
    const xmlError* error = ctxt ? &ctxt->lastError : nullptr;
    if (error && error->message) {
        std::string message(error->message);
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        if (error->line > 0) message += " (line " + std::to_string(error->line) + ")";
        return message;
    }
    return fallback;
}

// RecoverXML keeps the tree built around errors, StrictXML refuses a document that is not
// well-formed, and HTML selects the other parser.
enum class Mode { RecoverXML, StrictXML, HTML };

ns::Result<Document> parse(const char* bytes, std::size_t size, const char* encoding, Mode mode) {
    ensureLibXML();
    if (size == 0) return documentError(kXMLDocumentErrorEmptyInput, "The document is empty.");
    // The parser takes the length as an int, so 2147483647 bytes still pass and one more would not
    // survive the casts below.
    if (size > static_cast<std::size_t>(INT_MAX)) {
        return documentError(kXMLDocumentErrorTooLarge, "The document is too large to parse.");
    }
    // A null encoding leaves detection to the parser. A named one is looked up first, so that an
    // unknown name gets its own error code rather than a parse failure.
    if (encoding && !xmlFindCharEncodingHandler(encoding)) {
        return documentError(kXMLDocumentErrorUnknownEncoding, std::string("Unsupported encoding: ") + encoding);
    }
    xmlDocPtr doc = nullptr;
    std::string failure;
    bool stopped = false;
    if (mode == Mode::HTML) {
        htmlParserCtxtPtr ctxt = htmlNewParserCtxt();
        if (!ctxt) return documentError(kXMLDocumentErrorMalformed, "Out of memory.");
        int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
        doc = htmlCtxtReadMemory(ctxt, bytes, static_cast<int>(size), nullptr, encoding, options);
        // The message belongs to the context, so it must be copied out before the context is
        // freed.
        if (!doc) failure = lastErrorDescription(ctxt, "The HTML document could not be read.");
        htmlFreeParserCtxt(ctxt);
    } else {
        xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
        if (!ctxt) return documentError(kXMLDocumentErrorMalformed, "Out of memory.");
        // Deliberately without XML_PARSE_NOENT, XML_PARSE_DTDLOAD and XML_PARSE_HUGE.
        int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
        if (mode == Mode::RecoverXML) options |= XML_PARSE_RECOVER;
        doc = xmlCtxtReadMemory(ctxt, bytes, static_cast<int>(size), nullptr, encoding, options);
        if (!doc) failure = lastErrorDescription(ctxt, "The XML document could not be read.");
        // Recovery goes on after an error with SAX enabled; the parser disables it only when it
        // halts at one of its limits (nesting, a text node's size), leaving the rest unread.
        if (doc && ctxt->disableSAX) {
            failure = lastErrorDescription(ctxt, "The XML document goes beyond the parser's limits.");
            // No storage holds the tree yet, so it is freed here; clearing doc then leads to the
            // common error return below.
            xmlFreeDoc(doc);
            doc = nullptr;
            stopped = true;
        }
        xmlFreeParserCtxt(ctxt);
    }
    if (!doc) return documentError(stopped ? kXMLDocumentErrorBeyondLimits : kXMLDocumentErrorMalformed, failure);
    auto storage = std::make_shared<DocumentStorage>(doc, mode == Mode::HTML);
    // rootElement() relies on this check: input can parse and still hold no element.
    if (!xmlDocGetRootElement(doc)) return documentError(kXMLDocumentErrorMalformed, "The document has no root element.");
    // Done before any handle is given out, so no Node can point at a reference node that the
    // replacement frees.
    if (mode != Mode::HTML && !expandEntityReferences(doc)) {
        return documentError(kXMLDocumentErrorEntityExpansion, "The document's entities expand beyond the allowed size.");
    }
    return NodeAccess::document(std::move(storage));
}

}  // namespace
}  // namespace detail

using detail::Mode;

ns::Result<Document> Document::fromData(const ns::Data& data) {
    return detail::parse(reinterpret_cast<const char*>(data.data()), data.size(), nullptr, Mode::RecoverXML);
}

// The view need not end in a null byte, hence the copy before c_str(). An empty name is still a
// non-null pointer, so it goes to the encoding lookup and does not turn on detection.
ns::Result<Document> Document::fromData(const ns::Data& data, std::string_view encodingName) {
    std::string encoding(encodingName);
    return detail::parse(reinterpret_cast<const char*>(data.data()), data.size(), encoding.c_str(), Mode::RecoverXML);
}

ns::Result<Document> Document::fromString(std::string_view xml) {
    // The string is UTF-8 whatever its declaration says.
    return detail::parse(xml.data(), xml.size(), "UTF-8", Mode::StrictXML);
}

ns::Result<Document> Document::htmlFromData(const ns::Data& data) {
    return detail::parse(reinterpret_cast<const char*>(data.data()), data.size(), nullptr, Mode::HTML);
}

ns::Result<Document> Document::htmlFromData(const ns::Data& data, std::string_view encodingName) {
    std::string encoding(encodingName);
    return detail::parse(reinterpret_cast<const char*>(data.data()), data.size(), encoding.c_str(), Mode::HTML);
}

// Naming UTF-8 keeps the parser from guessing an encoding for text that is already decoded.
ns::Result<Document> Document::htmlFromString(std::string_view html) {
    return detail::parse(html.data(), html.size(), "UTF-8", Mode::HTML);
}

bool Document::isHTML() const { return storage_->html; }

Node Document::rootElement() const {
    return detail::NodeAccess::make(storage_, xmlDocGetRootElement(storage_->doc));
}

// The context is the document node, above the root, so a relative path such as "feed" can select
// the root element itself.
ns::Result<std::vector<Node>> Document::nodesForXPath(std::string_view path, const NamespaceMap& namespaces) const {
    return detail::evaluateXPath(storage_, reinterpret_cast<xmlNodePtr>(storage_->doc), path, namespaces);
}

// Runs the full query and keeps the front node, so it costs as much as nodesForXPath. A failed
// query stays an error, distinct from the empty optional of a query that selects nothing.
ns::Result<std::optional<Node>> Document::firstNodeForXPath(std::string_view path, const NamespaceMap& namespaces) const {
    auto nodes = nodesForXPath(path, namespaces);
    if (!nodes.ok()) return nodes.error();
    if (nodes->empty()) return std::optional<Node>();
    return std::optional<Node>(nodes->front());
}

std::string Document::XMLString() const {
    return detail::serialize(*storage_, reinterpret_cast<xmlNodePtr>(storage_->doc), false);
}

// The flag picks the output form independently of isHTML(), so a tree parsed as XML can be written
// as HTML and the reverse.
std::string Document::HTMLString() const {
    return detail::serialize(*storage_, reinterpret_cast<xmlNodePtr>(storage_->doc), true);
}

}  // namespace xml
