#pragma once
// net::URLConnection: one asynchronous load of the URL loading system, reporting to a delegate or
// to a completion block on the main run loop.
//
// Kept from the original: the delegate is asked about the request before it is first sent
// (redirect response nil) and about every redirect (returning nullopt refuses a redirect, and the
// redirect answer is then delivered as the response); then response, data, and finish or failure;
// `cancel` stops the load and nothing is reported after it; a connection loads once; the
// loading system keeps a started connection alive until it ends; at most 16 redirects (-1007).
// Differs: the delegate is held weakly (its owner keeps the connection and cancels it when it goes
// away; a load whose delegate is gone is cancelled); refusing the first request ends the load with
// the cancelled error (-999); connections load on the main run loop only. Left out: synchronous
// loads, run-loop modes, authentication, upload progress, cache callbacks.
//
// Threads: made, started and cancelled on the main thread (elsewhere fails loudly); every delegate
// call and the completion block run on the main thread. Byte counts are 64-bit.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/net/URLProtocol.h"
#include "platform/net/URLRequest.h"
#include "platform/net/URLResponse.h"

namespace net {

class URLConnection;

// Every method is optional.
class URLConnectionDelegate {
public:
    virtual ~URLConnectionDelegate() = default;
    // The request to send (the given one by default); nullopt refuses it.
    virtual std::optional<URLRequest> connectionWillSendRequest(URLConnection& connection, const URLRequest& request,
                                                                const std::shared_ptr<const URLResponse>& redirectResponse);
    virtual void connectionDidReceiveResponse(URLConnection&, const std::shared_ptr<const URLResponse>&) {}
    virtual void connectionDidReceiveData(URLConnection&, const ns::Data&) {}
    virtual void connectionDidFinishLoading(URLConnection&) {}
    virtual void connectionDidFailWithError(URLConnection&, const ns::Error&) {}
};

class URLConnection final : public ns::Object, public URLProtocolClient {
public:
    NS_CLASS_NAME(NSURLConnection)
    // (response or nil, body or nil, error or nil): the body on success, the error on failure.
    using CompletionHandler = std::function<void(std::shared_ptr<const URLResponse>, std::optional<ns::Data>,
                                                 std::optional<ns::Error>)>;

    // A connection for the request; started at once unless `startImmediately` is false.
    static std::shared_ptr<URLConnection> connectionWithRequest(const URLRequest& request,
                                                                std::weak_ptr<URLConnectionDelegate> delegate,
                                                                bool startImmediately = true);
    // Loads the request and calls `handler` once on the main thread (the returned connection may
    // be ignored; cancelling it means the handler is never called).
    static std::shared_ptr<URLConnection> sendAsynchronousRequest(const URLRequest& request, CompletionHandler handler);

    URLConnection(const URLRequest& request, std::weak_ptr<URLConnectionDelegate> delegate);
    ~URLConnection() override;

    // Begins the load (its events start on a later pass of the main run loop). Does nothing when
    // the connection was started before.
    void start();
    // Stops the load; no delegate method is called afterwards. Does nothing once it has ended.
    void cancel();

    const URLRequest& originalRequest() const { return originalRequest_; }
    const URLRequest& currentRequest() const { return currentRequest_; }
    bool isLoading() const { return state_ == State::Starting || state_ == State::Loading; }

    // Connections started and not ended (main thread).
    static std::size_t activeConnectionCount();

    // URLProtocolClient (called by the handler of the current load).
    void URLProtocolWasRedirectedToRequest(URLProtocol& protocol, const URLRequest& request,
                                           const std::shared_ptr<const URLResponse>& redirectResponse) override;
    void URLProtocolDidReceiveResponse(URLProtocol& protocol, const std::shared_ptr<const URLResponse>& response,
                                       URLCacheStoragePolicy policy) override;
    void URLProtocolDidLoadData(URLProtocol& protocol, const ns::Data& data) override;
    void URLProtocolDidFinishLoading(URLProtocol& protocol) override;
    void URLProtocolDidFailWithError(URLProtocol& protocol, const ns::Error& error) override;

    static constexpr int kMaximumRedirects = 16;

private:
    enum class State { Idle, Starting, Loading, Ended };

    void begin();
    void load(const URLRequest& request);
    void end();
    void failWith(const ns::Error& error);
    // The delegate, or nil after cancelling the load because it is gone.
    std::shared_ptr<URLConnectionDelegate> delegateOrCancel();
    bool isCurrent(const URLProtocol& protocol) const { return protocol_.get() == &protocol && state_ == State::Loading; }
    // Drops the handler after the call that reports to us has returned.
    void releaseProtocol();

    URLRequest originalRequest_;
    URLRequest currentRequest_;
    std::weak_ptr<URLConnectionDelegate> delegate_;
    std::shared_ptr<URLConnectionDelegate> ownedDelegate_;  // the block adapter of sendAsynchronousRequest
    std::shared_ptr<URLProtocol> protocol_;
    State state_ = State::Idle;
    int redirects_ = 0;
};

}  // namespace net
