/*
 * Runs HTTP transfers through the shared libcurl transport against servers on the loopback and
 * checks what the observer is told: status, headers, body, the platform's error code, or nothing
 * after a cancel. Events arrive on the transport's thread, so a test starts a transfer with a
 * recorder, waits for completion and then reads what was recorded. One server has set routes and
 * can hold a request back; the other works on raw sockets and breaks a kept connection at its
 * second request. The mapping of libcurl's codes is also checked directly, without a transfer.
 */
#include "platform/net/CurlTransport.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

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
        // Notified after completed is set under the same lock, so a waiter cannot test the flag,
        // miss this change and then sleep through it.
        done_.notify_all();
    }
    // Gives false when no completion came within the given seconds. The flag is tested before the
    // first wait, so a transfer that has already ended returns at once, and a spurious wake-up
    // goes back to waiting.
    bool waitForCompletion(double seconds = 10) {
        std::unique_lock lock(mutex_);
        return done_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return completed; });
    }
    // Takes no lock: call it after waitForCompletion returned true, whose lock makes the transport
    // thread's writes visible to the test. 0 stands for no error.
    std::int64_t errorCode() const { return error ? error->code() : 0; }

    int status = 0;
    net::HTTPHeaders responseHeaders;
    std::string body;
    std::optional<ns::Error> error;
    bool completed = false;
    // Counts headers, data chunks and completion alike, so 0 means that nothing was delivered.
    int events = 0;

private:
    std::mutex mutex_;
    std::condition_variable done_;
};

// With loopbackOnly set, a transfer to an address outside the loopback must fail; one of the
// failure cases below relies on it.
CurlTransferRequest requestFor(std::string url) {
    CurlTransferRequest request;
    request.url = std::move(url);
    request.loopbackOnly = true;
    return request;
}

// Blocks until the transfer ends. A wait that runs out is noted as a test failure but does not
// stop the test, so callers still get the recorder and make their own checks on it.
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
    // Asked for in lower case although the server set X-Answer: header names match whatever their
    // case.
    EXPECT_EQ(recorder->responseHeaders.value("x-answer"), "42");
    EXPECT_EQ(recorder->body, "created");
    auto seen = server.requestsForPath("/items");
    // An ASSERT, since the lines below index the first request and must not run on an empty list.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].query, "a=1");
    EXPECT_EQ(seen[0].body, "x=1");
    EXPECT_EQ(seen[0].headers.value("Referer"), "iphone.example.it");
}

TEST(CurlTransport, AnErrorStatusIsAnAnswerNotAFailure) {
    LoopbackFeedServer server;
    // No route is set for this path, hence the 404. The status goes to the observer and the error
    // stays empty.
    auto recorder = run(requestFor(server.url("/missing")));
    EXPECT_FALSE(recorder->error);
    EXPECT_EQ(recorder->status, 404);
}

TEST(CurlTransport, FailuresMapToURLErrorCodes) {
    LoopbackFeedServer server;
    LoopbackFeedServer::Answer big;
    big.body = std::string(4000, 'a');
    server.route("/big", big);
    // The same 4000 bytes now go out without their length, so nothing announces the excess over
    // the cap of 1000; it can show only as the body comes in.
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
    // Far shorter than the recorder's wait of 10 s, so the transfer's own time-out is what ends
    // it.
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
        // The error carries the address as the request gave it, also when the scheme was refused.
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
    // The streamed text names the libcurl code of the row that failed, as the loop sets no trace.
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
    // The request must have reached the server before the cancel, or the test would cover a
    // transfer that had not got that far.
    ASSERT_TRUE(server.waitForHits("/slow", 1));
    // Cancelled while the server still holds the answer, so whatever the release lets through
    // comes after the cancel and must not reach the recorder.
    CurlTransport::shared().cancel(id);
    server.release("/slow");

    // A second transfer on the same thread completing shows the cancelled one was dropped.
    auto after = run(requestFor(server.url("/slow")));
    EXPECT_EQ(after->body, "late");
    EXPECT_EQ(recorder->events, 0);
}

// A keep-alive server on the loopback that answers the first request of each connection and
// drops the connection at the next one, as a server whose idle time-out ends just as the client
// reuses the connection does, or a phone network that resets it: with a reset or a plain close
// before any byte of the answer, or a close after part of the answer's head.
class DroppingKeepAliveServer {
public:
    enum class Drop { ResetBeforeTheAnswer, CloseBeforeTheAnswer, CloseAfterPartOfTheHead };

    explicit DroppingKeepAliveServer(Drop drop) : drop_(drop) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0, so the system picks a free one at bind; getsockname then reads it back
        // into the address for url().
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "cannot listen on the loopback";
        }
        port_ = ntohs(address.sin_port);
        // Started last, when the listener and port are set. A client may connect before the first
        // accept, as the listening socket queues it.
        thread_ = std::thread([this] { serve(); });
    }
    ~DroppingKeepAliveServer() {
        // Ends the accept, or the wait for a next request on a connection the client keeps.
        ::shutdown(listener_, SHUT_RDWR);
        if (const int connection = connection_.load(); connection >= 0) ::shutdown(connection, SHUT_RDWR);
        // Joined before the listener is closed, so the thread is no longer using the descriptor
        // when its number becomes free for reuse.
        thread_.join();
        ::close(listener_);
    }
    DroppingKeepAliveServer(const DroppingKeepAliveServer&) = delete;
    DroppingKeepAliveServer& operator=(const DroppingKeepAliveServer&) = delete;

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int connections() const { return connections_; }
    // Counts each request head read in full, also one that is then dropped without an answer.
    int requests() const { return requests_; }

private:
    // Serves one connection at a time: the next is accepted once the current one is closed. A
    // failed accept, as after the destructor's shutdown, ends the thread.
    void serve() {
        for (;;) {
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0) return;
            ++connections_;
            // Published for the destructor, which shuts this connection down to end a recv that
            // would otherwise wait for the client.
            connection_ = connection;
            answer(connection);
            connection_ = -1;
        }
    }
    // Answers the connection's first request, and drops it at the second (or when the client does).
    void answer(int connection) {
        std::string received;
        int answered = 0;
        char buffer[4096];
        for (;;) {
            // A request counts as complete at the blank line that ends its head. No body is read,
            // so this serves requests without one, such as GET.
            const auto head = received.find("\r\n\r\n");
            if (head == std::string::npos) {
                const ssize_t read = ::recv(connection, buffer, sizeof buffer, 0);
                if (read <= 0) break;
                received.append(buffer, static_cast<std::size_t>(read));
                continue;
            }
            // Drops the head and its 4 bytes of blank line but keeps what follows, which may
            // already be the start of the next request.
            received.erase(0, head + 4);
            ++requests_;
            // The count is per connection: the first request sees 0 and is answered, the second
            // sees 1 and goes on to the drop. A request sent again on a fresh connection is
            // therefore answered.
            if (answered++ == 0) {
                // The length of 5 matches "hello", so the client knows the answer is whole while
                // the connection stays open for reuse.
                const std::string ok = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\nhello";
                // MSG_NOSIGNAL turns a write to a closed connection into an error; SIGPIPE would
                // end the whole test process.
                if (::send(connection, ok.data(), ok.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(ok.size())) break;
                continue;
            }
            if (drop_ == Drop::ResetBeforeTheAnswer) {
                // Lingering on with a time of 0 makes the close below send a reset instead of an
                // orderly end.
                const linger reset{1, 0};
                ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            } else if (drop_ == Drop::CloseAfterPartOfTheHead) {
                // Stops inside a header's name, without the blank line, so the client has a status
                // line but no complete head.
                const std::string part = "HTTP/1.1 200 OK\r\nContent-Ty";
                (void)::send(connection, part.data(), part.size(), MSG_NOSIGNAL);
            }
            // CloseBeforeTheAnswer takes neither branch above: the plain close is its whole
            // effect.
            break;
        }
        ::close(connection);
    }

    Drop drop_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<int> connection_{-1};  // the one being answered
    std::atomic<int> connections_{0};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

// A GET whose reused connection is dropped before any byte of its answer came is sent again, on a
// fresh connection, and succeeds (libcurl does so itself); one that had part of its answer's head
// fails as a lost connection (libcurl took a head cut short for a whole one, without a body).
TEST(CurlTransport, AGetWhoseReusedConnectionIsDroppedBeforeItsAnswerIsSentAgainOnAFreshOne) {
    using Drop = DroppingKeepAliveServer::Drop;
    struct Case {
        const char* name;
        Drop drop;
        bool sentAgain;
    };
    const Case cases[] = {
        {"reset before the answer", Drop::ResetBeforeTheAnswer, true},
        {"closed before the answer", Drop::CloseBeforeTheAnswer, true},
        {"closed after part of the answer's head", Drop::CloseAfterPartOfTheHead, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DroppingKeepAliveServer server(c.drop);
        // Leaves an open connection behind, which the second GET must reuse for the drop to happen
        // at all.
        auto first = run(requestFor(server.url("/list")));
        EXPECT_FALSE(first->error);
        EXPECT_EQ(first->body, "hello");
        auto second = run(requestFor(server.url("/list")));
        // Sent again: the first request and the dropped one on one connection, the repeat on
        // another, so 2 connections and 3 requests. Otherwise both requests stay on the one
        // connection: 1 and 2.
        EXPECT_EQ(server.connections(), c.sentAgain ? 2 : 1);
        EXPECT_EQ(server.requests(), c.sentAgain ? 3 : 2);
        if (c.sentAgain) {
            EXPECT_FALSE(second->error) << second->error->localizedDescription();
            EXPECT_EQ(second->body, "hello");
        } else {
            EXPECT_EQ(second->errorCode(), ns::kURLErrorNetworkConnectionLost);
        }
    }
}

}  // namespace
}  // namespace curl_transport_tests
