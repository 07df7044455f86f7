/*
 * Checks JXK::waitForCompletion, which waits on a flag while the main run loop does its work. The
 * tests differ in when done_ becomes true: before the wait, during one of its passes, too late, or
 * from another thread. Where timing matters, the environment's clock is compared exactly with
 * kStart, and one test moves that clock itself.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/foundation/BackgroundActivity.h"
#include "platform/foundation/RunLoop.h"
#include "testing/TestEnvironment.h"
#include "toolkit/utilities/JXK.h"

namespace jxk_run_loop_wait_tests {
namespace {

class JXKRunLoopWait : public testing::TestEnvironment {
protected:
    double now() { return clock().now(); }

    static constexpr double kStart = kStartTime;
    // Atomic because one test writes it from a worker thread while the main thread waits on it.
    std::atomic<bool> done_{false};
};

TEST_F(JXKRunLoopWait, SucceedsWhenTheWorkFinishesBeforeTheDeadline) {
    ns::RunLoop::main().performAfter(3, [this] { done_ = true; });
    EXPECT_TRUE(JXK::waitForCompletion(done_, 10));
    EXPECT_EQ(now(), kStart + 3);
}

TEST_F(JXKRunLoopWait, FailsAtTheDeadlineWhenTheWorkNeverFinishes) {
    ns::RunLoop::main().performAfter(20, [this] { done_ = true; });
    EXPECT_FALSE(JXK::waitForCompletion(done_, 5));
    EXPECT_EQ(now(), kStart + 5);
    EXPECT_FALSE(done_);
}

TEST_F(JXKRunLoopWait, SucceedsWhenTheWorkFinishesInThePassThatReachesTheDeadline) {
    ns::RunLoop::main().performAfter(5, [this] { done_ = true; });
    EXPECT_TRUE(JXK::waitForCompletion(done_, 5));
    EXPECT_EQ(now(), kStart + 5);
}

TEST_F(JXKRunLoopWait, SucceedsWhenTheLastPassRunsPastTheDeadline) {
    // The work finishes in a pass that itself takes longer than the time left.
    ns::RunLoop::main().performAfter(4, [this] {
        // The clock lands one past the deadline of 5 in the very pass that sets the flag, so the
        // flag must count before the deadline does.
        clock().setNow(kStart + 6);
        done_ = true;
    });
    EXPECT_TRUE(JXK::waitForCompletion(done_, 5));
}

TEST_F(JXKRunLoopWait, RunsAtLeastOnceEvenWhenAlreadyDone) {
    done_ = true;
    bool ran = false;
    ns::RunLoop::main().perform([&] { ran = true; });
    EXPECT_TRUE(JXK::waitForCompletion(done_, 1, &ns::RunLoop::main()));
    EXPECT_TRUE(ran);
}

TEST_F(JXKRunLoopWait, SeesAFlagSetByAnotherThread) {
    std::thread worker([this, token = ns::BackgroundActivity::begin()] { done_ = true; });
    // EXPECT, unlike ASSERT, goes on to the join after a failure; destroying a joinable
    // std::thread would end the program.
    EXPECT_TRUE(JXK::waitForCompletion(done_, 0));  // no deadline
    worker.join();
}

}  // namespace
}  // namespace jxk_run_loop_wait_tests
