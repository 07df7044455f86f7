/*
 * Runs one HTTP request as an asynchronous operation whose state is driven from the main run loop.
 * `main` only posts `startOnMain`, which opens the connection; its delegate calls then collect the
 * response and body. Finishing, failing and cancelling all meet in `conclude`, which accepts the
 * first outcome, posts `runBlocks` and finishes the operation. A cancellation can still replace
 * that outcome until the blocks run.
 */
#include "platform/net/HTTPRequestOperation.h"

#include "platform/foundation/RunLoop.h"
#include "platform/net/NetworkActivityIndicatorManager.h"
#include "platform/net/URLError.h"

namespace net {

namespace {

ns::Error statusError(const HTTPURLResponse& response) {
    const int status = response.statusCode();
    ns::Value::Dictionary userInfo{
        {ns::kLocalizedDescriptionKey,
         ns::Value("The server answered with status " + std::to_string(status) + " (" +
                   HTTPURLResponse::localizedStringForStatusCode(status) + ") instead of what was asked for.")},
        {ns::kURLErrorFailingURLStringErrorKey, ns::Value(response.url().absoluteString())},
        {kHTTPStatusCodeErrorKey, ns::Value(status)},
    };
    // The status also travels as a number in userInfo, so a failure block can tell 404 from 500
    // without parsing the text.
    return ns::Error(kHTTPClientErrorDomain, ns::kURLErrorBadServerResponse, std::move(userInfo));
}

}  // namespace

HTTPRequestOperation::HTTPRequestOperation(URLRequest request) : request_(std::move(request)) {}

HTTPRequestOperation::~HTTPRequestOperation() {
    // Stops the load without concluding, so neither block is called from here.
    if (connection_) connection_->cancel();
}

bool HTTPRequestOperation::hasAcceptableStatusCode() const {
    if (!response_) return true;  // not an HTTP answer
    return response_->statusCode() >= 200 && response_->statusCode() <= 299;
}

void HTTPRequestOperation::setCompletionBlockWithSuccess(Success success, Failure failure) {
    success_ = std::move(success);
    failure_ = std::move(failure);
}

void HTTPRequestOperation::setDownloadProgressBlock(DownloadProgress progress) { progress_ = std::move(progress); }

void HTTPRequestOperation::main() {
    // The captured pointer keeps the operation alive until the posted call has run.
    auto self = sharedAs<HTTPRequestOperation>();
    ns::RunLoop::main().perform([self] { self->startOnMain(); });
}

void HTTPRequestOperation::startOnMain() {
    if (concluded_) {
        finish();  // cancelled while the start was on its way here
        return;
    }
    if (isCancelled() || cancelRequested_) {
        conclude(makeURLError(ns::kURLErrorCancelled, request_.url().absoluteString()));
        return;
    }
    // Remembers that the activity count was raised, so that `conclude` lowers it once, and not at
    // all for an operation cancelled before it got here.
    countsAsActivity_ = true;
    NetworkActivityIndicatorManager::sharedManager()->incrementActivityCount();
    std::shared_ptr<URLConnectionDelegate> delegate = sharedAs<HTTPRequestOperation>();
    connection_ = URLConnection::connectionWithRequest(request_, delegate);
}

void HTTPRequestOperation::cancel() {
    // Set at once on the calling thread, ahead of the hop to the main thread, so a start or a
    // `runBlocks` that gets there first already sees the request to cancel.
    cancelRequested_ = true;
    ns::Operation::cancel();
    auto self = sharedAs<HTTPRequestOperation>();
    if (ns::RunLoop::isMainThread()) {
        cancelOnMain();
    } else {
        ns::RunLoop::main().perform([self] { self->cancelOnMain(); });
    }
}

void HTTPRequestOperation::cancelOnMain() {
    if (connection_) {
        connection_->cancel();
        connection_.reset();
    }
    // An outcome already concluded is replaced by the cancellation when its blocks run.
    conclude(makeURLError(ns::kURLErrorCancelled, request_.url().absoluteString()));
}

void HTTPRequestOperation::connectionDidReceiveResponse(URLConnection&, const std::shared_ptr<const URLResponse>& response) {
    response_ = std::dynamic_pointer_cast<const HTTPURLResponse>(response);
    // Each response starts the body afresh, dropping bytes gathered under an earlier one.
    responseData_.clear();
}

void HTTPRequestOperation::connectionDidReceiveData(URLConnection&, const ns::Data& data) {
    responseData_.insert(responseData_.end(), data.begin(), data.end());
    if (progress_) {
        // Without an HTTP response the expected length is given as -1. Chunks of 100 and 50 bytes
        // report 100 of 100, then 50 of 150, as chunk size and running total.
        const std::int64_t expected = response_ ? response_->expectedContentLength() : -1;
        progress_(data.size(), static_cast<std::int64_t>(responseData_.size()), expected);
    }
}

void HTTPRequestOperation::connectionDidFinishLoading(URLConnection&) {
    connection_.reset();
    if (!hasAcceptableStatusCode()) {
        // The status check fails only when `response_` is set, so there is an object to
        // dereference.
        conclude(statusError(*response_));
    } else {
        conclude(std::nullopt);
    }
}

void HTTPRequestOperation::connectionDidFailWithError(URLConnection&, const ns::Error& error) {
    connection_.reset();
    conclude(error);
}

void HTTPRequestOperation::conclude(std::optional<ns::Error> error) {
    // Later outcomes are dropped here, which keeps the blocks from being posted twice, for
    // instance when a cancel follows a finished load.
    if (concluded_) return;
    concluded_ = true;
    error_ = std::move(error);
    if (countsAsActivity_) {
        countsAsActivity_ = false;
        NetworkActivityIndicatorManager::sharedManager()->decrementActivityCount();
    }
    auto self = sharedAs<HTTPRequestOperation>();
    // Blocks run on a later pass of the main queue, as they would from the operation's completion.
    ns::RunLoop::main().perform([self] { self->runBlocks(); });
    finish();
}

void HTTPRequestOperation::runBlocks() {
    // The blocks are moved out and the members emptied before either is called, so they run at
    // most once, and a block that captures this operation no longer keeps it alive afterwards.
    auto success = std::move(success_);
    auto failure = std::move(failure_);
    success_ = nullptr;
    failure_ = nullptr;
    progress_ = nullptr;
    // Catches a cancel that came between `conclude` and this call: a 200 answer concluded without
    // error then reaches the failure block as cancelled, not the success block.
    if (cancelRequested_ && !(error_ && error_->isCancellation())) {
        error_ = makeURLError(ns::kURLErrorCancelled, request_.url().absoluteString());
    }
    if (error_) {
        if (failure) failure(*this, *error_);
    } else if (success) {
        success(*this, responseData_);
    }
}

}  // namespace net
