/*
 * Turns XML into ads by reacting to parser events, all of which arrive inside the parse() call in
 * main(). currentAd_ is set only between the start and end of an accepted "Ad" and gates
 * everything below it; bufferizeCharacters_ says whether text is being gathered into
 * stringBuffer_. The end of a field copies the text into the ad, and the end of the ad moves it to
 * decodedAds_, from which main() builds the result.
 */
#include "advertising/ad-network-client/FWNInMobiParseOperation.h"

#include "platform/dispatch/Queue.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/xml/XMLParser.h"

bool FWNInMobiParseOperation::stopIfCancelled(xml::XMLParser& parser) {
    if (!isCancelled()) return false;
    parser.abortParsing();
    return true;
}

void FWNInMobiParseOperation::main() {
    if (isCancelled()) return;
    xml::XMLParser parser(XMLData_);
    parser.setDelegate(this);
    parser.setShouldProcessNamespaces(false);
    parser.setShouldResolveExternalEntities(false);
    decodedAds_.clear();
    decodedAds_.reserve(3);
    stringBuffer_.clear();
    if (isCancelled()) return;
    parser.parse();
    parser.setDelegate(nullptr);
    if (isCancelled()) return;

    std::optional<FWNInMobiParseResult> result;
    // Success depends on the ads found, not on the parser's error: a reply that breaks off after
    // two complete ads still delivers those two. An error is passed on only if the operation did
    // not stop the parser itself.
    bool success = !decodedAds_.empty();
    if (success) {
        result = FWNInMobiParseResult{decodedAds_, std::nullopt};
    } else if (parser.parserError() && !stoppedByOperation_) {
        result = FWNInMobiParseResult{{}, parser.parserError()};
    }
    // The block captures `this` and a local by reference, which is valid because sync returns only
    // after it has run. The main thread must therefore never block waiting for this operation, or
    // both would wait forever.
    dispatch::Queue::main()->sync([this, success, &result] {
        if (isCancelled()) return;
        auto delegate = delegate_.lock();
        if (!delegate) return;
        if (success) delegate->inMobiParseOperationDidFinishParsing(*this, *result);
        else delegate->inMobiParseOperationDidFailParsing(*this, result);
    });
}

void FWNInMobiParseOperation::parserDidStartDocument(xml::XMLParser& parser) {
    if (stopIfCancelled(parser)) return;
    decodedAds_.clear();
}

void FWNInMobiParseOperation::parserDidStartElement(xml::XMLParser& parser, const std::string& elementName,
                                                    const std::optional<std::string>&, const std::optional<std::string>&,
                                                    const xml::XMLAttributes& attributes) {
    if (stopIfCancelled(parser)) return;
    if (elementName == "Ads") {
        bufferizeCharacters_ = false;
        auto number = attributes.find("number");
        // Only a "number" that is present and reads as 0 ends the parse; without the attribute,
        // parsing goes on and the "Ad" elements decide.
        if (number != attributes.end() && ns::integerValue(number->second) == 0) {
            // The reply says it has no ad.
            stoppedByOperation_ = true;
            parser.abortParsing();
        }
    } else if (elementName == "Ad") {
        bufferizeCharacters_ = false;
        auto action = attributes.find("actionType");
        // For a "search" ad currentAd_ stays empty, so its child elements gather no text and its
        // end tag adds nothing.
        if (action != attributes.end() && action->second == "search") currentAd_.reset();
        else currentAd_.emplace();
    } else if (!currentAd_ || elementName == "AdResponse") {
        bufferizeCharacters_ = false;
    } else {
        bufferizeCharacters_ = true;
        // Drops whatever was gathered before this tag, such as the line breaks between two fields.
        stringBuffer_.clear();
    }
}

void FWNInMobiParseOperation::parserDidEndElement(xml::XMLParser& parser, const std::string& elementName,
                                                  const std::optional<std::string>&, const std::optional<std::string>&) {
    if (stopIfCancelled(parser)) return;
    if (elementName == "Ad") {
        if (currentAd_) {
            decodedAds_.push_back(std::move(*currentAd_));
            currentAd_.reset();
        }
        return;
    }
    if (!currentAd_ || !bufferizeCharacters_) return;
    if (elementName == "ImageURL") {
        currentAd_->setImageUrl(stringBuffer_);
    } else if (elementName == "AdTileURL") {
        // The fallback fills only an empty place while "ImageURL" overwrites, so "ImageURL" wins
        // in whichever order the two arrive. The title fields below work the same way.
        if (!currentAd_->imageUrl()) currentAd_->setImageUrl(stringBuffer_);
    } else if (elementName == "AdURL") {
        currentAd_->setClickUrl(stringBuffer_);
    } else if (elementName == "LinkText") {
        currentAd_->setTitle(stringBuffer_);
    } else if (elementName == "ImageAltText") {
        if (!currentAd_->title()) currentAd_->setTitle(stringBuffer_);
    }
    stringBuffer_.clear();
}

void FWNInMobiParseOperation::parserFoundCharacters(xml::XMLParser& parser, std::string_view characters) {
    if (stopIfCancelled(parser)) return;
    // Appends because one text may come in several calls: "Buy " and then "now" end up as "Buy
    // now".
    if (bufferizeCharacters_) stringBuffer_.append(characters);
}
