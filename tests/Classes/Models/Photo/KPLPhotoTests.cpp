/*
 * Checks how a photo builds its display caption and when it counts as the same asset as another.
 * Both tests go through the setters and read back through the generic media asset interface, so
 * they pin what gallery code sees.
 */
#include "Classes/Models/Photo/KPLPhoto.h"

#include <gtest/gtest.h>

#include "toolkit/media-gallery/JXKMediaImageAssetObject.h"

namespace kpl_photo_tests {
namespace {

TEST(KPLPhotoTest, CaptionCreditsThePhotographer) {
    struct Case {
        std::optional<std::string> photographer;
        std::optional<std::string> caption;
        std::optional<std::string> expected;
    };
    // An empty text counts as absent, so "" with "Goal" gives plain "Goal" without a dangling
    // credit. When nothing is left the caption is nullopt, not "".
    const Case cases[] = {
        {"Ann", "Goal", "© Ann – Goal"},
        {"Ann", std::nullopt, "© Ann"},
        {"", "Goal", "Goal"},
        {std::nullopt, "", std::nullopt},
    };
    for (const auto& c : cases) {
        KPLPhoto photo;
        photo.setPhotographer(c.photographer);
        photo.setCaption(c.caption);
        EXPECT_EQ(photo.mediaCaption(), c.expected) << c.photographer.value_or("(nil)") << " / " << c.caption.value_or("(nil)");
    }
}

TEST(KPLPhotoTest, PhotosAreTheSameAssetByCodeOnly) {
    auto photo = [](std::optional<std::string> code, const char* full) {
        auto p = std::make_shared<KPLPhoto>();
        p->setCode(std::move(code));
        p->setImage1URLString(full);
        return p;
    };
    auto a = photo("7", "http://img.example/a.jpg");
    auto sameCode = photo("7", "http://img.example/other.jpg");
    auto otherCode = photo("8", "http://img.example/a.jpg");
    auto noCode = photo(std::nullopt, "http://img.example/a.jpg");
    JXKMediaImageAssetObject plain;
    plain.setMediaURL(a->mediaURL());

    EXPECT_TRUE(a->isEqualToMediaAsset(*sameCode));
    EXPECT_FALSE(a->isEqualToMediaAsset(*otherCode));
    // Two photos without a code differ even when their URLs match; the next line shows that such a
    // photo still equals itself.
    EXPECT_FALSE(noCode->isEqualToMediaAsset(*photo(std::nullopt, "http://img.example/a.jpg")));
    EXPECT_TRUE(noCode->isEqualToMediaAsset(*noCode));
    EXPECT_FALSE(a->isEqualToMediaAsset(plain));
    EXPECT_EQ(a->mediaKind(), JXKMediaAssetKindImage);
}

}  // namespace
}  // namespace kpl_photo_tests
