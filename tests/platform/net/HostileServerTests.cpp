// Servers that never finish, drip their answer, send too much or send a header line no one should:
// each load ends on its own, within its limits, with an error a reader understands.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/net/HTTPClient.h"
#include "platform/net/URLConnection.h"
#include "testing/LoopbackFeedServer.h"
#include "tests/platform/net/NetTestSupport.h"

namespace hostile_server_tests {
namespace {

using net::URLConnection;
using net::URLRequest;
using nettest::url;
using testing::LoopbackFeedServer;

// What one load gave. If the handler never ran, body and error are both empty and the time is
// zero.
struct Outcome {
    std::optional<ns::Data> body;
    std::optional<ns::Error> error;
    std::chrono::duration<double> elapsed{};
};

class HostileServerTest : public nettest::NetTest {
protected:
    // Turns an asynchronous load into a blocking one by running the main loop until idle. The
    // handler writes to locals by reference, so it has to run before this returns.
    Outcome load(const URLRequest& request) {
        Outcome outcome;
        const auto start = std::chrono::steady_clock::now();
        URLConnection::sendAsynchronousRequest(request, [&](std::shared_ptr<const net::URLResponse>, std::optional<ns::Data> body,
                                                            std::optional<ns::Error> error) {
            outcome.body = std::move(body);
            outcome.error = std::move(error);
            // Taken in the handler, so the time the loop needs to become idle afterwards does not
            // count against a case's bound.
            outcome.elapsed = std::chrono::steady_clock::now() - start;
        });
        EXPECT_TRUE(runUntilIdle());
        return outcome;
    }
    LoopbackFeedServer server_;
};

// An answer of the given length sent in pieces, at about bytes divided by interval: drip(5000, 1,
// 0.05) gives 20 bytes a second and would need 250 s to finish.
LoopbackFeedServer::Answer drip(std::size_t length, std::size_t bytes, double interval) {
    LoopbackFeedServer::Answer answer = LoopbackFeedServer::Answer::text(std::string(length, 'x'));
    answer.dripBytes = bytes;
    answer.dripInterval = interval;
    return answer;
}

TEST_F(HostileServerTest, ASlowServerEndsTheLoadWithinItsLimits) {
    struct Case {
        const char* name;
        LoopbackFeedServer::Answer answer;
        bool hold;
        double idle;
        std::optional<double> deadline;  // nullopt: the request's own (its time-out)
        // Upper bound in seconds for the whole load, below what the drips would need to finish:
        // 250 s, 50 s and 5 s against bounds of 4, 4 and 3.
        double within;
    };
    const Case cases[] = {
        // 20 bytes a second never leaves the connection idle, but is below 64 bytes a second.
        {"a drip below the minimum speed", drip(5000, 1, 0.05), false, 1, 0, 4},
        // 4000 bytes a second is fast enough, but the answer would take 50 s.
        {"a steady answer past the deadline", drip(200'000, 200, 0.05), false, 5, 1.5, 4},
        // 400 bytes a second is fast enough, but the answer would take 5 s: the time-out ends it.
        {"a steady answer past the time-out, with no deadline of its own", drip(2000, 20, 0.05), false, 1, std::nullopt, 3},
        {"a server that never answers", LoopbackFeedServer::Answer::text("late"), true, 1, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one path; each sets its own answer on it before loading.
        server_.route("/slow", c.answer);
        if (c.hold) server_.hold("/slow");
        URLRequest request(url(server_.url("/slow")));
        request.setTimeoutInterval(c.idle);
        // Tests whether a value is present, not whether it is nonzero: a case with 0 does set the
        // interval, and nullopt alone leaves the request as it was.
        if (c.deadline) request.setResourceTimeoutInterval(*c.deadline);
        Outcome outcome = load(request);
        // Released before the checks, because a failed ASSERT leaves the test at once and would
        // skip it.
        if (c.hold) server_.release("/slow");
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code(), ns::kURLErrorTimedOut);
        EXPECT_EQ(outcome.error->localizedDescription(), "The request timed out.");
        EXPECT_LT(outcome.elapsed.count(), c.within);
    }
}

TEST_F(HostileServerTest, TheMinimumSpeedCountsFromTheAnswersFirstByte) {
    // Takes the answer by value and gives back a copy that starts after the delay, so it also
    // works on the result of drip.
    auto late = [](LoopbackFeedServer::Answer answer, double delay) {
        answer.delay = delay;
        return answer;
    };
    const std::string body(2000, 'x');
    struct Case {
        const char* name;
        LoopbackFeedServer::Answer answer;
        double timeout;
        bool succeeds;
        // Tells which limit ended the load. The drips that fail have a time-out of 10 s, so ending
        // within 3 or 5 s must come from the speed limit. The answer due after 3 s must fail
        // within 2.5 s, before its first byte.
        double within;
    };
    // Every request measures its speed over 1 s; a wait for the answer longer than that is no
    // slow answer.
    const Case cases[] = {
        {"an answer that begins late, then comes at once", late(LoopbackFeedServer::Answer::text(body), 1.5), 10, true, 10},
        {"an answer that begins late, then comes above the minimum speed", late(drip(1000, 100, 0.1), 1.5), 10, true, 10},
        {"an answer later than the time-out", late(LoopbackFeedServer::Answer::text(body), 3), 1, false, 2.5},
        {"a drip below the minimum speed from the first byte on", drip(5000, 1, 0.05), 10, false, 3},
        {"a drip below the minimum speed after a late first byte", late(drip(5000, 1, 0.05), 1.5), 10, false, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_.route("/late", c.answer);
        URLRequest request(url(server_.url("/late")));
        request.setTimeoutInterval(c.timeout);
        // Shorter than the late answers' delay of 1.5 s: if the wait counted as slow transfer, the
        // two cases that should succeed would fail.
        request.setMinimumSpeedInterval(1);
        Outcome outcome = load(request);
        EXPECT_LT(outcome.elapsed.count(), c.within);
        if (c.succeeds) {
            // The text after << is evaluated only when the check fails, so the error is read only
            // when there is one.
            EXPECT_FALSE(outcome.error) << outcome.error->localizedDescription();
            ASSERT_TRUE(outcome.body);
            continue;
        }
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code(), ns::kURLErrorTimedOut);
    }
}

TEST_F(HostileServerTest, ABodyPastTheLimitFailsWithItsOwnError) {
    // The cap for requests without a limit of their own. At 4096 it lets 2000 bytes through, so
    // the first two cases can fail only by the request's limit of 1000.
    net::HTTPURLProtocol::setMaximumBodyLength(4096);
    struct Case {
        const char* name;
        std::size_t length;
        bool announced;
        std::optional<std::int64_t> requestLimit;
        bool fails;
    };
    // A body of exactly 1000 bytes under a limit of 1000 passes: the limit itself is still
    // allowed. The last case shows that a request's limit replaces the handler's cap and may be
    // higher.
    const Case cases[] = {
        {"announced past the request's limit", 2000, true, 1000, true},
        {"sent without a length past the request's limit", 2000, false, 1000, true},
        {"within the request's limit", 1000, true, 1000, false},
        {"past the handler's cap when the request sets none", 5000, false, std::nullopt, true},
        {"a request's own limit above the handler's cap (a download to a file)", 5000, true, 10'000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = LoopbackFeedServer::Answer::text(std::string(c.length, 'x'));
        answer.announceLength = c.announced;
        server_.route("/big", answer);
        URLRequest request(url(server_.url("/big")));
        // Called with nullopt too, which leaves the handler's cap to decide.
        request.setMaximumBodyLength(c.requestLimit);
        Outcome outcome = load(request);
        if (!c.fails) {
            ASSERT_TRUE(outcome.body);
            // The whole body must arrive, not one cut off at a limit.
            EXPECT_EQ(outcome.body->size(), c.length);
            continue;
        }
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code(), ns::kURLErrorDataLengthExceedsMaximum);
        EXPECT_EQ(outcome.error->localizedDescription(), "The resource exceeds the maximum size.");
    }
}

// Looks at the built requests alone; nothing is loaded.
TEST_F(HostileServerTest, AClientGivesItsRequestsItsLimits) {
    net::HTTPClient client(url(server_.url("/xml/")));
    auto plain = client.requestWithMethod("GET", "articles/");
    EXPECT_FALSE(plain->maximumBodyLength());
    EXPECT_EQ(plain->timeoutInterval(), URLRequest::kDefaultTimeoutInterval);
    // Without a deadline of its own, a request reports its time-out as the limit for the whole
    // load.
    EXPECT_EQ(plain->resourceTimeoutInterval(), plain->timeoutInterval()) << "the time-out ends the whole load";
    client.setMaximumBodyLength(1000);
    client.setTimeoutInterval(5);
    client.setResourceTimeoutInterval(20);
    // Built after the setters, as the limits are expected on requests made from then on. The
    // deadline of 20 now stands apart from the time-out of 5.
    auto limited = client.requestWithMethod("POST", "articles/", {{"q", ns::Value("x")}});
    EXPECT_EQ(limited->maximumBodyLength(), 1000);
    EXPECT_EQ(limited->timeoutInterval(), 5);
    EXPECT_EQ(limited->resourceTimeoutInterval(), 20);
}

TEST_F(HostileServerTest, AnOversizedHeaderIsABadResponseInPlainWords) {
    auto answer = LoopbackFeedServer::Answer::text("<kpl/>");
    // A single header line of 1 MiB (1 << 20 bytes), longer than libcurl takes.
    answer.headers.set("X-Padding", std::string(1 << 20, 'a'));
    server_.route("/header", answer);
    Outcome outcome = load(URLRequest(url(server_.url("/header"))));
    ASSERT_TRUE(outcome.error);
    // The body limit's error would mislead here, as the body is tiny. The code is the one the
    // transport's tests expect for CURLE_OUT_OF_MEMORY, and the text must not speak of memory.
    EXPECT_EQ(outcome.error->code(), ns::kURLErrorBadServerResponse);
    EXPECT_EQ(outcome.error->localizedDescription(), "The server returned a bad response.");
}

}  // namespace
}  // namespace hostile_server_tests
