#pragma once
// KPLXMLPhotogalleriesOperation: decodes a page of the outlet's album list ("/vqs/albums/album")
// into KPLAlbum records, in document order; albums without an "id" are dropped.
// The owner sets `XMLData` and `completionHandler`, then adds the operation to its decoding queue.
// The handler is run on the main thread, with the decoding thread waiting for it: (albums, nil);
// (nil, the parse error) for an answer that is no XML; (nil, nil) when no album element is found.
// A cancelled operation never calls it. The main thread must never wait for the decoding queue.
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "Classes/Models/Album/KPLAlbum.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/Value.h"

namespace xml { class Node; }

class KPLXMLPhotogalleriesOperation : public ns::Operation {
public:
    NS_CLASS_NAME(KPLXMLPhotogalleriesOperation)
    using Albums = std::vector<std::shared_ptr<KPLAlbum>>;
    using CompletionHandler = std::function<void(const std::optional<Albums>& albums, const std::optional<ns::Error>& error)>;

    const ns::Data& XMLData() const { return XMLData_; }
    void setXMLData(ns::Data data) { XMLData_ = std::move(data); }
    void setCompletionHandler(CompletionHandler handler) { completionHandler_ = std::move(handler); }

    // One album of an "album" element; nil without a non-empty "id".
    static std::shared_ptr<KPLAlbum> albumWithNode(const xml::Node& node);
    // The albums of the elements; nil when the operation was cancelled meanwhile.
    std::optional<Albums> albumsWithNodes(const std::vector<xml::Node>& nodes);
    // The texts of the "tag" children of the last "tags" child; empty without one.
    static std::vector<std::string> tagsInNode(const xml::Node& node);
    // "thumbs/thumb2" when its text begins with "http"; nil otherwise.
    static std::optional<ns::URL> thumbnailURLInNode(const xml::Node& node);
    static std::optional<ns::Date> dateDecodingNodeText(std::string_view text);

protected:
    void main() override;

private:
    ns::Data XMLData_;
    CompletionHandler completionHandler_;
};
