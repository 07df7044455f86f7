#pragma once
// net::detail::CurlTransport: the HTTP transfers of the built-in http/https handler, run by one
// libcurl multi handle on a thread of its own. Private to platform/net (HTTPURLProtocol uses it).
//
// Contract: `start` and `cancel` may be called from any thread. A transfer's observer is called on
// the transport thread, in order: at most one `transferDidReceiveHeaders`, any number of
// `transferDidReceiveData`, then exactly one `transferDidComplete` - unless the transfer is
// cancelled: once `cancel` has returned, no observer call of that transfer is running or will begin.
// Redirects are not followed (the URL loading system decides about them). A request whose reused
// connection is dropped before any byte of its answer came is sent again on a fresh connection
// (libcurl's own retry); an answer whose connection closes inside its head fails as a lost
// connection.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/net/HTTPHeaders.h"

namespace net::detail {

struct CurlTransferRequest {
    std::string url;
    std::string method = "GET";
    HTTPHeaders headers;
    ns::Data body;
    // Seconds without any progress (connecting, sending or receiving) before the transfer fails
    // with the timed-out error; 0 or less means no limit.
    double timeoutInterval = 60;
    // Seconds from the start to the end of the transfer, at most; 0 or less means no deadline.
    double resourceTimeoutInterval = 0;
    // From the first byte of the answer on, fewer bytes a second than this, on average over
    // `minimumSpeedInterval` (or `timeoutInterval` when shorter), time the transfer out; 0 means any
    // speed. Waiting for the answer counts against `timeoutInterval` only.
    std::int64_t minimumBytesPerSecond = 0;
    double minimumSpeedInterval = 15;
    // A body longer than this (announced or received) fails with the data-length error.
    std::int64_t maximumBodyLength = INT64_MAX;
    // libcurl's connect-to entries, "HOST:PORT:ADDRESS:PORT" (empty HOST or PORT match any).
    std::vector<std::string> connectTo;
    // Refuse to open a socket to any address but a loopback one.
    bool loopbackOnly = false;
    // PEM certificates trusted besides the system's certificate bundle.
    std::string additionalCACertificates;
};

class CurlTransferObserver {
public:
    virtual ~CurlTransferObserver() = default;
    virtual void transferDidReceiveHeaders(int statusCode, HTTPHeaders headers) = 0;
    virtual void transferDidReceiveData(ns::Data chunk) = 0;
    // nullopt: the whole body arrived; otherwise an NSURLErrorDomain error.
    virtual void transferDidComplete(std::optional<ns::Error> error) = 0;
    // Bytes of the body handed to the observer and not yet taken by its consumer (any thread). While
    // they reach kMaximumUndeliveredBytes the transfer pauses, so a body arriving faster than it is
    // consumed waits in the socket instead of piling up in memory; the consumer calls
    // CurlTransport::resumeDelivery once it has caught up.
    virtual std::int64_t undeliveredBytes() const { return 0; }
};

class CurlTransport {
public:
    using TransferID = std::uint64_t;

    // The process-wide transport; its thread starts on first use and is joined at exit.
    static CurlTransport& shared();

    TransferID start(CurlTransferRequest request, std::shared_ptr<CurlTransferObserver> observer);
    void cancel(TransferID transfer);
    // Paused transfers whose observers have caught up go on (any thread).
    void resumeDelivery();
    static constexpr std::int64_t kMaximumUndeliveredBytes = 4 * 1024 * 1024;
    // Transfers started and not yet completed or cancelled (for tests and diagnostics).
    std::size_t activeTransferCount() const;

    ~CurlTransport();
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

private:
    CurlTransport();
    struct State;
    std::unique_ptr<State> state_;
};

// The NSURLErrorDomain code for a libcurl result code (CURLcode).
std::int64_t urlErrorCodeForCurlCode(int curlCode);

}  // namespace net::detail
