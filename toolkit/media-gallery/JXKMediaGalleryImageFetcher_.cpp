/*
 * Makes image fetchers whose veto refuses a download once its asset has left the screen, and
 * undoes that arrangement. The asset travels on the connection as its user info:
 * connectionForMediaAsset puts it there and the veto reads it back before the connection starts.
 */
#include "toolkit/media-gallery/JXKMediaGalleryImageFetcher_.h"

#include "toolkit/networking/JXKURLConnection.h"
#include "toolkit/networking/JXKURLConnectionQueue.h"

std::shared_ptr<JXKMediaGalleryImageFetcher_> JXKMediaGalleryImageFetcher_::fetcherForAssetsOnScreen(AssetOnScreen isOnScreen) {
    auto fetcher = std::make_shared<JXKMediaGalleryImageFetcher_>();
    fetcher->setShouldStartConnectionHandler(
        [isOnScreen = std::move(isOnScreen)](const std::shared_ptr<JXKURLConnection>& connection) {
            auto asset = connection ? std::dynamic_pointer_cast<JXKMediaAsset>(connection->userInfo()) : nullptr;
            // No connection, no asset or an empty `isOnScreen` all answer false, so such a
            // download does not start.
            return asset && isOnScreen && isOnScreen(*asset);
        });
    fetcher->setBlockHandlers(true);
    return fetcher;
}

std::shared_ptr<JXKURLConnection> JXKMediaGalleryImageFetcher_::connectionForMediaAsset(const std::shared_ptr<JXKMediaAsset>& asset,
                                                                                        const ns::URL& url,
                                                                                        std::shared_ptr<JXKURLConnection> own) {
    auto connection = own ? std::move(own) : JXKImageFetcher::standardConnectionForImageAtURL(url);
    connection->setUserInfo(std::dynamic_pointer_cast<ns::Object>(asset));
    return connection;
}

void JXKMediaGalleryImageFetcher_::tearDown(JXKImageFetcher* fetcher) {
    auto* gallery = dynamic_cast<JXKMediaGalleryImageFetcher_*>(fetcher);
    if (!gallery) return;
    gallery->cancelAllLoads();
    // Unlocking comes first: while handlers are blocked, the setter would ignore the nullptr and
    // the veto would stay.
    gallery->setBlockHandlers(false);
    gallery->setShouldStartConnectionHandler(nullptr);
}
