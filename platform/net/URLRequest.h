#pragma once
// net::URLRequest: what a load asks for: URL, method, header fields, body, time-out and cache
// policy. A value type: copies are independent, so a caller can copy a request and add headers.
//
// Kept from the original: "GET" and a 60 s time-out by default; header names without regard to
// case; `addValueForHTTPHeaderField` joins values with ", ". Differs: a request always has a URL;
// there is no URL cache, so the cache policy is carried for handlers to read but changes nothing
// in the built-in http/https handler. Added: limits against a server that never finishes or sends
// too much: an overall deadline (the time-out itself unless a download sets its own), a minimum
// speed once the answer has begun, and the longest body (what the client downloads decides it).
// Left out: body streams, cookies, network service types.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/net/HTTPHeaders.h"

namespace net {

enum class URLRequestCachePolicy {
    UseProtocolCachePolicy = 0,
    ReloadIgnoringLocalCacheData = 1,
    ReturnCacheDataElseLoad = 2,
    ReturnCacheDataDontLoad = 3,
};

class URLRequest {
public:
    static constexpr double kDefaultTimeoutInterval = 60;
    static constexpr std::int64_t kDefaultMinimumBytesPerSecond = 64;
    // The span over which the speed is measured by default: a load whose answer stays below its
    // minimum speed this long (or its time-out, when shorter) fails, so a server dripping bytes
    // (under 1 KB in 15 s at the default) holds a screen or a queue of downloads seconds, not minutes.
    static constexpr double kMinimumSpeedInterval = 15;

    explicit URLRequest(ns::URL url, URLRequestCachePolicy cachePolicy = URLRequestCachePolicy::UseProtocolCachePolicy,
                        double timeoutInterval = kDefaultTimeoutInterval);

    const ns::URL& url() const { return url_; }
    void setURL(ns::URL url) { url_ = std::move(url); }
    const std::string& httpMethod() const { return method_; }
    void setHTTPMethod(std::string method);
    const HTTPHeaders& allHTTPHeaderFields() const { return headers_; }
    void setAllHTTPHeaderFields(HTTPHeaders headers) { headers_ = std::move(headers); }
    std::optional<std::string> valueForHTTPHeaderField(std::string_view name) const { return headers_.value(name); }
    // Sets (replaces) a field; nullopt removes it.
    void setValueForHTTPHeaderField(std::string_view name, std::optional<std::string_view> value);
    void addValueForHTTPHeaderField(std::string_view name, std::string_view value) { headers_.add(name, value); }
    const ns::Data& httpBody() const { return body_; }
    void setHTTPBody(ns::Data body) { body_ = std::move(body); }
    // Seconds without progress before the load fails with the timed-out error (-1001); and, unless
    // a deadline of its own is set, the longest the whole load may take.
    double timeoutInterval() const { return timeoutInterval_; }
    void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }
    // Seconds from the start of the load to its end, at most: past them it fails with the timed-out
    // error however steadily bytes arrive. The time-out unless set; 0 or less: no deadline. A long
    // download that shows its progress and can be stopped (an issue streamed to a file) sets one
    // that fits its size.
    double resourceTimeoutInterval() const { return resourceTimeoutInterval_.value_or(timeoutInterval_); }
    void setResourceTimeoutInterval(double seconds) { resourceTimeoutInterval_ = seconds; }
    // The slowest an answer may come: once its first byte has arrived, fewer bytes a second than
    // this, on average over `minimumSpeedInterval` (or `timeoutInterval` when shorter), fail the
    // load with the timed-out error (a server dripping its answer, or falling silent that long).
    // Before the first byte only the time-out counts. 0: any speed.
    std::int64_t minimumBytesPerSecond() const { return minimumBytesPerSecond_; }
    void setMinimumBytesPerSecond(std::int64_t bytes) { minimumBytesPerSecond_ = bytes; }
    double minimumSpeedInterval() const { return minimumSpeedInterval_; }
    void setMinimumSpeedInterval(double seconds) { minimumSpeedInterval_ = seconds; }
    // The longest body accepted, announced or received; past it the load fails with the
    // data-length error (-1103). nullopt: the handler's own cap. A download streamed to a file
    // sets its own, as it keeps nothing in memory.
    const std::optional<std::int64_t>& maximumBodyLength() const { return maximumBodyLength_; }
    void setMaximumBodyLength(std::optional<std::int64_t> bytes) { maximumBodyLength_ = bytes; }
    // A load whose answer the person asked to keep (a picture being saved): when the process ends,
    // the loads cut then leave it going, and the end waits for it within its bound. False by default.
    bool isWaitedForAtExit() const { return waitedForAtExit_; }
    void setWaitedForAtExit(bool waited) { waitedForAtExit_ = waited; }
    URLRequestCachePolicy cachePolicy() const { return cachePolicy_; }
    void setCachePolicy(URLRequestCachePolicy policy) { cachePolicy_ = policy; }

    bool operator==(const URLRequest& other) const = default;

private:
    ns::URL url_;
    std::string method_ = "GET";
    HTTPHeaders headers_;
    ns::Data body_;
    double timeoutInterval_;
    std::optional<double> resourceTimeoutInterval_;  // nullopt: the time-out
    std::int64_t minimumBytesPerSecond_ = kDefaultMinimumBytesPerSecond;
    double minimumSpeedInterval_ = kMinimumSpeedInterval;
    std::optional<std::int64_t> maximumBodyLength_;
    bool waitedForAtExit_ = false;
    URLRequestCachePolicy cachePolicy_;
};

}  // namespace net
