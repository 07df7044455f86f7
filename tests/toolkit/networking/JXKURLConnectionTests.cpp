/*
 * Runs single connections against faked answers, and in one test against a loopback server, and
 * checks what reaches their handlers and where the body ends up: in the buffer, in a body file, or
 * with the progress handler alone. Report records what a connection tells its handlers; a test
 * attaches it before start, runs the main loop until it is idle and compares. A registered answer
 * is delivered during that run, while a request without one stays pending. The tests expect one
 * completion from a load that runs to its end and none from a cancelled one.
 */
#include "toolkit/networking/JXKURLConnection.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>

#include "platform/foundation/FileManager.h"
#include "platform/net/HTTPURLProtocol.h"
#include "testing/FakeURLProtocol.h"
#include "testing/LoopbackFeedServer.h"
#include "testing/TestEnvironment.h"

namespace jxkurl_connection_tests {
namespace {

using testing::FakeURLProtocol;

constexpr const char* kURL = "http://images.example.test/a.jpg";

// Dereferences the parsed URL, so the text must be a valid one.
net::URLRequest requestFor(const std::string& text) { return net::URLRequest(*ns::URL::withString(text)); }

// Everything a connection reported.
struct Report {
    std::vector<float> progress;
    std::string chunks;
    int responses = 0;
    int completions = 0;
    bool success = false;
    std::optional<ns::Error> error;
    std::optional<ns::Data> bodyInCompletion;

    // The handlers capture this Report and a plain pointer to the connection, so both must stay in
    // place while a load runs. A shared pointer captured here would let the connection keep itself
    // alive through its own handler.
    void attach(JXKURLConnection& connection) {
        JXKURLConnection* raw = &connection;
        connection.setResponseHandler([this](const auto&) { ++responses; });
        connection.setProgressHandler([this](const ns::Data& chunk, float p) {
            progress.push_back(p);
            chunks.append(chunk.begin(), chunk.end());
        });
        connection.setCompletionHandler([this, raw](bool ok, const std::optional<ns::Error>& e) {
            ++completions;
            success = ok;
            error = e;
            // Taken here because the buffer is gone once the load has ended; reading it after the
            // run would find nothing.
            bodyInCompletion = raw->bufferedData();
        });
    }
};

class JXKURLConnectionTest : public testing::TestEnvironment {
protected:
    JXKURLConnectionTest() {
        net::HTTPURLProtocol::setLoopbackOnly(true);
        FakeURLProtocol::install();
    }
};

// With a body file the body goes there, never into the buffer; a file that cannot take it ends the
// load with the file's error, once, and nothing more comes.
TEST_F(JXKURLConnectionTest, WithABodyFileTheBodyGoesThereOrTheLoadFailsWithTheFilesError) {
    for (const bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "a file that takes it" : "a file that cannot");
        auto answer = FakeURLProtocol::Answer::text("");
        // Each string arrives as one chunk, and so as one call of the progress handler.
        answer.chunks = {std::string(500, 'a'), std::string(500, 'b')};
        FakeURLProtocol::respond(kURL, answer);
        auto made = ns::TemporaryFile::make(homeDirectory(), "body", std::nullopt, homeDirectory() + "/body");
        ASSERT_TRUE(made.ok());
        auto file = std::make_shared<ns::TemporaryFile>(std::move(made.value()));
        const std::string path = file->currentPath();
        // Discarding the file up front makes the first write fail without the need for a full
        // disk.
        if (!writable) file->discard();

        auto connection = JXKURLConnection::initWithRequest(requestFor(kURL));
        connection->setBodyFile(file);
        Report report;
        report.attach(*connection);
        ASSERT_TRUE(connection->start());
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(report.completions, 1);
        EXPECT_EQ(report.success, writable);
        // With no fallback asked for, the body stays out of the buffer in both cases, even when
        // the file fails.
        EXPECT_FALSE(report.bodyInCompletion.has_value());
        EXPECT_FALSE(connection->isActive());
        if (writable) {
            EXPECT_EQ(report.chunks, std::string(500, 'a') + std::string(500, 'b'));
            auto written = ns::FileManager::defaultManager()->contentsAtPath(path);
            ASSERT_TRUE(written);
            EXPECT_EQ(std::string(written->begin(), written->end()), report.chunks);
            auto http = std::dynamic_pointer_cast<const net::HTTPURLResponse>(connection->response());
            ASSERT_TRUE(http);
            EXPECT_EQ(http->statusCode(), 200);
        } else {
            ASSERT_TRUE(report.error.has_value());
            // The error has to come from the file, so its domain is not the loading system's. The
            // chunk that could not be written is not passed to the progress handler either, hence
            // no chunks.
            EXPECT_NE(report.error->domain(), ns::kURLErrorDomain);
            EXPECT_TRUE(report.chunks.empty());
        }
    }
}

// A body file that falls back to the buffer: a disk that takes no more (here a file size limit,
// as a full disk refuses the rest) leaves the body in memory, whole, and the load goes on. Without
// the fallback a picture's download failed on a full disk, where it once showed from memory.
TEST_F(JXKURLConnectionTest, ABodyFileThatFallsBackLeavesTheWholeBodyInTheBufferWhenTheDiskTakesNoMore) {
    struct Case {
        const char* name;
        bool discarded;        // the file is gone before the first chunk
        rlim_t fileSizeLimit;  // else writes past this many bytes fail
    };
    // Under a limit of 700 the first chunk fits, but the second would end at byte 1000, so the
    // file can take at most 200 bytes of it before a write fails. The buffer must then hold the
    // 500 bytes already on disk and the second chunk once, with that partial piece neither lost
    // nor doubled, and go on to 1500 with the third.
    const Case cases[] = {{"refused from the first chunk", true, RLIM_INFINITY}, {"refused in the second chunk", false, 700}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = FakeURLProtocol::Answer::text("");
        answer.chunks = {std::string(500, 'a'), std::string(500, 'b'), std::string(500, 'c')};
        FakeURLProtocol::respond(kURL, answer);
        auto made = ns::TemporaryFile::make(homeDirectory(), "body", std::nullopt, homeDirectory() + "/body");
        ASSERT_TRUE(made.ok());
        auto file = std::make_shared<ns::TemporaryFile>(std::move(made.value()));
        const std::string path = file->currentPath();
        if (c.discarded) file->discard();

        auto connection = JXKURLConnection::initWithRequest(requestFor(kURL));
        // The second argument turns the fallback on; the test above leaves it out and gets a
        // failed load.
        connection->setBodyFile(file, true);
        Report report;
        report.attach(*connection);
        rlimit saved{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        // A write past the limit fails with EFBIG rather than ending the process.
        const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        // Only the soft limit is lowered, since a process may raise it again up to the hard limit
        // without privilege. The min keeps RLIM_INFINITY from going over a finite hard limit,
        // which setrlimit would refuse.
        limited.rlim_cur = std::min(c.fileSizeLimit, saved.rlim_max);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        ASSERT_TRUE(connection->start());
        // Kept in a variable and asserted only once the limit and the signal handler are restored:
        // a failing ASSERT returns at once and would leave the small limit to the tests that
        // follow.
        const bool idle = runUntilIdle();
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::signal(SIGXFSZ, oldHandler);
        ASSERT_TRUE(idle);
        EXPECT_EQ(report.completions, 1);
        EXPECT_TRUE(report.success) << (report.error ? report.error->localizedDescription() : "");
        const std::string whole = std::string(500, 'a') + std::string(500, 'b') + std::string(500, 'c');
        EXPECT_EQ(report.chunks, whole);
        ASSERT_TRUE(report.bodyInCompletion.has_value());
        EXPECT_EQ(std::string(report.bodyInCompletion->begin(), report.bodyInCompletion->end()), whole);
        // The connection clears its pointer, and the path is gone although the test's own file
        // still holds the object, so the file was discarded and not just dropped.
        EXPECT_EQ(connection->bodyFile(), nullptr);
        EXPECT_FALSE(ns::FileManager::defaultManager()->fileExistsAtPath(path)) << "the file is let go";
    }
}

TEST_F(JXKURLConnectionTest, ProgressIsTheShareOfTheExpectedLengthOrMinusOne) {
    struct Case {
        const char* name;
        bool announceLength;
        std::vector<float> progress;
    };
    for (const Case& c : {Case{"length 1000", true, {0.5f, 1.0f}}, Case{"no length", false, {-1.0f, -1.0f}}}) {
        SCOPED_TRACE(c.name);
        auto answer = FakeURLProtocol::Answer::text("");
        answer.chunks = {std::string(500, 'a'), std::string(500, 'b')};
        answer.announceLength = c.announceLength;
        FakeURLProtocol::respond(kURL, answer);

        auto connection = JXKURLConnection::initWithRequest(requestFor(kURL));
        Report report;
        report.attach(*connection);
        EXPECT_TRUE(connection->start());
        EXPECT_TRUE(connection->isActive());
        ASSERT_TRUE(runUntilIdle());
        // 500 of 1000 bytes gives 0.5 and 1000 of 1000 gives 1.0. Without an announced length
        // there is nothing to divide by, so each chunk reports -1.
        EXPECT_EQ(report.progress, c.progress);
        EXPECT_EQ(report.completions, 1);
        EXPECT_TRUE(report.success);
        EXPECT_FALSE(connection->isActive());
        // The counters are back at their idle values once the load has ended, with -1 standing for
        // an unknown length.
        EXPECT_EQ(connection->receivedBytesCount(), 0);
        EXPECT_EQ(connection->expectedBytesCount(), -1);
    }
}

TEST_F(JXKURLConnectionTest, TheBufferHoldsTheBodyOnlyDuringTheCompletion) {
    FakeURLProtocol::respond(kURL, FakeURLProtocol::Answer::text("body"));
    for (bool usesBuffer : {true, false}) {
        SCOPED_TRACE(usesBuffer);
        auto connection = JXKURLConnection::initWithRequest(requestFor(kURL));
        connection->setUsesBuffer(usesBuffer);
        Report report;
        report.attach(*connection);
        connection->start();
        ASSERT_TRUE(runUntilIdle());
        // Chunks reach the progress handler whether or not they are buffered as well.
        EXPECT_EQ(report.chunks, "body");
        if (usesBuffer) {
            ASSERT_TRUE(report.bodyInCompletion);
            EXPECT_EQ(std::string(report.bodyInCompletion->begin(), report.bodyInCompletion->end()), "body");
        } else {
            EXPECT_FALSE(report.bodyInCompletion);
        }
        EXPECT_FALSE(connection->bufferedData());
    }
}

TEST_F(JXKURLConnectionTest, AFailureReachesTheCompletionWithTheLoadingSystemsError) {
    FakeURLProtocol::respond(kURL, FakeURLProtocol::Answer::failure(ns::kURLErrorTimedOut));
    auto connection = JXKURLConnection::initWithRequest(requestFor(kURL));
    Report report;
    report.attach(*connection);
    connection->start();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(report.completions, 1);
    EXPECT_FALSE(report.success);
    ASSERT_TRUE(report.error);
    EXPECT_EQ(report.error->code(), ns::kURLErrorTimedOut);
}

TEST_F(JXKURLConnectionTest, StartAndCancelRefuseWhatTheyCannotDo) {
    auto noRequest = std::make_shared<JXKURLConnection>();
    EXPECT_FALSE(noRequest->start());
    EXPECT_FALSE(noRequest->cancel());

    auto connection = JXKURLConnection::initWithRequest(requestFor(kURL));
    Report report;
    report.attach(*connection);
    ASSERT_TRUE(connection->start());
    EXPECT_FALSE(connection->start());  // already active
    ASSERT_TRUE(runUntilIdle());
    // With no answer registered the request waits in the protocol, so the cancel below meets a
    // load that has really begun.
    ASSERT_EQ(FakeURLProtocol::pendingRequests().size(), 1u);

    EXPECT_TRUE(connection->cancel());
    EXPECT_FALSE(connection->isActive());
    EXPECT_FALSE(connection->cancel());
    // The result is not checked, as what matters is that no handler hears of the late answer.
    FakeURLProtocol::answerPending(kURL, FakeURLProtocol::Answer::text("late"));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(report.completions, 0);
    EXPECT_EQ(report.responses, 0);
    EXPECT_TRUE(report.progress.empty());

    // Idle again, it may load once more.
    FakeURLProtocol::respond(kURL, FakeURLProtocol::Answer::text("again"));
    EXPECT_TRUE(connection->start());
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(report.completions, 1);
    // "again" on its own shows that the cancelled load added nothing to the report, and that the
    // handlers survive a cancel.
    EXPECT_EQ(report.chunks, "again");
}

TEST_F(JXKURLConnectionTest, CancellingMidBodyStopsProgressAndCompletion) {
    auto answer = FakeURLProtocol::Answer::text("");
    answer.chunks = {"one", "two", "three"};
    FakeURLProtocol::respond(kURL, answer);
    auto connection = JXKURLConnection::initWithRequest(requestFor(kURL));
    Report report;
    report.attach(*connection);
    // Replaces the handler that attach set, and cancels from inside the call that delivers the
    // first chunk. The shared pointer is captured by reference, so the connection does not hold
    // itself.
    connection->setProgressHandler([&](const ns::Data& chunk, float) {
        report.chunks.append(chunk.begin(), chunk.end());
        connection->cancel();
    });
    connection->start();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(report.chunks, "one");
    EXPECT_EQ(report.completions, 0);
    // An absent buffer would not compare equal to empty data. This differs from a completed load,
    // after which the buffer is absent.
    EXPECT_EQ(connection->bufferedData(), ns::Data{});  // emptied, not dropped
}

TEST_F(JXKURLConnectionTest, TheRedirectHandlerChoosesTheRequestAndNilRefusesTheRedirect) {
    // The fake has to go so that the requests reach the server through the real HTTP protocol.
    FakeURLProtocol::uninstall();
    testing::LoopbackFeedServer server;
    auto moved = testing::LoopbackFeedServer::Answer::text("moved", 302);
    moved.headers.set("Location", "/new.jpg");
    server.route("/old.jpg", moved);
    server.route("/new.jpg", testing::LoopbackFeedServer::Answer::text("new"));

    for (bool refuse : {false, true}) {
        SCOPED_TRACE(refuse);
        auto connection = JXKURLConnection::initWithRequest(requestFor(server.url("/old.jpg")));
        Report report;
        report.attach(*connection);
        std::vector<std::string> asked;
        connection->setRedirectHandler([&](const net::URLRequest& proposed, const auto& redirect) -> std::optional<net::URLRequest> {
            asked.push_back(proposed.url().path());
            // The handler is asked about the first request too, with a null redirect, so a refusal
            // waits until there is a redirect.
            if (refuse && redirect) return std::nullopt;
            return proposed;
        });
        connection->start();
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(asked, (std::vector<std::string>{"/old.jpg", "/new.jpg"}));
        // A refused redirect is not a failure: the 302 becomes the final response and its own
        // body, "moved", is delivered.
        EXPECT_EQ(report.chunks, refuse ? "moved" : "new");
        EXPECT_TRUE(report.success);
    }
}

TEST_F(JXKURLConnectionTest, ABackgroundTaskIsHeldWhileLoading) {
    FakeURLProtocol::respond(kURL, FakeURLProtocol::Answer::text("x"));
    auto application = ui::Application::sharedApplication();
    auto connection = JXKURLConnection::initWithRequest(requestFor(kURL));
    connection->setRunsInBackground(true);
    connection->start();
    // Checked before the loop runs: the task is taken inside start itself and given back once the
    // load has ended.
    EXPECT_EQ(application->backgroundTaskCount(), 1u);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(application->backgroundTaskCount(), 0u);
}

}  // namespace
}  // namespace jxkurl_connection_tests
