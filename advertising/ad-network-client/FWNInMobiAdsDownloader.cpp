/*
 * Fetches ads in two stages, a POST whose reply is gathered chunk by chunk and then a parse on a
 * private queue. start() clears the state of the previous run, raises run_ and opens the
 * connection; the received bytes collect in buffer_ until loading ends and they move into a parse
 * operation tagged with run_. The parse callbacks compare that tag with the current run before
 * they touch the state or call the delegate. runActive_ stays true from start() until a result, a
 * failure or stop().
 */
#include "advertising/ad-network-client/FWNInMobiAdsDownloader.h"

#include <cstdio>

#include "advertising/ad-network-client/FWNConfiguration.h"
#include "advertising/ad-network-client/FWNUtilities.h"
#include "platform/services/NetworkInterfaces.h"
#include "platform/ui/Device.h"

FWNInMobiAdsDownloader::~FWNInMobiAdsDownloader() {
    if (connection_) connection_->cancel();
    if (queue_) queue_->cancelAllOperations();
}

// Created on first use. Code that cancels work tests queue_ directly, so stopping a downloader
// that has never parsed creates no queue.
const std::shared_ptr<ns::OperationQueue>& FWNInMobiAdsDownloader::queue() {
    if (!queue_) {
        queue_ = std::make_shared<ns::OperationQueue>();
        queue_->setMaxConcurrentOperationCount(1);
    }
    return queue_;
}

std::string FWNInMobiAdsDownloader::APIUserAgent_() {
    auto device = ui::Device::currentDevice();
    return "InMobi_Specs_iPhoneApp=1.0.2 (" + device->model() + "; " + device->systemName() + " " +
           device->systemVersion() + "; HW " + svc::NetworkInterfaces::machineIdentifier() + ")";
}

std::vector<std::pair<std::string, std::string>> FWNInMobiAdsDownloader::APIURLRequestBodyDictionaryWithSiteID_(
    const std::string& siteID, const std::shared_ptr<svc::Location>& location) {
    // One reading of the connection type decides both the address looked up and the "d-netType"
    // field, so the two agree. Anything other than cellular counts as wifi, and a missing address
    // becomes the loopback address.
    bool cellular = FWNUtilities::availableNetworkConnection() == FWNNetworkConnectionCellular;
    auto address = cellular ? FWNUtilities::localCellularAddress() : FWNUtilities::localWiFiAddress();
    std::vector<std::pair<std::string, std::string>> fields = {
        {"mk-siteid", siteID},
        {"mk-carrier", address.value_or("127.0.0.1")},
        {"h-user-agent", APIUserAgent_()},
        {"u-id", "5476309096646898104555996658369799624102"},
        {"d-localization", "it_IT"},
        {"d-netType", cellular ? "carrier" : "wifi"},
        {"mk-version", "pr-SPEC-ATATA-20090521"},
        {"mk-ad-slot", "9"},
        {"mk-ads", "3"},
    };
    // Without a location the field is left out altogether. With one, "%f" writes six decimals:
    // latitude 45.5 and longitude 9.25 give "45.500000,9.250000".
    if (location) {
        char latlong[80];
        std::snprintf(latlong, sizeof latlong, "%f,%f", location->coordinate().latitude, location->coordinate().longitude);
        fields.emplace_back("u-latlong", latlong);
    }
    return fields;
}

net::URLRequest FWNInMobiAdsDownloader::APIURLRequestWithSiteID_(const std::string& siteID,
                                                                 const std::shared_ptr<svc::Location>& location, bool inSandbox) {
    // The parsed URL is dereferenced at once, so both configured addresses must be valid URLs.
    net::URLRequest request(*ns::URL::withString(inSandbox ? FWNConfiguration::kInMobiSandboxAPIURL
                                                           : FWNConfiguration::kInMobiAPIURL));
    request.setHTTPMethod("POST");
    request.setValueForHTTPHeaderField("X-Mkhoj-SiteID", siteID);
    request.setValueForHTTPHeaderField("Content-Type", "application/x-www-form-urlencoded");
    std::string body = FWNUtilities::formURLEncodedStringForDictionary(APIURLRequestBodyDictionaryWithSiteID_(siteID, location));
    request.setHTTPBody(ns::Data(body.begin(), body.end()));
    // connectionDidReceiveData appends without counting, so the limit on the reply's size is set
    // here.
    request.setMaximumBodyLength(FWNConfiguration::kInMobiReplyMaximumBodyLength);
    return request;
}

void FWNInMobiAdsDownloader::start() {
    // A missing site ID is sent as an empty string; the request still goes out.
    auto request = APIURLRequestWithSiteID_(siteID_.value_or(""), location_);
    buffer_.clear();
    if (connection_) connection_->cancel();
    if (queue_) queue_->cancelAllOperations();
    // Cancelling may come too late for a parse that is already handing over its result, so the
    // number changes as well. If run 1 reports after a second start(), its tag 1 no longer equals
    // run_ 2 and the result is dropped.
    ++run_;
    runActive_ = true;
    connection_ = net::URLConnection::connectionWithRequest(request, weakAs<FWNInMobiAdsDownloader>());
}

void FWNInMobiAdsDownloader::stop() {
    if (queue_) queue_->cancelAllOperations();
    if (connection_) connection_->cancel();
    connection_.reset();
    buffer_.clear();
    // run_ keeps its value here, so a late parse of this run still has a matching tag; the cleared
    // flag is what makes isCurrentRun() reject it.
    runActive_ = false;
}

void FWNInMobiAdsDownloader::connectionDidReceiveData(net::URLConnection&, const ns::Data& data) {
    buffer_.insert(buffer_.end(), data.begin(), data.end());
}

void FWNInMobiAdsDownloader::connectionDidFinishLoading(net::URLConnection&) {
    // The bytes are moved, not copied, and buffer_ is then assigned an empty value because a
    // moved-from container has no guaranteed content. runActive_ stays true, since the run ends
    // only with the parse result.
    auto operation = std::make_shared<FWNInMobiParseOperation>(std::move(buffer_), weakAs<FWNInMobiAdsDownloader>(), run_);
    buffer_ = {};
    connection_.reset();
    queue()->addOperation(operation);
}

void FWNInMobiAdsDownloader::connectionDidFailWithError(net::URLConnection&, const ns::Error& error) {
    buffer_.clear();
    connection_.reset();
    runActive_ = false;
    // Holds a reference to this object during the call, because the delegate may release its last
    // owner. The state is reset beforehand, so a delegate that calls start() from the callback
    // does not have its new run overwritten.
    auto self = sharedAs<FWNInMobiAdsDownloader>();
    if (auto delegate = delegate_.lock()) delegate->adsDownloaderDidFailLoadingAdsWithError(*this, error);
}

void FWNInMobiAdsDownloader::inMobiParseOperationDidFinishParsing(FWNInMobiParseOperation& operation,
                                                                  const FWNInMobiParseResult& result) {
    if (!isCurrentRun(operation)) return;
    runActive_ = false;
    auto self = sharedAs<FWNInMobiAdsDownloader>();
    if (auto delegate = delegate_.lock()) delegate->adsDownloaderDidLoadAds(*this, result.ads);
}

void FWNInMobiAdsDownloader::inMobiParseOperationDidFailParsing(FWNInMobiParseOperation& operation,
                                                                const std::optional<FWNInMobiParseResult>& result) {
    if (!isCurrentRun(operation)) return;
    runActive_ = false;
    auto self = sharedAs<FWNInMobiAdsDownloader>();
    // A reply that held no ad and gave no parser error arrives without a result, and the delegate
    // then gets a failure with no error.
    if (auto delegate = delegate_.lock()) delegate->adsDownloaderDidFailLoadingAdsWithError(*this, result ? result->error : std::nullopt);
}
