#pragma once
// KPLNewsPhoto: one photo of a decoded article, shown in the media viewer as an image asset of the
// toolkit's gallery: the small picture is the thumbnail, the full picture the media.
// A plain record, filled by the article decoder; read on the main thread afterwards.
#include <optional>
#include <string>

#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "toolkit/media-gallery/JXKMediaAsset.h"

class KPLNewsPhoto : public ns::Object, public JXKMediaImageAsset {
public:
    NS_CLASS_NAME(KPLNewsPhoto)

    // The small picture (thumbnail) and the full picture.
    const std::optional<ns::URL>& image1URL() const { return image1URL_; }
    void setImage1URL(std::optional<ns::URL> url) { image1URL_ = std::move(url); }
    const std::optional<ns::URL>& image2URL() const { return image2URL_; }
    void setImage2URL(std::optional<ns::URL> url) { image2URL_ = std::move(url); }
    const std::optional<std::string>& author() const { return author_; }
    void setAuthor(std::optional<std::string> author) { author_ = std::move(author); }
    const std::optional<std::string>& caption() const { return caption_; }
    void setCaption(std::optional<std::string> caption) { caption_ = std::move(caption); }

    // JXKMediaImageAsset
    JXKMediaAssetKind mediaKind() const override { return JXKMediaAssetKindImage; }
    std::optional<ns::URL> mediaThumbnailURL() const override { return image1URL_; }
    std::optional<ns::URL> mediaURL() const override { return image2URL_; }
    // The same object, or another photo with the same full picture; a photo without a full picture
    // equals only itself.
    bool isEqualToMediaAsset(const JXKMediaAsset& other) const override;
    // "© author – caption", "© author", "caption", or nil when neither is given (empty counts as not
    // given).
    std::optional<std::string> mediaCaption() const override;
    // The credit line of a photo: "© author – caption", "© author", "caption" or nil (empty counts
    // as not given).
    static std::optional<std::string> creditedCaption(const std::optional<std::string>& author,
                                                      const std::optional<std::string>& caption);

private:
    std::optional<ns::URL> image1URL_;
    std::optional<ns::URL> image2URL_;
    std::optional<std::string> author_;
    std::optional<std::string> caption_;
};
