/*
 * Matches videos by a non-empty code; without that check, two videos with empty codes would be
 * equal.
 */
#include "Classes/Models/NewsDetail/KPLNewsVideo.h"

bool KPLNewsVideo::isEqualToMediaAsset(const JXKMediaAsset& other) const {
    if (&other == static_cast<const JXKMediaAsset*>(this)) return true;
    const auto* video = dynamic_cast<const KPLNewsVideo*>(&other);
    return video && code_ && !code_->empty() && video->code_ && *code_ == *video->code_;
}
