/*
 * Runs libxml2's push parser over bytes held in memory and turns its SAX callbacks into delegate
 * calls. parse() installs the static State functions as the handler, stores the State in the
 * context's _private, where the callbacks find it again, and feeds the data in chunks. libxml2
 * leaves entity references unreplaced, and they are expanded here under a nesting limit and one
 * byte budget for the whole parse. The first fatal error or abort sets stopped, which silences
 * later callbacks and ends the feeding, and error_ decides what parse() returns.
 */
#include "platform/xml/XMLParser.h"

#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <climits>
#include <cstring>
#include <stdexcept>

#include "platform/foundation/StringUtilities.h"
#include "platform/xml/DocumentInternal.h"

namespace xml {

namespace {

// How much text user-defined entities may deliver in one parse, and how deeply they may nest.
constexpr std::size_t kEntityByteBudget = 1024 * 1024;
// A reference in the document has depth 0 and each replacement text adds one, so depths 0 to 8
// expand and depth 9 is refused. This also ends a cycle of entities that contain no text and so
// spend no budget.
constexpr int kEntityDepthLimit = 8;
constexpr std::size_t kChunkSize = 64 * 1024;

// libxml2's code for an entity that expands beyond what it allows.
constexpr std::int64_t kEntityExpansionErrorCode = XML_ERR_ENTITY_LOOP;

std::string trimmedMessage(const char* message) {
    std::string s = message ? message : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

}  // namespace

// Links the C callbacks to the parser object. ctxt is set just while the libxml2 context exists,
// and lineNumber, columnNumber and abortParsing rely on that to know whether a parse is running.
struct XMLParser::State {
    XMLParser* owner = nullptr;
    xmlParserCtxtPtr ctxt = nullptr;
    bool stopped = false;  // after the first fatal error or an abort: no more callbacks
    std::size_t entityBudget = kEntityByteBudget;

    // libxml2 also runs these callbacks while it checks an entity's replacement text on its first
    // use, with a context of its own; those calls are not part of the document's events.
    static State* from(void* ctx) {
        auto* c = static_cast<xmlParserCtxtPtr>(ctx);
        auto* state = static_cast<State*>(c->_private);
        // The state is null until parse() has set _private. The stopped test turns callbacks that
        // still arrive after an error into no-ops.
        if (!state || c != state->ctxt || state->stopped) return nullptr;
        return state;
    }
    // Read from the owner at each use and possibly null, so a delegate changed during a callback
    // counts from the next use on.
    XMLParserDelegate* delegate() const { return owner->delegate_; }

    void fail(std::int64_t code, std::string description) {
        if (stopped) return;
        // Set before the delegate is told, so that an abortParsing() call from its error method
        // returns early and cannot replace the error.
        stopped = true;
        ns::Value::Dictionary info{{ns::kLocalizedDescriptionKey, ns::Value(std::move(description))}};
        // The position is read while the input is still in place, before xmlStopParser discards
        // it.
        info["NSXMLParserErrorLineNumber"] = ns::Value(xmlSAX2GetLineNumber(ctxt));
        info["NSXMLParserErrorColumnNumber"] = ns::Value(xmlSAX2GetColumnNumber(ctxt));
        owner->error_ = ns::Error(kXMLParserErrorDomain, code, std::move(info));
        xmlStopParser(ctxt);
        if (auto* d = delegate()) d->parserParseErrorOccurred(*owner, *owner->error_);
    }

    // The text of a user-defined internal entity, its own references expanded within the budget;
    // nullopt when the budget or the nesting limit is exceeded.
    std::optional<std::string> expandEntity(const xmlChar* name, int depth) {
        if (depth > kEntityDepthLimit) return std::nullopt;
        xmlEntityPtr entity = xmlSAX2GetEntity(ctxt, name);
        // A predefined entity such as lt gives its character without touching the budget, and an
        // unknown name gives empty text. nullopt is kept for exceeded limits.
        if (!entity || entity->etype == XML_INTERNAL_PREDEFINED_ENTITY) {
            if (entity) return std::string(detail::view(entity->content));
            return std::string();
        }
        // External entities end up as empty text, so there is nothing to load for them.
        if (entity->etype != XML_INTERNAL_GENERAL_ENTITY || !entity->content) return std::string();
        return expandText(detail::view(entity->content), depth + 1);
    }

    // Decodes character references and expands entity references of a replacement text or of an
    // attribute value (where libxml2 leaves "&#38;" for an escaped ampersand).
    std::optional<std::string> expandText(std::string_view text, int depth) {
        // With b defined as "x", "a&b;c" copies "a", appends "x" from the nested call, moves i to
        // 4 and copies "c". Literal text is charged where it is copied; text from a nested entity
        // was charged in its own call and is not charged again here.
        std::string out;
        std::size_t i = 0;
        while (i < text.size()) {
            std::size_t amp = text.find('&', i);
            std::size_t end = amp == std::string_view::npos ? std::string_view::npos : text.find(';', amp);
            // With no "&" left, or no ";" after it, the rest is literal text.
            if (end == std::string_view::npos) {
                if (!spend(text.size() - i)) return std::nullopt;
                out.append(text.substr(i));
                break;
            }
            if (!spend(amp - i)) return std::nullopt;
            out.append(text.substr(i, amp - i));
            std::string_view ref = text.substr(amp + 1, end - amp - 1);
            if (!ref.empty() && ref[0] == '#') {
                // The decoded character goes straight to the output and is not scanned again, so
                // "&#38;b;" gives the text "&b;" and not the entity b.
                appendCharacterReference(out, ref.substr(1));
            } else {
                std::string refName(ref);
                auto expanded = expandEntity(BAD_CAST refName.c_str(), depth);
                if (!expanded) return std::nullopt;
                out += *expanded;
            }
            i = end + 1;
        }
        return out;
    }

    bool spend(std::size_t bytes) {
        // Comparing before subtracting keeps the unsigned budget from wrapping. The budget may be
        // used up exactly, and a refused request leaves it unchanged.
        if (bytes > entityBudget) return false;
        entityBudget -= bytes;
        return true;
    }

    static void appendCharacterReference(std::string& out, std::string_view digits) {
        unsigned long code = 0;
        bool hex = !digits.empty() && (digits[0] == 'x' || digits[0] == 'X');
        if (hex) digits.remove_prefix(1);
        // Eight digits are at most FFFFFFFF in hex, which fits even a 32-bit unsigned long, so the
        // sum below cannot overflow. For "x41" the digits give 4, then 4 * 16 + 1 = 65, the letter
        // A. Malformed references append nothing.
        if (digits.empty() || digits.size() > 8) return;
        for (char c : digits) {
            int v = (c >= '0' && c <= '9') ? c - '0'
                    : (hex && c >= 'a' && c <= 'f') ? c - 'a' + 10
                    : (hex && c >= 'A' && c <= 'F') ? c - 'A' + 10
                    : -1;
            if (v < 0) return;
            code = code * (hex ? 16 : 10) + static_cast<unsigned long>(v);
        }
        // Zero, surrogates and values above the Unicode range are not characters and are dropped.
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return;
        xmlChar buffer[8] = {};
        int length = xmlCopyCharMultiByte(buffer, static_cast<int>(code));
        if (length > 0) out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
    }

    std::string elementName(const xmlChar* localname, const xmlChar* prefix) const {
        if (prefix) return std::string(detail::view(prefix)) + ":" + std::string(detail::view(localname));
        return std::string(detail::view(localname));
    }

    // libxml2 callbacks.
    static void startDocument(void* ctx) {
        xmlSAX2StartDocument(ctx);  // keeps the entity table of the internal subset
        if (auto* s = from(ctx); s && s->delegate()) s->delegate()->parserDidStartDocument(*s->owner);
    }
    static void endDocument(void* ctx) {
        if (auto* s = from(ctx); s && s->delegate()) s->delegate()->parserDidEndDocument(*s->owner);
    }
    static void startElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                             int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int /*nbDefaulted*/,
                             const xmlChar** attributes) {
        State* s = from(ctx);
        if (!s) return;
        bool processing = s->owner->processNamespaces_;
        XMLAttributes attrs;
        if (!processing) {
            // Without namespace processing declarations are ordinary attributes, as written.
            for (int i = 0; i < nbNamespaces; ++i) {
                // The array holds pairs of prefix and URI; a null prefix is the default namespace.
                const xmlChar* p = namespaces[2 * i];
                std::string key = p ? "xmlns:" + std::string(detail::view(p)) : "xmlns";
                attrs[key] = std::string(detail::view(namespaces[2 * i + 1]));
            }
        }
        for (int i = 0; i < nbAttributes; ++i) {
            // Five pointers describe an attribute: local name, prefix, URI, start and end of the
            // value. The value is not NUL-terminated, so its length has to come from the last two.
            const xmlChar** a = attributes + 5 * i;
            std::string key = processing ? std::string(detail::view(a[0])) : s->elementName(a[0], a[1]);
            std::string_view raw(reinterpret_cast<const char*>(a[3]), static_cast<std::size_t>(a[4] - a[3]));
            auto value = s->expandText(raw, 0);
            if (!value) {
                s->fail(kEntityExpansionErrorCode, "Entities expand beyond the allowed size.");
                return;
            }
            attrs[key] = ns::replacingInvalidUTF8(std::move(*value));
        }
        // The delegate is checked after the values are expanded, so exceeding the limits fails the
        // parse with or without one.
        auto* d = s->delegate();
        if (!d) return;
        // For "media:group" the delegate gets "group", the URI and "media:group" with namespace
        // processing, and just "media:group" without it. endElement must make the same choice, or
        // start and end names would not pair up.
        if (processing) {
            std::optional<std::string> ns = uri ? std::optional<std::string>(std::string(detail::view(uri))) : std::nullopt;
            d->parserDidStartElement(*s->owner, std::string(detail::view(localname)), ns, s->elementName(localname, prefix), attrs);
        } else {
            d->parserDidStartElement(*s->owner, s->elementName(localname, prefix), std::nullopt, std::nullopt, attrs);
        }
    }
    static void endElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri) {
        State* s = from(ctx);
        if (!s || !s->delegate()) return;
        if (s->owner->processNamespaces_) {
            std::optional<std::string> ns = uri ? std::optional<std::string>(std::string(detail::view(uri))) : std::nullopt;
            s->delegate()->parserDidEndElement(*s->owner, std::string(detail::view(localname)), ns, s->elementName(localname, prefix));
        } else {
            s->delegate()->parserDidEndElement(*s->owner, s->elementName(localname, prefix), std::nullopt, std::nullopt);
        }
    }
    static void characters(void* ctx, const xmlChar* ch, int len) {
        State* s = from(ctx);
        if (!s || !s->delegate() || len <= 0) return;
        // The view points into libxml2's buffer and is valid for this call, so a delegate that
        // keeps the text must copy it. One run of text may arrive in several calls.
        const std::string_view text(reinterpret_cast<const char*>(ch), static_cast<std::size_t>(len));
        // Bytes that are not UTF-8 reach the delegate as U+FFFD each.
        if (ns::isValidUTF8(text)) s->delegate()->parserFoundCharacters(*s->owner, text);
        else s->delegate()->parserFoundCharacters(*s->owner, ns::replacingInvalidUTF8(text));
    }
    static void cdataBlock(void* ctx, const xmlChar* value, int len) {
        State* s = from(ctx);
        if (!s || !s->delegate() || len < 0) return;
        // The bytes are passed on as they are, without replacing invalid UTF-8, and an empty
        // section is reported too.
        s->delegate()->parserFoundCDATA(*s->owner, ns::Data(value, value + len));
    }
    // A reference to a user-defined entity (the predefined ones arrive as characters).
    static void reference(void* ctx, const xmlChar* name) {
        State* s = from(ctx);
        if (!s) return;
        auto text = s->expandEntity(name, 0);
        if (!text) {
            s->fail(kEntityExpansionErrorCode, "Entities expand beyond the allowed size.");
            return;
        }
        if (!text->empty() && s->delegate()) s->delegate()->parserFoundCharacters(*s->owner, *text);
    }
    // Nothing outside the data is ever loaded.
    static xmlParserInputPtr resolveEntity(void*, const xmlChar*, const xmlChar*) { return nullptr; }
    static void externalSubset(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}
    static void structuredError(void* ctx, xmlErrorPtr error) {
        if (!error || error->level != XML_ERR_FATAL) return;  // warnings and namespace errors go on
        auto* c = static_cast<xmlParserCtxtPtr>(ctx);
        auto* s = c ? static_cast<State*>(c->_private) : nullptr;
        // Unlike State::from, this does not compare the context with state->ctxt, so a fatal error
        // raised while an entity's text is checked also ends the parse. fail() ignores all but the
        // first.
        if (!s) return;
        s->fail(error->code, trimmedMessage(error->message));
    }
};

XMLParser::XMLParser(ns::Data data) : data_(std::move(data)) {}

// Defined here because destroying state_ needs the complete State type.
XMLParser::~XMLParser() = default;

void XMLParser::setShouldResolveExternalEntities(bool on) {
    // Switching it off is accepted and changes nothing.
    if (on) throw std::logic_error("xml::XMLParser never resolves external entities");
}

int XMLParser::lineNumber() const { return state_ && state_->ctxt ? xmlSAX2GetLineNumber(state_->ctxt) : 0; }

int XMLParser::columnNumber() const { return state_ && state_->ctxt ? xmlSAX2GetColumnNumber(state_->ctxt) : 0; }

void XMLParser::abortParsing() {
    // Outside a parse, or once it has stopped, this does nothing, so an earlier error is kept.
    if (!state_ || !state_->ctxt || state_->stopped) return;
    state_->stopped = true;
    // Unlike fail(), this does not call the delegate's error method; the error makes parse()
    // return false.
    error_ = ns::Error::withDescription(kXMLParserErrorDomain, kXMLParserDelegateAbortedParseError,
                                        "The parser was stopped by its delegate.");
    xmlStopParser(state_->ctxt);
}

bool XMLParser::parse() {
    if (parsed_) throw std::logic_error("xml::XMLParser parses only once");
    parsed_ = true;
    detail::ensureLibXML();
    // Keep this object alive for the whole parse even if a callback drops the last other reference.
    std::shared_ptr<ns::Object> keepAlive = weak_from_this().lock();

    xmlSAXHandler handler;
    std::memset(&handler, 0, sizeof(handler));
    // Fills in libxml2's own SAX2 handlers, some of which stay in use: they record the entity
    // declarations that expandEntity looks up. It must run before the assignments below, which it
    // would otherwise overwrite. The null entries keep comments and processing instructions out of
    // the tree and the old error functions unused.
    xmlSAXVersion(&handler, 2);
    handler.startDocument = &State::startDocument;
    handler.endDocument = &State::endDocument;
    handler.startElementNs = &State::startElement;
    handler.endElementNs = &State::endElement;
    handler.startElement = nullptr;
    handler.endElement = nullptr;
    handler.characters = &State::characters;
    handler.ignorableWhitespace = &State::characters;
    handler.cdataBlock = &State::cdataBlock;
    handler.reference = &State::reference;
    handler.resolveEntity = &State::resolveEntity;
    handler.externalSubset = &State::externalSubset;
    handler.comment = nullptr;
    handler.processingInstruction = nullptr;
    handler.serror = &State::structuredError;
    handler.error = nullptr;
    handler.warning = nullptr;
    handler.fatalError = nullptr;

    state_ = std::make_unique<State>();
    state_->owner = this;
    // Handled before a context exists, so the delegate sees line and column 0 here.
    if (data_.empty()) {
        error_ = ns::Error::withDescription(kXMLParserErrorDomain, kXMLParserEmptyDocumentError, "The document is empty.");
        if (delegate_) delegate_->parserParseErrorOccurred(*this, *error_);
        return false;
    }
    const char* bytes = reinterpret_cast<const char*>(data_.data());
    std::size_t size = data_.size();
    // The first bytes let libxml2 detect the encoding.
    int head = static_cast<int>(std::min<std::size_t>(size, 4));
    xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&handler, nullptr, bytes, head, nullptr);
    if (!ctxt) {
        error_ = ns::Error::withDescription(kXMLParserErrorDomain, XML_ERR_NO_MEMORY, "Out of memory.");
        return false;
    }
    // userData stays the context itself, which tells document events from entity checks (State::from).
    ctxt->_private = state_.get();
    state_->ctxt = ctxt;
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOWARNING);
    // With replacement off, libxml2 calls the reference handler instead of inserting the text
    // itself, which is what puts expansion under the budget. It comes after xmlCtxtUseOptions
    // because that call sets this field too.
    ctxt->replaceEntities = 0;

    std::size_t offset = static_cast<std::size_t>(head);
    // The first bytes were already given to the context, so feeding starts after them: 150000
    // bytes go in as 4, 65536, 65536 and 18924. stopped is checked between chunks, and data of
    // four bytes or fewer skips the loop.
    while (offset < size && !state_->stopped) {
        std::size_t chunk = std::min(kChunkSize, size - offset);
        xmlParseChunk(ctxt, bytes + offset, static_cast<int>(chunk), 0);
        offset += chunk;
    }
    // The empty last chunk marks the end of the input, which is when unclosed elements are
    // noticed.
    if (!state_->stopped) xmlParseChunk(ctxt, nullptr, 0, 1);
    if (!state_->stopped && !ctxt->wellFormed && !error_) {
        // libxml2 gave up without a fatal error callback (it does so for an empty document).
        state_->fail(ctxt->errNo ? ctxt->errNo : kXMLParserEmptyDocumentError, "The document is not well-formed.");
    }

    // xmlSAX2StartDocument created this document, and xmlFreeParserCtxt does not free it.
    if (ctxt->myDoc) {
        xmlFreeDoc(ctxt->myDoc);
        ctxt->myDoc = nullptr;
    }
    // Cleared before the context is freed, because state_ lives on and lineNumber() would
    // otherwise read freed memory.
    state_->ctxt = nullptr;
    xmlFreeParserCtxt(ctxt);
    return !error_.has_value();
}

}  // namespace xml
