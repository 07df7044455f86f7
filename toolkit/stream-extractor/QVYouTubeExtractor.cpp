/*
 * Loads a video page into memory and has an operation extract a stream URL from it, then passes
 * the URL or an error to the completion handler on the main queue. Two checks keep old work out:
 * loading events must come from the current connection_, and queued blocks must carry the current
 * run_, which both start and cancel advance. A parse overtaken by a new start may therefore
 * finish, but its result is dropped.
 */
#include "toolkit/stream-extractor/QVYouTubeExtractor.h"

#include <algorithm>

#include "platform/dispatch/Queue.h"
#include "platform/foundation/OperationQueue.h"
#include "toolkit/stream-extractor/QVYouTubeExtractorOperation_.h"

namespace {
// The longest video page taken (a page is some hundreds of kilobytes): a longer one fails the
// extraction with the loading system's data-length error. Its declared length sizes the first
// allocation up to that much.
constexpr std::int64_t kMaximumPageLength = 4 * 1024 * 1024;
}  // namespace

// A pending parse holds the extractor through its completion block, so this is not reached until
// that block has let go.
QVYouTubeExtractor::~QVYouTubeExtractor() { cancel(); }

void QVYouTubeExtractor::start() {
    const std::uint64_t run = ++run_;
    tearDownConnection_();
    if (!youTubeURL_) {
        auto self = sharedAs<QVYouTubeExtractor>();
        // Reported through the main queue, so the handler never runs inside start; a cancel or
        // another start before then changes run_ and silences it.
        dispatch::Queue::main()->async([self, run] {
            if (self->run_ != run) return;
            self->didFailExtractingURLWithError(
                ns::Error::withDescription(ns::kURLErrorDomain, ns::kURLErrorBadURL, "unsupported URL"));
        });
        return;
    }
    net::URLRequest request(*youTubeURL_);
    request.setValueForHTTPHeaderField("User-Agent", kUserAgent);
    request.setMaximumBodyLength(kMaximumPageLength);
    // The delegate is passed weakly, so a load in progress does not keep the extractor alive.
    connection_ = net::URLConnection::connectionWithRequest(
        request, std::weak_ptr<net::URLConnectionDelegate>(sharedAs<QVYouTubeExtractor>()), true);
}

// Reports nothing: the completion handler is not called for a cancelled run.
void QVYouTubeExtractor::cancel() {
    ++run_;  // leftovers of the cancelled run no longer match
    if (connection_) connection_->cancel();
    tearDownConnection_();
    if (extractionQueue_) extractionQueue_->cancelAllOperations();
    parsing_ = false;
}

void QVYouTubeExtractor::tearDownConnection_() {
    connection_ = nullptr;
    buffer_ = ns::Data();
}

void QVYouTubeExtractor::didFinishExtractingURL(const ns::URL& url) {
    // Run from a copy, so the handler may replace or clear completionHandler_ meanwhile.
    if (auto handler = completionHandler_) handler(url, std::nullopt);
}

void QVYouTubeExtractor::didFailExtractingURLWithError(const ns::Error& error) {
    if (auto handler = completionHandler_) handler(std::nullopt, error);
}

void QVYouTubeExtractor::connectionDidReceiveResponse(net::URLConnection& connection,
                                                      const std::shared_ptr<const net::URLResponse>& response) {
    if (&connection != connection_.get()) return;
    buffer_ = ns::Data();
    const std::int64_t expected = response ? response->expectedContentLength() : 0;
    // A declared 300000 reserves 300000 bytes and 10 MiB only 4194304; zero or an unknown length
    // reserves nothing.
    if (expected > 0) buffer_.reserve(static_cast<std::size_t>(std::min(expected, kMaximumPageLength)));
}

void QVYouTubeExtractor::connectionDidReceiveData(net::URLConnection& connection, const ns::Data& data) {
    if (&connection != connection_.get()) return;
    buffer_.insert(buffer_.end(), data.begin(), data.end());
}

void QVYouTubeExtractor::connectionDidFailWithError(net::URLConnection& connection, const ns::Error& error) {
    if (&connection != connection_.get()) return;
    auto self = sharedAs<QVYouTubeExtractor>();  // the handler may let the extractor go
    // Torn down before the handler is called: a start made inside the handler would otherwise have
    // its new connection and buffer wiped on return.
    tearDownConnection_();
    didFailExtractingURLWithError(error);
}

void QVYouTubeExtractor::connectionDidFinishLoading(net::URLConnection& connection) {
    if (&connection != connection_.get()) return;
    if (!extractionQueue_) {
        extractionQueue_ = std::make_shared<ns::OperationQueue>();
        extractionQueue_->setMaxConcurrentOperationCount(1);
    }
    auto operation = std::make_shared<QVYouTubeExtractorOperation_>();
    operation->setData(buffer_);
    operation->setVideoQuality(videoQuality_);
    parsing_ = true;
    auto self = sharedAs<QVYouTubeExtractor>();
    // Captured by value, so the block can tell whether run_ has moved on by the time the parse is
    // done.
    const std::uint64_t run = run_;
    // Holds the extractor and the operation until the result has been handed over.
    operation->setCompletionBlock([self, operation, run] {
        dispatch::Queue::main()->async([self, operation, run] {
            if (self->run_ != run) return;  // cancelled, or a newer run has begun: leave it alone
            // As on failure, the state is reset before reporting, so the handler can begin a new
            // run at once.
            self->tearDownConnection_();
            self->parsing_ = false;
            if (operation->isCancelled()) return;
            if (operation->extractedURL()) {
                self->didFinishExtractingURL(*operation->extractedURL());
            } else if (operation->error()) {
                self->didFailExtractingURLWithError(*operation->error());
            }
        });
    });
    extractionQueue_->addOperation(operation);
}
