#pragma once
// host::DemoServer: the demo feeds on a loopback server, with every host name sent to it. While it
// lives, each http and https load of the process goes to 127.0.0.1 and the server's port (the URL
// and its "Host" header unchanged) and nothing else may be reached, so the application runs on its
// own feed addresses without the network. Port 443 goes to a second server of the same feeds that
// speaks https with a certificate made for the demo (DemoCertificate), which the process trusts
// while the demo server lives; certificates are still checked.
//
// The server keeps a record of the requests it answers only once asked to (`recordRequests`, as
// tests do); the program never asks, so however long it runs the server holds nothing per request.
//
// Threads: made and destroyed on the main thread, before loads start and after they ended; the
// record of requests may be started and read from any thread.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/host/DemoFeeds.h"
#include "platform/host/DemoTurns.h"
#include "platform/host/LoopbackHTTPServer.h"

namespace host {

class DemoServer {
public:
    // The folder of the demo feeds: "demo-feeds" beside the main bundle's folder.
    static std::string defaultFeedsFolder();
    // Reads the feeds (see DemoFeeds) and starts serving them; an error when they cannot be read.
    static ns::Result<std::unique_ptr<DemoServer>> start(const std::string& feedsFolder);

    // `turns` (may be nil) answers before the feeds' routes.
    explicit DemoServer(std::shared_ptr<const DemoFeeds> feeds, std::shared_ptr<DemoTurns> turns = nullptr);
    // Stops serving and puts back the host mappings and the loopback-only mode it found.
    ~DemoServer();
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    int port() const { return server_->port(); }
    // The https server's port; 0 when no certificate could be made (https hosts then fail).
    int httpsPort() const { return tlsServer_ ? tlsServer_->port() : 0; }
    // A request answered and the status it got.
    struct Served {
        LoopbackHTTPServer::Request request;
        int status = 0;
    };
    // From now on every request answered is kept, with its headers and body, until the server ends.
    void recordRequests();
    // The requests answered since `recordRequests`, in order; empty when it was never called.
    std::vector<Served> served() const;
    // From now on every request of `path` (either server) whose query has each of `query`'s
    // parameters with that value gets `answer` instead of the feeds': a test's hostile answer on
    // one feed. The first such replacement that matches wins. Thread-safe.
    void answerPathWith(const std::string& path, const std::map<std::string, std::string>& query,
                        LoopbackHTTPServer::Answer answer);
    // Ends every such replacement: the feeds answer again.
    void answerFeedsAgain();

private:
    std::shared_ptr<const DemoFeeds> feeds_;
    std::shared_ptr<DemoTurns> turns_;
    mutable std::mutex mutex_;
    bool recording_ = false;
    std::vector<Served> served_;
    struct Replacement {
        std::string path;
        std::map<std::string, std::string> query;
        LoopbackHTTPServer::Answer answer;
    };
    std::vector<Replacement> replaced_;
    std::unique_ptr<LoopbackHTTPServer> server_;
    std::unique_ptr<LoopbackHTTPServer> tlsServer_;
    std::string previousCACertificates_;
    bool previousLoopbackOnly_ = false;
};

}  // namespace host
