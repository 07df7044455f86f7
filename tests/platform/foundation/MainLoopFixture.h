#pragma once
// Test support for the run loop, queues and operations: a fixture that makes the test thread the
// main thread on a clean main loop under a manual clock, and a gate that worker tasks wait on until
// the test opens it (bounded, so a broken test fails instead of hanging).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/foundation/Clock.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"

namespace kpltest {

class MainLoopTest : public ::testing::Test {
protected:
    static constexpr double kStart = 1000;

    MainLoopTest() {
        ns::RunLoop::setMainThread();
        loop.reset();
        ns::Clock::install(clock);
        timeoutsBefore = loop.backgroundWaitTimeouts();
    }
    ~MainLoopTest() override {
        EXPECT_TRUE(loop.runUntilIdle());
        EXPECT_EQ(loop.backgroundWaitTimeouts(), timeoutsBefore) << "a wait for background work gave up";
        loop.reset();
        loop.setBackgroundWaitLimit(10);
        ns::Clock::install(nullptr);
    }

    ns::RunLoop& loop = ns::RunLoop::main();
    std::shared_ptr<ns::ManualClock> clock = std::make_shared<ns::ManualClock>(kStart);
    std::uint64_t timeoutsBefore = 0;
};

// A condition that worker threads wait for and the test sets; every wait is bounded.
class Gate {
public:
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    // False when the gate stayed shut for 5 s.
    bool wait() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// A counter that the test waits on until it reaches a value (bounded).
class Counter {
public:
    int add(int delta = 1) {
        int now;
        {
            std::lock_guard lock(mutex_);
            now = value_ += delta;
            if (value_ > highest_) highest_ = value_;
        }
        changed_.notify_all();
        return now;
    }
    int value() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    int highest() const {
        std::lock_guard lock(mutex_);
        return highest_;
    }
    bool waitFor(int target) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return value_ == target; });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int value_ = 0;
    int highest_ = 0;
};

}  // namespace kpltest
