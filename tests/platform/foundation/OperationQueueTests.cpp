/*
 * Checks when operations start, in what order they run and what becomes of those that are
 * cancelled, suspended or left behind by a destroyed queue. Blocks running on worker threads
 * append to a mutex-guarded log or change a Counter, while a Gate holds them at a known point so
 * that the test can look at the queue in a state that cannot move on. Each test that holds a block
 * opens its gate before it waits for the queue, since the wait ends only when the held work does.
 * Results are compared after such a wait or after the main loop has gone idle.
 */
#include "platform/foundation/OperationQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/BackgroundActivity.h"
#include "platform/foundation/BlockOperation.h"
#include "tests/platform/foundation/MainLoopFixture.h"

namespace operation_queue_tests {
namespace {

using kpltest::Counter;
using kpltest::Gate;
using kpltest::MainLoopTest;

// Blocks capture the fixture through this, so a test has to let its queues finish before it
// returns; a worker still running would otherwise append to a destroyed log.
class OperationQueueTest : public MainLoopTest {
protected:
    // A log that operations on any thread append to.
    void log(std::string entry) {
        // push_back may move the whole vector, so two workers appending at once, or one appending
        // during a read, would corrupt it without the lock.
        std::lock_guard lock(logMutex);
        entries.push_back(std::move(entry));
    }
    // Returns a copy taken under the lock, so a comparison never looks at the vector while a
    // worker grows it. The copy is a snapshot: call this after waiting for the work whose entries
    // matter.
    std::vector<std::string> logged() {
        std::lock_guard lock(logMutex);
        return entries;
    }
    std::mutex logMutex;
    std::vector<std::string> entries;
};

// Ends when the test says so, from any thread.
class ManualFinishOperation : public ns::Operation {
public:
    // With true here the return of main() does not finish the operation; it stays executing until
    // complete() is called.
    bool isAsynchronous() const override { return true; }
    void complete() { finish(); }
    // Atomic because main() may run on a worker while the test thread reads the count.
    std::atomic<int> mainCalls{0};
    Gate started;

protected:
    void main() override {
        // Counted before the gate opens, so a thread that gets past started already sees the call.
        ++mainCalls;
        started.open();
    }
};

TEST_F(OperationQueueTest, NeverRunsMoreThanTheLimitAndReachesIt) {
    struct Case {
        int limit;
        int expectedPeak;
    };
    // Five blocks are held at the gate each time. A limit of 2 lets two of them in and the peak is
    // 2, while the default constant is expected to let in all five.
    for (const Case c : {Case{1, 1}, Case{2, 2}, Case{ns::OperationQueue::kDefaultMaxConcurrentOperationCount, 5}}) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit);
        ns::OperationQueue queue;
        queue.setMaxConcurrentOperationCount(c.limit);
        Counter running;
        Counter finished;
        Gate release;
        for (int i = 0; i < 5; ++i) {
            queue.addOperationWithBlock([&] {
                running.add();
                EXPECT_TRUE(release.wait());
                // Lowers only the current value; highest() keeps the peak for the check after the
                // run.
                running.add(-1);
                finished.add();
            });
        }
        // Waiting for the peak before the gate opens shows that the limit is reached; highest() at
        // the end shows that it was not exceeded.
        EXPECT_TRUE(running.waitFor(c.expectedPeak));
        // Blocks still waiting for a slot count as well as the running ones: with limit 1 that is
        // one running and four waiting.
        EXPECT_EQ(queue.operationCount(), 5u);
        release.open();
        queue.waitUntilAllOperationsAreFinished();
        EXPECT_EQ(finished.value(), 5);
        EXPECT_EQ(running.highest(), c.expectedPeak);
        EXPECT_EQ(queue.operationCount(), 0u);
    }
}

TEST_F(OperationQueueTest, ALimitOfOneRunsInTheOrderAdded) {
    ns::OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    for (int i = 0; i < 10; ++i) queue.addOperationWithBlock([this, i] { log(std::to_string(i)); });
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(logged(), (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
}

TEST_F(OperationQueueTest, AnOperationWaitsForItsDependenciesAcrossQueues) {
    ns::OperationQueue first;
    ns::OperationQueue second;
    // Holds back a, on which b and through it c depend, so nothing in the other queue can start
    // either.
    first.setSuspended(true);
    auto a = ns::BlockOperation::make([this] { log("a"); });
    auto b = ns::BlockOperation::make([this] { log("b"); });
    auto c = ns::BlockOperation::make([this] { log("c"); });
    c->addDependency(b);
    b->addDependency(a);
    // Added in the reverse of the dependency order: a queue that ignored dependencies would tend
    // to log c before b.
    second.addOperation(c);
    second.addOperation(b);
    first.addOperation(a);
    EXPECT_FALSE(b->isReady());
    EXPECT_TRUE(loop.runUntilIdle());
    EXPECT_TRUE(logged().empty());
    first.setSuspended(false);
    // Waiting for the second queue is enough, because b cannot finish before a has.
    second.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(logged(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(OperationQueueTest, ACancelledOperationFinishesWithoutRunningAndWithoutWaitingForDependencies) {
    ns::OperationQueue queue;
    auto never = std::make_shared<ManualFinishOperation>();  // a dependency that stays pending
    auto op = ns::BlockOperation::make([this] { log("main"); });
    op->addDependency(never);
    op->setCompletionBlock([this] { log("completion"); });
    queue.addOperation(op);
    EXPECT_FALSE(op->isReady());

    op->cancel();
    // The log is read right after this wait, before the queue is drained, so the completion block
    // has to have run by the time waitUntilFinished() returns.
    op->waitUntilFinished();
    EXPECT_TRUE(op->isCancelled());
    EXPECT_TRUE(op->isFinished());
    EXPECT_FALSE(op->isExecuting());
    EXPECT_EQ(logged(), std::vector<std::string>{"completion"});
    queue.waitUntilAllOperationsAreFinished();
}

TEST_F(OperationQueueTest, CancelAllStopsWhatHasNotStarted) {
    ns::OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    Gate started;
    Gate release;
    queue.addOperationWithBlock([&] {
        started.open();
        EXPECT_TRUE(release.wait());
        log("running one");
    });
    for (int i = 0; i < 3; ++i) queue.addOperationWithBlock([this] { log("queued"); });
    EXPECT_EQ(queue.operations().size(), 4u);
    // Without this wait the first block might not have started when everything is cancelled; it
    // would then be dropped like the other three and log nothing.
    EXPECT_TRUE(started.wait());
    queue.cancelAllOperations();
    release.open();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(logged(), std::vector<std::string>{"running one"});
    // The queue still runs what is added afterwards.
    queue.addOperationWithBlock([this] { log("later"); });
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(logged().back(), "later");
}

TEST_F(OperationQueueTest, AnAsynchronousOperationHoldsItsSlotUntilItFinishes) {
    ns::OperationQueue queue;
    queue.setMaxConcurrentOperationCount(1);
    auto async = std::make_shared<ManualFinishOperation>();
    async->setCompletionBlock([this] { log("async done"); });
    queue.addOperation(async);
    queue.addOperationWithBlock([this] { log("next"); });
    EXPECT_TRUE(async->started.wait());
    // main() returned; the operation is still executing and the next one waits.
    EXPECT_TRUE(async->isExecuting());
    EXPECT_FALSE(async->isFinished());
    EXPECT_TRUE(logged().empty());

    std::thread finisher([&] { async->complete(); });
    finisher.join();
    async->complete();  // a second finish changes nothing
    queue.waitUntilAllOperationsAreFinished();
    // The completion block's entry comes first, so it must run before the slot passes to the next
    // operation.
    EXPECT_EQ(logged(), (std::vector<std::string>{"async done", "next"}));
    EXPECT_EQ(async->mainCalls.load(), 1);
}

TEST_F(OperationQueueTest, RunUntilIdleWaitsForWhatAnAsynchronousOperationWaitsFor) {
    ns::OperationQueue queue;
    auto async = std::make_shared<ManualFinishOperation>();
    std::string delivered;
    async->setCompletionBlock([&] { ns::RunLoop::main().perform([&] { delivered = "result"; }); });
    queue.addOperation(async);
    // Work in flight (like a transfer) that ends the operation.
    std::thread finisher([&, activity = ns::BackgroundActivity::begin()] {
        EXPECT_TRUE(async->started.wait());
        async->complete();
    });
    EXPECT_TRUE(loop.runUntilIdle());
    EXPECT_EQ(delivered, "result");
    finisher.join();
}

TEST_F(OperationQueueTest, ASuspendedQueueStartsNothingUntilResumed) {
    ns::OperationQueue queue;
    queue.setSuspended(true);
    queue.addOperationWithBlock([this] { log("ran"); });
    // An operation held back by suspension does not keep the loop busy, so this returns true with
    // the operation still in the queue.
    EXPECT_TRUE(loop.runUntilIdle());
    EXPECT_TRUE(logged().empty());
    EXPECT_EQ(queue.operationCount(), 1u);
    queue.setSuspended(false);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(logged(), std::vector<std::string>{"ran"});
}

TEST_F(OperationQueueTest, TheMainQueueRunsOperationsOnTheMainLoopOneAtATime) {
    auto queue = ns::OperationQueue::mainQueue();
    std::vector<std::string> order;
    bool offMain = false;
    auto async = std::make_shared<ManualFinishOperation>();
    queue->addOperation(async);
    queue->addOperationWithBlock([&] {
        // Once set, the flag stays set, so a later block on the right thread cannot hide an
        // earlier one on the wrong thread.
        offMain = offMain || !ns::RunLoop::isMainThread();
        order.push_back("block");
    });
    EXPECT_EQ(async->mainCalls.load(), 0);  // nothing until the main loop runs
    // The asynchronous operation waits for the test, which holds no activity: the loop is idle.
    EXPECT_TRUE(loop.runUntilIdle());
    EXPECT_EQ(async->mainCalls.load(), 1);
    EXPECT_TRUE(order.empty());
    async->complete();
    EXPECT_TRUE(loop.runUntilIdle());
    EXPECT_EQ(order, std::vector<std::string>{"block"});
    EXPECT_FALSE(offMain);
}

TEST_F(OperationQueueTest, AQueueDestroyedWithWorkPendingLetsRunningWorkFinish) {
    // The suspended operation would add 100 and the other two add 1 each, so a total of 2 shows
    // exactly which blocks ran.
    Counter ran;
    auto suspendedOp = ns::BlockOperation::make([&] { ran.add(100); });
    std::weak_ptr<ns::Operation> watchSuspended = suspendedOp;
    // Declared outside the inner scope because the held block still waits on it after its queue is
    // gone.
    Gate release;
    {
        auto queue = std::make_shared<ns::OperationQueue>();
        queue->setMaxConcurrentOperationCount(1);
        queue->addOperationWithBlock([&] {
            EXPECT_TRUE(release.wait());
            ran.add();
        });
        queue->addOperationWithBlock([&] { ran.add(); });  // waits for the slot

        ns::OperationQueue suspended;
        suspended.setSuspended(true);
        suspended.addOperation(suspendedOp);
    }
    // Gives up the test's own reference; the weak pointer then expires only if the destroyed queue
    // kept none.
    suspendedOp.reset();
    EXPECT_TRUE(watchSuspended.expired());  // dropped with its queue, never run
    release.open();
    EXPECT_TRUE(ran.waitFor(2));
    EXPECT_TRUE(loop.runUntilIdle());
    EXPECT_EQ(ran.value(), 2);
}

TEST_F(OperationQueueTest, StartingDirectlyRunsOnTheCallingThread) {
    auto op = ns::BlockOperation::make([this] { log(ns::RunLoop::isMainThread() ? "main thread" : "elsewhere"); });
    op->setCompletionBlock([this] { log("completion"); });
    EXPECT_TRUE(op->isReady());
    // No queue is involved: start() runs the block and the completion block before it returns, so
    // the log can be read at once.
    op->start();
    EXPECT_TRUE(op->isFinished());
    EXPECT_EQ(logged(), (std::vector<std::string>{"main thread", "completion"}));

    auto cancelled = ns::BlockOperation::make([this] { log("never"); });
    cancelled->cancel();
    cancelled->start();
    EXPECT_TRUE(cancelled->isFinished());
    EXPECT_EQ(logged().size(), 2u);
}

using OperationQueueDeathTest = OperationQueueTest;

TEST_F(OperationQueueDeathTest, MisuseFailsLoudly) {
    // The threadsafe style starts the test program afresh for each death check and runs the test
    // up to that statement, instead of forking a process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto finished = ns::BlockOperation::make([] {});
    finished->start();
    EXPECT_DEATH(finished->start(), "executing or finished");

    auto dependency = ns::BlockOperation::make([] {});
    auto waiting = ns::BlockOperation::make([] {});
    waiting->addDependency(dependency);
    EXPECT_DEATH(waiting->start(), "dependencies have not finished");

    ns::OperationQueue queue;
    // Keeps op waiting in the queue, so the second add meets an operation that has not run yet.
    queue.setSuspended(true);
    auto op = ns::BlockOperation::make([] {});
    queue.addOperation(op);
    EXPECT_DEATH(queue.addOperation(op), "already added");
}

}  // namespace
}  // namespace operation_queue_tests
