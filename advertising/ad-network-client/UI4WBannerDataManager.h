#pragma once
// UI4WBannerDataManager: the ad source of one 4Wnet banner. It sends each attempt to one provider
// (0 "4Wnet", 1 "InMobi", 2 "4Wnet RON"), owns one feed downloader and one InMobi downloader, keeps
// the single 4Wnet ad that is not enough on its own when InMobi may do better (served later as
// "4Wnet RON"), remembers how the last attempt ended and reports each outcome with its provider.
// It never moves on by itself: the banner asks for the next provider.
//
// Main thread only. The delegate is held weakly; the manager keeps itself alive while it calls it.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "advertising/ad-network-client/E4WAdsDownloader.h"
#include "advertising/ad-network-client/FWNInMobiAdsDownloader.h"
#include "advertising/ad-network-client/FWNUtilities.h"
#include "platform/foundation/Object.h"

// How the last attempt ended.
using FWNAdDownloadStatus = int;
inline constexpr FWNAdDownloadStatus kFWNAdDownloadStatusNone = 0;
inline constexpr FWNAdDownloadStatus kFWNAdDownloadStatusLoaded = 1;
inline constexpr FWNAdDownloadStatus kFWNAdDownloadStatusFailed = 2;

class UI4WBannerDataManager;

class UI4WBannerDataManagerDelegate {
public:
    virtual ~UI4WBannerDataManagerDelegate() = default;
    // A non-empty list of ads of the provider.
    virtual void dataManagerDidLoadAds(UI4WBannerDataManager&, const std::vector<E4WAdvertise>& ads, FWNAdProvider provider) = 0;
    // The provider failed, with its error or none (an answer without a usable ad).
    virtual void dataManagerDidFailLoadingAdsForProvider(UI4WBannerDataManager&, FWNAdProvider provider,
                                                         const std::optional<ns::Error>& error) = 0;
};

class UI4WBannerDataManager : public ns::Object, public E4WFeedConfiguration, public FWNAdsDownloaderDelegate {
public:
    NS_CLASS_NAME(UI4WBannerDataManager)
    ~UI4WBannerDataManager() override;

    // Begins an attempt with `adProvider`; ignored while one runs. A cached "4Wnet RON" attempt
    // reports before it returns.
    void start();
    // Ends the attempt under way without an outcome.
    void stop();
    void reload();
    // The provider the next attempt should use.
    FWNAdProvider nextAdProvider() const;
    // Whether every provider has failed in turn.
    bool everyProviderHasReturnedNoAds() const;
    // `adProvider` = `nextAdProvider`, then `reload`.
    void reloadWithNextProvider();

    std::shared_ptr<UI4WBannerDataManagerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UI4WBannerDataManagerDelegate> delegate) { delegate_ = std::move(delegate); }
    // The feed's configuration (reference, domain, ADID, adult ads, buffer size, keywords and
    // location) comes from E4WFeedConfiguration.
    FWNAdProvider adProvider() const { return adProvider_; }
    void setAdProvider(FWNAdProvider value) { adProvider_ = value; }
    FWNAdDownloadStatus lastAdDownloadStatus() const { return lastAdDownloadStatus_; }
    void setLastAdDownloadStatus(FWNAdDownloadStatus value) { lastAdDownloadStatus_ = value; }
    const std::optional<std::string>& inMobiSiteID() const { return inMobiSiteID_; }
    void setInMobiSiteID(std::optional<std::string> value) { inMobiSiteID_ = std::move(value); }

    bool isRunning() const { return isRunning_; }
    FWNAdProvider lastStartedAdProvider() const { return lastStartedAdProvider_; }
    // The cached ads of a provider (only "4Wnet RON" is ever read), or nil.
    std::optional<std::vector<E4WAdvertise>> cachedAdsForAdProvider_(FWNAdProvider provider) const;

    // FWNAdsDownloaderDelegate: outcomes count for the provider last started.
    void adsDownloaderDidLoadAds(FWNAdsDownloader&, const std::vector<E4WAdvertise>& ads) override;
    void adsDownloaderDidFailLoadingAdsWithError(FWNAdsDownloader&, const std::optional<ns::Error>& error) override;

private:
    void didLoadAds(std::vector<E4WAdvertise> ads, FWNAdProvider provider);
    void didFailLoadingAdsWithError(const std::optional<ns::Error>& error, FWNAdProvider provider);
    void cleanDownloaders_();
    std::shared_ptr<FWNAdsDownloader> downloaderForProvider_(FWNAdProvider provider);
    void configureDownloader_(FWNAdsDownloader& downloader, FWNAdProvider provider);
    void cacheAds_(const std::vector<E4WAdvertise>& ads, FWNAdProvider provider);
    static bool shouldUseCacheForAdProvider_(FWNAdProvider provider) { return provider == kFWNAdProvider4WnetRON; }

    std::weak_ptr<UI4WBannerDataManagerDelegate> delegate_;
    FWNAdProvider adProvider_ = kFWNAdProvider4Wnet;
    FWNAdDownloadStatus lastAdDownloadStatus_ = kFWNAdDownloadStatusNone;
    std::optional<std::string> inMobiSiteID_;
    FWNAdProvider lastStartedAdProvider_ = kFWNAdProvider4Wnet;
    std::map<std::string, std::vector<E4WAdvertise>> adsCache_;
    bool isRunning_ = false;
    std::shared_ptr<E4WAdsDownloader> fourWnetAdsDownloader_;
    std::shared_ptr<FWNAdsDownloader> lastStartedAdsDownloader_;
    std::shared_ptr<FWNInMobiAdsDownloader> inMobiAdsDownloader_;
};
