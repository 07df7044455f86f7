#include "platform/net/CurlTransport.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "testing/LoopbackFeedServer.h"

namespace curl_transport_tests {
namespace {

using net::detail::CurlTransferRequest;
using net::detail::CurlTransport;
using testing::LoopbackFeedServer;

// Records a transfer's events as the transport thread delivers them.
class Recorder final : public net::detail::CurlTransferObserver {
public:
    void transferDidReceiveHeaders(int statusCode, net::HTTPHeaders headers) override {
        std::lock_guard lock(mutex_);
        status = statusCode;
        responseHeaders = std::move(headers);
        ++events;
    }
    void transferDidReceiveData(ns::Data chunk) override {
        std::lock_guard lock(mutex_);
        body.append(chunk.begin(), chunk.end());
        ++events;
    }
    void transferDidComplete(std::optional<ns::Error> failure) override {
        std::lock_guard lock(mutex_);
        error = std::move(failure);
        completed = true;
        ++events;
        done_.notify_all();
    }
    bool waitForCompletion(double seconds = 10) {
        std::unique_lock lock(mutex_);
        return done_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return completed; });
    }
    std::int64_t errorCode() const { return error ? error->code() : 0; }

    int status = 0;
    net::HTTPHeaders responseHeaders;
    std::string body;
    std::optional<ns::Error> error;
    bool completed = false;
    int events = 0;

private:
    std::mutex mutex_;
    std::condition_variable done_;
};

CurlTransferRequest requestFor(std::string url) {
    CurlTransferRequest request;
    request.url = std::move(url);
    request.loopbackOnly = true;
    return request;
}

std::shared_ptr<Recorder> run(CurlTransferRequest request) {
    auto recorder = std::make_shared<Recorder>();
    CurlTransport::shared().start(std::move(request), recorder);
    EXPECT_TRUE(recorder->waitForCompletion());
    return recorder;
}

TEST(CurlTransport, DeliversStatusHeadersAndBodyAndSendsRequestHeadersAndBody) {
    LoopbackFeedServer server;
    LoopbackFeedServer::Answer answer;
    answer.status = 201;
    answer.body = "created";
    answer.headers.set("X-Answer", "42");
    server.route("/items", answer);

    auto request = requestFor(server.url("/items?a=1"));
    request.method = "POST";
    request.headers.set("Referer", "iphone.example.it");
    request.body = ns::Data{'x', '=', '1'};
    auto recorder = run(request);

    EXPECT_FALSE(recorder->error);
    EXPECT_EQ(recorder->status, 201);
    EXPECT_EQ(recorder->responseHeaders.value("x-answer"), "42");
    EXPECT_EQ(recorder->body, "created");
    auto seen = server.requestsForPath("/items");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].query, "a=1");
    EXPECT_EQ(seen[0].body, "x=1");
    EXPECT_EQ(seen[0].headers.value("Referer"), "iphone.example.it");
}

TEST(CurlTransport, AnErrorStatusIsAnAnswerNotAFailure) {
    LoopbackFeedServer server;
    auto recorder = run(requestFor(server.url("/missing")));
    EXPECT_FALSE(recorder->error);
    EXPECT_EQ(recorder->status, 404);
}

TEST(CurlTransport, FailuresMapToURLErrorCodes) {
    LoopbackFeedServer server;
    LoopbackFeedServer::Answer big;
    big.body = std::string(4000, 'a');
    server.route("/big", big);
    big.announceLength = false;
    server.route("/big-chunked", big);
    server.hold("/stalled");

    struct Case {
        const char* name;
        CurlTransferRequest request;
        std::int64_t code;
    };
    auto capped = [&](const char* path) {
        auto request = requestFor(server.url(path));
        request.maximumBodyLength = 1000;
        return request;
    };
    auto stalled = requestFor(server.url("/stalled"));
    stalled.timeoutInterval = 0.2;
    const Case cases[] = {
        {"refused", requestFor("http://127.0.0.1:" + std::to_string(LoopbackFeedServer::unusedPort()) + "/"),
         ns::kURLErrorCannotConnectToHost},
        {"announced length over the cap", capped("/big"), ns::kURLErrorDataLengthExceedsMaximum},
        {"chunked body over the cap", capped("/big-chunked"), ns::kURLErrorDataLengthExceedsMaximum},
        {"no answer within the interval", stalled, ns::kURLErrorTimedOut},
        {"an address that is not loopback", requestFor("http://192.0.2.1/"), ns::kURLErrorNotConnectedToInternet},
        {"a scheme that is not http", requestFor("ftp://127.0.0.1/"), ns::kURLErrorUnsupportedURL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto recorder = run(c.request);
        ASSERT_TRUE(recorder->error);
        EXPECT_EQ(recorder->error->domain(), ns::kURLErrorDomain);
        EXPECT_EQ(recorder->errorCode(), c.code);
        EXPECT_EQ(recorder->error->userInfo().at(ns::kURLErrorFailingURLStringErrorKey), ns::Value(c.request.url));
    }
    server.release("/stalled");
}

TEST(CurlTransport, TransportFailuresMapToThePlatformsCodes) {
    struct Case {
        CURLcode curl;
        std::int64_t code;
    };
    const Case cases[] = {
        {CURLE_COULDNT_RESOLVE_HOST, ns::kURLErrorCannotFindHost},
        {CURLE_PEER_FAILED_VERIFICATION, ns::kURLErrorSecureConnectionFailed},
        {CURLE_SSL_CONNECT_ERROR, ns::kURLErrorSecureConnectionFailed},
        {CURLE_TOO_MANY_REDIRECTS, ns::kURLErrorHTTPTooManyRedirects},
        // What libcurl answers to a header line longer than it takes.
        {CURLE_OUT_OF_MEMORY, ns::kURLErrorBadServerResponse},
        {CURLE_OPERATION_TIMEDOUT, ns::kURLErrorTimedOut},
        {CURLE_FAILED_INIT, ns::kURLErrorUnknown},
    };
    for (const auto& c : cases) EXPECT_EQ(net::detail::urlErrorCodeForCurlCode(c.curl), c.code) << curl_easy_strerror(c.curl);
}

TEST(CurlTransport, NoEventFollowsCancel) {
    LoopbackFeedServer server;
    LoopbackFeedServer::Answer answer;
    answer.body = "late";
    server.route("/slow", answer);
    server.hold("/slow");

    auto recorder = std::make_shared<Recorder>();
    auto id = CurlTransport::shared().start(requestFor(server.url("/slow")), recorder);
    ASSERT_TRUE(server.waitForHits("/slow", 1));
    CurlTransport::shared().cancel(id);
    server.release("/slow");

    // A second transfer on the same thread completing shows the cancelled one was dropped.
    auto after = run(requestFor(server.url("/slow")));
    EXPECT_EQ(after->body, "late");
    EXPECT_EQ(recorder->events, 0);
}

}  // namespace
}  // namespace curl_transport_tests
