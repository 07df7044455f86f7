#pragma once
// testing::LoopbackFeedServer: an HTTP server on 127.0.0.1 and an ephemeral port (host::LoopbackHTTPServer) for
// tests of the transport and of everything that must really go over HTTP. Routes answer a path
// (the query is ignored) with a canned answer or a fixture file; a route may require request
// headers (a request without them is answered 403, as the outlet's image servers do); every request
// is recorded and counted; a route may be held so that its requests wait until the test releases
// them (cancellation and time-out tests).
//
// Threads: the server answers on its own threads; every member may be called from any thread.
// The server listens from construction to destruction; destruction releases held requests.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/LoopbackHTTPServer.h"

namespace testing {

class LoopbackFeedServer {
public:
    // The server's answer (status, content type, body, headers, whether the length is announced)
    // and a request as it arrived (method, path, raw query, headers, body); see host::LoopbackHTTPServer.
    using Answer = host::LoopbackHTTPServer::Answer;
    using RecordedRequest = host::LoopbackHTTPServer::Request;
    using Handler = std::function<Answer(const RecordedRequest&)>;

    LoopbackFeedServer();
    ~LoopbackFeedServer();
    LoopbackFeedServer(const LoopbackFeedServer&) = delete;
    LoopbackFeedServer& operator=(const LoopbackFeedServer&) = delete;

    int port() const;
    // "http://127.0.0.1:PORT" followed by the path (which starts with "/").
    std::string url(const std::string& path = "/") const;

    // Routes (a later route of the same path replaces the earlier one). An unknown path gives 404.
    void route(const std::string& path, Answer answer);
    void routeFile(const std::string& path, const std::string& filePath, const std::string& contentType);
    void routeHandler(const std::string& path, Handler handler);
    // Requests of the path without this header value are answered 403 (still recorded and counted).
    void requireHeader(const std::string& path, const std::string& name, const std::string& value);

    // Requests of a held path wait (after being recorded) until `release`; `heldRequestCount` tells
    // how many wait now, so a test can wait for a request to arrive.
    void hold(const std::string& path);
    void release(const std::string& path);
    std::size_t heldRequestCount(const std::string& path) const;
    // Blocks (real time, bounded) until `count` requests of the path have arrived; false on time-out.
    bool waitForHits(const std::string& path, int count, double timeoutSeconds = 10) const;

    int hitCount(const std::string& path) const;
    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsForPath(const std::string& path) const;

    // A loopback port on which nothing listens (for refused connections).
    static int unusedPort();

private:
    struct State;
    std::shared_ptr<State> state_;
    std::unique_ptr<host::LoopbackHTTPServer> server_;
};

}  // namespace testing
