/*
 * Wires the toolkit's gallery to the application at two points: viewDidLoad sets up the thumbnail
 * grid, and configureCarouselViewController sets up a carousel before it pages. Both install a
 * connection handler that picks an asset's address and passes it to connectionForImageURL_, which
 * adds the "Referer" header to the toolkit's own request. The handlers test a weak reference to
 * the viewer on each call, so they never keep it alive. Done travels through doneButtonPressed and
 * close to the delegate.
 */
#include "Classes/controllers/media/KPLPhotogalleryViewController.h"

#include "Classes/services/KPLParameters.h"
#include "platform/foundation/FileManager.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Device.h"
#include "toolkit/cache/JXKImageFetcher.h"
#include "toolkit/cache/JXKObjectCache.h"
#include "toolkit/media-gallery/JXKMediaCarouselView.h"
#include "toolkit/media-gallery/JXKMediaCarouselViewController.h"

// The emptiness test and the move of bundleName sit in one conditional expression, so the name is
// tested before it is moved from.
KPLPhotogalleryViewController::KPLPhotogalleryViewController(std::string nibName, std::string bundleName, Completion completion)
    : JXKMediaThumbnailsViewController(std::move(nibName), bundleName.empty() ? std::string("KP&L") : std::move(bundleName),
                                       std::move(completion)) {}

std::shared_ptr<KPLPhotogalleryViewController> KPLPhotogalleryViewController::initWithNibName(std::string nibName, std::string bundleName,
                                                                                              Completion completion) {
    return std::make_shared<KPLPhotogalleryViewController>(std::move(nibName), std::move(bundleName), std::move(completion));
}

void KPLPhotogalleryViewController::close() {
    // The locked pointer keeps the delegate alive for the length of the call; with no delegate
    // left, Done has no effect.
    if (auto delegate = photogalleryDelegate()) delegate->photogalleryViewControllerDidFinish(*this);
}

std::shared_ptr<JXKURLConnection> KPLPhotogalleryViewController::connectionForImageURL_(const ns::URL& url, bool thumbnail) {
    auto connection = thumbnail ? JXKImageFetcher::standardConnectionForThumbnailAtURL(url)
                                : JXKImageFetcher::standardConnectionForImageAtURL(url);
    // Without a request there is nothing to carry the header, so the connection goes back as it
    // came.
    if (!connection->request()) return connection;
    // The request is copied, changed and set back, so what the standard connection put in it is
    // kept.
    net::URLRequest request = *connection->request();
    // A host parameter of "example" gives "iphone.example"; one with no text form leaves just
    // "iphone.".
    request.setValueForHTTPHeaderField("Referer", "iphone." + KPLParameters::parameterForKey("KPLBaseHost").toString().value_or(""));
    connection->setRequest(request);
    return connection;
}

ns::URL KPLPhotogalleryViewController::imagesCacheFolderURL() {
    return ns::URL::fileURLWithPath(ns::FileManager::defaultManager()->temporaryDirectory() + "/" + kImagesCacheFolderName, true);
}

void KPLPhotogalleryViewController::viewDidLoad() {
    JXKMediaThumbnailsViewController::viewDidLoad();
    // Weak, because the viewer owns the navigation item that owns this button's block: a strong
    // pointer would form a cycle.
    std::weak_ptr<KPLPhotogalleryViewController> weak = std::static_pointer_cast<KPLPhotogalleryViewController>(sharedController());
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::initWithBarButtonSystemItem(ui::BarButtonSystemItem::Done, [weak](ui::BarButtonItem&) {
        if (auto viewer = weak.lock()) viewer->doneButtonPressed();
    }));
    const auto& thumbnails = thumbnailsView();
    // The Done button is already in place here, so a viewer without a grid can still be closed.
    if (!thumbnails) return;
    // The carousel shares the grid's thumbnails, from memory only.
    thumbnails->setUsesThumbnailImageFileCache(false);
    thumbnails->thumbnailConnectionHandler = [weak](const std::shared_ptr<JXKMediaAsset>& asset, long) -> std::shared_ptr<JXKURLConnection> {
        auto url = asset ? asset->mediaThumbnailURL() : std::nullopt;
        if (!weak.lock() || !url) return nullptr;
        return connectionForImageURL_(*url, true);
    };
}

// The base configures the carousel first, so the settings made here have the last word.
void KPLPhotogalleryViewController::configureCarouselViewController(JXKMediaCarouselViewController& carousel, long index) {
    JXKMediaThumbnailsViewController::configureCarouselViewController(carousel, index);
    const auto& pages = carousel.carouselView();
    if (!pages) return;
    pages->setUsesImageMemoryCache(false);
    pages->setUsesImageFileCache(true);
    const ns::URL folder = imagesCacheFolderURL();
    // The folder is captured by value, so the cache can go on naming files after the viewer is
    // gone.
    pages->imagesFetcher()->cache()->setFileCacheURLHandler([folder](const JXKObjectCacheKey& key) -> std::optional<ns::URL> {
        return JXKObjectCache::standardFileCacheURLForStringKey(key.description(), folder);
    });
    std::weak_ptr<KPLPhotogalleryViewController> weak = std::static_pointer_cast<KPLPhotogalleryViewController>(sharedController());
    pages->imageConnectionHandler = [weak](const std::shared_ptr<JXKMediaAsset>& asset, long) -> std::shared_ptr<JXKURLConnection> {
        auto url = asset ? asset->mediaURL() : std::nullopt;
        if (!weak.lock() || !url) return nullptr;
        return connectionForImageURL_(*url, false);
    };
}

// States the same rule as supportedInterfaceOrientations, for one orientation instead of a mask;
// change the two together.
bool KPLPhotogalleryViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const {
    return ui::isPad() || orientation != ui::InterfaceOrientation::PortraitUpsideDown;
}

ui::InterfaceOrientationMask KPLPhotogalleryViewController::supportedInterfaceOrientations() const {
    return ui::isPad() ? ui::kInterfaceOrientationMaskAll : ui::kInterfaceOrientationMaskAllButUpsideDown;
}
