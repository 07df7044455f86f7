#include "Classes/Models/NewsDetail/KPLNewsPhoto.h"

bool KPLNewsPhoto::isEqualToMediaAsset(const JXKMediaAsset& other) const {
    if (&other == static_cast<const JXKMediaAsset*>(this)) return true;
    const auto* photo = dynamic_cast<const KPLNewsPhoto*>(&other);
    return photo && image2URL_ && photo->image2URL_ && *image2URL_ == *photo->image2URL_;
}

std::optional<std::string> KPLNewsPhoto::mediaCaption() const {
    const bool hasAuthor = author_ && !author_->empty();
    const bool hasCaption = caption_ && !caption_->empty();
    if (hasAuthor && hasCaption) return "© " + *author_ + " – " + *caption_;
    if (hasAuthor) return "© " + *author_;
    if (hasCaption) return *caption_;
    return std::nullopt;
}
