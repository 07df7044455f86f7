#pragma once
// testing::FakeURLProtocol: a URL protocol handler for tests of code that loads URLs. Once
// installed it takes every request (any scheme), so nothing reaches the network: a request whose
// URL has a canned answer gets it; any other request stays pending until the test answers it.
// It records every request it saw and counts loads in progress.
//
// Answers are delivered through the main run loop, one event per pass (response, each chunk,
// then finish or failure), so loads overlap as real ones do; `runUntilIdle` delivers them.
// A request's own longest body (URLRequest::maximumBodyLength) holds as in the http handler: a
// longer answer fails with the data-length error (-1103), before its response when its length is
// announced, else once the body grows past it.
// A pending request holds no ns::BackgroundActivity: it waits for the test.
//
// Threads: main thread only. State is process-wide and dropped by ns::resetSharedInstances()
// (which also unregisters the class); call `install()` in each test that uses it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/net/HTTPHeaders.h"
#include "platform/net/URLProtocol.h"

namespace testing {

class FakeURLProtocol final : public net::URLProtocol {
public:
    NS_CLASS_NAME(FakeURLProtocol)

    struct Answer {
        int status = 200;
        net::HTTPHeaders headers;
        std::string body;
        // When not empty, the body is delivered as these pieces instead of `body`.
        std::vector<std::string> chunks;
        // Adds "Content-Length" (unless the headers have one) so the expected length is known.
        bool announceLength = true;
        // A failure instead of a response.
        std::optional<ns::Error> error;

        static Answer text(std::string body, int status = 200, std::string contentType = "text/plain");
        static Answer data(std::string bytes, std::string contentType);
        static Answer failure(std::int64_t urlErrorCode);
    };

    // A request waiting for the test.
    class Pending {
    public:
        const net::URLRequest& request() const;
        // False once answered or stopped by its loader (cancelled).
        bool isWaiting() const;
        bool isStopped() const;
        void answer(Answer answer);

    private:
        friend class FakeURLProtocol;
        std::weak_ptr<FakeURLProtocol> protocol_;
        net::URLRequest request_;
        bool answered_ = false;
        explicit Pending(net::URLRequest request) : request_(std::move(request)) {}
    };

    // Registers the class (last, so it is asked first) and clears earlier answers and records. Also
    // switches the built-in http handler to loopback only, so that a request the fake does not get
    // (after `uninstall`) cannot leave the machine either.
    static void install();
    static void uninstall();

    // Canned answers, looked up by the request URL's absolute text, then by the longest prefix.
    static void respond(const std::string& url, Answer answer);
    static void respondToPrefix(const std::string& prefix, Answer answer);
    // Computes the answer from the request (asked after exact and prefix answers); nullopt: pending.
    static void respondWith(std::function<std::optional<Answer>(const net::URLRequest&)> responder);

    // Requests waiting for an answer, oldest first (answered or stopped ones are dropped).
    static std::vector<std::shared_ptr<Pending>> pendingRequests();
    // Answers the oldest waiting request for the URL; false when none waits.
    static bool answerPending(const std::string& url, Answer answer);

    // Every request seen, in the order loads started.
    static std::vector<net::URLRequest> requests();
    static int requestCount(const std::string& url);
    static int totalRequestCount();
    // Loads started and not yet finished, failed or stopped; the highest such number so far.
    static int loadsInProgress();
    static int maximumLoadsInProgress();
    static int stoppedLoadCount();

    static bool canInitWithRequest(const net::URLRequest& request);
    static net::URLRequest canonicalRequestForRequest(const net::URLRequest& request) { return request; }

    FakeURLProtocol(net::URLRequest request, std::weak_ptr<net::URLProtocolClient> client);
    ~FakeURLProtocol() override;
    void startLoading() override;
    void stopLoading() override;

private:
    using Steps = std::vector<std::function<void(FakeURLProtocol&)>>;
    void deliver(Answer answer);
    static void scheduleStep(std::weak_ptr<FakeURLProtocol> weak, std::shared_ptr<const Steps> steps, std::size_t index);
    void finishLoad();

    bool loading_ = false;
    bool stopped_ = false;
    std::shared_ptr<Pending> pending_;
};

}  // namespace testing
