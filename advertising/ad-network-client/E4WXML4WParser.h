#pragma once
// E4WXML4WParser: reads the 4Wnet ad feed, an HTML fragment read as XML, into ads. An ad is an "a"
// element with a "class" attribute (its "href" is the click address) holding an "img" (its "src"
// is the image address) and "div" elements of class "t", "d" and "u" (title, description, link
// text). Element names are compared case-sensitively; a div's text is collected only up to its
// first child element. Runs on any thread; one parser per document.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "advertising/ad-network-client/E4WAdvertise.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/xml/XMLParserDelegate.h"

class E4WXML4WParser : public xml::XMLParserDelegate {
public:
    // The ads of the document, in order: empty when it holds none; nil when no document was
    // started (empty or non-XML data). `error` receives the parser's error when there is one; ads
    // complete before an error are still returned.
    static std::optional<std::vector<E4WAdvertise>> parsedAdsWithData(const ns::Data& data,
                                                                      std::optional<ns::Error>* error = nullptr);
    std::optional<std::vector<E4WAdvertise>> parseXMLData(const ns::Data& data, std::optional<ns::Error>* error);

    void parserDidStartDocument(xml::XMLParser&) override;
    void parserDidStartElement(xml::XMLParser&, const std::string& elementName, const std::optional<std::string>&,
                               const std::optional<std::string>& qualifiedName, const xml::XMLAttributes& attributes) override;
    void parserDidEndElement(xml::XMLParser&, const std::string& elementName, const std::optional<std::string>&,
                             const std::optional<std::string>& qualifiedName) override;
    void parserFoundCharacters(xml::XMLParser&, std::string_view characters) override;

private:
    void stopCollecting();

    std::optional<std::string> contentProperty_;
    bool collecting_ = false;
    std::optional<std::vector<E4WAdvertise>> adsList_;
    std::optional<E4WAdvertise> currentAdvertise_;
    std::optional<std::string> divClassAttr_;
};
