/*
 * Checks how a queue runs its connections through one ordered list of events, to which the queue's
 * start and finish handlers and each connection's completion handler append. A connection that
 * loads leaves "start", "loaded" and "finished" in that order; a cancelled one leaves "cancelled"
 * with no "loaded" or "failed". Each test narrows the queue to one connection at a time, which
 * makes the whole sequence predictable.
 */
#include "toolkit/networking/JXKURLConnectionQueue.h"

#include <gtest/gtest.h>

#include "platform/net/HTTPURLProtocol.h"
#include "platform/ui/Application.h"
#include "testing/FakeURLProtocol.h"
#include "testing/MainLoop.h"
#include "testing/TestEnvironment.h"

namespace jxkurl_connection_queue_tests {
namespace {

using testing::FakeURLProtocol;

std::string urlOf(int i) { return "http://images.example.test/" + std::to_string(i) + ".jpg"; }

class JXKURLConnectionQueueTest : public testing::TestEnvironment {
protected:
    JXKURLConnectionQueueTest() {
        net::HTTPURLProtocol::setLoopbackOnly(true);
        FakeURLProtocol::install();
        queue_->setConnectionWillStartHandler([this](const auto& connection) { events.push_back("start " + nameOf(*connection)); });
        queue_->setConnectionDidFinishHandler([this](const auto& connection, bool cancelled) {
            events.push_back(std::string(cancelled ? "cancelled " : "finished ") + nameOf(*connection));
        });
    }

    // The queue also reports connections that have no request, so request() is tested before it is
    // read.
    static std::string nameOf(const JXKURLConnection& c) {
        return c.request() ? c.request()->url().lastPathComponent() : "nothing";
    }
    std::shared_ptr<JXKURLConnection> connection(int i) {
        auto c = JXKURLConnection::initWithRequest(net::URLRequest(*ns::URL::withString(urlOf(i))));
        c->setCompletionHandler([this, i](bool ok, const auto&) {
            events.push_back((ok ? "loaded " : "failed ") + std::to_string(i) + ".jpg");
        });
        return c;
    }
    // Answers every request as it arrives until the queue is empty.
    bool answerAll() {
        // Answering once would not do: at a width of one the next request goes out only after the
        // previous connection has finished, so the pending list is read again on each turn. The
        // final runUntilIdle lets late events arrive before a test compares them.
        return testing::runMainLoopUntil([&] {
            for (const auto& pending : FakeURLProtocol::pendingRequests()) pending->answer(FakeURLProtocol::Answer::text("x"));
            return queue_->connections().empty();
        }) && runUntilIdle();
    }

    // Initialised before the constructor's body runs, although declared below it, so the handlers
    // can be set there.
    std::shared_ptr<JXKURLConnectionQueue> queue_ = std::make_shared<JXKURLConnectionQueue>();
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

TEST_F(JXKURLConnectionQueueTest, AWidthOfOneLoadsConnectionsOneAfterAnotherInOrder) {
    queue_->setMaximumConcurrentConnections(1);
    EXPECT_TRUE(queue_->addConnections({connection(1), connection(2), connection(3)}));
    EXPECT_EQ(queue_->connections().size(), 3u);
    ASSERT_TRUE(answerAll());
    EXPECT_EQ(events, (Events{"start 1.jpg", "loaded 1.jpg", "finished 1.jpg", "start 2.jpg", "loaded 2.jpg",
                              "finished 2.jpg", "start 3.jpg", "loaded 3.jpg", "finished 3.jpg"}));
    EXPECT_EQ(FakeURLProtocol::maximumLoadsInProgress(), 1);
    EXPECT_FALSE(queue_->addConnection(nullptr));
}

TEST_F(JXKURLConnectionQueueTest, CancelAllWhileTheFirstLoadsLetsLaterConnectionsLoad) {
    queue_->setMaximumConcurrentConnections(1);
    queue_->addConnections({connection(1), connection(2)});
    // Waits until the first request has gone out, so that the cancel meets one loading and one
    // queued connection.
    ASSERT_TRUE(testing::runMainLoopUntil([] { return FakeURLProtocol::pendingRequests().size() == 1; }));
    queue_->cancelAllConnections();
    queue_->addConnection(connection(3));
    ASSERT_TRUE(answerAll());
    // The second connection was still waiting, so it is reported as cancelled without a "start".
    // The third, added after the cancel, is not touched by it.
    EXPECT_EQ(events, (Events{"start 1.jpg", "cancelled 1.jpg", "cancelled 2.jpg", "start 3.jpg", "loaded 3.jpg",
                              "finished 3.jpg"}));
    EXPECT_EQ(FakeURLProtocol::requestCount(urlOf(2)), 0);
}

TEST_F(JXKURLConnectionQueueTest, AConnectionCancelledByTheWillStartHandlerNeverLoads) {
    queue_->setMaximumConcurrentConnections(1);
    // Replaces the fixture's handler, so it logs the start itself. It runs before the load begins,
    // which is why a cancel here keeps the request from being sent.
    queue_->setConnectionWillStartHandler([this](const auto& c) {
        events.push_back("start " + c->request()->url().lastPathComponent());
        if (c->request()->url().absoluteString() == urlOf(1)) c->cancel();
    });
    queue_->addConnections({connection(1), connection(2)});
    ASSERT_TRUE(answerAll());
    EXPECT_EQ(events, (Events{"start 1.jpg", "cancelled 1.jpg", "start 2.jpg", "loaded 2.jpg", "finished 2.jpg"}));
    EXPECT_EQ(FakeURLProtocol::requestCount(urlOf(1)), 0);
}

TEST_F(JXKURLConnectionQueueTest, AConnectionThatCannotStartDoesNotBlockTheQueue) {
    queue_->setMaximumConcurrentConnections(1);
    auto loading = connection(1);
    ASSERT_TRUE(loading->start());  // already loading when the queue gets to it
    queue_->addConnections({std::make_shared<JXKURLConnection>(), loading, connection(2)});
    ASSERT_TRUE(testing::runMainLoopUntil([&] {
        // Only the second request is answered, so the first is still in flight when the queue runs
        // empty.
        FakeURLProtocol::answerPending(urlOf(2), FakeURLProtocol::Answer::text("x"));
        return queue_->connections().empty();
    }));
    ASSERT_TRUE(runUntilIdle());
    // A refused start ends the connection's turn as finished, not cancelled, and without a
    // "loaded". The load already under way is not disturbed: its own completion still comes at the
    // end.
    EXPECT_EQ(events, (Events{"start nothing", "finished nothing", "start 1.jpg", "finished 1.jpg", "start 2.jpg",
                              "loaded 2.jpg", "finished 2.jpg"}));
    EXPECT_TRUE(loading->isActive());
    FakeURLProtocol::answerPending(urlOf(1), FakeURLProtocol::Answer::text("x"));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(events.back(), "loaded 1.jpg");
}

TEST_F(JXKURLConnectionQueueTest, CancellingAQueuedConnectionCancelsItsOperation) {
    queue_->setMaximumConcurrentConnections(1);
    auto second = connection(2);
    queue_->addConnections({connection(1), second});
    ASSERT_TRUE(testing::runMainLoopUntil([] { return FakeURLProtocol::pendingRequests().size() == 1; }));
    EXPECT_FALSE(second->cancel());  // idle, but its operation is cancelled all the same
    ASSERT_TRUE(answerAll());
    // The cancel is reported when the connection's turn comes, after the first has finished, not
    // at the moment of the call.
    EXPECT_EQ(events, (Events{"start 1.jpg", "loaded 1.jpg", "finished 1.jpg", "cancelled 2.jpg"}));
    EXPECT_EQ(FakeURLProtocol::requestCount(urlOf(2)), 0);
}

TEST_F(JXKURLConnectionQueueTest, AQueueLetGoFinishesItsWorkThenFreesItselfAndEveryConnection) {
    auto application = ui::Application::sharedApplication();
    queue_->setMaximumConcurrentConnections(1);
    auto loading = connection(1);
    auto queued = connection(2);
    queued->setRunsInBackground(true);
    queue_->addConnections({loading, queued});
    ASSERT_TRUE(testing::runMainLoopUntil([] { return FakeURLProtocol::pendingRequests().size() == 1; }));
    std::weak_ptr<JXKURLConnection> weakLoading = loading, weakQueued = queued;
    std::weak_ptr<JXKURLConnectionQueue> weakQueue = queue_;
    // The test gives up its own references, so that the weak pointers show at the end whether the
    // queue's work has let go too.
    loading.reset();
    queued.reset();
    events.clear();

    queue_.reset();
    EXPECT_FALSE(weakQueue.expired());  // held by its work
    // answerAll can't be used here: it reads queue_, which is now null.
    ASSERT_TRUE(testing::runMainLoopUntil([&] {
        for (const auto& pending : FakeURLProtocol::pendingRequests()) pending->answer(FakeURLProtocol::Answer::text("x"));
        return weakQueue.expired();
    }));
    EXPECT_EQ(events, (Events{"loaded 1.jpg", "finished 1.jpg", "start 2.jpg", "loaded 2.jpg", "finished 2.jpg"}));
    EXPECT_EQ(application->backgroundTaskCount(), 0u);
    EXPECT_TRUE(weakLoading.expired());
    EXPECT_TRUE(weakQueued.expired());
}

TEST_F(JXKURLConnectionQueueTest, AQueueLetGoAfterCancellingLoadsNothingMore) {
    queue_->setMaximumConcurrentConnections(1);
    queue_->addConnections({connection(1), connection(2)});
    ASSERT_TRUE(testing::runMainLoopUntil([] { return FakeURLProtocol::pendingRequests().size() == 1; }));
    // Kept from before the cancel so its state can be read afterwards. It gets no answer: the
    // cancel alone must release the work that holds the queue.
    auto pending = FakeURLProtocol::pendingRequests().front();
    std::weak_ptr<JXKURLConnectionQueue> weakQueue = queue_;
    queue_->cancelAllConnections();
    queue_.reset();
    ASSERT_TRUE(testing::runMainLoopUntil([&] { return weakQueue.expired(); }));
    EXPECT_TRUE(pending->isStopped());
    EXPECT_EQ(FakeURLProtocol::requestCount(urlOf(2)), 0);
}

}  // namespace
}  // namespace jxkurl_connection_queue_tests
