#pragma once
// FWNAdsDownloader: what every ad downloader of the 4Wnet client offers its owner (the provider
// rotation), and FWNAdsDownloaderDelegate, how it reports. Main thread only: `start` and `stop` are
// called there and every delegate call arrives there. The delegate is held weakly.
#include <memory>
#include <optional>
#include <vector>

#include "advertising/ad-network-client/E4WAdvertise.h"
#include "platform/foundation/Error.h"

class FWNAdsDownloader;

class FWNAdsDownloaderDelegate {
public:
    virtual ~FWNAdsDownloaderDelegate() = default;
    // A non-empty list of ads, in document order.
    virtual void adsDownloaderDidLoadAds(FWNAdsDownloader& downloader, const std::vector<E4WAdvertise>& ads) = 0;
    // The reason of a failed attempt; nullopt when the reply was read without error but held no ad.
    virtual void adsDownloaderDidFailLoadingAdsWithError(FWNAdsDownloader& downloader,
                                                         const std::optional<ns::Error>& error) = 0;
};

class FWNAdsDownloader {
public:
    virtual ~FWNAdsDownloader() = default;
    // Begins one download with the current configuration; the outcome comes later to the delegate.
    virtual void start() = 0;
    // Abandons the download under way: no outcome of it reaches the delegate afterwards.
    virtual void stop() = 0;
    virtual std::shared_ptr<FWNAdsDownloaderDelegate> delegate() const = 0;
    virtual void setDelegate(std::weak_ptr<FWNAdsDownloaderDelegate> delegate) = 0;
};
