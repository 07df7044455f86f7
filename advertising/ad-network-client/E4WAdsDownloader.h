#pragma once
// E4WAdsDownloader: downloads one batch of ads from the 4Wnet ad feed and parses it on its own
// queue (one operation at a time). The owner sets the configuration before each `start`.
//
// Every run is numbered: `stop` cancels the connection and the queued or running parse, and a
// parse result that reaches the main thread for a run that is no longer the current one (stopped,
// or replaced by a later `start`) is dropped. Destroying the downloader cancels everything, and a
// parse still running then finds no delegate.
//
// Main thread only (the parse itself runs on the downloader's queue). The delegate is held weakly.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "advertising/ad-network-client/FWNAdsDownloader.h"
#include "advertising/ad-network-client/UI4WParseOperation.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/net/URLConnection.h"
#include "platform/services/Location.h"

class E4WAdsDownloader : public ns::Object,
                         public FWNAdsDownloader,
                         public UI4WParseOperationDelegate,
                         public net::URLConnectionDelegate {
public:
    NS_CLASS_NAME(E4WAdsDownloader)
    ~E4WAdsDownloader() override;

    // FWNAdsDownloader
    void start() override;
    void stop() override;
    std::shared_ptr<FWNAdsDownloaderDelegate> delegate() const override { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<FWNAdsDownloaderDelegate> delegate) override { delegate_ = std::move(delegate); }

    // Configuration.
    const std::optional<std::string>& reference() const { return reference_; }
    void setReference(std::optional<std::string> reference) { reference_ = std::move(reference); }
    const std::optional<std::string>& domain() const { return domain_; }
    void setDomain(std::optional<std::string> domain) { domain_ = std::move(domain); }
    std::int32_t ADID() const { return ADID_; }
    void setADID(std::int32_t adid) { ADID_ = adid; }
    bool adultEnabled() const { return adultEnabled_; }
    void setAdultEnabled(bool enabled) { adultEnabled_ = enabled; }
    std::int32_t adBufferSize() const { return adBufferSize_; }
    void setAdBufferSize(std::int32_t size) { adBufferSize_ = size; }
    const std::vector<std::string>& keywords() const { return keywords_; }
    void setKeywords(std::vector<std::string> keywords) { keywords_ = std::move(keywords); }
    const std::shared_ptr<svc::Location>& location() const { return location_; }
    void setLocation(std::shared_ptr<svc::Location> location) { location_ = std::move(location); }

    // The parse queue, made on first use.
    const std::shared_ptr<ns::OperationQueue>& queue();
    // Whether a connection is under way.
    bool isDownloading() const { return adsConnection_ != nullptr; }

    // The feed address for the current configuration and the carrier of the SIM card.
    std::string feedURLString() const;

    // The keywords as the feed takes them: trimmed, empty ones skipped, at most three.
    static std::vector<std::string> fwnprivate_filteredCustomKeywords_(const std::vector<std::string>& keywords);

    // URLConnectionDelegate
    void connectionDidReceiveData(net::URLConnection&, const ns::Data& data) override;
    void connectionDidFinishLoading(net::URLConnection&) override;
    void connectionDidFailWithError(net::URLConnection&, const ns::Error& error) override;
    // UI4WParseOperationDelegate
    void didFinishParsing(UI4WParseOperation& operation, const std::vector<E4WAdvertise>& ads) override;
    void parseErrorOccurred(UI4WParseOperation& operation, const std::optional<ns::Error>& error) override;

private:
    bool isCurrentRun(const UI4WParseOperation& operation) const { return runActive_ && operation.runTag() == run_; }

    ns::Data activeDownload_;
    std::shared_ptr<net::URLConnection> adsConnection_;
    std::shared_ptr<ns::OperationQueue> queue_;
    std::weak_ptr<FWNAdsDownloaderDelegate> delegate_;
    std::optional<std::string> reference_;
    std::optional<std::string> domain_;
    std::int32_t ADID_ = 0;
    bool adultEnabled_ = false;
    std::int32_t adBufferSize_ = 0;
    std::vector<std::string> keywords_;
    std::shared_ptr<svc::Location> location_;
    unsigned run_ = 0;
    bool runActive_ = false;
};
