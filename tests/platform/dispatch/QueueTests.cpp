/*
 * Exercises serial, wide, main and global queues through immediate, synchronous and delayed
 * submission, and the run-once helper. The test body drives the main loop with runUntilIdle() and
 * moves the clock by hand, while blocks given to the other queues run off the main thread. Gates
 * hold blocks at a known point and counters tell how many got there, so the checks wait for events
 * instead of sleeping. Blocks capture locals by reference, so a test must see its blocks through
 * before those locals go out of scope.
 */
#include "platform/dispatch/Queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/Once.h"
#include "platform/foundation/BackgroundActivity.h"
#include "tests/platform/foundation/MainLoopFixture.h"

namespace queue_tests {
namespace {

using kpltest::Counter;
using kpltest::Gate;
using kpltest::MainLoopTest;

class QueueTest : public MainLoopTest {};

TEST_F(QueueTest, ASerialQueueRunsOneBlockAtATimeInOrderAndHandsResultsToMain) {
    auto queue = dispatch::Queue::makeSerial("it.kpl.test.serial");
    EXPECT_EQ(queue->label(), "it.kpl.test.serial");
    Counter running;
    std::vector<int> order;  // written by one block at a time
    std::vector<int> delivered;
    bool offMain = false;
    for (int i = 0; i < 20; ++i) {
        queue->async([&, i] {
            running.add();
            if (ns::RunLoop::isMainThread()) offMain = true;
            order.push_back(i);
            running.add(-1);
            // Needs no lock: delivered is touched only by blocks on the main queue, which the loop
            // runs on this thread, and by the check after them.
            dispatch::Queue::main()->async([&, i] { delivered.push_back(i); });
        });
    }
    EXPECT_TRUE(loop.runUntilIdle());
    // Each block adds one on entry and takes it off on exit, so two overlapping blocks would have
    // raised the highest count to 2.
    EXPECT_EQ(running.highest(), 1);
    EXPECT_FALSE(offMain);
    std::vector<int> expected(20);
    for (int i = 0; i < 20; ++i) expected[i] = i;
    EXPECT_EQ(order, expected);
    EXPECT_EQ(delivered, expected);
}

TEST_F(QueueTest, AWideQueueRunsUpToItsWidthAtOnce) {
    for (int width : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        auto queue = dispatch::Queue::makeConcurrent("it.kpl.test.wide", width);
        Counter running;
        Counter finished;
        Gate release;
        // Six blocks exceed both widths: at width 3, three stop at the gate and three stay queued
        // until it opens.
        for (int i = 0; i < 6; ++i) {
            queue->async([&] {
                running.add();
                EXPECT_TRUE(release.wait());
                running.add(-1);
                finished.add();
            });
        }
        EXPECT_TRUE(running.waitFor(width));  // the width is reached...
        release.open();
        // The highest count is read only after all six are through, since blocks started after the
        // gate opened could still exceed the width.
        EXPECT_TRUE(finished.waitFor(6));
        EXPECT_EQ(running.highest(), width);  // ...and never passed
        EXPECT_TRUE(loop.runUntilIdle());
    }
}

TEST_F(QueueTest, SyncWaitsForEarlierBlocksAndRunsAsPartOfTheQueue) {
    auto queue = dispatch::Queue::makeSerial("it.kpl.test.sync");
    Gate release;
    std::vector<std::string> order;
    queue->async([&] {
        EXPECT_TRUE(release.wait());
        order.push_back("async");
    });
    // Another thread opens the gate because this one is about to block in sync(). Whichever comes
    // first, the async block is already ahead in the serial queue.
    std::thread opener([&] { release.open(); });
    bool current = false;
    queue->sync([&] {
        order.push_back("sync");
        current = queue->isCurrent();
    });
    opener.join();
    EXPECT_EQ(order, (std::vector<std::string>{"async", "sync"}));
    EXPECT_TRUE(current);
    EXPECT_FALSE(queue->isCurrent());
}

TEST_F(QueueTest, SyncToTheMainQueueRunsInlineOnMainAndWaitsForTheLoopElsewhere) {
    auto main = dispatch::Queue::main();
    EXPECT_TRUE(main->isMain());
    bool inline_ = false;
    main->sync([&] { inline_ = true; });  // no deadlock, nothing queued
    EXPECT_TRUE(inline_);
    EXPECT_EQ(loop.queuedBlockCount(), 0u);

    auto worker = dispatch::Queue::makeSerial("it.kpl.test.hop");
    std::vector<std::string> order;
    worker->async([&] {
        // The worker stays blocked here until the main loop has run the block, so the async below
        // is queued second and the order is fixed.
        main->sync([&] { order.push_back("on main"); });
        main->async([&] { order.push_back("after the hop"); });
    });
    EXPECT_TRUE(loop.runUntilIdle());
    EXPECT_EQ(order, (std::vector<std::string>{"on main", "after the hop"}));
}

TEST_F(QueueTest, SyncToTheMainQueueReturnsWhenAResetDropsItsBlock) {
    bool ran = false;
    std::thread worker([&] { dispatch::Queue::main()->sync([&] { ran = true; }); });
    // A reset before the worker's block is queued would have nothing to drop, so wait for it; the
    // five-second limit keeps a lost block from spinning here forever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (loop.queuedBlockCount() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_EQ(loop.queuedBlockCount(), 1u);
    loop.reset();
    worker.join();  // would hang if the dropped hop never released the worker
    EXPECT_FALSE(ran);
}

TEST_F(QueueTest, AfterHandsTheBlockToItsQueueWhenTheClockGetsThere) {
    struct Case {
        std::shared_ptr<dispatch::Queue> queue;
        bool expectMain;
    };
    const std::vector<Case> cases = {{dispatch::Queue::main(), true},
                                     {dispatch::Queue::makeSerial("it.kpl.test.after"), false},
                                     {dispatch::Queue::global(), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queue->label());
        // Every case starts from the same time, or the due time checked below would drift by 0.6
        // per case.
        clock->setNow(kStart);
        std::atomic<double> ranAt{-1};
        std::atomic<bool> onMain{false};
        c.queue->after(0.5, [&] {
            ranAt = clock->now();
            onMain = ns::RunLoop::isMainThread();
        });
        EXPECT_TRUE(clock->advance(0.4));
        EXPECT_EQ(ranAt.load(), -1);
        EXPECT_TRUE(clock->advance(0.2));
        // The clock went from 0.4 to 0.6, yet the block must have seen 0.5: advance() has to stop
        // at each due time instead of jumping to the end.
        EXPECT_EQ(ranAt.load(), kStart + 0.5);
        EXPECT_EQ(onMain.load(), c.expectMain);
    }
}

TEST_F(QueueTest, AQueueDroppedWithWorkPendingStillRunsIt) {
    Counter done;
    {
        auto queue = dispatch::Queue::makeSerial("it.kpl.test.dropped");
        Gate release;
        queue->async([&release] { EXPECT_TRUE(release.wait()); });
        for (int i = 0; i < 5; ++i) queue->async([&done] { done.add(); });
        queue->after(1, [&done] { done.add(); });
        // Drops the test's only reference while the first block is held at the gate, with five
        // more queued behind it and one still waiting for the clock.
        queue.reset();
        release.open();
        // On a serial queue the fifth count also means the gate block has finished, so release can
        // go out of scope.
        EXPECT_TRUE(done.waitFor(5));
    }
    EXPECT_TRUE(clock->advance(1));
    EXPECT_EQ(done.value(), 6);
}

TEST_F(QueueTest, OnceRunsItsBlockOnceAcrossThreads) {
    dispatch::OnceFlag flag;
    std::atomic<int> runs{0};
    auto queue = dispatch::Queue::makeConcurrent("it.kpl.test.once", 8);
    for (int i = 0; i < 32; ++i) {
        queue->async([&] { dispatch::once(flag, [&] { ++runs; }); });
    }
    EXPECT_TRUE(loop.runUntilIdle());
    EXPECT_EQ(runs.load(), 1);
}

using QueueDeathTest = QueueTest;

TEST_F(QueueDeathTest, SyncOnASerialQueueFromItsOwnBlockFailsLoudly) {
    // The threadsafe style runs the test program afresh for the death check instead of relying on
    // a bare fork, which is unreliable once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto queue = dispatch::Queue::makeSerial("it.kpl.test.self");
    // The inner sync() would wait for a queue that cannot move on until the outer block returns.
    EXPECT_DEATH(queue->sync([&] { queue->sync([] {}); }), "from its own block deadlocks");
}

}  // namespace
}  // namespace queue_tests
