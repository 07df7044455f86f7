#pragma once
// KPLPhoto: one photo of an album, as the photo decoder builds it, shown in the media viewer as an
// image asset of the toolkit's gallery: the thumbnail is `image2URLString`, the full image
// `image1URLString`; `image3URLString` is a medium size (saved by the gallery download).
// A plain record, filled by the decoder on its queue and read on the main thread afterwards.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "toolkit/media-gallery/JXKMediaAsset.h"

class KPLPhoto : public ns::Object, public JXKMediaImageAsset {
public:
    NS_CLASS_NAME(KPLPhoto)

    const std::optional<std::string>& code() const { return code_; }
    void setCode(std::optional<std::string> code) { code_ = std::move(code); }
    const std::optional<std::string>& image1URLString() const { return image1URLString_; }
    void setImage1URLString(std::optional<std::string> url) { image1URLString_ = std::move(url); }
    const std::optional<std::string>& image2URLString() const { return image2URLString_; }
    void setImage2URLString(std::optional<std::string> url) { image2URLString_ = std::move(url); }
    const std::optional<std::string>& image3URLString() const { return image3URLString_; }
    void setImage3URLString(std::optional<std::string> url) { image3URLString_ = std::move(url); }
    const std::optional<std::string>& source() const { return source_; }
    void setSource(std::optional<std::string> source) { source_ = std::move(source); }
    const std::optional<std::string>& photographer() const { return photographer_; }
    void setPhotographer(std::optional<std::string> photographer) { photographer_ = std::move(photographer); }
    const std::optional<std::string>& caption() const { return caption_; }
    void setCaption(std::optional<std::string> caption) { caption_ = std::move(caption); }
    std::int32_t width() const { return width_; }
    void setWidth(std::int32_t width) { width_ = width; }
    std::int32_t height() const { return height_; }
    void setHeight(std::int32_t height) { height_ = height; }
    const std::optional<ns::Date>& date() const { return date_; }
    void setDate(std::optional<ns::Date> date) { date_ = date; }

    // JXKMediaImageAsset
    JXKMediaAssetKind mediaKind() const override { return JXKMediaAssetKindImage; }
    // The URLs of `image2URLString` and `image1URLString`; nil when missing or empty.
    std::optional<ns::URL> mediaThumbnailURL() const override;
    std::optional<ns::URL> mediaURL() const override;
    // "© photographer – caption", or the one of them given, or nil.
    std::optional<std::string> mediaCaption() const override;
    // The same object, or another photo with the same code; a photo without a code equals only itself.
    bool isEqualToMediaAsset(const JXKMediaAsset& other) const override;

private:
    std::optional<std::string> code_;
    std::optional<std::string> image1URLString_;
    std::optional<std::string> image2URLString_;
    std::optional<std::string> image3URLString_;
    std::optional<std::string> source_;
    std::optional<std::string> photographer_;
    std::optional<std::string> caption_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::optional<ns::Date> date_;
};
