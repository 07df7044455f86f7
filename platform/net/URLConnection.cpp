/*
 * Drives one load through the states Idle, Starting, Loading and Ended: start queues begin, begin
 * asks the delegate, load picks a URLProtocol handler, and the handler reports back through the
 * URLProtocol callbacks. A set of active connections owns a started connection until end removes
 * it, so the entry points that may reach end first take a strong reference to themselves. Reports
 * count when they come from the current handler in the Loading state, which shuts out late calls
 * after a cancel, an end or a redirect.
 */
#include "platform/net/URLConnection.h"

#include <set>

#include "platform/foundation/Fatal.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/net/URLError.h"

namespace net {

namespace {

void requireMainThread(const char* what) {
    if (!ns::RunLoop::isMainThread()) ns::fatal("net::URLConnection", what);
}

// The loading system's hold on started connections (main thread only).
struct ActiveConnections {
    std::set<std::shared_ptr<URLConnection>> connections;

    ActiveConnections() {
        // Tests end with every load stopped, so none reports into the next test.
        ns::registerSharedInstanceReset([this] {
            // cancel erases from connections, which would invalidate a loop over the member
            // itself; old also keeps the connections alive meanwhile.
            auto old = std::move(connections);
            connections.clear();
            for (const auto& connection : old) connection->cancel();
        });
    }
};

ActiveConnections& active() {
    static ActiveConnections instance;
    return instance;
}

// Collects a load for sendAsynchronousRequest.
class BlockDelegate final : public URLConnectionDelegate {
public:
    explicit BlockDelegate(URLConnection::CompletionHandler handler) : handler_(std::move(handler)) {}

    void connectionDidReceiveResponse(URLConnection&, const std::shared_ptr<const URLResponse>& response) override {
        response_ = response;
        // A new response starts the body afresh, so bytes that followed an earlier one are not
        // mixed in.
        body_.clear();
    }
    void connectionDidReceiveData(URLConnection&, const ns::Data& data) override {
        body_.insert(body_.end(), data.begin(), data.end());
    }
    void connectionDidFinishLoading(URLConnection&) override {
        if (auto handler = std::move(handler_)) handler(response_, std::move(body_), std::nullopt);
    }
    void connectionDidFailWithError(URLConnection&, const ns::Error& error) override {
        // response_ is set if the failure came after the response, so the handler can get both a
        // response and an error.
        if (auto handler = std::move(handler_)) handler(response_, std::nullopt, error);
    }

private:
    URLConnection::CompletionHandler handler_;
    std::shared_ptr<const URLResponse> response_;
    ns::Data body_;
};

}  // namespace

std::optional<URLRequest> URLConnectionDelegate::connectionWillSendRequest(URLConnection&, const URLRequest& request,
                                                                           const std::shared_ptr<const URLResponse>&) {
    return request;
}

std::shared_ptr<URLConnection> URLConnection::connectionWithRequest(const URLRequest& request,
                                                                    std::weak_ptr<URLConnectionDelegate> delegate,
                                                                    bool startImmediately) {
    requireMainThread("connectionWithRequest off the main thread");
    auto connection = std::make_shared<URLConnection>(request, std::move(delegate));
    if (startImmediately) connection->start();
    return connection;
}

std::shared_ptr<URLConnection> URLConnection::sendAsynchronousRequest(const URLRequest& request,
                                                                      CompletionHandler handler) {
    requireMainThread("sendAsynchronousRequest off the main thread");
    auto delegate = std::make_shared<BlockDelegate>(std::move(handler));
    auto connection = std::make_shared<URLConnection>(request, delegate);
    // The connection holds its delegate weakly and nothing else owns this one; without this line
    // the adapter would be gone on return, and begin would cancel the load.
    connection->ownedDelegate_ = delegate;
    connection->start();
    return connection;
}

URLConnection::URLConnection(const URLRequest& request, std::weak_ptr<URLConnectionDelegate> delegate)
    : originalRequest_(request), currentRequest_(request), delegate_(std::move(delegate)) {}

URLConnection::~URLConnection() {
    if (protocol_) protocol_->stopLoading();
}

std::size_t URLConnection::activeConnectionCount() { return active().connections.size(); }

void URLConnection::start() {
    requireMainThread("start off the main thread");
    if (state_ != State::Idle) return;
    state_ = State::Starting;
    auto self = sharedAs<URLConnection>();
    active().connections.insert(self);
    // Deferred, so the caller has the connection in hand before the first event. If it is
    // cancelled before that pass, the block finds it gone, or begin sees Ended and returns.
    ns::RunLoop::main().perform([weak = std::weak_ptr<URLConnection>(self)] {
        if (auto connection = weak.lock()) connection->begin();
    });
}

void URLConnection::cancel() {
    if (state_ == State::Ended) return;
    auto self = sharedAs<URLConnection>();
    // Marked Ended before stopLoading, so whatever the handler reports while stopping fails
    // isCurrent. Cancelling a connection that was never started ends it too, and a later start
    // does nothing.
    state_ = State::Ended;
    if (protocol_) protocol_->stopLoading();
    end();
}

void URLConnection::end() {
    state_ = State::Ended;
    releaseProtocol();
    ownedDelegate_.reset();
    active().connections.erase(sharedAs<URLConnection>());
}

void URLConnection::releaseProtocol() {
    if (!protocol_) return;
    // The handler may be on the call stack here, as it is the one reporting to us. The empty block
    // owns it until a later pass of the run loop, so it is not destroyed inside its own method.
    ns::RunLoop::main().perform([protocol = std::move(protocol_)] {});
    protocol_.reset();
}

// Hands back a strong reference, so the delegate outlives the call made on it. On null the
// connection has already ended, and the caller must just return.
std::shared_ptr<URLConnectionDelegate> URLConnection::delegateOrCancel() {
    auto delegate = delegate_.lock();
    if (!delegate) cancel();
    return delegate;
}

void URLConnection::begin() {
    if (state_ != State::Starting) return;
    auto self = sharedAs<URLConnection>();
    auto delegate = delegateOrCancel();
    if (!delegate) return;
    auto request = delegate->connectionWillSendRequest(*this, currentRequest_, nullptr);
    if (state_ != State::Starting) return;  // cancelled by the delegate
    if (!request) {
        failWith(makeURLError(ns::kURLErrorCancelled, currentRequest_.url().absoluteString()));
        return;
    }
    state_ = State::Loading;
    load(*request);
}

void URLConnection::load(const URLRequest& request) {
    auto protocolClass = URLProtocol::classForRequest(request);
    if (!protocolClass || !protocolClass->make) {
        currentRequest_ = request;
        failWith(makeURLError(ns::kURLErrorUnsupportedURL, request.url().absoluteString()));
        return;
    }
    currentRequest_ = protocolClass->canonicalRequestForRequest ? protocolClass->canonicalRequestForRequest(request) : request;
    std::shared_ptr<URLProtocolClient> client = sharedAs<URLConnection>();
    protocol_ = protocolClass->make(currentRequest_, client);
    if (!protocol_) {
        failWith(makeURLError(ns::kURLErrorUnsupportedURL, request.url().absoluteString()));
        return;
    }
    // A handler may report, or even finish, inside startLoading, which clears protocol_; the local
    // copy keeps it alive through the call. protocol_ and the Loading state are set beforehand, or
    // isCurrent would drop such reports.
    auto protocol = protocol_;
    protocol->startLoading();
}

void URLConnection::failWith(const ns::Error& error) {
    auto self = sharedAs<URLConnection>();
    auto delegate = delegate_.lock();
    // Taken before end, which drops the block adapter; delegate_ could not be locked after that.
    // As end also precedes the report, isLoading is already false in the callback and cancel does
    // nothing there.
    auto owned = ownedDelegate_;
    if (protocol_) protocol_->stopLoading();
    end();
    if (delegate) delegate->connectionDidFailWithError(*this, error);
}

void URLConnection::URLProtocolWasRedirectedToRequest(URLProtocol& protocol, const URLRequest& request,
                                                      const std::shared_ptr<const URLResponse>& redirectResponse) {
    if (!isCurrent(protocol)) return;
    auto self = sharedAs<URLConnection>();
    auto delegate = delegateOrCancel();
    if (!delegate) return;
    auto next = delegate->connectionWillSendRequest(*this, request, redirectResponse);
    if (!isCurrent(protocol)) return;  // cancelled by the delegate
    if (!next) return;                 // refused: the handler delivers the redirect answer
    // Counted once the delegate has agreed, so a refused redirect is left out. The 16th brings the
    // count to 16 and goes on; the 17th exceeds the limit and fails the load.
    if (++redirects_ > kMaximumRedirects) {
        failWith(makeURLError(ns::kURLErrorHTTPTooManyRedirects, request.url().absoluteString()));
        return;
    }
    // The old handler is stopped and let go before load sets the next one; from here on its
    // reports fail isCurrent.
    protocol_->stopLoading();
    releaseProtocol();
    load(*next);
}

void URLConnection::URLProtocolDidReceiveResponse(URLProtocol& protocol, const std::shared_ptr<const URLResponse>& response,
                                                  URLCacheStoragePolicy) {
    if (!isCurrent(protocol)) return;
    // The delegate may cancel from within its method, which removes the active set's reference;
    // self keeps the connection alive until the return.
    auto self = sharedAs<URLConnection>();
    if (auto delegate = delegateOrCancel()) delegate->connectionDidReceiveResponse(*this, response);
}

void URLConnection::URLProtocolDidLoadData(URLProtocol& protocol, const ns::Data& data) {
    if (!isCurrent(protocol)) return;
    auto self = sharedAs<URLConnection>();
    if (auto delegate = delegateOrCancel()) delegate->connectionDidReceiveData(*this, data);
}

void URLConnection::URLProtocolDidFinishLoading(URLProtocol& protocol) {
    if (!isCurrent(protocol)) return;
    auto self = sharedAs<URLConnection>();
    auto delegate = delegate_.lock();
    auto owned = ownedDelegate_;
    end();
    if (delegate) delegate->connectionDidFinishLoading(*this);
}

// The handler has ended the load by itself here, so unlike failWith this does not call
// stopLoading.
void URLConnection::URLProtocolDidFailWithError(URLProtocol& protocol, const ns::Error& error) {
    if (!isCurrent(protocol)) return;
    auto self = sharedAs<URLConnection>();
    auto delegate = delegate_.lock();
    auto owned = ownedDelegate_;
    end();
    if (delegate) delegate->connectionDidFailWithError(*this, error);
}

}  // namespace net
