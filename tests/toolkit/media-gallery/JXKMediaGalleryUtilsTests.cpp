/*
 * Checks the gallery's helper functions and its image fetcher directly, without a window or
 * network answers. Small assets built here go into the static helpers, which decide where an image
 * may be looked for and stored, whether the asset supplies it itself, and which entries of a list
 * equal a given asset. Two hand-written asset classes cover what the toolkit's own image asset
 * does not show: an asset that supplies a null image, and one without an equality of its own. The
 * last tests cover a fetcher locked against handler changes and the texts and badges in the
 * bundle. No state passes from one test to the next.
 */
#include "toolkit/media-gallery/JXKMediaGalleryUtils_.h"

#include <gtest/gtest.h>

#include "platform/graphics/Image.h"
#include "toolkit/media-gallery/JXKMediaGalleryImageFetcher_.h"
#include "toolkit/media-gallery/JXKMediaImageAssetObject.h"
#include "toolkit/media-gallery/JXKMediaVideoAssetObject.h"

namespace jxk_media_gallery_utils_tests {
namespace {

// A null text gives an empty optional, which stands for an asset without that address.
std::optional<ns::URL> urlOf(const char* text) { return text ? ns::URL::withString(text) : std::nullopt; }

// Leaving out the thumbnail gives an asset that has only its media address.
std::shared_ptr<JXKMediaImageAssetObject> image(const char* media, const char* thumbnail = nullptr) {
    auto asset = std::make_shared<JXKMediaImageAssetObject>();
    asset->setMediaURL(urlOf(media));
    asset->setThumbnailURL(urlOf(thumbnail));
    return asset;
}

// An asset of its own class that answers the optional image methods, with nil.
class SelfProvidingAsset : public ns::Object, public JXKMediaImageAsset {
public:
    JXKMediaAssetKind mediaKind() const override { return JXKMediaAssetKindImage; }
    // An optional that holds a null pointer means "answered, with no image", while an empty
    // optional means "not answered". The helpers must keep the two apart.
    std::optional<std::shared_ptr<cg::Image>> mediaThumbnail() const override { return std::shared_ptr<cg::Image>(); }
    std::optional<std::shared_ptr<cg::Image>> mediaFullImage() const override { return std::shared_ptr<cg::Image>(); }
    std::optional<ns::URL> mediaThumbnailURL() const override { return ns::URL::withString("http://img.example/t.jpg"); }
};

// An asset that does not answer `isEqualToMediaAsset` (only the very object matches).
class BareAsset : public ns::Object, public JXKMediaAsset {
public:
    JXKMediaAssetKind mediaKind() const override { return JXKMediaAssetKindImage; }
    // Each instance gives this same address, so a match made by comparing addresses would wrongly
    // pair two of them.
    std::optional<ns::URL> mediaURL() const override { return ns::URL::withString("http://img.example/same.jpg"); }
};

// The expected values are sums of flags. Memory alone is 1, so 5 is memory plus 4 for the file
// itself, and 11 is memory plus 10 for file cache and network together. Among the locations, 1 is
// memory and 3 is memory with the file cache.
TEST(JXKMediaGalleryUtilsTest, SearchDomainsAndCacheLocationsFollowTheWishesAndTheKindOfAddress) {
    struct Case {
        const char* name;
        const char* url;
        bool memory, fileCache, file, remote;
        JXKImageFetcherSearchDomain domains;
        JXKObjectCacheLocation locations;
    };
    const Case cases[] = {
        {"file address, every wish: memory and the file itself, never copied", "file:///tmp/a.png", true, true, true, true, 5, 1},
        {"remote address, every wish: memory, file cache, network", "http://img.example/a.jpg", true, true, true, true, 11, 3},
        {"no address counts as remote", nullptr, true, true, true, true, 11, 3},
        {"memory only: the address is not even looked at", "http://img.example/a.jpg", true, false, false, false, 1, 1},
        {"nothing asked", "http://img.example/a.jpg", false, false, false, false, 0, 0},
        {"file wished for a remote address adds nothing", "http://img.example/a.jpg", false, false, true, false, 0, 0},
        {"network only for a file address adds nothing", "file:///tmp/a.png", false, false, false, true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same address serves as thumbnail and as full image, so both pairs of functions must
        // give one result per row; the null row leaves both empty.
        auto asset = image(c.url, c.url);
        EXPECT_EQ(JXKMediaGalleryUtils_::thumbnailSearchDomainsForMediaAsset(*asset, c.memory, c.fileCache, c.file, c.remote),
                  c.domains);
        EXPECT_EQ(JXKMediaGalleryUtils_::fullImageSearchDomainsForMediaImageAsset(*asset, c.memory, c.fileCache, c.file, c.remote),
                  c.domains);
        // Only the memory and file cache wishes are passed here. For the file address the second
        // is true and still dropped, so the result is 1 and not 3.
        EXPECT_EQ(JXKMediaGalleryUtils_::thumbnailCacheLocationsForMediaAsset(*asset, c.memory, c.fileCache), c.locations);
        EXPECT_EQ(JXKMediaGalleryUtils_::fullImageCacheLocationsForMediaImageAsset(*asset, c.memory, c.fileCache), c.locations);
    }
}

TEST(JXKMediaGalleryUtilsTest, AnImageTheAssetProvidesItselfCountsEvenWhenNil) {
    bool provided = false;
    SelfProvidingAsset own;
    // Comparing an optional with a plain pointer is true only if the optional holds a value, so
    // this fails on an empty result as well as on a real image.
    EXPECT_EQ(JXKMediaGalleryUtils_::userProvidedThumbnailForMediaAsset(own, &provided), std::shared_ptr<cg::Image>());
    EXPECT_TRUE(provided);
    JXKMediaGalleryUtils_::userProvidedFullImageForMediaImageAsset(own, &provided);
    EXPECT_TRUE(provided);

    auto plain = image("http://img.example/a.jpg", "http://img.example/t.jpg");
    // This asset has addresses but no image of its own, so the result is empty and the flag, true
    // until now, must be set back to false.
    EXPECT_FALSE(JXKMediaGalleryUtils_::userProvidedThumbnailForMediaAsset(*plain, &provided).has_value());
    EXPECT_FALSE(provided);
    JXKMediaGalleryUtils_::userProvidedFullImageForMediaImageAsset(JXKMediaVideoAssetObject(), &provided);
    EXPECT_FALSE(provided);
    EXPECT_EQ(JXKMediaGalleryUtils_::thumbnailURLForMediaAsset(*plain)->absoluteString(), "http://img.example/t.jpg");
    EXPECT_EQ(JXKMediaGalleryUtils_::fullImageURLForMediaImageAsset(*plain)->absoluteString(), "http://img.example/a.jpg");
}

TEST(JXKMediaGalleryUtilsTest, AssetsAreFoundByTheirOwnEquality) {
    auto first = image("http://img.example/a.jpg");
    auto sameAddress = image("http://img.example/a.jpg");
    auto other = image("http://img.example/b.jpg");
    auto bare = std::make_shared<BareAsset>();
    auto bareTwin = std::make_shared<BareAsset>();
    const JXKMediaAssetList list{first, other, sameAddress, bare, bareTwin};

    // The asset matches itself at 0 and, by equal address, the separate object at 2; the result
    // holds every match, not just the first.
    EXPECT_EQ(JXKMediaGalleryUtils_::indexesOfMediaAsset(*first, list), (std::set<long>{0, 2}));
    // The twin at 4 has the same class and address but is another object, so only 3 is found.
    EXPECT_EQ(JXKMediaGalleryUtils_::indexesOfMediaAsset(*bare, list), (std::set<long>{3}));
    // No match gives an empty set.
    EXPECT_EQ(JXKMediaGalleryUtils_::indexesOfMediaAsset(*image("http://img.example/c.jpg"), list), std::set<long>{});
}

TEST(JXKMediaGalleryUtilsTest, ALockedGalleryFetcherKeepsItsVeto) {
    JXKMediaGalleryImageFetcher_ fetcher;
    fetcher.setShouldStartConnectionHandler([](const std::shared_ptr<JXKURLConnection>&) { return false; });
    // While blocked, the setter leaves the handler as it is, so the null on the next line must not
    // remove the refusal.
    fetcher.setBlockHandlers(true);
    fetcher.setShouldStartConnectionHandler(nullptr);
    ASSERT_TRUE(fetcher.shouldStartConnectionHandler());
    // The handler ignores its argument, so a null connection is enough to get its answer.
    EXPECT_FALSE(fetcher.shouldStartConnection_(nullptr));
    // Once unblocked, the same null assignment does take effect and clears the handler.
    fetcher.setBlockHandlers(false);
    fetcher.setShouldStartConnectionHandler(nullptr);
    EXPECT_FALSE(fetcher.shouldStartConnectionHandler());
}

TEST(JXKMediaGalleryUtilsTest, TheBundleGivesTheGallerysTextsAndBadges) {
    ASSERT_TRUE(JXKMediaGalleryUtils_::frameworkBundle());
    // The second argument comes back when a key has no text, so a result other than the marker
    // shows that the bundle has the key.
    for (const char* key : {"PHOTO", "PHOTOS", "VIDEO", "VIDEOS", "AUDIO", "AUDIOS", "MEDIA_ASSET_NUMBER_OF_MEDIA_ASSETS_TOTAL_MASK"}) {
        SCOPED_TRACE(key);
        EXPECT_NE(JXKMediaGalleryUtils_::localizedStringForKey(key, "<missing>"), "<missing>");
    }
    // Proves the fallback that the loop above depends on: an unknown key returns the given
    // default.
    EXPECT_EQ(JXKMediaGalleryUtils_::localizedStringForKey("NO_SUCH_KEY", "Media Asset Number"), "Media Asset Number");
    for (const char* badge : {"JXKMediaThumbnailView_video.png", "JXKMediaThumbnailView_audio.png"}) {
        SCOPED_TRACE(badge);
        EXPECT_TRUE(JXKMediaGalleryUtils_::frameworkBundle()->pathForImageNamed(badge, 2));
    }
}

}  // namespace
}  // namespace jxk_media_gallery_utils_tests
