/*
 * Builds requests from a base URL and client-wide settings, and hands the operations made from
 * them to a queue. Headers, body cap and time-outs sit behind one mutex and are copied into a
 * request as it is built, so a later setter call leaves requests already built as they were.
 * Wrapping a request in an operation does not start it; the caller passes the operation on to be
 * enqueued as a separate step.
 */
#include "platform/net/HTTPClient.h"

#include "platform/net/QueryString.h"

namespace net {

HTTPClient::HTTPClient(ns::URL baseURL)
    : baseURL_(std::move(baseURL)), operationQueue_(std::make_shared<ns::OperationQueue>()) {}

void HTTPClient::setDefaultHeader(std::string_view name, std::optional<std::string_view> value) {
    std::lock_guard lock(mutex_);
    if (value) {
        defaultHeaders_.set(name, *value);
    } else {
        defaultHeaders_.remove(name);
    }
}

std::optional<std::string> HTTPClient::defaultValueForHeader(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return defaultHeaders_.value(name);
}

void HTTPClient::setMaximumBodyLength(std::optional<std::int64_t> bytes) {
    std::lock_guard lock(mutex_);
    maximumBodyLength_ = bytes;
}

std::optional<std::int64_t> HTTPClient::maximumBodyLength() const {
    std::lock_guard lock(mutex_);
    return maximumBodyLength_;
}

void HTTPClient::setTimeoutInterval(double seconds) {
    std::lock_guard lock(mutex_);
    timeoutInterval_ = seconds;
}

double HTTPClient::timeoutInterval() const {
    std::lock_guard lock(mutex_);
    return timeoutInterval_;
}

void HTTPClient::setResourceTimeoutInterval(std::optional<double> seconds) {
    std::lock_guard lock(mutex_);
    resourceTimeoutInterval_ = seconds;
}

std::optional<double> HTTPClient::resourceTimeoutInterval() const {
    std::lock_guard lock(mutex_);
    return resourceTimeoutInterval_;
}

std::optional<URLRequest> HTTPClient::requestWithMethod(std::string_view method, std::string_view path,
                                                        const ns::Value::Dictionary& parameters) const {
    auto url = ns::URL::withStringRelativeTo(path, baseURL_);
    if (!url) return std::nullopt;
    // The match is exact and case-sensitive: any other spelling, such as "get", takes the body
    // branch below.
    const bool inQuery = method == "GET" || method == "HEAD" || method == "DELETE";
    const std::string query = queryStringFromParameters(parameters);
    if (inQuery && !query.empty()) {
        const std::string& text = url->absoluteString();
        // A path that already has a query is extended: "list?x=1" with "y=2" becomes
        // "list?x=1&y=2", while "list" becomes "list?y=2". `text` refers into the old URL, which
        // is replaced only after the new string has been built.
        url = ns::URL::withString(text + (text.find('?') == std::string::npos ? "?" : "&") + query);
        if (!url) return std::nullopt;
    }
    URLRequest request(*url);
    request.setHTTPMethod(std::string(method));
    {
        std::lock_guard lock(mutex_);
        request.setAllHTTPHeaderFields(defaultHeaders_);
        request.setMaximumBodyLength(maximumBodyLength_);
        request.setTimeoutInterval(timeoutInterval_);
        // Without a client value the request keeps its own default deadline.
        if (resourceTimeoutInterval_) request.setResourceTimeoutInterval(*resourceTimeoutInterval_);
    }
    // Runs after the default headers are in place, so the form type wins over a default
    // Content-Type. With no parameters, neither the type nor a body is set.
    if (!inQuery && !parameters.empty()) {
        request.setValueForHTTPHeaderField("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
        request.setHTTPBody(ns::Data(query.begin(), query.end()));
    }
    return request;
}

std::shared_ptr<HTTPRequestOperation> HTTPClient::HTTPRequestOperationWithRequest(const URLRequest& request,
                                                                                  HTTPRequestOperation::Success success,
                                                                                  HTTPRequestOperation::Failure failure) const {
    auto operation = std::make_shared<HTTPRequestOperation>(request);
    operation->setCompletionBlockWithSuccess(std::move(success), std::move(failure));
    return operation;
}

void HTTPClient::enqueueHTTPRequestOperation(const std::shared_ptr<HTTPRequestOperation>& operation) {
    // A null operation is ignored.
    if (operation) operationQueue_->addOperation(operation);
}

}  // namespace net
