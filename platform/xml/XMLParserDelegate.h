#pragma once
// xml::XMLParserDelegate: what an xml::XMLParser reports while it reads a document. Every operation
// is optional (the default does nothing). Called synchronously on the thread that runs parse().
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace xml {

class XMLParser;

// Attribute name -> value of one start tag. Names are qualified names ("xml:lang") unless namespace
// processing is on, then local names.
using XMLAttributes = std::map<std::string, std::string, std::less<>>;

class XMLParserDelegate {
public:
    virtual ~XMLParserDelegate() = default;

    virtual void parserDidStartDocument(XMLParser&) {}
    virtual void parserDidEndDocument(XMLParser&) {}
    // With namespace processing off, `elementName` is the name as written ("media:group"), and
    // `namespaceURI` and `qualifiedName` are nullopt. With it on, `elementName` is the local name,
    // `namespaceURI` the element's namespace (nullopt when none) and `qualifiedName` the name as written.
    virtual void parserDidStartElement(XMLParser&, const std::string& /*elementName*/,
                                       const std::optional<std::string>& /*namespaceURI*/,
                                       const std::optional<std::string>& /*qualifiedName*/,
                                       const XMLAttributes& /*attributes*/) {}
    virtual void parserDidEndElement(XMLParser&, const std::string& /*elementName*/,
                                     const std::optional<std::string>& /*namespaceURI*/,
                                     const std::optional<std::string>& /*qualifiedName*/) {}
    // Character data, possibly in several pieces for one run of text. CDATA sections are not
    // reported here but only to parserFoundCDATA.
    virtual void parserFoundCharacters(XMLParser&, std::string_view /*characters*/) {}
    virtual void parserFoundCDATA(XMLParser&, const ns::Data& /*block*/) {}
    // The first fatal error; parsing stops after it (no end-of-document call follows).
    virtual void parserParseErrorOccurred(XMLParser&, const ns::Error& /*error*/) {}
};

}  // namespace xml
