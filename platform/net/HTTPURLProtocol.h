#pragma once
// net::HTTPURLProtocol: the built-in handler of "http" and "https" URLs, on libcurl. Transfers run
// on the transport thread (CurlTransport); their events come back through the main run loop.
//
// Kept from the original: a 3xx answer with a "Location" is reported to the client as a redirect
// (301, 302 and 303 turn a POST into a GET without body; 303 always asks with GET; 307 and 308
// keep method and body); the request's time-out is the longest time without progress; transport
// failures are NSURLErrorDomain errors (-1001 timed out, -1003 host not found, -1004 cannot
// connect, -1005 connection lost, -1103 body too long, -1200 secure connection failed, ...).
// Differs: no URL cache, no cookies, no content decoding (no "Accept-Encoding" is sent); what the
// loading system caps: the body length (the request's own, else `setMaximumBodyLength`, 256 MiB by
// default), the whole load's duration (the time-out unless the request sets a deadline of its own)
// and the answer's slowest speed from its first byte on (URLRequest); a header line longer than
// the transport takes is a bad server response. No transport library's own text reaches an error.
// Added for this platform: host mappings (libcurl's connect-to), so that a host name can be sent
// to another address (a loopback feed server) without changing the URL or the "Host" header; and
// a loopback-only mode that refuses every address but 127.0.0.0/8 and ::1 (tests switch it on so
// that nothing leaves the machine; a refused request fails with -1009 before any name lookup).
//
// Threads: start and stop on the main thread; events on the main thread. Every transfer in flight
// holds a ns::BackgroundActivity until its last event is delivered or the load is stopped. The
// configuration calls are thread-safe and apply to loads started afterwards;
// ns::resetSharedInstances() clears the host mappings, the body cap, the added certificates and the
// cancelling of loads (not the loopback switch).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/BackgroundActivity.h"
#include "platform/net/URLProtocol.h"

namespace net {

namespace detail { class HTTPTransferObserver; }

class HTTPURLProtocol final : public URLProtocol {
public:
    NS_CLASS_NAME(HTTPURLProtocol)

    // Sends host `host` (empty: any host) and port `port` (0: any port) to `address`:`addressPort`.
    struct HostMapping {
        std::string host;
        int port = 0;
        std::string address;
        int addressPort = 0;
        bool operator==(const HostMapping&) const = default;
    };

    static constexpr std::int64_t kDefaultMaximumBodyLength = 256ll * 1024 * 1024;

    static bool canInitWithRequest(const URLRequest& request);
    static URLRequest canonicalRequestForRequest(const URLRequest& request) { return request; }

    HTTPURLProtocol(URLRequest request, std::weak_ptr<URLProtocolClient> client);
    ~HTTPURLProtocol() override;

    void startLoading() override;
    void stopLoading() override;
    // While set (as the process ends), every load in flight ends at once with the cancelled error
    // (-999), and so does every load that starts, before it connects: nothing waits for transfers
    // that may go on for hours, nor for those a client asks for next, and the clients let go of
    // what they held for them. A load in flight whose request is waited for at exit goes on (its
    // client stops it when the end's wait is over). Main thread.
    static void setCancelsLoads(bool cancels);

    // "HOST:PORT:ADDRESS:PORT" as libcurl's connect-to writes it (HOST and PORT may be empty);
    // nullopt when the text is not of that shape.
    static std::optional<HostMapping> parseHostMapping(std::string_view text);
    static void setHostMappings(std::vector<HostMapping> mappings);
    static void addHostMapping(HostMapping mapping);
    static std::vector<HostMapping> hostMappings();
    static void setMaximumBodyLength(std::int64_t bytes);
    static std::int64_t maximumBodyLength();
    static void setLoopbackOnly(bool loopbackOnly);
    static bool isLoopbackOnly();
    // Certificates (PEM, one or more) trusted for https besides the system's, as curl's --cacert
    // file; empty: the system's only. Certificate and host checks stay on either way.
    static void setAdditionalCACertificates(std::string pem);
    static std::string additionalCACertificates();

private:
    friend class detail::HTTPTransferObserver;

    void handleHeaders(int statusCode, HTTPHeaders headers);
    void handleData(ns::Data chunk);
    void handleCompletion(std::optional<ns::Error> error);
    void fail(const ns::Error& error);
    // The load is over: its activity ends and setCancelsLoads no longer sees it.
    void finish();
    // The request a redirect answer leads to, nullopt when it is no redirect.
    std::optional<URLRequest> redirectRequest(int statusCode, const HTTPHeaders& headers) const;

    std::uint64_t transfer_ = 0;
    bool started_ = false;
    bool stopped_ = false;
    ns::BackgroundActivity activity_;
    std::shared_ptr<const HTTPURLResponse> response_;
    // A redirect answer's body is kept until the client decides about the redirect.
    std::optional<URLRequest> redirect_;
    ns::Data redirectBody_;
};

}  // namespace net
