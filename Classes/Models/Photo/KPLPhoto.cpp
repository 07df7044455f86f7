/*
 * Adapts an album photo to the gallery: addresses are stored as text and turned into URLs on each
 * request, and the credit line comes from KPLNewsPhoto.
 */
#include "Classes/Models/Photo/KPLPhoto.h"

#include "Classes/Models/NewsDetail/KPLNewsPhoto.h"

namespace {
std::optional<ns::URL> urlOf(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    return ns::URL::withString(*text);
}
}  // namespace

// The numbering runs opposite to KPLNewsPhoto, where image 1 is the thumbnail and image 2 the full
// picture.
std::optional<ns::URL> KPLPhoto::mediaThumbnailURL() const { return urlOf(image2URLString_); }

std::optional<ns::URL> KPLPhoto::mediaURL() const { return urlOf(image1URLString_); }

std::optional<std::string> KPLPhoto::mediaCaption() const {
    return KPLNewsPhoto::creditedCaption(photographer_, caption_);
}

bool KPLPhoto::isEqualToMediaAsset(const JXKMediaAsset& other) const {
    if (&other == static_cast<const JXKMediaAsset*>(this)) return true;
    const auto* photo = dynamic_cast<const KPLPhoto*>(&other);
    return photo && code_ && photo->code_ && *code_ == *photo->code_;
}
