#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "platform/foundation/BackgroundActivity.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "toolkit/utilities/JXK.h"

namespace {

class JXKRunLoopWait : public ::testing::Test {
protected:
    void SetUp() override {
        ns::RunLoop::main().reset();
        ns::Clock::install(clock_);
    }
    void TearDown() override {
        ns::RunLoop::main().reset();
        ns::Clock::install(nullptr);
    }
    double now() const { return clock_->now(); }

    static constexpr double kStart = 1000;
    std::shared_ptr<ns::ManualClock> clock_ = std::make_shared<ns::ManualClock>(kStart);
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
        clock_->setNow(kStart + 6);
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
    EXPECT_TRUE(JXK::waitForCompletion(done_, 0));  // no deadline
    worker.join();
}

}  // namespace
