/*
 * Turns album elements of a feed page into KPLAlbum records. main gives the shared decode template
 * a query and a callback; decode parses, checks the root, calls back into albumsWithNodes and
 * delivers to the handler. albumsWithNodes passes albumWithNode to the shared build loop, which
 * drops elements giving no record.
 */
#include "Classes/operations/KPLXMLPhotogalleriesOperation.h"

#include "Classes/operations/KPLFeedDateReader.h"
#include "Classes/operations/KPLFeedNodeReader.h"
#include "Classes/operations/KPLXMLRecordsDecoding_.h"
#include "platform/foundation/StringUtilities.h"

using KPLFeedNodeReader::lastChildText;

std::shared_ptr<KPLAlbum> KPLXMLPhotogalleriesOperation::albumWithNode(const xml::Node& node) {
    auto code = lastChildText(node, "id");
    if (!code || code->empty()) return nullptr;
    auto album = std::make_shared<KPLAlbum>();
    album->setCode(std::move(code));
    album->setTitle(lastChildText(node, "title"));
    // Without the element the setter is not called, so the album keeps its default date.
    if (auto date = lastChildText(node, "date")) album->setDate(dateDecodingNodeText(*date));
    if (auto update = lastChildText(node, "update")) album->setUpdateDate(dateDecodingNodeText(*update));
    album->setTags(tagsInNode(node));
    album->setThumbnailURL(thumbnailURLInNode(node));
    return album;
}

std::vector<std::string> KPLXMLPhotogalleriesOperation::tagsInNode(const xml::Node& node) {
    std::vector<std::string> tags;
    auto lists = node.elementsForName("tags");
    if (lists.empty()) return tags;
    // With two "tags" lists only the second is read. Empty and repeated texts are kept as they
    // come.
    for (const auto& tag : lists.back().elementsForName("tag")) tags.push_back(tag.stringValue());
    return tags;
}

std::optional<ns::URL> KPLXMLPhotogalleriesOperation::thumbnailURLInNode(const xml::Node& node) {
    auto text = KPLFeedNodeReader::firstNodeText(node, "thumbs/thumb2");
    // Lets "https" through too, while a relative address such as "/a.jpg" gives nil.
    if (!text || !ns::hasPrefix(*text, "http")) return std::nullopt;
    return ns::URL::withString(*text);
}

std::optional<ns::Date> KPLXMLPhotogalleriesOperation::dateDecodingNodeText(std::string_view text) {
    return KPLFeedDateReader::dateRemovingColons(text);
}

std::optional<KPLXMLPhotogalleriesOperation::Albums> KPLXMLPhotogalleriesOperation::albumsWithNodes(
    const std::vector<xml::Node>& nodes) {
    // An empty array means no element had an id, whereas nil means cancelled.
    return KPLXMLRecordsDecoding_::build<KPLAlbum>(nodes, &albumWithNode, [this] { return isCancelled(); });
}

void KPLXMLPhotogalleriesOperation::main() {
    KPLXMLRecordsDecoding_::decode<KPLAlbum>(
        *this, XMLData_, "/vqs/albums/album", [this](const std::vector<xml::Node>& nodes) { return albumsWithNodes(nodes); },
        completionHandler_);
}
