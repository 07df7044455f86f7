#pragma once
// KPLXMLPhotogalleryOperation: decodes the photos of one album ("/vqs/photos/photo"), the answer of
// the feed host and of the photo web service alike, into KPLPhoto records in document order;
// photos without an "id" are dropped.
// The owner sets `XMLData` and `completionHandler`, then adds the operation to its decoding queue.
// The handler is run on the main thread, with the decoding thread waiting for it: (photos, nil);
// (nil, the parse error) for an answer that is no XML; (nil, nil) when no photo element is found.
// A cancelled operation never calls it. The main thread must never wait for the decoding queue.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Classes/Models/Photo/KPLPhoto.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/Value.h"

namespace xml { class Node; }

class KPLXMLPhotogalleryOperation : public ns::Operation {
public:
    NS_CLASS_NAME(KPLXMLPhotogalleryOperation)
    using Photos = std::vector<std::shared_ptr<KPLPhoto>>;
    using CompletionHandler = std::function<void(const std::optional<Photos>& photos, const std::optional<ns::Error>& error)>;

    const ns::Data& XMLData() const { return XMLData_; }
    void setXMLData(ns::Data data) { XMLData_ = std::move(data); }
    void setCompletionHandler(CompletionHandler handler) { completionHandler_ = std::move(handler); }

    // One photo of a "photo" element; nil without a non-empty "id".
    static std::shared_ptr<KPLPhoto> photoWithNode(const xml::Node& node);
    // The photos of the elements; nil when the operation was cancelled meanwhile.
    std::optional<Photos> photosWithNodes(const std::vector<xml::Node>& nodes);
    static std::optional<ns::Date> dateForPhotoNode(const xml::Node& node);

protected:
    void main() override;

private:
    ns::Data XMLData_;
    CompletionHandler completionHandler_;
};
