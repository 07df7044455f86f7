#pragma once
// KPLNewsDetailOperation: decodes one answer of the articles feed (the article of one news) into a
// KPLNewsDetailOperationResult: the body with its images redirected to the Referer scheme and the
// build's stop words applied, author, source, title, big picture, links, photos and videos.
//
// Use: set `XMLData` and `bodyImagesURLScheme`, add the operation to a queue (the article screen's
// decoding queue), read `result` once it finished. A cancelled operation stops at its next check
// and leaves `result` nil; so do empty data, an answer that does not parse and an answer without
// an article. Nothing else is reported: the screen treats a nil result as its failure.
// Threads: the inputs are set before the operation starts; `result` may be read from any thread.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/Models/NewsDetail/KPLNewsDetailOperationResult.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/Value.h"
#include "platform/xml/Node.h"

class KPLNewsDetailOperation : public ns::Operation {
public:
    NS_CLASS_NAME(KPLNewsDetailOperation)

    const ns::Data& XMLData() const { return XMLData_; }
    void setXMLData(ns::Data data) { XMLData_ = std::move(data); }
    // When set, the addresses of the body's images are redirected to this scheme; nil leaves them.
    const std::optional<std::string>& bodyImagesURLScheme() const { return bodyImagesURLScheme_; }
    void setBodyImagesURLScheme(std::optional<std::string> scheme) { bodyImagesURLScheme_ = std::move(scheme); }
    // Nil until the operation has decoded an article.
    std::shared_ptr<KPLNewsDetailOperationResult> result() const;

    // The record of an "article" element, field by field in the order body, author, source, big
    // picture, title, links, source address, videos, photos.
    std::shared_ptr<KPLNewsDetailOperationResult> resultForNode_(const xml::Node& article) const;

    // One field each; of several child elements of one name the last counts.
    std::optional<std::string> HTMLBodyFromXMLNode(const xml::Node& article) const;
    std::optional<std::string> authorFromXMLNode(const xml::Node& article) const;
    std::optional<std::string> sourceFromXMLNode(const xml::Node& article) const;
    std::optional<std::string> titleFromXMLNode(const xml::Node& article) const;
    std::optional<std::string> bigThumbnailURLStringFromXMLNode(const xml::Node& article) const;
    std::optional<ns::URL> sourceURLFromXMLNode(const xml::Node& article) const;
    std::optional<xml::Node> mediaXMLNodeFromXMLNode(const xml::Node& article) const;
    std::optional<KPLNewsDetailOperationResult::Videos> videosFromMediaXMLNode(const std::optional<xml::Node>& media) const;
    std::optional<KPLNewsDetailOperationResult::Photos> photosFromMediaXMLNode(const std::optional<xml::Node>& media) const;
    std::optional<KPLNewsDetailOperationResult::Links> linksFromXMLNode(const xml::Node& article) const;
    // Nil for an element that is skipped (no usable address).
    std::shared_ptr<KPLNewsVideo> videoFromXMLNode(const xml::Node& video) const;
    std::shared_ptr<KPLNewsPhoto> photoFromXMLNode(const xml::Node& photo) const;
    std::shared_ptr<KPLNewsLink> linkFromXMLNode(const xml::Node& link) const;

    // The body with every "http://" of each image address turned into "<scheme>://", wherever the
    // address occurs in the body (compared without regard to ASCII letter case); an occurrence that
    // already carries the new scheme is left as it is. A nil scheme, a body without images, or one
    // that does not read as HTML, comes back unchanged.
    static std::string HTMLBody(std::string_view body, const std::optional<std::string>& substitutingImagesURLsWithScheme);
    // The "src" of every "img" of the body read as HTML, in document order; nil when the body does
    // not read or has no image.
    static std::optional<std::vector<std::string>> imagesURLStringsInHTMLBody(std::string_view body);

protected:
    void main() override;

private:
    ns::Data XMLData_;
    std::optional<std::string> bodyImagesURLScheme_;
    mutable std::mutex mutex_;
    std::shared_ptr<KPLNewsDetailOperationResult> result_;
};
