/*
 * Compares article photos by their full picture and builds the credit line, which KPLPhoto also
 * uses for its own captions.
 */
#include "Classes/Models/NewsDetail/KPLNewsPhoto.h"

bool KPLNewsPhoto::isEqualToMediaAsset(const JXKMediaAsset& other) const {
    if (&other == static_cast<const JXKMediaAsset*>(this)) return true;
    const auto* photo = dynamic_cast<const KPLNewsPhoto*>(&other);
    // Both addresses must be present, because two empty optionals would compare equal and make
    // unrelated photos without a full picture the same asset.
    return photo && image2URL_ && photo->image2URL_ && *image2URL_ == *photo->image2URL_;
}

std::optional<std::string> KPLNewsPhoto::mediaCaption() const { return creditedCaption(author_, caption_); }

std::optional<std::string> KPLNewsPhoto::creditedCaption(const std::optional<std::string>& author,
                                                         const std::optional<std::string>& caption) {
    const bool hasAuthor = author && !author->empty();
    const bool hasCaption = caption && !caption->empty();
    if (hasAuthor && hasCaption) return "© " + *author + " – " + *caption;
    if (hasAuthor) return "© " + *author;
    if (hasCaption) return *caption;
    return std::nullopt;
}
