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

#include "advertising/ad-network-client/E4WFeedConfiguration.h"
#include "advertising/ad-network-client/FWNAdsDownloader.h"
#include "advertising/ad-network-client/UI4WParseOperation.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/net/URLConnection.h"

class E4WAdsDownloader : public ns::Object,
                         public E4WFeedConfiguration,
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
    unsigned run_ = 0;
    bool runActive_ = false;
};
