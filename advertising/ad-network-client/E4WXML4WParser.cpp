/*
 * Builds ads from the parser's callbacks, which arrive in document order and share the state of
 * one object. An opening "a" with a class starts the current ad, "img" and "div" elements fill it,
 * and the closing "a" moves it into the list. Text passes through one buffer that belongs to the
 * innermost div opened last. An ad whose "a" never closes does not reach the list.
 */
#include "advertising/ad-network-client/E4WXML4WParser.h"

#include "platform/xml/XMLParser.h"

namespace {

// Returns a reference to one of its arguments, so the result lasts only as long as they do.
const std::string& nameOf(const std::string& elementName, const std::optional<std::string>& qualifiedName) {
    return qualifiedName ? *qualifiedName : elementName;
}

std::optional<std::string> attribute(const xml::XMLAttributes& attributes, const char* name) {
    auto it = attributes.find(name);
    if (it == attributes.end()) return std::nullopt;
    return it->second;
}

}  // namespace

std::optional<std::vector<E4WAdvertise>> E4WXML4WParser::parsedAdsWithData(const ns::Data& data,
                                                                            std::optional<ns::Error>* error) {
    E4WXML4WParser parser;
    return parser.parseXMLData(data, error);
}

std::optional<std::vector<E4WAdvertise>> E4WXML4WParser::parseXMLData(const ns::Data& data, std::optional<ns::Error>* error) {
    xml::XMLParser parser(data);
    parser.setDelegate(this);
    parser.setShouldProcessNamespaces(false);
    parser.setShouldResolveExternalEntities(false);
    parser.parse();
    // `error` is written only on failure; a caller's earlier value survives a clean parse.
    if (error && parser.parserError()) *error = parser.parserError();
    return adsList_;
}

// Makes the list exist before any ad does, which tells an empty document (empty list) from one
// never started (nullopt).
void E4WXML4WParser::parserDidStartDocument(xml::XMLParser&) { adsList_.emplace(); }

void E4WXML4WParser::parserDidStartElement(xml::XMLParser&, const std::string& elementName, const std::optional<std::string>&,
                                           const std::optional<std::string>& qualifiedName,
                                           const xml::XMLAttributes& attributes) {
    const std::string& name = nameOf(elementName, qualifiedName);
    if (name == "a" && attributes.contains("class")) {
        currentAdvertise_.emplace();
        currentAdvertise_->setClickUrl(attribute(attributes, "href"));
    } else if (name == "img") {
        if (currentAdvertise_) currentAdvertise_->setImageUrl(attribute(attributes, "src"));
    } else if (name == "div") {
        divClassAttr_ = attribute(attributes, "class");
        // Starts as an empty string, so `<div class="t"></div>` gives the title "" and not a
        // missing one.
        contentProperty_.emplace();
        collecting_ = true;
    } else {
        stopCollecting();
    }
}

void E4WXML4WParser::stopCollecting() {
    collecting_ = false;
    // Inside a div the text read before its first child element is kept for the div's end.
    if (!divClassAttr_) contentProperty_.reset();
}

void E4WXML4WParser::parserDidEndElement(xml::XMLParser&, const std::string& elementName, const std::optional<std::string>&,
                                         const std::optional<std::string>& qualifiedName) {
    const std::string& name = nameOf(elementName, qualifiedName);
    if (name == "a") {
        contentProperty_.reset();
        collecting_ = false;
        if (currentAdvertise_) {
            if (!adsList_) adsList_.emplace();
            adsList_->push_back(std::move(*currentAdvertise_));
            // Moving from the optional leaves it engaged; without the reset the next closing "a"
            // would add an emptied ad.
            currentAdvertise_.reset();
        }
        return;
    } else if (name == "div") {
        if (currentAdvertise_ && divClassAttr_) {
            if (*divClassAttr_ == "t") currentAdvertise_->setTitle(contentProperty_);
            else if (*divClassAttr_ == "d") currentAdvertise_->setDescription(contentProperty_);
            else if (*divClassAttr_ == "u") currentAdvertise_->setLinkUrl(contentProperty_);
        }
        divClassAttr_.reset();
        contentProperty_.reset();
        collecting_ = false;
        return;
    }
    stopCollecting();
}

void E4WXML4WParser::parserFoundCharacters(xml::XMLParser&, std::string_view characters) {
    // Appends because the parser may deliver one run of text in several pieces.
    if (collecting_ && contentProperty_) contentProperty_->append(characters);
}
