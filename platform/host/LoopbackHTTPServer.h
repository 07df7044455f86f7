#pragma once
// host::LoopbackHTTPServer: an HTTP server on 127.0.0.1 and a port the system picks (cpp-httplib),
// answering every request through one handler. The program's demo feeds and the test support's
// feed server stand on it; what a request is answered with is theirs.
//
// Requests are answered one per connection (no keep-alive), so stopping never waits for an idle
// connection kept for a next request. A client slow to send its request or to take the answer
// is waited for up to 60 s (a client's own idle time-out), so only the client gives up on a slow
// exchange; a connection that sends nothing holds a thread, and stopping, as long. Up to 32
// requests are answered at once. An answer may be sent without a length (chunked), as some
// servers do.
//
// Threads: the handler runs on the server's own threads, possibly several at once; it must be
// thread-safe. The server listens from construction to destruction; the destructor stops it and
// waits for its threads (a handler still running is waited for, so it must not block forever).
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/HTTPHeaders.h"

namespace host {

class LoopbackHTTPServer {
public:
    struct Request {
        std::string method;
        std::string path;
        std::string query;  // the raw query, without "?"
        net::HTTPHeaders headers;
        std::string body;

        // The value of a query parameter, percent escapes and "+" decoded; nullopt when absent.
        // A parameter given twice answers its first value.
        std::optional<std::string> queryValue(std::string_view name) const;
    };
    struct Answer {
        int status = 200;
        std::string contentType = "text/plain";
        std::string body;
        net::HTTPHeaders headers;
        // false: sent with a transfer-encoding of "chunked", so the answer has no content length.
        bool announceLength = true;
        // A body sent from shared storage in pieces instead of `body` (large answers are then
        // neither copied nor held twice); chunked when `announceLength` is false.
        std::shared_ptr<const std::string> sharedBody;
        // Announces the whole length but closes the connection after this many bytes of the body,
        // as a server that breaks off does.
        std::optional<std::size_t> truncateAfter;
        // More than 0: the body goes out chunked, `dripBytes` at a time with this many seconds
        // between pieces, as a server too slow to finish sends it (ended early when the client
        // goes away or the server stops).
        double dripInterval = 0;
        std::size_t dripBytes = 1;
        // More than 0: seconds the server waits before the answer's first byte, as a server slow
        // to start answering does (cut short when the server stops).
        double delay = 0;

        static Answer text(std::string body, int status = 200, std::string contentType = "text/plain");
    };
    using Handler = std::function<Answer(const Request&)>;
    // A certificate and its private key, in PEM, for a server that speaks https.
    struct TLSIdentity {
        std::string certificatePEM;
        std::string privateKeyPEM;
    };

    // Binds and starts listening; throws std::runtime_error when no loopback port can be bound (or
    // the TLS identity does not read). With an identity the server speaks https only.
    explicit LoopbackHTTPServer(Handler handler);
    LoopbackHTTPServer(Handler handler, const std::optional<TLSIdentity>& tls);
    ~LoopbackHTTPServer();
    LoopbackHTTPServer(const LoopbackHTTPServer&) = delete;
    LoopbackHTTPServer& operator=(const LoopbackHTTPServer&) = delete;

    int port() const;
    // "http://127.0.0.1:PORT" (https for a TLS server) followed by the path (which starts with "/").
    std::string url(const std::string& path = "/") const;

private:
    struct State;
    std::unique_ptr<State> state_;
    bool https_ = false;
};

}  // namespace host
