/*
 * Checks news photos and videos as the media viewer's assets: which kind they report, which
 * addresses and caption they offer, and when two of them count as equal. Small helpers build the
 * objects, and the tests mostly question them through the asset interface. Nothing is loaded or
 * read from disk, so plain tests without an environment are enough.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "Classes/Models/NewsDetail/KPLNewsPhoto.h"
#include "Classes/Models/NewsDetail/KPLNewsVideo.h"

namespace kpl_news_media_asset_tests {
namespace {

std::optional<ns::URL> url(const char* text) { return ns::URL::withString(text); }

// The first image is the small picture and the second the full one; mixing them up would swap
// thumbnail and media.
std::shared_ptr<KPLNewsPhoto> photo(std::optional<ns::URL> small, std::optional<ns::URL> full) {
    auto p = std::make_shared<KPLNewsPhoto>();
    p->setImage1URL(std::move(small));
    p->setImage2URL(std::move(full));
    return p;
}

// Each video starts with the same address, so two with different codes being unequal shows that
// the address plays no part.
std::shared_ptr<KPLNewsVideo> video(std::optional<std::string> code, KPLNewsVideoSource source = KPLNewsVideoSourceUnknown) {
    auto v = std::make_shared<KPLNewsVideo>();
    v->setCode(std::move(code));
    v->setSource(source);
    v->setURL(url("http://video.example.net/watch?v=1"));
    return v;
}

TEST(KPLNewsPhotoTests, IsAnImageWhoseThumbnailIsTheSmallPictureAndMediaTheFullOne) {
    auto p = photo(url("http://img.example.net/s.jpg"), url("http://img.example.net/l.jpg"));
    // Asking through the interface type makes sure its virtual methods give these answers.
    const JXKMediaImageAsset& asset = *p;
    EXPECT_EQ(asset.mediaKind(), JXKMediaAssetKindImage);
    EXPECT_EQ(asset.mediaThumbnailURL(), url("http://img.example.net/s.jpg"));
    EXPECT_EQ(asset.mediaURL(), url("http://img.example.net/l.jpg"));
    // Neither the thumbnail nor the full image is given as an image: both are loaded by address.
    EXPECT_FALSE(asset.mediaThumbnail().has_value());
    EXPECT_FALSE(asset.mediaFullImage().has_value());
}

TEST(KPLNewsPhotoTests, CaptionJoinsAuthorAndDescription) {
    struct Case {
        std::optional<std::string> author, caption, expected;
    };
    // An empty string counts as missing. The sign goes only before an author, the dash appears
    // only between two filled parts, and with both missing there is no caption at all instead of
    // an empty one. The dash is a long one, not a hyphen.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt},
        {"", "", std::nullopt},
        {"Foto Rossi", std::nullopt, "© Foto Rossi"},
        {"Foto Rossi", "", "© Foto Rossi"},
        {std::nullopt, "At training", "At training"},
        {"", "At training", "At training"},
        {"Foto Rossi", "At training", "© Foto Rossi – At training"},
    };
    for (const Case& c : cases) {
        KPLNewsPhoto p;
        p.setAuthor(c.author);
        p.setCaption(c.caption);
        EXPECT_EQ(p.mediaCaption(), c.expected) << c.author.value_or("(nil)") << " / " << c.caption.value_or("(nil)");
    }
}

TEST(KPLNewsPhotoTests, PhotosAreEqualByTheirFullPictureOnly) {
    auto a = photo(url("http://img.example.net/s1.jpg"), url("http://img.example.net/l.jpg"));
    // Only the small picture differs from the first photo, which must not matter; the next one has
    // the same small picture but another full one.
    auto sameFull = photo(url("http://img.example.net/s2.jpg"), url("http://img.example.net/l.jpg"));
    auto otherFull = photo(url("http://img.example.net/s1.jpg"), url("http://img.example.net/other.jpg"));
    auto noFull1 = photo(url("http://img.example.net/s1.jpg"), std::nullopt);
    auto noFull2 = photo(url("http://img.example.net/s1.jpg"), std::nullopt);
    auto v = video("l.jpg");

    EXPECT_TRUE(a->isEqualToMediaAsset(*a));
    EXPECT_TRUE(a->isEqualToMediaAsset(*sameFull));
    EXPECT_FALSE(a->isEqualToMediaAsset(*otherFull));
    EXPECT_FALSE(a->isEqualToMediaAsset(*v));
    // Without a full picture a photo equals only itself.
    EXPECT_TRUE(noFull1->isEqualToMediaAsset(*noFull1));
    // Both have the same small picture and no full one. Two missing addresses do not count as a
    // match, or all such photos would be taken for one.
    EXPECT_FALSE(noFull1->isEqualToMediaAsset(*noFull2));
    EXPECT_FALSE(noFull1->isEqualToMediaAsset(*a));
}

TEST(KPLNewsVideoTests, KindFollowsTheSource) {
    // Only YouTube has a kind of its own; an unknown source is treated like a plain video file.
    const std::pair<KPLNewsVideoSource, JXKMediaAssetKind> cases[] = {
        {KPLNewsVideoSourceUnknown, JXKMediaAssetKindVideo},
        {KPLNewsVideoSourceYouTube, JXKMediaAssetKindYouTubeVideo},
        {KPLNewsVideoSourceMP4, JXKMediaAssetKindVideo},
    };
    for (const auto& [source, kind] : cases) EXPECT_EQ(video("v", source)->mediaKind(), kind) << source;
    // A new video starts out with a defined source even if it is never set.
    EXPECT_EQ(KPLNewsVideo().source(), KPLNewsVideoSourceUnknown);
}

TEST(KPLNewsVideoTests, OffersItsAddressesButNoDurationOrCaption) {
    auto v = video("v-1");
    v->setThumbnailURL(url("http://video.example.net/t.jpg"));
    const JXKMediaVideoAsset& asset = *v;
    EXPECT_EQ(asset.mediaThumbnailURL(), url("http://video.example.net/t.jpg"));
    EXPECT_EQ(asset.mediaURL(), url("http://video.example.net/watch?v=1"));
    // The value -1 stands for an unknown length, and the next line checks that it is then not
    // shown.
    EXPECT_EQ(asset.mediaDuration(), -1);
    EXPECT_FALSE(JXKMediaDurationIsShown(asset.mediaDuration()));
    EXPECT_FALSE(asset.mediaCaption().has_value());
}

TEST(KPLNewsVideoTests, VideosAreEqualByCodeOnly) {
    auto a = video("v-1");
    // Source and address both differ from the first video, and the equal code still decides.
    auto sameCode = video("v-1", KPLNewsVideoSourceMP4);
    sameCode->setURL(url("http://cdn.example.net/other.mp4"));
    auto otherCode = video("v-2");
    auto noCode1 = video(std::nullopt);
    auto noCode2 = video(std::nullopt);
    auto emptyCode1 = video("");
    auto emptyCode2 = video("");

    EXPECT_TRUE(a->isEqualToMediaAsset(*sameCode));
    EXPECT_FALSE(a->isEqualToMediaAsset(*otherCode));
    // This photo's full address is the same as the video's, so only the different type keeps them
    // apart.
    EXPECT_FALSE(a->isEqualToMediaAsset(*photo(std::nullopt, url("http://video.example.net/watch?v=1"))));
    // Without a code a video equals only itself.
    EXPECT_TRUE(noCode1->isEqualToMediaAsset(*noCode1));
    EXPECT_FALSE(noCode1->isEqualToMediaAsset(*noCode2));
    // An empty code is treated like a missing one and matches no other video.
    EXPECT_FALSE(emptyCode1->isEqualToMediaAsset(*emptyCode2));
}

}  // namespace
}  // namespace kpl_news_media_asset_tests
