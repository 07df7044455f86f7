#pragma once
// FWNInMobiAdsDownloader: asks the InMobi ad API for ads with a form-encoded POST and parses the
// XML reply on its own queue (one operation at a time). The owner sets `siteID` and `location`
// before each `start`. A new `start`, `stop` and destruction abandon whatever is under way: the
// connection is cancelled, queued and running parses are cancelled, and a result of an abandoned
// run never reaches the delegate (each run is numbered).
// Main thread only (the parse runs on the queue). The delegate is held weakly.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "advertising/ad-network-client/FWNAdsDownloader.h"
#include "advertising/ad-network-client/FWNInMobiParseOperation.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLRequest.h"
#include "platform/services/Location.h"

class FWNInMobiAdsDownloader : public ns::Object,
                               public FWNAdsDownloader,
                               public FWNInMobiParseOperationDelegate,
                               public net::URLConnectionDelegate {
public:
    NS_CLASS_NAME(FWNInMobiAdsDownloader)
    ~FWNInMobiAdsDownloader() override;

    void start() override;
    void stop() override;
    std::shared_ptr<FWNAdsDownloaderDelegate> delegate() const override { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<FWNAdsDownloaderDelegate> delegate) override { delegate_ = std::move(delegate); }

    const std::optional<std::string>& siteID() const { return siteID_; }
    void setSiteID(std::optional<std::string> siteID) { siteID_ = std::move(siteID); }
    const std::shared_ptr<svc::Location>& location() const { return location_; }
    void setLocation(std::shared_ptr<svc::Location> location) { location_ = std::move(location); }

    // The request `start` sends (live endpoint unless `inSandbox`).
    static net::URLRequest APIURLRequestWithSiteID_(const std::string& siteID, const std::shared_ptr<svc::Location>& location,
                                                    bool inSandbox = false);
    // The form fields, in the order they are sent.
    static std::vector<std::pair<std::string, std::string>> APIURLRequestBodyDictionaryWithSiteID_(
        const std::string& siteID, const std::shared_ptr<svc::Location>& location);
    static std::string APIUserAgent_();

    const std::shared_ptr<ns::OperationQueue>& queue();

    void connectionDidReceiveData(net::URLConnection&, const ns::Data& data) override;
    void connectionDidFinishLoading(net::URLConnection&) override;
    void connectionDidFailWithError(net::URLConnection&, const ns::Error& error) override;
    void inMobiParseOperationDidFinishParsing(FWNInMobiParseOperation&, const FWNInMobiParseResult& result) override;
    void inMobiParseOperationDidFailParsing(FWNInMobiParseOperation&, const std::optional<FWNInMobiParseResult>& result) override;

private:
    bool isCurrentRun(const FWNInMobiParseOperation& operation) const { return runActive_ && operation.runTag() == run_; }

    std::weak_ptr<FWNAdsDownloaderDelegate> delegate_;
    std::shared_ptr<svc::Location> location_;
    std::optional<std::string> siteID_;
    std::shared_ptr<net::URLConnection> connection_;
    ns::Data buffer_;
    std::shared_ptr<ns::OperationQueue> queue_;
    unsigned run_ = 0;
    bool runActive_ = false;
};
