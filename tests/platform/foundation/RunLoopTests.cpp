/*
 * Checks the main loop's queue of blocks, its timers and how it waits for work on other threads.
 * RunLoopTest uses a manual clock that moves only when a test advances it or runOnce() jumps, so
 * firing times can be compared exactly; RealClockRunLoopTest lets real time pass and allows some
 * slack. Worker threads hold a BackgroundActivity while they work, which keeps runUntilIdle() from
 * returning before their blocks arrive. Tests that make the loop give up on purpose end the
 * activity and then bring timeoutsBefore up to date, because the fixture compares that count
 * afterwards.
 */
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/BackgroundActivity.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Timer.h"
#include "tests/platform/foundation/MainLoopFixture.h"

namespace run_loop_tests {
namespace {

using kpltest::MainLoopTest;

class RunLoopTest : public MainLoopTest {};

TEST_F(RunLoopTest, RunsBlocksInOrderIncludingThoseQueuedWhileRunning) {
    std::vector<std::string> ran;
    loop.perform([&] {
        ran.push_back("a");
        // Queued while a runs, so it lands behind b, which was already waiting.
        loop.perform([&] { ran.push_back("c"); });
    });
    loop.perform([&] { ran.push_back("b"); });
    EXPECT_EQ(loop.queuedBlockCount(), 2u);
    EXPECT_TRUE(loop.runUntilIdle());
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(loop.queuedBlockCount(), 0u);
}

TEST_F(RunLoopTest, BlocksFromOtherThreadsRunOnTheMainThreadInEachThreadsOrder) {
    constexpr int kThreads = 4;
    constexpr int kBlocks = 50;
    // Sized before the threads start, and filled only by blocks on the main thread, so the vectors
    // need no lock.
    std::vector<std::vector<int>> seen(kThreads);
    int offMain = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Begun inside the thread, so the loop may go idle before a slow thread has got this
            // far. That is why the test joins the threads and then runs the loop a second time.
            auto activity = ns::BackgroundActivity::begin();
            for (int i = 0; i < kBlocks; ++i) {
                loop.perform([&, t, i] {
                    if (!ns::RunLoop::isMainThread()) ++offMain;
                    seen[t].push_back(i);
                });
            }
        });
    }
    EXPECT_TRUE(loop.runUntilIdle());
    for (auto& thread : threads) thread.join();
    EXPECT_TRUE(loop.runUntilIdle());
    EXPECT_EQ(offMain, 0);
    for (const auto& perThread : seen) {
        // Stops the test on a wrong size, since the loop below indexes up to kBlocks.
        ASSERT_EQ(perThread.size(), static_cast<size_t>(kBlocks));
        for (int i = 0; i < kBlocks; ++i) EXPECT_EQ(perThread[i], i);
    }
}

TEST_F(RunLoopTest, OnlyTheDesignatedThreadIsMain) {
    EXPECT_TRUE(ns::RunLoop::isMainThread());
    // Starts as true so that the check fails if the thread never writes its answer.
    bool otherIsMain = true;
    std::thread([&] { otherIsMain = ns::RunLoop::isMainThread(); }).join();
    EXPECT_FALSE(otherIsMain);
}

TEST_F(RunLoopTest, DelayedBlocksFireInTimeOrderAtTheirTimeAndTiesInSchedulingOrder) {
    struct Case {
        const char* name;
        double delay;
    };
    const std::vector<Case> cases = {{"late", 5}, {"early", 1}, {"tie-first", 3}, {"tie-second", 3}, {"now", 0},
                                     {"negative", -2}, {"beyond", 11}};
    std::vector<std::pair<std::string, double>> fired;
    for (const auto& c : cases) {
        // The name is captured by copy, since c is gone by the time the block fires.
        loop.performAfter(c.delay, [&, name = c.name] { fired.emplace_back(name, clock->now()); });
    }
    // Advancing by 10 stops at each due time on the way: a block with delay 3 sees the clock at
    // kStart + 3, not at the end. The delay of -2 counts as due at once, and follows "now" because
    // it was scheduled later. Delay 11 stays pending.
    EXPECT_TRUE(clock->advance(10));
    const std::vector<std::pair<std::string, double>> expected = {
        {"now", kStart}, {"negative", kStart}, {"early", kStart + 1}, {"tie-first", kStart + 3},
        {"tie-second", kStart + 3}, {"late", kStart + 5}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(clock->now(), kStart + 10);
    ASSERT_TRUE(loop.nextFireTime().has_value());
    EXPECT_EQ(*loop.nextFireTime(), kStart + 11);
}

TEST_F(RunLoopTest, WorkQueuedByAFiringRunsBeforeLaterFirings) {
    std::vector<std::string> ran;
    loop.performAfter(2, [&] {
        ran.push_back("at 2");
        loop.perform([&] { ran.push_back("queued at 2"); });
        // The delay counts from the moment of this firing, so it is due at 2 + 1 = 3 and comes
        // before the block at 4, although the clock is on its way to 5.
        loop.performAfter(1, [&] { ran.push_back("scheduled at 2 for 3"); });
    });
    loop.performAfter(4, [&] { ran.push_back("at 4"); });
    EXPECT_TRUE(clock->advance(5));
    EXPECT_EQ(ran, (std::vector<std::string>{"at 2", "queued at 2", "scheduled at 2 for 3", "at 4"}));
}

TEST_F(RunLoopTest, WaitsForBackgroundWorkAndRunsWhatItHandsBack) {
    std::string result;
    std::thread worker;
    {
        auto activity = ns::BackgroundActivity::begin();
        // The worker keeps its own copy of the activity. The outer one goes at the end of this
        // scope, so from then on only the worker's copy holds the loop.
        worker = std::thread([&, activity] {
            loop.perform([&] { result = "decoded"; });
        });
    }
    EXPECT_TRUE(loop.runUntilIdle());
    EXPECT_EQ(result, "decoded");
    EXPECT_EQ(ns::BackgroundActivity::inFlight(), 0);
    worker.join();
}

TEST_F(RunLoopTest, GivesUpWaitingForBackgroundWorkThatNeverEnds) {
    loop.setBackgroundWaitLimit(0.05);
    auto stuck = ns::BackgroundActivity::begin();
    // The count runs on from earlier timeouts, so only the difference is checked.
    const auto timeouts = loop.backgroundWaitTimeouts();
    // Takes the expected report off the error output; it must start before the call that prints
    // it.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loop.runUntilIdle());
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("1 background activity"), std::string::npos) << message;
    EXPECT_EQ(loop.backgroundWaitTimeouts(), timeouts + 1);
    stuck.end();
    timeoutsBefore = loop.backgroundWaitTimeouts();  // the fixture checks that nothing else timed out
}

TEST_F(RunLoopTest, TeardownThatGivesUpCountsTheTimeFromWhenItsCallerBeganWaiting) {
    // The end of a program waits for work first while it settles, then tears down under the same
    // bound: its report once said it "gave up after 8.55e-05 s" though it had waited ten.
    loop.setBackgroundWaitLimit(0.05);
    auto stuck = ns::BackgroundActivity::begin();
    const auto timeouts = loop.backgroundWaitTimeouts();
    // Pretends the caller began waiting 7 seconds ago. With a limit of 0.05 s the report has to
    // say 7, which could not come from the time spent in this call.
    const auto began = std::chrono::steady_clock::now() - std::chrono::seconds(7);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loop.resetWhenBackgroundWorkEnds(began));
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("gave up after 7"), std::string::npos) << message;
    EXPECT_EQ(loop.backgroundWaitTimeouts(), timeouts + 1);
    stuck.end();
    timeoutsBefore = loop.backgroundWaitTimeouts();  // the fixture checks that nothing else timed out
}

TEST_F(RunLoopTest, StopsWaitingForWorkPastItsDeadline) {
    // The wait limit alone would wait ten seconds for each.
    loop.setBackgroundWaitLimit(10);
    const auto timeouts = loop.backgroundWaitTimeouts();
    // The deadline is 0.1 s while the wait limit is 10 s, so returning in under 3 s shows that the
    // deadline ended the wait.
    auto late = ns::BackgroundActivity::begin(0.1);
    testing::internal::CaptureStderr();
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(loop.runUntilIdle());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("past their deadline"), std::string::npos);
    EXPECT_EQ(loop.backgroundWaitTimeouts(), timeouts + 1);
    late.end();
    EXPECT_TRUE(loop.runUntilIdle());
    timeoutsBefore = loop.backgroundWaitTimeouts();  // the fixture checks that nothing else timed out
}

TEST_F(RunLoopTest, AWaitBoundEndsTheWaitForWorkThatKeepsComing) {
    std::atomic<bool> stop{false};
    kpltest::Counter ran;
    // Hands the main thread one piece of work after another, each once the last has run: work
    // that always progresses, which without a bound holds runUntilIdle for as long as it goes on.
    std::thread worker([&, activity = ns::BackgroundActivity::begin()] {
        for (int n = 1; !stop; ++n) {
            loop.perform([&] { ran.add(); });
            // Blocks until the main thread has run n blocks in total, so at most one is queued at
            // a time. If that wait fails the thread ends instead of queueing more.
            if (!ran.waitFor(n)) return;
        }
    });
    testing::internal::CaptureStderr();
    {
        ns::RunLoop::WaitBound bound(0.05);
        ns::RunLoop::WaitBound longer(60);  // the earliest end holds
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(loop.runUntilIdle());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_TRUE(loop.waitBoundReached());
        EXPECT_GT(ran.value(), 0);
    }
    // Not a give-up: nothing reported, nothing counted, and the work goes on.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(loop.backgroundWaitTimeouts(), timeoutsBefore);
    // Both bounds went out of scope with the block above, and the loop is unbounded again.
    EXPECT_FALSE(loop.waitBoundReached());
    EXPECT_EQ(ns::BackgroundActivity::inFlight(), 1);
    stop = true;
    // Has to come before the join: the worker may be waiting for its last block, which only this
    // thread can run.
    EXPECT_TRUE(loop.runUntilIdle());  // without a bound, until the work ends
    worker.join();
}

TEST_F(RunLoopTest, ResetDropsQueuedBlocksTimersAndDelayedBlocksAndReleasesThem) {
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;
    bool ran = false;
    loop.perform([&ran, held] { ran = true; });
    loop.performAfter(1, [&ran, held] { ran = true; });
    auto timer = ns::Timer::scheduledTimer(1, true, [&ran, held](ns::Timer&) { ran = true; });
    // Leaves the three closures as the only owners, so the weak pointer expires only if reset()
    // destroyed them all.
    held.reset();

    loop.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(timer->isValid());
    EXPECT_EQ(loop.queuedBlockCount(), 0u);
    EXPECT_FALSE(loop.nextFireTime().has_value());
    EXPECT_TRUE(clock->advance(5));
    EXPECT_FALSE(ran);
}

TEST_F(RunLoopTest, RunOnceUnderAManualClockJumpsToTheNextTimerOrTheLimit) {
    std::vector<double> fired;
    loop.performAfter(3, [&] { fired.push_back(clock->now()); });

    // The next timer, at 3, comes before the limit at 10, so the clock moves to 3 and the result
    // is true. The second call finds no timer, moves on to the limit and returns false.
    EXPECT_TRUE(loop.runOnce(ns::Date(kStart + 10)));
    EXPECT_EQ(fired, std::vector<double>{kStart + 3});

    EXPECT_FALSE(loop.runOnce(ns::Date(kStart + 10)));
    EXPECT_EQ(clock->now(), kStart + 10);

    EXPECT_FALSE(loop.runOnce(ns::Date(kStart + 5)));  // a limit in the past moves nothing
    EXPECT_EQ(clock->now(), kStart + 10);
}

TEST_F(RunLoopTest, RunOnceRunsWhatIsQueuedWithoutMovingTheClock) {
    bool ran = false;
    loop.perform([&] { ran = true; });
    // Queued work is enough for a true result, so the clock stays at the start although the limit
    // is 60 seconds away.
    EXPECT_TRUE(loop.runOnce(ns::Date(kStart + 60)));
    EXPECT_TRUE(ran);
    EXPECT_EQ(clock->now(), kStart);
}

TEST_F(RunLoopTest, RunReturnsWhenABlockStopsIt) {
    int after = 0;
    loop.perform([&] { loop.stop(); });
    loop.perform([&] { ++after; });  // the batch being run finishes
    loop.run();
    EXPECT_EQ(after, 1);
}

using RunLoopDeathTest = RunLoopTest;

TEST_F(RunLoopDeathTest, RunningTheLoopOffTheMainThreadFailsLoudly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The join keeps the child process waiting until the thread has had its chance to end it.
    EXPECT_DEATH(std::thread([&] { loop.runUntilIdle(); }).join(), "off the main thread");
}

// The program's loop: the real clock, blocks from other threads, stop from another thread.
class RealClockRunLoopTest : public ::testing::Test {
protected:
    // The main loop is shared by all tests, so what an earlier one left behind is dropped first. A
    // null clock then selects real time. The member loop is already bound here, because its
    // initializer runs before this body.
    RealClockRunLoopTest() {
        ns::RunLoop::setMainThread();
        loop.reset();
        ns::Clock::install(nullptr);
    }
    // Drops blocks and timers that still refer to the finished test's locals before the next test
    // runs the same loop.
    ~RealClockRunLoopTest() override { loop.reset(); }
    ns::RunLoop& loop = ns::RunLoop::main();
};

TEST_F(RealClockRunLoopTest, RunWakesForBlocksFromOtherThreadsAndStopsFromThere) {
    std::vector<int> ran;
    kpltest::Gate running;
    std::thread other([&] {
        EXPECT_TRUE(running.wait());
        for (int i = 0; i < 3; ++i) loop.perform([&, i] { ran.push_back(i); });
        loop.stop();
    });
    // The gate is opened by a block, so the other thread can call stop() only once run() is under
    // way.
    loop.perform([&] { running.open(); });
    loop.run();  // returns only through the other thread's stop
    other.join();
    EXPECT_TRUE(loop.runUntilIdle());  // blocks that came after the stop was seen
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

TEST_F(RealClockRunLoopTest, RunOnceReturnsAtItsLimitWhenNothingHappens) {
    const auto before = ns::Date::now();
    EXPECT_FALSE(loop.runOnce(before.addingTimeInterval(0.02)));
    // The 5 ms below the limit allow for inexact waiting and clock readings.
    EXPECT_GE(ns::Date::now().timeIntervalSinceDate(before), 0.015);
}

TEST_F(RealClockRunLoopTest, RunUntilIdleFiresATimerThatFallsDueWhileBackgroundWorkRuns) {
    // The worker ends only once the timer has fired on the main thread, so waiting for the worker
    // alone, without firing the timer, would give up.
    loop.setBackgroundWaitLimit(2);
    kpltest::Gate fired;
    bool workerSawTimer = false;
    auto timer = ns::Timer::scheduledTimer(0.01, false, [&](ns::Timer&) { fired.open(); });
    std::thread worker([&workerSawTimer, &fired, activity = ns::BackgroundActivity::begin()] {
        // Written by the worker without a lock; the join comes before the test reads it.
        workerSawTimer = fired.wait();
    });
    EXPECT_TRUE(loop.runUntilIdle());
    worker.join();
    EXPECT_TRUE(workerSawTimer);
    // The limit belongs to the shared loop and would otherwise carry over into later tests.
    loop.setBackgroundWaitLimit(10);
}

}  // namespace
}  // namespace run_loop_tests
