#pragma once
// xml::XMLParser: the event-driven XML parser stand-in, on libxml2's SAX2 push parser. It reads one
// block of data once and reports elements, attributes and text to its delegate as it meets them.
//
// Keeps of the original: delegate callbacks for document start/end, element start (with attributes)
// and end, characters, CDATA and the parse error; the namespace processing switch (names as written
// when off); abortParsing() from inside a callback; parse() answers whether the whole document was
// read without error; parserError() holds the error ("NSXMLParserErrorDomain", libxml2's error code,
// or kXMLParserDelegateAbortedParseError after an abort).
// Differs: the delegate is a raw pointer the caller keeps alive for the duration of parse(); the
// namespace-prefix mapping callbacks, external entity resolution, DTD callbacks and parsing from a
// URL or stream are left out (setShouldResolveExternalEntities(true) fails loudly).
// Safety: no network, no external DTD or entity; user-defined internal entities are reported as text
// only within a fixed budget, so an entity bomb ends quickly with an error.
// Threads: parse() runs on the calling thread; one parser object parses once, on one thread.
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/xml/XMLParserDelegate.h"

namespace xml {

inline constexpr const char* kXMLParserErrorDomain = "NSXMLParserErrorDomain";
// The platform's code for a parse stopped by the delegate.
inline constexpr std::int64_t kXMLParserDelegateAbortedParseError = 512;
// Reported for input that is empty (no document at all).
inline constexpr std::int64_t kXMLParserEmptyDocumentError = 4;

class XMLParser : public ns::Object {
public:
    NS_CLASS_NAME(NSXMLParser)
    explicit XMLParser(ns::Data data);
    ~XMLParser() override;

    void setDelegate(XMLParserDelegate* delegate) { delegate_ = delegate; }
    XMLParserDelegate* delegate() const { return delegate_; }

    void setShouldProcessNamespaces(bool on) { processNamespaces_ = on; }
    bool shouldProcessNamespaces() const { return processNamespaces_; }
    // Only false is supported: external entities are never loaded.
    void setShouldResolveExternalEntities(bool on);
    bool shouldResolveExternalEntities() const { return false; }

    // Reads the whole data, calling the delegate; true when the document was read to its end without
    // error. A parser parses once; a second call fails loudly.
    bool parse();
    // Stops the parse under way after the current callback; parse() then answers false and
    // parserError() has kXMLParserDelegateAbortedParseError. No callback follows the abort.
    void abortParsing();
    const std::optional<ns::Error>& parserError() const { return error_; }

    // Position of the parser in the input (1-based), meaningful during a callback.
    int lineNumber() const;
    int columnNumber() const;

    struct State;  // libxml2 glue, in XMLParser.cpp

private:
    ns::Data data_;
    XMLParserDelegate* delegate_ = nullptr;
    bool processNamespaces_ = false;
    bool parsed_ = false;
    std::optional<ns::Error> error_;
    std::unique_ptr<State> state_;
};

}  // namespace xml
