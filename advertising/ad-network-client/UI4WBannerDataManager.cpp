/*
 * Runs one ad attempt at a time and turns its outcome into a delegate call. An attempt is served
 * from the cache or by a downloader, and both paths meet in didLoadAds and
 * didFailLoadingAdsWithError, which settle the state before they call the delegate. nextAdProvider
 * reads that state to choose the following provider, so the delegate can call
 * reloadWithNextProvider from inside its callback.
 */
#include "advertising/ad-network-client/UI4WBannerDataManager.h"

namespace {

std::string cacheKey(FWNAdProvider provider) { return std::to_string(provider); }

}  // namespace

UI4WBannerDataManager::~UI4WBannerDataManager() { cleanDownloaders_(); }

void UI4WBannerDataManager::cleanDownloaders_() {
    for (FWNAdsDownloader* downloader : {static_cast<FWNAdsDownloader*>(fourWnetAdsDownloader_.get()),
                                         static_cast<FWNAdsDownloader*>(inMobiAdsDownloader_.get())}) {
        if (!downloader) continue;
        // Detached before it is stopped, so that stopping cannot report back to a manager that is
        // going away.
        downloader->setDelegate({});
        downloader->stop();
    }
    fourWnetAdsDownloader_.reset();
    inMobiAdsDownloader_.reset();
    // This points to one of the two downloaders above and would keep it alive if it were not
    // released as well.
    lastStartedAdsDownloader_.reset();
}

std::shared_ptr<FWNAdsDownloader> UI4WBannerDataManager::downloaderForProvider_(FWNAdProvider provider) {
    if (provider == kFWNAdProviderInMobi) {
        if (!inMobiAdsDownloader_) {
            inMobiAdsDownloader_ = std::make_shared<FWNInMobiAdsDownloader>();
            inMobiAdsDownloader_->setDelegate(weakAs<UI4WBannerDataManager>());
        }
        return inMobiAdsDownloader_;
    }
    // Serves "4Wnet RON" as well as "4Wnet": a RON attempt that finds nothing in the cache goes to
    // the same feed downloader.
    if (!fourWnetAdsDownloader_) {
        fourWnetAdsDownloader_ = std::make_shared<E4WAdsDownloader>();
        fourWnetAdsDownloader_->setDelegate(weakAs<UI4WBannerDataManager>());
    }
    return fourWnetAdsDownloader_;
}

// The casts hold only if the downloader came from downloaderForProvider_ with the same provider.
// Running before each download lets a reused downloader pick up changed settings.
void UI4WBannerDataManager::configureDownloader_(FWNAdsDownloader& downloader, FWNAdProvider provider) {
    if (provider == kFWNAdProviderInMobi) {
        auto& inMobi = static_cast<FWNInMobiAdsDownloader&>(downloader);
        inMobi.setSiteID(inMobiSiteID_);
        inMobi.setLocation(location_);
        return;
    }
    static_cast<E4WAdsDownloader&>(downloader).setFeedConfiguration(feedConfiguration());
}

std::optional<std::vector<E4WAdvertise>> UI4WBannerDataManager::cachedAdsForAdProvider_(FWNAdProvider provider) const {
    auto it = adsCache_.find(cacheKey(provider));
    if (it == adsCache_.end()) return std::nullopt;
    return it->second;
}

void UI4WBannerDataManager::cacheAds_(const std::vector<E4WAdvertise>& ads, FWNAdProvider provider) {
    // An empty list removes the entry, so a cached list is never empty.
    if (ads.empty()) adsCache_.erase(cacheKey(provider));
    else adsCache_[cacheKey(provider)] = ads;
}

void UI4WBannerDataManager::start() {
    if (isRunning_) return;
    isRunning_ = true;
    // The downloader callbacks do not name a provider, so it is recorded here; a later
    // setAdProvider does not change whom the outcome is credited to.
    lastStartedAdProvider_ = adProvider_;
    if (shouldUseCacheForAdProvider_(adProvider_)) {
        if (auto cached = cachedAdsForAdProvider_(adProvider_)) {
            // The entry is removed before the delegate hears of the ads, so a kept ad is served
            // once even if the delegate starts another attempt. `cached` is a copy and survives
            // the removal.
            cacheAds_({}, adProvider_);
            didLoadAds(std::move(*cached), adProvider_);
            return;
        }
    }
    auto downloader = downloaderForProvider_(adProvider_);
    configureDownloader_(*downloader, adProvider_);
    lastStartedAdsDownloader_ = downloader;
    downloader->start();
}

void UI4WBannerDataManager::stop() {
    if (!isRunning_) return;
    isRunning_ = false;
    if (lastStartedAdsDownloader_) lastStartedAdsDownloader_->stop();
}

void UI4WBannerDataManager::reload() {
    // start() returns at once while an attempt is marked as running, so the stop has to come
    // first.
    stop();
    start();
}

FWNAdProvider UI4WBannerDataManager::nextAdProvider() const {
    // With an InMobi identifier, repeated failures go 0, 1, 2 and back to 0; a successful load, or
    // no identifier, leads straight to 0.
    if (!inMobiSiteID_ || lastAdDownloadStatus_ != kFWNAdDownloadStatusFailed) return kFWNAdProvider4Wnet;
    switch (lastStartedAdProvider_) {
        case kFWNAdProvider4Wnet: return kFWNAdProviderInMobi;
        case kFWNAdProviderInMobi: return kFWNAdProvider4WnetRON;
        default: return kFWNAdProvider4Wnet;
    }
}

bool UI4WBannerDataManager::everyProviderHasReturnedNoAds() const {
    // Only the latest failure is examined, so the answer relies on attempts having followed
    // nextAdProvider's order, in which RON comes last.
    return lastAdDownloadStatus_ == kFWNAdDownloadStatusFailed && (!inMobiSiteID_ || adProvider_ == kFWNAdProvider4WnetRON);
}

void UI4WBannerDataManager::reloadWithNextProvider() {
    adProvider_ = nextAdProvider();
    reload();
}

void UI4WBannerDataManager::adsDownloaderDidLoadAds(FWNAdsDownloader&, const std::vector<E4WAdvertise>& ads) {
    didLoadAds(ads, lastStartedAdProvider_);
}

void UI4WBannerDataManager::adsDownloaderDidFailLoadingAdsWithError(FWNAdsDownloader&, const std::optional<ns::Error>& error) {
    didFailLoadingAdsWithError(error, lastStartedAdProvider_);
}

void UI4WBannerDataManager::didLoadAds(std::vector<E4WAdvertise> ads, FWNAdProvider provider) {
    isRunning_ = false;
    // One 4Wnet ad is kept for later when InMobi may bring more.
    if (provider == kFWNAdProvider4Wnet && inMobiSiteID_ && ads.size() <= 1) {
        // With an InMobi identifier, a single ad is stored under RON and the attempt is reported
        // as failed without an error, which makes InMobi next. With no ads at all, this call
        // clears any ad kept earlier.
        cacheAds_(ads, kFWNAdProvider4WnetRON);
        ads.clear();
    }
    if (ads.empty()) {
        didFailLoadingAdsWithError(std::nullopt, provider);
        return;
    }
    lastAdDownloadStatus_ = kFWNAdDownloadStatusLoaded;
    auto self = sharedAs<UI4WBannerDataManager>();
    if (auto delegate = delegate_.lock()) delegate->dataManagerDidLoadAds(*this, ads, provider);
}

void UI4WBannerDataManager::didFailLoadingAdsWithError(const std::optional<ns::Error>& error, FWNAdProvider provider) {
    isRunning_ = false;
    // Set before the delegate is called, because nextAdProvider moves on to another provider only
    // after a failed status.
    lastAdDownloadStatus_ = kFWNAdDownloadStatusFailed;
    auto self = sharedAs<UI4WBannerDataManager>();
    if (auto delegate = delegate_.lock()) delegate->dataManagerDidFailLoadingAdsForProvider(*this, provider, error);
}
