/*
 * Answers what the gallery's views ask about an asset: its own image, its address, where to look
 * for the picture and where to keep it. The thumbnail and full-image variants only pick the
 * address method and hand it to one general lookup, so both follow the same rules. Those rules
 * turn on whether the address is a file URL. The functions keep no state of their own and work
 * from their arguments, the bundle and the application.
 */
#include "toolkit/media-gallery/JXKMediaGalleryUtils_.h"

#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "toolkit/grid/JXKGridView.h"

std::shared_ptr<ns::Bundle> JXKMediaGalleryUtils_::frameworkBundle() {
    // Bundles are made once per folder, so this opens the bundle once and then finds it again.
    return ns::Bundle::bundleNamed(kBundleName);
}

std::string JXKMediaGalleryUtils_::localizedStringForKey(std::string_view key, std::string_view comment) {
    auto bundle = frameworkBundle();
    // Without the bundle the comment serves as the text, and the key does when the comment is
    // empty, so a caller gets something to show as long as one of them has text.
    if (!bundle) return std::string(comment.empty() ? key : comment);
    return bundle->localizedString(key, comment);
}

JXKMediaGalleryUtils_::ImageResource JXKMediaGalleryUtils_::userProvidedThumbnailForMediaAsset(const JXKMediaAsset& asset,
                                                                                                bool* provided) {
    auto image = asset.mediaThumbnail();
    // `has_value` looks at the outer optional only: an asset that answers with a null image still
    // counts as having provided one, and the thumbnails view then looks no further.
    if (provided) *provided = image.has_value();
    return image;
}

JXKMediaGalleryUtils_::ImageResource JXKMediaGalleryUtils_::userProvidedFullImageForMediaImageAsset(const JXKMediaAsset& asset,
                                                                                                     bool* provided) {
    auto* imageAsset = dynamic_cast<const JXKMediaImageAsset*>(&asset);
    // An asset that is no JXKMediaImageAsset gives std::nullopt, the same as an image asset that
    // offers no image of its own, so `provided` becomes false in both cases.
    ImageResource image = imageAsset ? imageAsset->mediaFullImage() : std::nullopt;
    if (provided) *provided = image.has_value();
    return image;
}

std::optional<ns::URL> JXKMediaGalleryUtils_::assetResourceURLForSelector(URLResource selector, const JXKMediaAsset& asset) {
    return (asset.*selector)();
}

std::optional<ns::URL> JXKMediaGalleryUtils_::thumbnailURLForMediaAsset(const JXKMediaAsset& asset) {
    return assetResourceURLForSelector(&JXKMediaAsset::mediaThumbnailURL, asset);
}

std::optional<ns::URL> JXKMediaGalleryUtils_::fullImageURLForMediaImageAsset(const JXKMediaAsset& asset) {
    return assetResourceURLForSelector(&JXKMediaAsset::mediaURL, asset);
}

bool JXKMediaGalleryUtils_::assetResourceURLForSelectorIsInFile(URLResource selector, const JXKMediaAsset& asset) {
    auto url = assetResourceURLForSelector(selector, asset);
    // A missing address answers false and is therefore treated like a remote one by the lookups
    // below.
    return url && url->isFileURL();
}

bool JXKMediaGalleryUtils_::thumbnailIsInFileForMediaAsset(const JXKMediaAsset& asset) {
    return assetResourceURLForSelectorIsInFile(&JXKMediaAsset::mediaThumbnailURL, asset);
}

bool JXKMediaGalleryUtils_::fullImageIsInFileForMediaImageAsset(const JXKMediaAsset& asset) {
    return assetResourceURLForSelectorIsInFile(&JXKMediaAsset::mediaURL, asset);
}

JXKImageFetcherSearchDomain JXKMediaGalleryUtils_::assetResourceURLForSelectorSearchDomains(URLResource selector,
                                                                                           const JXKMediaAsset& asset,
                                                                                           bool memoryCache, bool fileCache,
                                                                                           bool file, bool remote) {
    JXKImageFetcherSearchDomain domains = memoryCache ? JXKImageFetcherSearchDomainMemoryCache : 0;
    // Returning here spares asking the asset for its address when only memory is wanted, as when a
    // cell is set up during a scroll.
    if (!fileCache && !file && !remote) return domains;
    // With all four wishes true, a file URL gives memory and file, while an https address gives
    // memory, file cache and remote. A wish that does not fit the address is dropped: asking only
    // for `file` with an https address gives 0.
    if (assetResourceURLForSelectorIsInFile(selector, asset)) {
        if (file) domains |= JXKImageFetcherSearchDomainFile;
    } else {
        if (fileCache) domains |= JXKImageFetcherSearchDomainFileCache;
        if (remote) domains |= JXKImageFetcherSearchDomainRemote;
    }
    return domains;
}

JXKImageFetcherSearchDomain JXKMediaGalleryUtils_::thumbnailSearchDomainsForMediaAsset(const JXKMediaAsset& asset,
                                                                                      bool memoryCache, bool fileCache,
                                                                                      bool file, bool remote) {
    return assetResourceURLForSelectorSearchDomains(&JXKMediaAsset::mediaThumbnailURL, asset, memoryCache, fileCache, file,
                                                    remote);
}

JXKImageFetcherSearchDomain JXKMediaGalleryUtils_::fullImageSearchDomainsForMediaImageAsset(const JXKMediaAsset& asset,
                                                                                           bool memoryCache, bool fileCache,
                                                                                           bool file, bool remote) {
    return assetResourceURLForSelectorSearchDomains(&JXKMediaAsset::mediaURL, asset, memoryCache, fileCache, file, remote);
}

JXKObjectCacheLocation JXKMediaGalleryUtils_::assetResourceURLForSelectorCacheLocations(URLResource selector,
                                                                                       const JXKMediaAsset& asset,
                                                                                       bool memoryCache, bool fileCache) {
    JXKObjectCacheLocation locations = memoryCache ? JXKObjectCacheLocationMemory : 0;
    // A picture from a file URL goes to memory at most; with both wishes true, an https address
    // gives memory and file cache.
    if (fileCache && !assetResourceURLForSelectorIsInFile(selector, asset)) locations |= JXKObjectCacheLocationFile;
    return locations;
}

JXKObjectCacheLocation JXKMediaGalleryUtils_::thumbnailCacheLocationsForMediaAsset(const JXKMediaAsset& asset,
                                                                                  bool memoryCache, bool fileCache) {
    return assetResourceURLForSelectorCacheLocations(&JXKMediaAsset::mediaThumbnailURL, asset, memoryCache, fileCache);
}

JXKObjectCacheLocation JXKMediaGalleryUtils_::fullImageCacheLocationsForMediaImageAsset(const JXKMediaAsset& asset,
                                                                                       bool memoryCache, bool fileCache) {
    return assetResourceURLForSelectorCacheLocations(&JXKMediaAsset::mediaURL, asset, memoryCache, fileCache);
}

std::set<long> JXKMediaGalleryUtils_::indexesOfMediaAsset(const JXKMediaAsset& asset, const JXKMediaAssetList& mediaAssets) {
    std::set<long> indexes;
    for (std::size_t i = 0; i < mediaAssets.size(); ++i) {
        const auto& element = mediaAssets[i];
        // Null entries are skipped but still take up an index, so the result matches the grid's
        // cell numbers. An asset listed twice gives two indexes.
        if (element && element->isEqualToMediaAsset(asset)) indexes.insert(static_cast<long>(i));
    }
    return indexes;
}

bool JXKMediaGalleryUtils_::isVisibleMediaAsset(const JXKMediaAsset& asset, const JXKMediaAssetList& mediaAssets,
                                                const JXKGridView& gridView) {
    const auto visible = gridView.indexesOfVisibleCells();
    if (visible.empty()) return false;
    for (long index : indexesOfMediaAsset(asset, mediaAssets)) {
        // One visible occurrence is enough: an asset at 2 and 40 counts as visible when the grid
        // shows cells 36 to 47.
        if (visible.count(index)) return true;
    }
    return false;
}

cg::Float JXKMediaGalleryUtils_::heightOfBarsAbove(ui::NavigationController* navigation) {
    auto application = ui::Application::sharedApplication();
    const cg::Rect statusBar = application->statusBarFrame();
    const auto orientation = application->statusBarOrientation();
    const bool portrait =
        orientation == ui::InterfaceOrientation::Portrait || orientation == ui::InterfaceOrientation::PortraitUpsideDown;
    // The status bar's frame stays in portrait coordinates, so in landscape its thickness is its
    // width: a 20 x 480 frame then gives 20, and a 44-point navigation bar makes the result 64.
    const cg::Float status = portrait ? statusBar.height() : statusBar.width();
    return status + (navigation ? navigation->navigationBar()->frame().height() : 0);
}
