#pragma once
// KPLNewsVideo: one video of a decoded article, shown in the media viewer as a video asset of the
// toolkit's gallery: a video page whose stream the toolkit extracts (source YouTube) or a playable
// movie (any other source). A plain record, filled by the article decoder.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "toolkit/media-gallery/JXKMediaAsset.h"

enum KPLNewsVideoSource : std::int32_t {
    KPLNewsVideoSourceUnknown = 0,
    KPLNewsVideoSourceYouTube = 1,
    KPLNewsVideoSourceMP4 = 2,
};

class KPLNewsVideo : public ns::Object, public JXKMediaVideoAsset {
public:
    NS_CLASS_NAME(KPLNewsVideo)

    const std::optional<std::string>& code() const { return code_; }
    void setCode(std::optional<std::string> code) { code_ = std::move(code); }
    const std::optional<ns::URL>& URL() const { return URL_; }
    void setURL(std::optional<ns::URL> url) { URL_ = std::move(url); }
    const std::optional<ns::URL>& thumbnailURL() const { return thumbnailURL_; }
    void setThumbnailURL(std::optional<ns::URL> url) { thumbnailURL_ = std::move(url); }
    KPLNewsVideoSource source() const { return source_; }
    void setSource(KPLNewsVideoSource source) { source_ = source; }

    // JXKMediaVideoAsset (no duration and no caption are offered)
    JXKMediaAssetKind mediaKind() const override {
        return source_ == KPLNewsVideoSourceYouTube ? JXKMediaAssetKindYouTubeVideo : JXKMediaAssetKindVideo;
    }
    std::optional<ns::URL> mediaThumbnailURL() const override { return thumbnailURL_; }
    std::optional<ns::URL> mediaURL() const override { return URL_; }
    // The same object, or another video with the same code; a video without a code (or
    // with an empty one) equals only itself.
    bool isEqualToMediaAsset(const JXKMediaAsset& other) const override;

private:
    std::optional<std::string> code_;
    std::optional<ns::URL> URL_;
    std::optional<ns::URL> thumbnailURL_;
    KPLNewsVideoSource source_ = KPLNewsVideoSourceUnknown;
};
