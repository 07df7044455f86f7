#pragma once
// JXKMediaAudioAssetObject: the toolkit's plain audio asset (kind 4); `duration` is -1 (none) until set.
#include "toolkit/media-gallery/JXKMediaAssetObject.h"

class JXKMediaAudioAssetObject : public JXKMediaAssetObject, public JXKMediaAudioAsset {
public:
    NS_CLASS_NAME(JXKMediaAudioAsset)

    double duration() const { return duration_; }
    void setDuration(double seconds) { duration_ = seconds; }

    JXKMediaAssetKind mediaKind() const override { return JXKMediaAssetKindAudio; }
    double mediaDuration() const override { return duration_; }

private:
    double duration_ = -1;
};
