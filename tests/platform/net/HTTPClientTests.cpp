/*
 * Checks how the HTTP client builds requests from a base address and parameters, and how its
 * queued operations report success, failure, cancellation and progress. A test enqueues an
 * operation whose blocks write to an outcome, turns the main loop until the work is idle, then
 * reads the outcome. Answers come from a loopback server or, once the fake protocol is installed,
 * from that fake, which can split an answer into chunks or leave requests pending until the test
 * answers them. Outcomes are written through references, so they must outlive the operations they
 * belong to.
 */
#include "platform/net/HTTPClient.h"

#include <gtest/gtest.h>

#include "platform/net/NetworkActivityIndicatorManager.h"
#include "testing/FakeURLProtocol.h"
#include "testing/LoopbackFeedServer.h"
#include "testing/MainLoop.h"
#include "tests/platform/net/NetTestSupport.h"

namespace http_client_tests {
namespace {

using net::HTTPClient;
using net::HTTPRequestOperation;
using nettest::url;
using testing::FakeURLProtocol;
using testing::LoopbackFeedServer;

// What an operation's blocks reported.
struct Outcome {
    // Counts, not flags, so that a block run twice, or both blocks run for one operation, shows
    // up.
    int successes = 0;
    int failures = 0;
    std::string body;
    std::optional<ns::Error> error;

    // The block keeps a pointer to this outcome, which must therefore stay in place and alive
    // until the operation's blocks have run.
    HTTPRequestOperation::Success success() {
        return [this](HTTPRequestOperation&, const ns::Data& data) {
            ++successes;
            body.assign(data.begin(), data.end());
        };
    }
    HTTPRequestOperation::Failure failure() {
        return [this](HTTPRequestOperation&, const ns::Error& e) {
            ++failures;
            error = e;
        };
    }
};

class HTTPClientTest : public nettest::NetTest {
protected:
    // Builds a GET relative to the client's base and queues it with the outcome's blocks. The
    // operation is returned so that a test can cancel it, watch it or add a progress block before
    // turning the main loop.
    std::shared_ptr<HTTPRequestOperation> enqueue(HTTPClient& client, const std::string& path, Outcome& outcome,
                                                  const ns::Value::Dictionary& parameters = {}) {
        auto request = client.requestWithMethod("GET", path, parameters);
        EXPECT_TRUE(request);
        auto operation = client.HTTPRequestOperationWithRequest(*request, outcome.success(), outcome.failure());
        client.enqueueHTTPRequestOperation(operation);
        return operation;
    }
    LoopbackFeedServer server_;
};

TEST_F(HTTPClientTest, BuildsRequestsRelativeToTheBaseURL) {
    HTTPClient client(url("http://feeds.example.test/xml/"));
    client.setDefaultHeader("X-Client", "kpl");

    auto get = client.requestWithMethod("GET", "articles/", {{"step", 20}, {"s", "0"}, {"q", "a b"}});
    ASSERT_TRUE(get);
    // Parameters come out sorted by name, whatever order they were given in: step, s, q becomes q,
    // s, step. The number 20 and the string "0" are written alike, and the space becomes %20.
    EXPECT_EQ(get->url().absoluteString(), "http://feeds.example.test/xml/articles/?q=a%20b&s=0&step=20");
    EXPECT_EQ(get->httpMethod(), "GET");
    EXPECT_EQ(get->valueForHTTPHeaderField("X-Client"), "kpl");
    EXPECT_TRUE(get->httpBody().empty());

    // Brackets, from a person's text or from the dictionary form, are escaped, so the address reads.
    auto brackets =
        client.requestWithMethod("GET", "articles/", {{"q", "Ferri [Juve]"}, {"m", ns::Value::Dictionary{{"a", 1}}}});
    ASSERT_TRUE(brackets);
    // The nested dictionary under m takes the form m[a]=1 before escaping, so its brackets end up
    // as %5B and %5D just like those in the text of q.
    EXPECT_EQ(brackets->url().absoluteString(), "http://feeds.example.test/xml/articles/?m%5Ba%5D=1&q=Ferri%20%5BJuve%5D");

    auto noParameters = client.requestWithMethod("GET", "live/v1/");
    EXPECT_EQ(noParameters->url().absoluteString(), "http://feeds.example.test/xml/live/v1/");
    // The path already has a query, so the parameter is joined to it with & and not with a second
    // question mark.
    auto withQuery = client.requestWithMethod("GET", "update/?taga=x", {{"t", 1}});
    EXPECT_EQ(withQuery->url().absoluteString(), "http://feeds.example.test/xml/update/?taga=x&t=1");
    // A full address replaces the base instead of being appended to it.
    auto absolute = client.requestWithMethod("GET", "http://other.example.test/page");
    EXPECT_EQ(absolute->url().absoluteString(), "http://other.example.test/page");

    // For a POST the same kind of parameters go to the body, sorted as in a query, and the address
    // stays without one.
    auto post = client.requestWithMethod("POST", "form/", {{"b", "2"}, {"a", "1"}});
    EXPECT_EQ(post->url().absoluteString(), "http://feeds.example.test/xml/form/");
    EXPECT_EQ(std::string(post->httpBody().begin(), post->httpBody().end()), "a=1&b=2");
    EXPECT_EQ(post->valueForHTTPHeaderField("content-type"), "application/x-www-form-urlencoded; charset=utf-8");

    // Unescaped spaces in the path make no valid address, so the result is empty and callers have
    // to check it.
    EXPECT_FALSE(client.requestWithMethod("GET", "bad path with spaces"));
}

TEST_F(HTTPClientTest, SuccessNeedsAStatusIn200To299AndOtherwiseFailsInTheClientDomain) {
    server_.route("/xml/ok", LoopbackFeedServer::Answer::text("<kpl/>"));
    server_.route("/xml/error", LoopbackFeedServer::Answer::text("oops", 500));
    HTTPClient client(url(server_.url("/xml/")));

    struct Case {
        std::string path;
        const char* domain;  // nullptr: success
        std::int64_t code;
        int status;
        std::string says;  // the error's text, a sentence a person reads
    };
    // "missing" has no route on the server, which gives the 404; "error" is a routed answer with
    // status 500.
    const Case cases[] = {
        {"ok", nullptr, 0, 200, ""},
        {"missing", net::kHTTPClientErrorDomain, ns::kURLErrorBadServerResponse, 404,
         "The server answered with status 404 (not found) instead of what was asked for."},
        {"error", net::kHTTPClientErrorDomain, ns::kURLErrorBadServerResponse, 500,
         "The server answered with status 500 (internal server error) instead of what was asked for."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Outcome outcome;
        auto operation = enqueue(client, c.path, outcome);
        ASSERT_TRUE(runUntilIdle());
        EXPECT_TRUE(operation->isFinished());
        // An ASSERT, as the status is read through this response on the next line. It is there for
        // failed statuses too.
        ASSERT_TRUE(operation->response());
        EXPECT_EQ(operation->response()->statusCode(), c.status);
        if (!c.domain) {
            EXPECT_EQ(outcome.successes, 1);
            EXPECT_EQ(outcome.failures, 0);
            EXPECT_EQ(outcome.body, "<kpl/>");
        } else {
            EXPECT_EQ(outcome.successes, 0);
            ASSERT_EQ(outcome.failures, 1);
            EXPECT_EQ(outcome.error->domain(), c.domain);
            EXPECT_EQ(outcome.error->code(), c.code);
            // Both failed statuses share one error code, so the status in the user info is what
            // tells 404 from 500.
            EXPECT_EQ(outcome.error->userInfo().at(net::kHTTPStatusCodeErrorKey), ns::Value(c.status));
            EXPECT_EQ(outcome.error->localizedDescription(), c.says);
        }
    }

    // Without any answer there is no status to judge: the transport's error comes through in its
    // own domain, not the client's.
    HTTPClient refused(url("http://127.0.0.1:" + std::to_string(LoopbackFeedServer::unusedPort()) + "/xml/"));
    Outcome outcome;
    enqueue(refused, "articles/", outcome);
    ASSERT_TRUE(runUntilIdle());
    ASSERT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.error->domain(), ns::kURLErrorDomain);
    EXPECT_EQ(outcome.error->code(), ns::kURLErrorCannotConnectToHost);
}

TEST_F(HTTPClientTest, CancelGivesTheFailureBlockMinus999AndNeverTheSuccessBlock) {
    server_.route("/xml/slow", LoopbackFeedServer::Answer::text("late"));
    server_.route("/xml/fast", LoopbackFeedServer::Answer::text("fast"));
    HTTPClient client(url(server_.url("/xml/")));

    // While loading.
    server_.hold("/xml/slow");
    Outcome loading;
    auto operation = enqueue(client, "slow", loading);
    // Waits until the server holds the request, so that the cancel meets a load in progress.
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return server_.heldRequestCount("/xml/slow") == 1; }));
    // Before the release, so the answer cannot win the race and turn this into a success.
    operation->cancel();
    server_.release("/xml/slow");
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(loading.successes, 0);
    ASSERT_EQ(loading.failures, 1);
    EXPECT_TRUE(loading.error->isCancellation());
    EXPECT_TRUE(operation->isFinished());

    // Before it started.
    client.operationQueue()->setSuspended(true);
    Outcome waiting;
    auto queued = enqueue(client, "fast", waiting);
    queued->cancel();
    client.operationQueue()->setSuspended(false);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(waiting.successes, 0);
    ASSERT_EQ(waiting.failures, 1);
    EXPECT_TRUE(waiting.error->isCancellation());
    // No request reached the server, so the operation was cancelled before loading. This has to be
    // checked here: the same path is loaded again below.
    EXPECT_EQ(server_.hitCount("/xml/fast"), 0);

    // After the answer arrived but before the blocks ran.
    FakeURLProtocol::install();
    FakeURLProtocol::respond(server_.url("/xml/fast"), FakeURLProtocol::Answer::text("fast"));
    Outcome late;
    auto answered = enqueue(client, "fast", late);
    // Turns the loop just until the operation is finished. Running until idle here would let the
    // success block run before the cancel.
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return answered->isFinished(); }));
    answered->cancel();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(late.successes, 0);
    ASSERT_EQ(late.failures, 1);
    EXPECT_TRUE(late.error->isCancellation());
}

TEST_F(HTTPClientTest, ReportsDownloadProgressAndShowsTheActivityIndicatorWhileLoading) {
    FakeURLProtocol::install();
    auto answer = FakeURLProtocol::Answer::text("");
    // Two chunks of 600 and 400 bytes make an answer of 1000, so progress is expected exactly
    // twice.
    answer.chunks = {std::string(600, 'a'), std::string(400, 'b')};
    FakeURLProtocol::respond("http://feeds.example.test/xml/big", answer);
    auto indicator = net::NetworkActivityIndicatorManager::sharedManager();
    indicator->setEnabled(true);

    HTTPClient client(url("http://feeds.example.test/xml/"));
    Outcome outcome;
    auto operation = enqueue(client, "big", outcome);
    std::vector<std::tuple<std::uint64_t, std::int64_t, std::int64_t>> progress;
    bool visibleWhileLoading = false;
    // Set after the enqueue but before the main loop turns, and still in time for the first chunk,
    // as the two recorded calls show.
    operation->setDownloadProgressBlock([&](std::uint64_t read, std::int64_t total, std::int64_t expected) {
        progress.emplace_back(read, total, expected);
        // Read inside the block, while the load is still under way; after the loop has gone idle
        // the indicator must be hidden again.
        visibleWhileLoading = indicator->isNetworkActivityIndicatorVisible();
    });
    ASSERT_TRUE(runUntilIdle());
    using P = std::tuple<std::uint64_t, std::int64_t, std::int64_t>;
    // Each entry holds the bytes of this chunk, the bytes so far and the length expected: 600 of
    // 1000, then 400 more to reach 1000.
    EXPECT_EQ(progress, (std::vector<P>{P{600, 600, 1000}, P{400, 1000, 1000}}));
    EXPECT_TRUE(visibleWhileLoading);
    EXPECT_FALSE(indicator->isNetworkActivityIndicatorVisible());
    EXPECT_EQ(outcome.body.size(), 1000u);
}

TEST_F(HTTPClientTest, TheQueueHoldsItsConcurrencyLimit) {
    // No answers are set for the fake, so requests stay pending until the loop below answers them.
    FakeURLProtocol::install();
    HTTPClient client(url("http://feeds.example.test/xml/"));
    client.operationQueue()->setMaxConcurrentOperationCount(2);
    Outcome outcomes[4];
    for (int i = 0; i < 4; ++i) enqueue(client, "item" + std::to_string(i), outcomes[i]);

    // Answer every request as it arrives, until all four are done.
    int answered = 0;
    // The condition does the work itself: each time it is tested it answers what is pending, which
    // makes room in the queue for the next requests. It holds once 4 were answered and the queue
    // is empty.
    ASSERT_TRUE(testing::runMainLoopUntil([&] {
        for (const auto& pending : FakeURLProtocol::pendingRequests()) {
            pending->answer(FakeURLProtocol::Answer::text("x"));
            ++answered;
        }
        return answered == 4 && client.operationQueue()->operationCount() == 0;
    }));
    ASSERT_TRUE(runUntilIdle());
    // Exactly 2, so the limit was neither passed nor left unused: 4 operations one after another
    // would give 1.
    EXPECT_EQ(FakeURLProtocol::maximumLoadsInProgress(), 2);
    for (const auto& outcome : outcomes) EXPECT_EQ(outcome.successes, 1);
}

}  // namespace
}  // namespace http_client_tests
