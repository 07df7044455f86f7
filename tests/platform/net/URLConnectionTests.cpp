/*
 * Drives net::URLConnection from request to delegate callbacks, mostly over HTTP to a server on
 * the loopback interface and otherwise through a fake protocol handler. A Recorder turns the
 * callbacks into short event lines, and load() starts a connection, runs the main loop until idle
 * and hands the Recorder back for comparison. Tests that must act in the middle of a load make the
 * connection themselves, and hold back the answer or wait for a condition first. Routes and static
 * switches have to be set before the load they should affect.
 */
#include "platform/net/URLConnection.h"

#include <gtest/gtest.h>

#include "platform/foundation/BackgroundActivity.h"
#include "platform/net/URLProtocol.h"
#include "testing/FakeURLProtocol.h"
#include "testing/LoopbackFeedServer.h"
#include "testing/MainLoop.h"
#include "tests/platform/net/NetTestSupport.h"

namespace url_connection_tests {
namespace {

using net::URLConnection;
using net::URLRequest;
using nettest::url;
using testing::FakeURLProtocol;
using testing::LoopbackFeedServer;

// Records the delegate calls as lines, and what they carried.
class Recorder final : public net::URLConnectionDelegate {
public:
    // Called for the first request with a null redirect and again for each redirect with the
    // response that caused it, so the lines read "send /start" and then "send /final after 302".
    // Returning no request refuses the redirect.
    std::optional<URLRequest> connectionWillSendRequest(URLConnection&, const URLRequest& request,
                                                        const std::shared_ptr<const net::URLResponse>& redirect) override {
        auto http = std::dynamic_pointer_cast<const net::HTTPURLResponse>(redirect);
        events.push_back("send " + request.url().path() + (http ? " after " + std::to_string(http->statusCode()) : ""));
        sentMethods.push_back(request.httpMethod());
        if (redirect && refuseRedirects) return std::nullopt;
        // The request is still returned after the cancel, so the connection itself has to notice
        // that it was cancelled during the callback.
        if (cancelOnSend) cancelOnSend->cancel();
        return request;
    }
    void connectionDidReceiveResponse(URLConnection&, const std::shared_ptr<const net::URLResponse>& r) override {
        // A response that is not HTTP leaves the pointer null and is logged as "response 0".
        response = std::dynamic_pointer_cast<const net::HTTPURLResponse>(r);
        events.push_back("response " + std::to_string(response ? response->statusCode() : 0));
    }
    void connectionDidReceiveData(URLConnection&, const ns::Data& data) override {
        body.append(data.begin(), data.end());
        // A body may arrive in any number of pieces, so a run of them is logged as one "data":
        // 3000 bytes in two pieces still give one line, while body grows to 3000.
        if (events.empty() || events.back() != "data") events.push_back("data");
    }
    void connectionDidFinishLoading(URLConnection&) override { events.push_back("finish"); }
    void connectionDidFailWithError(URLConnection&, const ns::Error& e) override {
        error = e;
        events.push_back("fail " + std::to_string(e.code()));
    }

    std::vector<std::string> events;
    std::vector<std::string> sentMethods;
    std::shared_ptr<const net::HTTPURLResponse> response;
    std::string body;
    std::optional<ns::Error> error;
    bool refuseRedirects = false;
    // Set after the connection is made and before the main loop runs, since the connection has to
    // exist before the recorder can point to it.
    std::shared_ptr<URLConnection> cancelOnSend;
};

using Events = std::vector<std::string>;

class URLConnectionTest : public nettest::NetTest {
protected:
    // The local pointer keeps the recorder alive during the run; the connection does not, as the
    // test of a delegate that is gone relies on. The load must be over by the time the loop is
    // idle.
    std::shared_ptr<Recorder> load(const URLRequest& request) {
        auto recorder = std::make_shared<Recorder>();
        auto connection = URLConnection::connectionWithRequest(request, recorder);
        EXPECT_TRUE(runUntilIdle());
        EXPECT_FALSE(connection->isLoading());
        return recorder;
    }
    LoopbackFeedServer server_;
};

TEST_F(URLConnectionTest, ReportsRequestResponseDataAndFinishInOrder) {
    LoopbackFeedServer::Answer answer;
    answer.body = std::string(3000, 'x');
    answer.contentType = "text/xml; charset=UTF-8";
    server_.route("/known", answer);
    // The same 3000 bytes go out with no length announced, which the response must report as -1
    // and not as 0 or as a count made afterwards.
    answer.announceLength = false;
    server_.route("/chunked", answer);

    struct Case {
        const char* path;
        std::int64_t expectedLength;
    };
    for (const Case& c : {Case{"/known", 3000}, Case{"/chunked", -1}}) {
        SCOPED_TRACE(c.path);
        auto recorder = load(URLRequest(url(server_.url(c.path))));
        EXPECT_EQ(recorder->events, (Events{std::string("send ") + c.path, "response 200", "data", "finish"}));
        ASSERT_TRUE(recorder->response);
        EXPECT_EQ(recorder->response->expectedContentLength(), c.expectedLength);
        EXPECT_EQ(recorder->response->mimeType(), "text/xml");
        // The header "text/xml; charset=UTF-8" is split in two: the type loses its parameter and
        // the charset comes back in lower case.
        EXPECT_EQ(recorder->response->textEncodingName(), "utf-8");
        EXPECT_EQ(recorder->body.size(), 3000u);
    }
}

TEST_F(URLConnectionTest, FollowsRedirectsAskingTheDelegateAndDeliversTheAnswerOfARefusedOne) {
    LoopbackFeedServer::Answer moved;
    moved.status = 302;
    moved.body = "moved";
    moved.headers.set("Location", "/final");
    server_.route("/start", moved);
    // Copied from the 302 answer, so the Location and body stay the same and just the status
    // differs.
    LoopbackFeedServer::Answer seeOther = moved;
    seeOther.status = 303;
    server_.route("/form", seeOther);
    server_.route("/final", LoopbackFeedServer::Answer::text("final", 200, "text/plain"));

    auto followed = load(URLRequest(url(server_.url("/start"))));
    // When a redirect is followed, its own response and its body "moved" stay hidden from the
    // delegate; the status shows up only in the second "send" line.
    EXPECT_EQ(followed->events, (Events{"send /start", "send /final after 302", "response 200", "data", "finish"}));
    EXPECT_EQ(followed->body, "final");
    EXPECT_EQ(followed->response->url().path(), "/final");

    auto refused = std::make_shared<Recorder>();
    refused->refuseRedirects = true;
    URLConnection::connectionWithRequest(URLRequest(url(server_.url("/start"))), refused);
    ASSERT_TRUE(runUntilIdle());
    // Refusing makes the redirect's answer the final one: the load finishes normally with status
    // 302 and the body "moved", without an error.
    EXPECT_EQ(refused->events, (Events{"send /start", "send /final after 302", "response 302", "data", "finish"}));
    EXPECT_EQ(refused->body, "moved");

    // A 303 answer to a POST is followed with a GET that has no body, so the form data must not be
    // sent a second time.
    URLRequest post(url(server_.url("/form")));
    post.setHTTPMethod("POST");
    post.setHTTPBody(ns::Data{'a', '=', '1'});
    auto posted = load(post);
    EXPECT_EQ(posted->sentMethods, (std::vector<std::string>{"POST", "GET"}));
    // The first load above has already fetched /final, so the request that came from the form is
    // the last in the list.
    auto finals = server_.requestsForPath("/final");
    ASSERT_FALSE(finals.empty());
    EXPECT_EQ(finals.back().method, "GET");
    EXPECT_EQ(finals.back().body, "");
}

TEST_F(URLConnectionTest, ARedirectLoopFailsWithTooManyRedirects) {
    LoopbackFeedServer::Answer loop;
    loop.status = 301;
    loop.headers.set("Location", "/loop");
    server_.route("/loop", loop);
    auto recorder = load(URLRequest(url(server_.url("/loop"))));
    ASSERT_TRUE(recorder->error);
    EXPECT_EQ(recorder->error->code(), ns::kURLErrorHTTPTooManyRedirects);
    // The first request counts as a hit besides the redirects that are followed. With a limit of
    // 3, for example, the server would see 4 requests, and the redirect in the fourth answer would
    // end the load.
    EXPECT_EQ(server_.hitCount("/loop"), URLConnection::kMaximumRedirects + 1);
}

TEST_F(URLConnectionTest, FailuresReachTheDelegateAsURLErrors) {
    struct Case {
        const char* name;
        std::string url;
        std::int64_t code;
    };
    // None of these needs an outside network: the first goes to a loopback port, the second has no
    // handler, and the third is stopped by the loopback-only switch that the NetTest constructor
    // turns on.
    const Case cases[] = {
        {"refused", "http://127.0.0.1:" + std::to_string(LoopbackFeedServer::unusedPort()) + "/", ns::kURLErrorCannotConnectToHost},
        {"no handler for the scheme", "mailto:someone@example.test", ns::kURLErrorUnsupportedURL},
        {"an outside host while loopback only", "http://feeds.example.test/xml/", ns::kURLErrorNotConnectedToInternet},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto recorder = load(URLRequest(url(c.url)));
        ASSERT_TRUE(recorder->error);
        EXPECT_EQ(recorder->error->domain(), ns::kURLErrorDomain);
        EXPECT_EQ(recorder->error->code(), c.code);
        EXPECT_EQ(recorder->events.back(), "fail " + std::to_string(c.code));
    }
}

TEST_F(URLConnectionTest, HostMappingSendsTheFeedHostToTheLoopbackServer) {
    server_.route("/xml/articles/", LoopbackFeedServer::Answer::text("<kpl/>", 200, "text/xml"));
    // The text reads as the host and port asked for, then the host and port to connect to. Only
    // the last port varies, as the server picks it.
    auto mapping = net::HTTPURLProtocol::parseHostMapping("feeds.example.test:80:127.0.0.1:" + std::to_string(server_.port()));
    ASSERT_TRUE(mapping);
    net::HTTPURLProtocol::addHostMapping(*mapping);
    auto recorder = load(URLRequest(url("http://feeds.example.test/xml/articles/")));
    EXPECT_EQ(recorder->body, "<kpl/>");
    // The mapping changes where the connection goes and not what is sent: the server still sees
    // the name from the URL.
    EXPECT_EQ(server_.requestsForPath("/xml/articles/").at(0).headers.value("Host"), "feeds.example.test");
}

TEST_F(URLConnectionTest, NothingIsReportedAfterCancel) {
    server_.route("/slow", LoopbackFeedServer::Answer::text("late", 200, "text/plain"));
    // Holding the answer makes sure that the cancel falls after the request reached the server and
    // before any response.
    server_.hold("/slow");
    auto recorder = std::make_shared<Recorder>();
    auto connection = URLConnection::connectionWithRequest(URLRequest(url(server_.url("/slow"))), recorder);
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return server_.heldRequestCount("/slow") == 1; }));
    connection->cancel();
    // Released after the cancel, so that a late answer could still arrive; the events must
    // nevertheless stop at "send /slow".
    server_.release("/slow");
    EXPECT_TRUE(runUntilIdle());
    EXPECT_EQ(recorder->events, Events{"send /slow"});
    EXPECT_EQ(URLConnection::activeConnectionCount(), 0u);

    // Cancelled by the delegate while it is asked about the first request.
    auto early = std::make_shared<Recorder>();
    auto second = URLConnection::connectionWithRequest(URLRequest(url(server_.url("/slow"))), early);
    // This is in time because the delegate is first asked when the main loop runs, not inside
    // connectionWithRequest.
    early->cancelOnSend = second;
    EXPECT_TRUE(runUntilIdle());
    EXPECT_EQ(early->events, Events{"send /slow"});
    // The one hit is from the first load; the second was cancelled before its request went out.
    EXPECT_EQ(server_.hitCount("/slow"), 1);
    early->cancelOnSend.reset();
}

TEST_F(URLConnectionTest, WhileLoadsAreCancelledThoseInFlightAndThoseThatStartEndAtOnce) {
    server_.route("/done", LoopbackFeedServer::Answer::text("done", 200, "text/plain"));
    server_.route("/held", LoopbackFeedServer::Answer::text("late", 200, "text/plain"));
    server_.hold("/held");
    // Sent 10 bytes every 0.05 seconds, 10,000 bytes take about 50 seconds, so this load is still
    // receiving when the loads are cancelled.
    auto drip = LoopbackFeedServer::Answer::text(std::string(10'000, 'x'), 200, "text/plain");
    drip.dripInterval = 0.05;
    drip.dripBytes = 10;
    server_.route("/drip", drip);
    auto done = load(URLRequest(url(server_.url("/done"))));
    auto held = std::make_shared<Recorder>();
    auto heldConnection = URLConnection::connectionWithRequest(URLRequest(url(server_.url("/held"))), held);
    auto dripping = std::make_shared<Recorder>();
    auto drippingConnection = URLConnection::connectionWithRequest(URLRequest(url(server_.url("/drip"))), dripping);
    server_.route("/kept", LoopbackFeedServer::Answer::text("kept", 200, "text/plain"));
    server_.hold("/kept");
    URLRequest keptRequest(url(server_.url("/kept")));
    keptRequest.setWaitedForAtExit(true);
    auto kept = std::make_shared<Recorder>();
    auto keptConnection = URLConnection::connectionWithRequest(keptRequest, kept);
    // Waits until each load is in the state the test needs: two requests held at the server and
    // one body partly received. Switching earlier could catch a load before it was sent.
    ASSERT_TRUE(testing::runMainLoopUntil([&] {
        return server_.heldRequestCount("/held") == 1 && server_.heldRequestCount("/kept") == 1 && !dripping->body.empty();
    }));

    // A load waiting for its answer and one whose answer keeps coming end at once; the one that
    // finished is not touched; one that starts meanwhile never reaches the server. One waited for
    // at exit goes on to its end.
    net::HTTPURLProtocol::setCancelsLoads(true);
    // Checked before the loop runs again: the held and dripping loads have already ended, and the
    // one left is the load marked as waited for at exit.
    EXPECT_EQ(ns::BackgroundActivity::inFlight(), 1);
    server_.release("/kept");
    EXPECT_TRUE(runUntilIdle());
    EXPECT_EQ(kept->events.back(), "finish");
    auto late = load(URLRequest(url(server_.url("/done"))));
    EXPECT_EQ(held->events.back(), "fail -999");
    EXPECT_EQ(dripping->events.back(), "fail -999");
    // -999 is the URL error code for a cancelled load. Here the delegate is told of it, unlike
    // after cancel() on the connection, which reports nothing.
    EXPECT_EQ(late->events.back(), "fail -999");
    EXPECT_EQ(done->events.back(), "finish");
    // The single hit is from the load that finished before the switch; the late one to the same
    // path added none.
    EXPECT_EQ(server_.hitCount("/done"), 1);

    // The switch is static and would go on ending new loads, so it is turned back, and one more
    // load shows that loading works again.
    net::HTTPURLProtocol::setCancelsLoads(false);
    EXPECT_EQ(load(URLRequest(url(server_.url("/done"))))->events.back(), "finish");
    server_.release("/held");
}

TEST_F(URLConnectionTest, ALoadWhoseDelegateIsGoneIsCancelled) {
    // No answer is set for the address, so the fake keeps the request pending until answerPending
    // is called.
    FakeURLProtocol::install();
    auto recorder = std::make_shared<Recorder>();
    auto connection = URLConnection::connectionWithRequest(URLRequest(url("http://feeds.example.test/a")), recorder);
    ASSERT_TRUE(runUntilIdle());
    ASSERT_EQ(FakeURLProtocol::pendingRequests().size(), 1u);
    // This was the last strong reference, so the delegate is destroyed while its load is still
    // waiting.
    recorder.reset();
    FakeURLProtocol::answerPending("http://feeds.example.test/a", FakeURLProtocol::Answer::text("x"));
    EXPECT_TRUE(runUntilIdle());
    EXPECT_FALSE(connection->isLoading());
    // The load is also stopped at its protocol handler, exactly once, and not just marked as over
    // in the connection.
    EXPECT_EQ(FakeURLProtocol::stoppedLoadCount(), 1);
}

// Both handlers can answer the same address, so the body alone tells which one took the request.
// Once the fake is uninstalled, the server's answer must come through again.
TEST_F(URLConnectionTest, TheLastRegisteredHandlerIsAskedFirst) {
    server_.route("/page", LoopbackFeedServer::Answer::text("from the server", 200, "text/plain"));
    FakeURLProtocol::install();
    FakeURLProtocol::respond(server_.url("/page"), FakeURLProtocol::Answer::text("from the fake"));
    auto faked = load(URLRequest(url(server_.url("/page"))));
    EXPECT_EQ(faked->body, "from the fake");

    FakeURLProtocol::uninstall();
    auto real = load(URLRequest(url(server_.url("/page"))));
    EXPECT_EQ(real->body, "from the server");
}

TEST_F(URLConnectionTest, SendAsynchronousRequestHandsTheBodyOrTheErrorToTheBlock) {
    server_.route("/feed", LoopbackFeedServer::Answer::text("body", 200, "text/plain"));
    std::optional<ns::Data> body;
    std::optional<ns::Error> error;
    int calls = 0;
    // It captures locals by reference, so the main loop has to run to idle before the test
    // returns. Each call overwrites both values, so the second shows that an error comes without a
    // body left from the first.
    auto handler = [&](std::shared_ptr<const net::URLResponse>, std::optional<ns::Data> d, std::optional<ns::Error> e) {
        ++calls;
        body = std::move(d);
        error = std::move(e);
    };
    URLConnection::sendAsynchronousRequest(URLRequest(url(server_.url("/feed"))), handler);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(body);
    EXPECT_EQ(std::string(body->begin(), body->end()), "body");
    EXPECT_FALSE(error);

    URLConnection::sendAsynchronousRequest(URLRequest(url("http://127.0.0.1:" + std::to_string(LoopbackFeedServer::unusedPort()) + "/")), handler);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(body);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), ns::kURLErrorCannotConnectToHost);
}

}  // namespace
}  // namespace url_connection_tests
