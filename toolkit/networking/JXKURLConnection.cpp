/*
 * Drives one load at a time. Each event of the loading system is checked against connection_, then
 * handed to an overridable step: the response step resets the counts and prepares the file or
 * buffer, the data step fills it, and finishing, failing or a refused file write all meet in end.
 * cancel takes its own path, without the completion handler. Both paths drop connection_, so a new
 * start becomes possible and late events of the old load are ignored.
 */
#include "toolkit/networking/JXKURLConnection.h"

std::shared_ptr<JXKURLConnection> JXKURLConnection::initWithRequest(std::optional<net::URLRequest> request) {
    return std::make_shared<JXKURLConnection>(std::move(request));
}

JXKURLConnection::~JXKURLConnection() {
    if (connection_) connection_->cancel();
    if (buffer_) emptyBuffer(*buffer_);
    endBackgroundTask();
}

bool JXKURLConnection::start() {
    if (isActive() || !request_) return false;
    response_.reset();
    // An identifier still held is kept, so one object never holds two tasks. The expiry block
    // refers to the connection weakly, so it does not keep it alive.
    if (runsInBackground_ && backgroundTaskIdentifier_ == ui::kBackgroundTaskInvalid) {
        auto weak = weakAs<JXKURLConnection>();
        // Expiry only ends the task; the load goes on.
        backgroundTaskIdentifier_ = ui::Application::sharedApplication()->beginBackgroundTask([weak] {
            if (auto self = weak.lock()) self->endBackgroundTask();
        });
    }
    std::shared_ptr<net::URLConnectionDelegate> delegate = sharedAs<JXKURLConnection>();
    connection_ = net::URLConnection::connectionWithRequest(*request_, delegate);
    return connection_ != nullptr;
}

// The hook cancels the queue's operation, which calls back into this method. That nested call
// finds connection_ gone and the hook cleared, so it stops there, and the outer call still returns
// true.
bool JXKURLConnection::cancel() {
    auto self = sharedAs<JXKURLConnection>();
    bool cancelled = false;
    if (connection_) {
        connection_->cancel();
        forgetConnection();
        if (buffer_) emptyBuffer(*buffer_);
        cancelled = true;
    }
    // Called through a copy, because the operation sets operationCancelHandler_ to null while the
    // hook is still running.
    if (auto hook = operationCancelHandler_) hook();
    endBackgroundTask();
    return cancelled;
}

std::optional<ns::Data> JXKURLConnection::bufferedData() const {
    if (!buffer_) return std::nullopt;
    return *buffer_;
}

void JXKURLConnection::forgetConnection() {
    connection_.reset();
    receivedBytesCount_ = 0;
    expectedBytesCount_ = -1;
}

void JXKURLConnection::endBackgroundTask() {
    if (backgroundTaskIdentifier_ == ui::kBackgroundTaskInvalid) return;
    // Cleared before the call, so expiry, end, cancel and the destructor may all come here and the
    // task is still ended once.
    const auto identifier = backgroundTaskIdentifier_;
    backgroundTaskIdentifier_ = ui::kBackgroundTaskInvalid;
    ui::Application::sharedApplication()->endBackgroundTask(identifier);
}

std::optional<net::URLRequest> JXKURLConnection::connectionWillSendRequest(
    net::URLConnection& connection, const net::URLRequest& request,
    const std::shared_ptr<const net::URLResponse>& redirectResponse) {
    if (&connection != connection_.get()) return request;
    auto self = sharedAs<JXKURLConnection>();
    return willSendRequest(request, redirectResponse);
}

void JXKURLConnection::connectionDidReceiveResponse(net::URLConnection& connection,
                                                    const std::shared_ptr<const net::URLResponse>& response) {
    if (&connection != connection_.get()) return;
    // Held for the whole call, since a handler may release the last outside reference to this
    // object.
    auto self = sharedAs<JXKURLConnection>();
    didReceiveResponse(response);
}

void JXKURLConnection::connectionDidReceiveData(net::URLConnection& connection, const ns::Data& data) {
    if (&connection != connection_.get()) return;
    auto self = sharedAs<JXKURLConnection>();
    didReceiveData(data);
}

void JXKURLConnection::connectionDidFinishLoading(net::URLConnection& connection) {
    if (&connection != connection_.get()) return;
    auto self = sharedAs<JXKURLConnection>();
    didFinishLoading();
}

void JXKURLConnection::connectionDidFailWithError(net::URLConnection& connection, const ns::Error& error) {
    if (&connection != connection_.get()) return;
    auto self = sharedAs<JXKURLConnection>();
    didFailWithError(error);
}

std::optional<net::URLRequest> JXKURLConnection::willSendRequest(const net::URLRequest& request,
                                                                 const std::shared_ptr<const net::URLResponse>& redirectResponse) {
    if (redirectHandler_) return redirectHandler_(request, redirectResponse);
    return request;
}

void JXKURLConnection::didReceiveResponse(const std::shared_ptr<const net::URLResponse>& response) {
    receivedBytesCount_ = 0;
    // Set before the buffer is made, as newEmptyBufferForResponse sizes its reservation from it.
    expectedBytesCount_ = response ? response->expectedContentLength() : -1;
    if (expectedBytesCount_ < 0) expectedBytesCount_ = -1;
    response_ = response;
    if (bodyFile_) {
        // If the file cannot be emptied, either the memory buffer takes over and the response is
        // still reported, or the load has ended and the response handler must not run after the
        // completion handler.
        if (auto emptied = bodyFile_->restart(); !emptied.ok() && !failWritingBody(emptied.error())) return;
    } else if (usesBuffer_) {
        buffer_ = newEmptyBufferForResponse(response);
    }
    if (responseHandler_) responseHandler_(response);
}

void JXKURLConnection::didReceiveData(const ns::Data& data) {
    receivedBytesCount_ += static_cast<std::int64_t>(data.size());
    // With 1000 bytes expected and 250 received, this chunk included, progress is 0.25.
    const float progress = expectedBytesCount_ == -1
                               ? -1.0f
                               : static_cast<float>(receivedBytesCount_) / static_cast<float>(expectedBytesCount_);
    if (bodyFile_) {
        if (auto appended = bodyFile_->append(data); !appended.ok()) {
            // The count already includes this chunk, so it is taken off again: 300 after a chunk
            // of 100 means the file should hold 200. After a fallback the progress is still
            // reported.
            if (!failWritingBody(appended.error(), receivedBytesCount_ - static_cast<std::int64_t>(data.size()), &data)) return;
        }
    } else if (usesBuffer_ && buffer_) {
        appendReceivedData(data, *buffer_);
    }
    if (progressHandler_) progressHandler_(data, progress);
}

bool JXKURLConnection::failWritingBody(const ns::Error& error, std::int64_t received, const ns::Data* chunk) {
    if (bodyFileFallsBack_ && usesBuffer_) {
        // What the file took so far comes back into memory, and the rest goes there too.
        // The first `received` bytes: a write refused part way may have left more.
        std::optional<ns::Data> sofar = ns::Data();
        // Through the file's own descriptor: closing another would drop its lock where locks are emulated.
        if (received > 0) sofar = bodyFile_->read(0, static_cast<std::size_t>(received));
        // A short or failed read would lose part of the body, so only the exact length lets the
        // load go on. With `received` 0 nothing is read and the empty value passes.
        if (sofar && static_cast<std::int64_t>(sofar->size()) == received) {
            bodyFile_->discard();
            bodyFile_.reset();
            buffer_ = newEmptyBufferForResponse(response_);
            appendReceivedData(*sofar, *buffer_);
            if (chunk) appendReceivedData(*chunk, *buffer_);
            return true;
        }
    }
    if (connection_) connection_->cancel();
    end(false, error);
    return false;
}

void JXKURLConnection::didFinishLoading() { end(true, std::nullopt); }

void JXKURLConnection::didFailWithError(const ns::Error& error) { end(false, error); }

// The completion handler runs while buffer_ and the counts are in place, so it can read them, and
// while connection_ is set, so a start from inside it returns false. The operation's hook comes
// after the cleanup.
void JXKURLConnection::end(bool success, const std::optional<ns::Error>& error) {
    if (completionHandler_) {
        // A copy: the handler may replace or clear itself while it runs.
        auto handler = completionHandler_;
        handler(success, error);
    }
    forgetConnection();
    if (buffer_) {
        emptyBuffer(*buffer_);
        buffer_.reset();
    }
    if (auto hook = operationCompletionHandler_) hook(success, error);
    endBackgroundTask();
}

std::unique_ptr<ns::Data> JXKURLConnection::newEmptyBufferForResponse(const std::shared_ptr<const net::URLResponse>&) {
    auto buffer = std::make_unique<ns::Data>();
    // The expected length is only a hint, and a hostile one must not reserve gigabytes.
    constexpr std::int64_t kLargestReservation = 16 * 1024 * 1024;
    // An expected 5000 reserves 5000 bytes, 1 GiB reserves 16777216, and -1 or 0 reserves nothing.
    if (expectedBytesCount_ > 0) buffer->reserve(static_cast<std::size_t>(std::min(expectedBytesCount_, kLargestReservation)));
    return buffer;
}

void JXKURLConnection::appendReceivedData(const ns::Data& data, ns::Data& buffer) {
    buffer.insert(buffer.end(), data.begin(), data.end());
}

void JXKURLConnection::emptyBuffer(ns::Data& buffer) { buffer.clear(); }
