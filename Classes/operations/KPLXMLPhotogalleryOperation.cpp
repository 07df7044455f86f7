/*
 * Turns photo elements of one album into KPLPhoto records through the same shared templates as the
 * album list. main passes decode the query and a callback to photosWithNodes, which has build call
 * photoWithNode for each element and test for cancellation after it. The field readers are static
 * and keep no state between photos.
 */
#include "Classes/operations/KPLXMLPhotogalleryOperation.h"

#include <cstdlib>

#include "Classes/operations/KPLFeedDateReader.h"
#include "Classes/operations/KPLFeedNodeReader.h"
#include "Classes/operations/KPLXMLRecordsDecoding_.h"

using KPLFeedNodeReader::lastChildText;

namespace {

// The leading decimal integer of the text (after blanks, with a sign), 0 when there is none;
// values beyond 32 bits saturate.
std::int32_t leadingInteger(const std::optional<std::string>& text) {
    if (!text) return 0;
    // "640px" gives 640 and "abc" gives 0. "3000000000" fits in 64 bits and is then cut to
    // 2147483647; strtoll itself stops at the 64-bit limits, so longer numbers end at the same
    // bounds.
    const long long value = std::strtoll(text->c_str(), nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::shared_ptr<KPLPhoto> KPLXMLPhotogalleryOperation::photoWithNode(const xml::Node& node) {
    auto code = lastChildText(node, "id");
    if (!code || code->empty()) return nullptr;
    auto photo = std::make_shared<KPLPhoto>();
    photo->setCode(std::move(code));
    // Addresses are stored as plain text with no test for "http", unlike the album thumbnail.
    photo->setImage1URLString(KPLFeedNodeReader::firstNodeText(node, "thumbs/thumb1"));
    photo->setImage2URLString(KPLFeedNodeReader::firstNodeText(node, "thumbs/thumb2"));
    photo->setImage3URLString(KPLFeedNodeReader::firstNodeText(node, "thumbs/thumb3"));
    photo->setSource(lastChildText(node, "source"));
    photo->setPhotographer(lastChildText(node, "photographer"));
    photo->setCaption(lastChildText(node, "description"));
    // A missing or non-numeric size becomes 0, so 0 cannot be told from an unknown size.
    photo->setWidth(leadingInteger(lastChildText(node, "width")));
    photo->setHeight(leadingInteger(lastChildText(node, "height")));
    photo->setDate(dateForPhotoNode(node));
    return photo;
}

std::optional<ns::Date> KPLXMLPhotogalleryOperation::dateForPhotoNode(const xml::Node& node) {
    auto text = lastChildText(node, "date");
    if (!text) return std::nullopt;
    return KPLFeedDateReader::dateRemovingColons(*text);
}

std::optional<KPLXMLPhotogalleryOperation::Photos> KPLXMLPhotogalleryOperation::photosWithNodes(
    const std::vector<xml::Node>& nodes) {
    return KPLXMLRecordsDecoding_::build<KPLPhoto>(nodes, &photoWithNode, [this] { return isCancelled(); });
}

void KPLXMLPhotogalleryOperation::main() {
    // The path's first step also sets the required root: any root but "vqs" is reported as
    // malformed.
    KPLXMLRecordsDecoding_::decode<KPLPhoto>(
        *this, XMLData_, "/vqs/photos/photo", [this](const std::vector<xml::Node>& nodes) { return photosWithNodes(nodes); },
        completionHandler_);
}
