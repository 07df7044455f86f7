/*
 * Checks the value objects that describe gallery media: which kind they report, what the gallery
 * reads back from their properties and when two of them count as equal. The kind comes from the
 * class and, for videos, also from the source number. Equality builds on that kind together with
 * the media URL.
 */
#include <gtest/gtest.h>

#include <memory>

#include "toolkit/media-gallery/JXKMediaAudioAssetObject.h"
#include "toolkit/media-gallery/JXKMediaImageAssetObject.h"
#include "toolkit/media-gallery/JXKMediaVideoAssetObject.h"

namespace jxk_media_asset_object_tests {
namespace {

std::optional<ns::URL> urlOf(const char* text) { return ns::URL::withString(text); }

// The source is a plain integer, so a value outside the known ones can arrive; 7 gives the kind
// none instead of passing for an ordinary video. A video whose source was not set reports the
// ordinary video kind.
TEST(JXKMediaAssetObjectTest, KindsFollowTheClassAndAVideosSource) {
    auto video = [](std::int64_t source) {
        auto asset = std::make_shared<JXKMediaVideoAssetObject>();
        asset->setSource(source);
        return asset;
    };
    struct Case {
        const char* name;
        std::shared_ptr<JXKMediaAsset> asset;
        JXKMediaAssetKind kind;
    };
    const Case cases[] = {
        {"plain", std::make_shared<JXKMediaAssetObject>(), JXKMediaAssetKindNone},
        {"image", std::make_shared<JXKMediaImageAssetObject>(), JXKMediaAssetKindImage},
        {"video made plainly", std::make_shared<JXKMediaVideoAssetObject>(), JXKMediaAssetKindVideo},
        {"video page", video(JXKMediaVideoAssetSourceYouTube), JXKMediaAssetKindYouTubeVideo},
        {"video of an unknown source", video(7), JXKMediaAssetKindNone},
        {"audio", std::make_shared<JXKMediaAudioAssetObject>(), JXKMediaAssetKindAudio},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.asset->mediaKind(), c.kind);
    }
    // A duration of -1 stands for one that was not set, and the helper that decides on showing it
    // must refuse that value.
    EXPECT_EQ(JXKMediaVideoAssetObject().mediaDuration(), -1);
    EXPECT_EQ(JXKMediaAudioAssetObject().mediaDuration(), -1);
    EXPECT_FALSE(JXKMediaDurationIsShown(JXKMediaAudioAssetObject().mediaDuration()));
}

// The setters and the media getters have different names but must share the same values. Images
// that were not provided come back without a value, which tells the reader to go by the URL.
TEST(JXKMediaAssetObjectTest, PropertiesAreWhatTheGalleryReads) {
    JXKMediaImageAssetObject asset;
    asset.setThumbnailURL(urlOf("http://img.example/t.jpg"));
    asset.setMediaURL(urlOf("http://img.example/f.jpg"));
    asset.setCaption("Goal");
    EXPECT_EQ(asset.mediaThumbnailURL(), urlOf("http://img.example/t.jpg"));
    EXPECT_EQ(asset.mediaURL(), urlOf("http://img.example/f.jpg"));
    EXPECT_EQ(asset.mediaCaption(), "Goal");
    EXPECT_FALSE(asset.mediaThumbnail().has_value());  // not provided: the URL is loaded
    EXPECT_FALSE(asset.mediaFullImage().has_value());
}

// Both kind and URL must match, so a video with the image's URL is a different asset. Two assets
// without a URL are not equal, since nothing shows that they mean the same media, but an asset
// equals itself even then.
TEST(JXKMediaAssetObjectTest, EqualityIsByKindAndMediaURL) {
    auto image = [](const char* url) {
        auto asset = std::make_shared<JXKMediaImageAssetObject>();
        // A null text leaves the URL unset, which is how the two assets without a URL are made.
        if (url) asset->setMediaURL(urlOf(url));
        return asset;
    };
    auto a = image("http://img.example/1.jpg");
    auto sameURL = image("http://img.example/1.jpg");
    auto otherURL = image("http://img.example/2.jpg");
    auto noURL = image(nullptr);
    auto alsoNoURL = image(nullptr);
    auto videoSameURL = std::make_shared<JXKMediaVideoAssetObject>();
    videoSameURL->setMediaURL(urlOf("http://img.example/1.jpg"));

    EXPECT_TRUE(a->isEqualToMediaAsset(*sameURL));
    EXPECT_FALSE(a->isEqualToMediaAsset(*otherURL));
    EXPECT_FALSE(a->isEqualToMediaAsset(*videoSameURL));
    EXPECT_FALSE(noURL->isEqualToMediaAsset(*alsoNoURL));
    EXPECT_TRUE(noURL->isEqualToMediaAsset(*noURL));
}

}  // namespace
}  // namespace jxk_media_asset_object_tests
