/*
 * Settles equality in steps: the same object, then the kind, then both media addresses, which must
 * be present.
 */
#include "toolkit/media-gallery/JXKMediaAssetObject.h"

bool JXKMediaAssetObject::isEqualToMediaAsset(const JXKMediaAsset& other) const {
    if (static_cast<const JXKMediaAsset*>(this) == &other) return true;
    if (mediaKind() != other.mediaKind()) return false;
    const auto mine = mediaURL();
    const auto theirs = other.mediaURL();
    return mine && theirs && *mine == *theirs;
}
