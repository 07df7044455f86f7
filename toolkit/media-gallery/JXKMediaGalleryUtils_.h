#pragma once
// JXKMediaGalleryUtils_: what the thumbnails grid, the carousel and the gallery screens share: the
// resource bundle "JXKMediaGallery" and its texts, the lookups that turn an asset into image
// addresses, search domains and cache locations for the image fetcher, the lookup of an asset in a
// list, and whether an asset is on screen in a grid. Class operations only.
//
// An asset resource is named by the asset's method that answers it (a pointer to member, the
// counterpart of a selector): `&JXKMediaAsset::mediaThumbnailURL` or `&JXKMediaAsset::mediaURL`.
// Main thread only (the bundle lookup and the grid are main-thread objects).
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/foundation/Bundle.h"
#include "toolkit/cache/JXKImageFetcher.h"
#include "toolkit/cache/JXKObjectCache.h"
#include "toolkit/media-gallery/JXKMediaAsset.h"

class JXKGridView;
namespace ui {
class NavigationController;
}

class JXKMediaGalleryUtils_ final {
public:
    JXKMediaGalleryUtils_() = delete;

    using URLResource = std::optional<ns::URL> (JXKMediaAsset::*)() const;
    using ImageResource = std::optional<std::shared_ptr<cg::Image>>;

    static constexpr const char* kBundleName = "JXKMediaGallery";

    // The bundle "JXKMediaGallery.bundle" of the main bundle; nil when the build has none.
    static std::shared_ptr<ns::Bundle> frameworkBundle();
    // The bundle's text for the key in its default table; `comment` is the default when missing.
    static std::string localizedStringForKey(std::string_view key, std::string_view comment);

    // The image the asset provides itself: std::nullopt when it does not implement the method
    // (provided false); otherwise its answer, nil included (provided true).
    static ImageResource userProvidedThumbnailForMediaAsset(const JXKMediaAsset& asset, bool* provided);
    static ImageResource userProvidedFullImageForMediaImageAsset(const JXKMediaAsset& asset, bool* provided);

    // The asset's address for the resource; nil when it has none.
    static std::optional<ns::URL> assetResourceURLForSelector(URLResource selector, const JXKMediaAsset& asset);
    static std::optional<ns::URL> thumbnailURLForMediaAsset(const JXKMediaAsset& asset);
    static std::optional<ns::URL> fullImageURLForMediaImageAsset(const JXKMediaAsset& asset);
    // Whether that address is a file URL.
    static bool assetResourceURLForSelectorIsInFile(URLResource selector, const JXKMediaAsset& asset);
    static bool thumbnailIsInFileForMediaAsset(const JXKMediaAsset& asset);
    static bool fullImageIsInFileForMediaImageAsset(const JXKMediaAsset& asset);

    // Where the fetcher should look for the resource, after the caller's wishes: memory when asked;
    // then, only when any of the other three is asked, the file itself for a file URL, the file
    // cache and the network for any other address (nil included).
    static JXKImageFetcherSearchDomain assetResourceURLForSelectorSearchDomains(URLResource selector,
                                                                                const JXKMediaAsset& asset, bool memoryCache,
                                                                                bool fileCache, bool file, bool remote);
    static JXKImageFetcherSearchDomain thumbnailSearchDomainsForMediaAsset(const JXKMediaAsset& asset, bool memoryCache,
                                                                           bool fileCache, bool file, bool remote);
    static JXKImageFetcherSearchDomain fullImageSearchDomainsForMediaImageAsset(const JXKMediaAsset& asset, bool memoryCache,
                                                                                bool fileCache, bool file, bool remote);
    // Where the found image is kept: memory when asked; the file cache when asked and the address
    // is not a file (a local file is never copied).
    static JXKObjectCacheLocation assetResourceURLForSelectorCacheLocations(URLResource selector, const JXKMediaAsset& asset,
                                                                            bool memoryCache, bool fileCache);
    static JXKObjectCacheLocation thumbnailCacheLocationsForMediaAsset(const JXKMediaAsset& asset, bool memoryCache,
                                                                       bool fileCache);
    static JXKObjectCacheLocation fullImageCacheLocationsForMediaImageAsset(const JXKMediaAsset& asset, bool memoryCache,
                                                                            bool fileCache);

    // Every index of the list whose element is the same asset (the element is asked with
    // `isEqualToMediaAsset`; by default only the very object matches).
    static std::set<long> indexesOfMediaAsset(const JXKMediaAsset& asset, const JXKMediaAssetList& mediaAssets);
    // Whether one of those indexes is among the grid's visible cells.
    static bool isVisibleMediaAsset(const JXKMediaAsset& asset, const JXKMediaAssetList& mediaAssets,
                                    const JXKGridView& gridView);

    // How far the bars reach down the screen: the status bar's extent in the orientation it is in,
    // and the navigation bar's height when there is a navigation controller.
    static cg::Float heightOfBarsAbove(ui::NavigationController* navigation);
};
