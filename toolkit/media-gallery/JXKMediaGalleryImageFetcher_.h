#pragma once
// JXKMediaGalleryImageFetcher_: the image fetcher of the gallery's views. Its owner installs a veto
// that lets only downloads of assets still on screen start, then sets `blockHandlers`: from then on
// `setShouldStartConnectionHandler` does nothing, so nobody replaces that veto. Main thread only.
#include <functional>
#include <memory>

#include "toolkit/cache/JXKImageFetcher.h"
#include "toolkit/media-gallery/JXKMediaAsset.h"

class JXKMediaGalleryImageFetcher_ final : public JXKImageFetcher {
public:
    NS_CLASS_NAME(JXKMediaGalleryImageFetcher_)
    using AssetOnScreen = std::function<bool(const JXKMediaAsset& asset)>;

    // A fetcher whose locked veto starts a download only when its connection carries an asset (as
    // user info) that `isOnScreen` says is still shown: a fast scroll leaves no queue behind.
    static std::shared_ptr<JXKMediaGalleryImageFetcher_> fetcherForAssetsOnScreen(AssetOnScreen isOnScreen);
    // The connection that downloads `url` for `asset`: the owner's own when given, else the standard
    // one; it carries the asset for the veto.
    static std::shared_ptr<JXKURLConnection> connectionForMediaAsset(const std::shared_ptr<JXKMediaAsset>& asset,
                                                                     const ns::URL& url,
                                                                     std::shared_ptr<JXKURLConnection> own);
    // What the owner of a gallery fetcher does when it goes: cancels the downloads and unlocks and
    // drops the veto, which held the owner. Does nothing to a null or another kind of fetcher.
    static void tearDown(JXKImageFetcher* fetcher);

    bool blockHandlers() const { return blockHandlers_; }
    void setBlockHandlers(bool block) { blockHandlers_ = block; }

    void setShouldStartConnectionHandler(ShouldStartConnectionHandler handler) override {
        if (!blockHandlers_) JXKImageFetcher::setShouldStartConnectionHandler(std::move(handler));
    }

    // Whether a failed download reports (nil, 8), as one whose body is no picture: the carousel's
    // full photos say they could not be loaded instead of turning the spinner; thumbnails keep
    // their placeholder. False at first.
    bool reportsFailedDownloads_() const override { return reportsFailures_; }
    void setReportsFailedDownloads(bool reports) { reportsFailures_ = reports; }

private:
    bool blockHandlers_ = false;
    bool reportsFailures_ = false;
};
