/*
 * Downloads an ad feed and hands the parsed ads, or an error, to a weakly held delegate. start
 * builds the address and opens a connection, the body gathers in activeDownload_, and once
 * complete it moves into a parse operation on a serial queue. Each start raises run_, and the
 * operation carries that number so that its result can be matched to its run. runActive_ is set by
 * start and cleared by a result, a failure or stop.
 */
#include "advertising/ad-network-client/E4WAdsDownloader.h"

#include <cstdio>

#include "advertising/ad-network-client/FWNConfiguration.h"
#include "advertising/ad-network-client/FWNUtilities.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/net/URLError.h"
#include "platform/services/TelephonyNetworkInfo.h"

E4WAdsDownloader::~E4WAdsDownloader() {
    if (adsConnection_) adsConnection_->cancel();
    if (queue_) queue_->cancelAllOperations();
}

const std::shared_ptr<ns::OperationQueue>& E4WAdsDownloader::queue() {
    if (!queue_) {
        queue_ = std::make_shared<ns::OperationQueue>();
        // One operation at a time, so two parses never overlap.
        queue_->setMaxConcurrentOperationCount(1);
    }
    return queue_;
}

std::vector<std::string> E4WAdsDownloader::fwnprivate_filteredCustomKeywords_(const std::vector<std::string>& keywords) {
    std::vector<std::string> out;
    for (const auto& keyword : keywords) {
        // The limit counts kept keywords, so blank ones use up no place: " a ", "", "b", "c", "d"
        // gives "a", "b", "c".
        if (out.size() == 3) break;
        std::string trimmed = ns::trimmingWhitespaceAndNewlines(keyword);
        if (!trimmed.empty()) out.push_back(std::move(trimmed));
    }
    return out;
}

std::string E4WAdsDownloader::feedURLString() const {
    // Every value from the configuration is escaped: a domain or reference with a blank, "&" or
    // "#" must not break the address or add parameters of its own.
    std::string url = std::string("http://") + FWNConfiguration::k4WnetFeedHost + "/feed.html.ashx?a=" +
                      std::to_string(ADID_) + "&s=" + FWNUtilities::URLEncodeString(domain_.value_or("")) +
                      "&n=" + std::to_string(adBufferSize_) + "&u=" + FWNUtilities::URLEncodeString(reference_.value_or("")) +
                      "&i=1&hd=3&f=" + (adultEnabled_ ? "1" : "0") + "&c=0&iw=320&ih=50";

    std::vector<std::string> keywords = fwnprivate_filteredCustomKeywords_(keywords_);
    if (auto carrier = svc::TelephonyNetworkInfo().subscriberCellularProvider()) {
        if (carrier->mobileCountryCode() && carrier->mobileNetworkCode()) {
            // Added after the filter, so the carrier entry can be a fourth keyword. Codes "001"
            // and "01" give "_infoid_001_01".
            keywords.push_back("_infoid_" + *carrier->mobileCountryCode() + "_" + *carrier->mobileNetworkCode());
        }
    }
    if (!keywords.empty()) {
        // Joining comes before escaping, so the whole list is escaped as one parameter value.
        std::string escaped = FWNUtilities::URLEncodeString(ns::join(keywords, ","));
        if (!escaped.empty()) url += "&q=" + escaped;
    }

    // Coordinates in degrees need at most 32 characters, as in "&lat=-90.000000&long=-180.000000",
    // plus the terminator; snprintf cuts off anything beyond the buffer.
    char location[96];
    if (location_) {
        std::snprintf(location, sizeof location, "&lat=%f&long=%f", location_->coordinate().latitude,
                      location_->coordinate().longitude);
    } else {
        std::snprintf(location, sizeof location, "&lat=none&long=none");
    }
    return url + location;
}

void E4WAdsDownloader::start() {
    ++run_;
    runActive_ = true;
    activeDownload_.clear();
    auto url = ns::URL::withString(feedURLString());
    if (!url) {
        // Cannot happen with escaped values; report rather than stay silent for ever.
        runActive_ = false;
        if (auto delegate = delegate_.lock()) {
            delegate->adsDownloaderDidFailLoadingAdsWithError(*this, net::makeURLError(-1000, feedURLString()));
        }
        return;
    }
    net::URLRequest request(*url);
    request.setMaximumBodyLength(FWNConfiguration::k4WnetFeedMaximumBodyLength);
    // The connection gets a weak reference, so a running download does not keep the downloader
    // alive.
    adsConnection_ = net::URLConnection::connectionWithRequest(request, weakAs<E4WAdsDownloader>());
}

// Ends the run without telling the delegate.
void E4WAdsDownloader::stop() {
    if (adsConnection_) adsConnection_->cancel();
    adsConnection_.reset();
    activeDownload_.clear();
    if (queue_) queue_->cancelAllOperations();
    runActive_ = false;
}

void E4WAdsDownloader::connectionDidReceiveData(net::URLConnection&, const ns::Data& data) {
    // The body can arrive in several pieces, so each is appended and parsing waits for the end.
    activeDownload_.insert(activeDownload_.end(), data.begin(), data.end());
}

void E4WAdsDownloader::connectionDidFinishLoading(net::URLConnection&) {
    auto operation = UI4WParseOperation::initWithData(std::move(activeDownload_), weakAs<E4WAdsDownloader>(), run_);
    // A moved-from buffer has no guaranteed contents, so it is emptied explicitly for the next
    // run.
    activeDownload_ = {};
    // runActive_ stays true here, because the run ends only when the parse reports back.
    adsConnection_.reset();
    queue()->addOperation(operation);
}

void E4WAdsDownloader::connectionDidFailWithError(net::URLConnection&, const ns::Error& error) {
    // The state is cleared before the delegate is told, so that a start made from the callback is
    // not undone by this clean-up.
    activeDownload_.clear();
    adsConnection_.reset();
    runActive_ = false;
    auto self = sharedAs<E4WAdsDownloader>();  // the delegate may drop its owner of us
    if (auto delegate = delegate_.lock()) delegate->adsDownloaderDidFailLoadingAdsWithError(*this, error);
}

void E4WAdsDownloader::didFinishParsing(UI4WParseOperation& operation, const std::vector<E4WAdvertise>& ads) {
    // The result of an outdated run is dropped without a word to the delegate.
    if (!isCurrentRun(operation)) return;
    runActive_ = false;
    // Holds the downloader until the callback returns, even if the delegate releases it there.
    auto self = sharedAs<E4WAdsDownloader>();
    if (auto delegate = delegate_.lock()) delegate->adsDownloaderDidLoadAds(*this, ads);
}

void E4WAdsDownloader::parseErrorOccurred(UI4WParseOperation& operation, const std::optional<ns::Error>& error) {
    if (!isCurrentRun(operation)) return;
    runActive_ = false;
    auto self = sharedAs<E4WAdsDownloader>();
    // The error may be empty here, so the delegate must accept a failure without details.
    if (auto delegate = delegate_.lock()) delegate->adsDownloaderDidFailLoadingAdsWithError(*this, error);
}
