/*
 * Exercises a fake network layer: requests sent through net::URLConnection get canned answers, or
 * wait until the test answers them. The fixture installs the fake before each test body, and
 * load() starts a request whose completion handler writes into an Outcome owned by the test.
 * Outcomes are read only after runUntilIdle() has let the handlers run. The fake's counters are
 * static and compared as absolute numbers, so each test needs them to start from zero.
 */
#include "testing/FakeURLProtocol.h"

#include <gtest/gtest.h>

#include "platform/net/URLConnection.h"
#include "testing/TestEnvironment.h"

namespace fake_url_protocol_tests {
namespace {

using testing::FakeURLProtocol;

// A zero in calls tells a handler that never ran from one that ran with nothing to deliver, since
// the other fields may keep their defaults in both cases.
struct Outcome {
    int calls = 0;
    int status = 0;
    std::string body;
    std::optional<ns::Error> error;
};

class FakeURLProtocolTest : public testing::TestEnvironment {
protected:
    FakeURLProtocolTest() { FakeURLProtocol::install(); }

    // The handler holds a reference to outcome, so the Outcome must outlive the load.
    std::shared_ptr<net::URLConnection> load(const std::string& url, Outcome& outcome) {
        return net::URLConnection::sendAsynchronousRequest(
            net::URLRequest(*ns::URL::withString(url)),
            [&outcome](std::shared_ptr<const net::URLResponse> r, std::optional<ns::Data> d, std::optional<ns::Error> e) {
                ++outcome.calls;
                if (auto http = std::dynamic_pointer_cast<const net::HTTPURLResponse>(r)) outcome.status = http->statusCode();
                if (d) outcome.body.assign(d->begin(), d->end());
                outcome.error = std::move(e);
            });
    }
};

TEST_F(FakeURLProtocolTest, AnswersByExactURLThenLongestPrefixThenResponder) {
    FakeURLProtocol::respond("http://feeds.example.test/xml/articles/?s=1", FakeURLProtocol::Answer::text("exact"));
    FakeURLProtocol::respondToPrefix("http://feeds.example.test/", FakeURLProtocol::Answer::text("short prefix"));
    FakeURLProtocol::respondToPrefix("http://feeds.example.test/xml/", FakeURLProtocol::Answer::text("long prefix"));
    FakeURLProtocol::respondWith([](const net::URLRequest& request) -> std::optional<FakeURLProtocol::Answer> {
        if (request.url().host() == "db.example.test") return FakeURLProtocol::Answer::text("computed", 500);
        return std::nullopt;
    });
    struct Case {
        const char* url;
        const char* body;
        int status;
    };
    // The first URL also fits both prefixes and the second fits both as well, so their bodies show
    // which rule wins. "/other" fits the short prefix alone, and the db host fits neither, which
    // leaves it to the responder.
    const Case cases[] = {
        {"http://feeds.example.test/xml/articles/?s=1", "exact", 200},
        {"http://feeds.example.test/xml/articles/?s=2", "long prefix", 200},
        {"http://feeds.example.test/other", "short prefix", 200},
        {"http://db.example.test/webservice/", "computed", 500},
    };
    // Sized before the first load, because the handlers refer to the elements and a growing vector
    // would move them.
    std::vector<Outcome> outcomes(std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) load(cases[i].url, outcomes[i]);
    ASSERT_TRUE(runUntilIdle());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].url);
        EXPECT_EQ(outcomes[i].calls, 1);
        EXPECT_EQ(outcomes[i].body, cases[i].body);
        EXPECT_EQ(outcomes[i].status, cases[i].status);
    }
    EXPECT_EQ(FakeURLProtocol::totalRequestCount(), 4);
    EXPECT_EQ(FakeURLProtocol::requestCount("http://feeds.example.test/other"), 1);
}

TEST_F(FakeURLProtocolTest, UnansweredRequestsWaitForTheTest) {
    Outcome answered, failed, cancelled;
    load("http://img.example.test/1.jpg", answered);
    load("http://img.example.test/2.jpg", failed);
    auto connection = load("http://img.example.test/3.jpg", cancelled);
    ASSERT_TRUE(runUntilIdle());
    // No answer is registered, so all three stay held, yet runUntilIdle() succeeds: a held request
    // does not keep the loop busy.
    EXPECT_EQ(FakeURLProtocol::pendingRequests().size(), 3u);
    EXPECT_EQ(FakeURLProtocol::loadsInProgress(), 3);

    connection->cancel();
    EXPECT_TRUE(FakeURLProtocol::answerPending("http://img.example.test/1.jpg", FakeURLProtocol::Answer::text("one")));
    // With 3.jpg cancelled and 1.jpg answered, the front of the pending list is 2.jpg.
    FakeURLProtocol::pendingRequests().front()->answer(FakeURLProtocol::Answer::failure(ns::kURLErrorTimedOut));
    EXPECT_FALSE(FakeURLProtocol::answerPending("http://img.example.test/3.jpg", FakeURLProtocol::Answer::text("late")));
    ASSERT_TRUE(runUntilIdle());

    EXPECT_EQ(answered.body, "one");
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->code(), ns::kURLErrorTimedOut);
    EXPECT_EQ(failed.error->userInfo().at(ns::kURLErrorFailingURLStringErrorKey), ns::Value("http://img.example.test/2.jpg"));
    EXPECT_EQ(cancelled.calls, 0);
    // Only the cancel counts as a stopped load; the maximum below stays at its peak of 3 after the
    // loads in progress fall to 0.
    EXPECT_EQ(FakeURLProtocol::stoppedLoadCount(), 1);
    EXPECT_EQ(FakeURLProtocol::loadsInProgress(), 0);
    EXPECT_EQ(FakeURLProtocol::maximumLoadsInProgress(), 3);
}

}  // namespace
}  // namespace fake_url_protocol_tests
