#pragma once
// JXKMediaVideoAssetObject: the toolkit's plain video asset. Its kind follows `source`: a playable
// movie (standard, kind 2), a video page whose stream is extracted (kind 3), or, for any other
// source value, the plain asset's kind 0. `duration` is -1 (none) until set.
#include <cstdint>

#include "toolkit/media-gallery/JXKMediaAssetObject.h"

enum JXKMediaVideoAssetSource : std::int64_t {
    JXKMediaVideoAssetSourceStandard = 0,
    JXKMediaVideoAssetSourceYouTube = 1,
};

class JXKMediaVideoAssetObject : public JXKMediaAssetObject, public JXKMediaVideoAsset {
public:
    NS_CLASS_NAME(JXKMediaVideoAsset)

    double duration() const { return duration_; }
    void setDuration(double seconds) { duration_ = seconds; }
    std::int64_t source() const { return source_; }
    void setSource(std::int64_t source) { source_ = source; }

    JXKMediaAssetKind mediaKind() const override {
        if (source_ == JXKMediaVideoAssetSourceStandard) return JXKMediaAssetKindVideo;
        if (source_ == JXKMediaVideoAssetSourceYouTube) return JXKMediaAssetKindYouTubeVideo;
        return JXKMediaAssetObject::mediaKind();
    }
    double mediaDuration() const override { return duration_; }

private:
    double duration_ = -1;
    std::int64_t source_ = JXKMediaVideoAssetSourceStandard;
};
