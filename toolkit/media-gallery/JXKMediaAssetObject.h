#pragma once
// JXKMediaAssetObject: the toolkit's plain media asset, an object a caller fills with a thumbnail
// address, a media address and a caption (the class of the JXKMediaAsset protocol). Kind 0; the
// image, video and audio assets derive from it.
//
// Two assets are equal (`isEqualToMediaAsset`) when they are the same object, or when they have
// the same kind and equal media addresses; assets without a media address equal only themselves.
// Main thread, like the gallery that reads it.
#include <optional>
#include <string>

#include "platform/foundation/Object.h"
#include "toolkit/media-gallery/JXKMediaAsset.h"

class JXKMediaAssetObject : public ns::Object, public virtual JXKMediaAsset {
public:
    NS_CLASS_NAME(JXKMediaAsset)

    const std::optional<ns::URL>& thumbnailURL() const { return thumbnailURL_; }
    void setThumbnailURL(std::optional<ns::URL> url) { thumbnailURL_ = std::move(url); }
    void setMediaURL(std::optional<ns::URL> url) { mediaURL_ = std::move(url); }
    const std::optional<std::string>& caption() const { return caption_; }
    void setCaption(std::optional<std::string> caption) { caption_ = std::move(caption); }

    JXKMediaAssetKind mediaKind() const override { return JXKMediaAssetKindNone; }
    std::optional<ns::URL> mediaThumbnailURL() const override { return thumbnailURL_; }
    std::optional<ns::URL> mediaURL() const override { return mediaURL_; }
    std::optional<std::string> mediaCaption() const override { return caption_; }
    bool isEqualToMediaAsset(const JXKMediaAsset& other) const override;

private:
    std::optional<ns::URL> thumbnailURL_;
    std::optional<ns::URL> mediaURL_;
    std::optional<std::string> caption_;
};
