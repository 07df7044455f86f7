#pragma once
// JXKMediaImageAssetObject: the toolkit's plain image asset (kind 1); `mediaURL` is the full image.
#include "toolkit/media-gallery/JXKMediaAssetObject.h"

class JXKMediaImageAssetObject : public JXKMediaAssetObject, public JXKMediaImageAsset {
public:
    NS_CLASS_NAME(JXKMediaImageAsset)

    JXKMediaAssetKind mediaKind() const override { return JXKMediaAssetKindImage; }
};
