#pragma once
// net::HTTPClient: a client bound to a base URL. It builds requests from a method, a path relative
// to the base URL and parameters (GET, HEAD and DELETE send them as the query string; other
// methods as a form-encoded body), wraps them in HTTPRequestOperations and runs those on its
// operation queue (no concurrency limit by default).
//
// Kept from the component: base URL, default headers, query-string and form encodings of the
// parameters, request operations on the client's operation queue with success and failure blocks on
// the main queue. Left out: other parameter encodings (JSON, property lists), answer decoders,
// multipart forms, authentication, batches, the client's own reachability watcher.
// Subclasses add a shared instance each (`sharedClient`) through ns::SharedInstance.
// Threads: build requests and enqueue from any thread; the operations' blocks run on the main queue.
// Destroying the client lets its queued operations run (the queue keeps them).
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Object.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/net/HTTPHeaders.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/URLRequest.h"

namespace net {

class HTTPClient : public ns::Object {
public:
    NS_CLASS_NAME(HTTPClient)
    explicit HTTPClient(ns::URL baseURL);
    ~HTTPClient() override = default;

    const ns::URL& baseURL() const { return baseURL_; }
    const std::shared_ptr<ns::OperationQueue>& operationQueue() const { return operationQueue_; }

    // Header fields added to every request built afterwards; nullopt removes one.
    void setDefaultHeader(std::string_view name, std::optional<std::string_view> value);
    std::optional<std::string> defaultValueForHeader(std::string_view name) const;

    // The longest answer body of the requests built afterwards (see URLRequest::maximumBodyLength);
    // nullopt leaves the handler's cap. Each client sets what fits what it downloads.
    void setMaximumBodyLength(std::optional<std::int64_t> bytes);
    std::optional<std::int64_t> maximumBodyLength() const;
    // The idle time-out and the overall deadline of the requests built afterwards (see URLRequest;
    // the request's defaults until set: the deadline is then the time-out).
    void setTimeoutInterval(double seconds);
    double timeoutInterval() const;
    void setResourceTimeoutInterval(std::optional<double> seconds);
    std::optional<double> resourceTimeoutInterval() const;

    // The request for the path resolved against the base URL; nullopt when that makes no URL.
    std::optional<URLRequest> requestWithMethod(std::string_view method, std::string_view path,
                                                const ns::Value::Dictionary& parameters = {}) const;
    std::shared_ptr<HTTPRequestOperation> HTTPRequestOperationWithRequest(const URLRequest& request,
                                                                          HTTPRequestOperation::Success success,
                                                                          HTTPRequestOperation::Failure failure) const;
    void enqueueHTTPRequestOperation(const std::shared_ptr<HTTPRequestOperation>& operation);

private:
    ns::URL baseURL_;
    HTTPHeaders defaultHeaders_;
    std::optional<std::int64_t> maximumBodyLength_;
    double timeoutInterval_ = URLRequest::kDefaultTimeoutInterval;
    std::optional<double> resourceTimeoutInterval_;
    std::shared_ptr<ns::OperationQueue> operationQueue_;
    mutable std::mutex mutex_;
};

}  // namespace net
