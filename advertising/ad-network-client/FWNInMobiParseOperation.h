#pragma once
// FWNInMobiParseOperation: reads one XML reply of the InMobi ad API into ads off the main thread and
// hands the result to its delegate on the main thread, waiting until the delegate has run.
//
// Reply: "Ads" (a "number" of 0 means no ad) holding "Ad" elements; an "Ad" of action type
// "search" is skipped; inside an ad "ImageURL" (else "AdTileURL") is the image address, "AdURL" the
// click address and "LinkText" (else "ImageAltText") the title. Only character data counts.
//
// Result: ads (non-empty) on success; on failure the parser's error, or none when the reply was
// read without error (or the operation stopped it) but held no ad. A cancelled operation stops its
// parser and hands nothing over; the last test is made on the main thread just before the call.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "advertising/ad-network-client/E4WAdvertise.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/Value.h"
#include "platform/xml/XMLParserDelegate.h"

// The names of the result's two entries.
inline constexpr const char* FWNInMobiParseOperationAds = "FWNInMobiParseOperationAds";
inline constexpr const char* FWNInMobiParseOperationError = "FWNInMobiParseOperationError";

// The result handed over: the ads on success, else the error (either may be missing on failure).
struct FWNInMobiParseResult {
    std::vector<E4WAdvertise> ads;
    std::optional<ns::Error> error;
};

class FWNInMobiParseOperation;

class FWNInMobiParseOperationDelegate {
public:
    virtual ~FWNInMobiParseOperationDelegate() = default;
    virtual void inMobiParseOperationDidFinishParsing(FWNInMobiParseOperation&, const FWNInMobiParseResult&) = 0;
    // nullopt: a failure without an error.
    virtual void inMobiParseOperationDidFailParsing(FWNInMobiParseOperation&, const std::optional<FWNInMobiParseResult>&) = 0;
};

class FWNInMobiParseOperation : public ns::Operation, public xml::XMLParserDelegate {
public:
    NS_CLASS_NAME(FWNInMobiParseOperation)
    FWNInMobiParseOperation(ns::Data data, std::weak_ptr<FWNInMobiParseOperationDelegate> delegate, unsigned runTag = 0)
        : delegate_(std::move(delegate)), XMLData_(std::move(data)), runTag_(runTag) {}

    unsigned runTag() const { return runTag_; }
    // The ads found (read once finished).
    const std::vector<E4WAdvertise>& decodedAds() const { return decodedAds_; }

    void parserDidStartDocument(xml::XMLParser&) override;
    void parserDidStartElement(xml::XMLParser&, const std::string& elementName, const std::optional<std::string>&,
                               const std::optional<std::string>&, const xml::XMLAttributes& attributes) override;
    void parserDidEndElement(xml::XMLParser&, const std::string& elementName, const std::optional<std::string>&,
                             const std::optional<std::string>&) override;
    void parserFoundCharacters(xml::XMLParser&, std::string_view characters) override;

protected:
    void main() override;

private:
    // True (and the parser stopped) when the operation was cancelled.
    bool stopIfCancelled(xml::XMLParser& parser);

    std::weak_ptr<FWNInMobiParseOperationDelegate> delegate_;
    ns::Data XMLData_;
    unsigned runTag_ = 0;
    std::vector<E4WAdvertise> decodedAds_;
    std::optional<E4WAdvertise> currentAd_;
    std::string stringBuffer_;
    bool bufferizeCharacters_ = false;
    bool stoppedByOperation_ = false;
};
