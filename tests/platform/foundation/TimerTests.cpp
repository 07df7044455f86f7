#include "platform/foundation/Timer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/platform/foundation/MainLoopFixture.h"

namespace timer_tests {
namespace {

using kpltest::MainLoopTest;

class TimerTest : public MainLoopTest {
protected:
    // Fire times relative to the start, as the timer's block saw the clock.
    std::vector<double> fired;
    ns::Timer::Block record() {
        return [this](ns::Timer&) { fired.push_back(clock->now() - kStart); };
    }
};

TEST_F(TimerTest, FiresAtItsIntervalOnceOrRepeatedly) {
    struct Case {
        double interval;
        bool repeats;
        double advance;
        std::vector<double> expected;
        bool validAfter;
    };
    const std::vector<Case> cases = {
        {3, false, 2.9, {}, true},
        {3, false, 10, {3}, false},
        {3, true, 10, {3, 6, 9}, true},
        {2.5, true, 5, {2.5, 5}, true},
        {0, true, 0.00035, {0.0001, 0.0002, 0.0003}, true},  // an interval of 0 counts as 0.1 ms
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "interval " << c.interval << (c.repeats ? " repeating" : " once"));
        clock->setNow(kStart);
        fired.clear();
        auto timer = ns::Timer::scheduledTimer(c.interval, c.repeats, record());
        EXPECT_TRUE(clock->advance(c.advance));
        ASSERT_EQ(fired.size(), c.expected.size());
        for (size_t i = 0; i < fired.size(); ++i) EXPECT_NEAR(fired[i], c.expected[i], 1e-9);
        EXPECT_EQ(timer->isValid(), c.validAfter);
        timer->invalidate();
    }
}

TEST_F(TimerTest, FireDateIsTheNextFireTime) {
    auto timer = ns::Timer::scheduledTimer(60, true, record());
    EXPECT_EQ(timer->fireDate(), ns::Date(kStart + 60));
    EXPECT_TRUE(clock->advance(61));
    EXPECT_EQ(timer->fireDate(), ns::Date(kStart + 120));
}

TEST_F(TimerTest, ARepeatingTimerThatMissedFireDatesFiresOnceAndKeepsItsPeriod) {
    auto timer = ns::Timer::scheduledTimer(3, true, record());
    clock->setNow(kStart + 10);  // 3, 6 and 9 passed while nothing ran
    EXPECT_TRUE(loop.runUntilIdle());
    EXPECT_EQ(fired, std::vector<double>{10});
    EXPECT_EQ(timer->fireDate(), ns::Date(kStart + 12));
}

TEST_F(TimerTest, InvalidatingStopsItAndReleasesTheBlock) {
    auto captured = std::make_shared<int>(7);
    std::weak_ptr<int> watch = captured;
    int count = 0;
    auto timer = ns::Timer::scheduledTimer(1, true, [&count, captured](ns::Timer& self) {
        if (++count == 2) self.invalidate();  // from inside its own block
    });
    captured.reset();
    EXPECT_TRUE(clock->advance(5));
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(timer->isValid());
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(loop.nextFireTime().has_value());
}

// At a clock so far on that a second is lost in rounding (1e17 + 1 is 1e17), whatever comes back
// after a delay (a repeating timer, a one-shot timer armed again by its block, a delayed block
// that schedules itself again) comes back at a later instant, never at the one it fired at: once
// it did, it fired there forever and moving the clock never ended.
TEST_F(TimerTest, NothingComesBackAtTheInstantItFiredAtHoweverFarTheClock) {
    constexpr double kFar = 1e17;  // 16 s between neighbouring values
    constexpr int kEnough = 8;     // fires a broken loop stops at, so that it fails instead of hanging
    std::vector<double> times;
    std::function<void()> again;
    auto fire = [&] {
        times.push_back(clock->now());
        if (times.size() < kEnough && again) again();
    };
    std::shared_ptr<ns::Timer> timer;
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"a repeating timer",
         [&] {
             timer = ns::Timer::scheduledTimer(1, true, [&](ns::Timer& self) {
                 fire();
                 if (times.size() >= kEnough) self.invalidate();
             });
         }},
        {"a one-shot timer armed again from its block",
         [&] {
             again = [&] { timer = ns::Timer::scheduledTimer(1, false, [&](ns::Timer&) { fire(); }); };
             again();
         }},
        {"a delayed block that schedules itself again",
         [&] {
             again = [&] { loop.performAfter(1, fire); };
             again();
         }},
    };
    for (const auto& [what, start] : cases) {
        SCOPED_TRACE(what);
        clock->setNow(kFar);
        times.clear();
        again = nullptr;
        start();
        EXPECT_TRUE(clock->advance(40));
        ASSERT_FALSE(times.empty());
        EXPECT_GT(times.front(), kFar);
        for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GT(times[i], times[i - 1]) << "fire " << i;
        EXPECT_LT(times.size(), static_cast<std::size_t>(kEnough));
        if (timer) timer->invalidate();
        again = nullptr;
        loop.reset();
    }
}

TEST_F(TimerTest, DroppingTheLastReferenceCancelsIt) {
    auto timer = ns::Timer::scheduledTimer(1, false, record());
    timer.reset();
    EXPECT_TRUE(clock->advance(5));
    EXPECT_TRUE(fired.empty());
    EXPECT_FALSE(loop.nextFireTime().has_value());
}

TEST_F(TimerTest, AnOwnerDestroyedByItsOwnTimerDoesNotBreakTheLoop) {
    struct Owner {
        std::shared_ptr<ns::Timer> timer;
        ~Owner() { timer->invalidate(); }
    };
    auto owner = std::make_shared<Owner>();
    int fires = 0;
    owner->timer = ns::Timer::scheduledTimer(1, true, [&owner, &fires](ns::Timer&) {
        ++fires;
        owner.reset();  // drops the owner, and with it the last reference to the firing timer
    });
    EXPECT_TRUE(clock->advance(5));
    EXPECT_EQ(fires, 1);
    EXPECT_EQ(owner, nullptr);
}

TEST_F(TimerTest, FireRunsTheBlockNowWithoutMovingTheSchedule) {
    auto repeating = ns::Timer::scheduledTimer(10, true, record());
    repeating->fire();
    EXPECT_EQ(fired, std::vector<double>{0});
    EXPECT_TRUE(repeating->isValid());
    EXPECT_EQ(repeating->fireDate(), ns::Date(kStart + 10));

    fired.clear();
    auto once = ns::Timer::scheduledTimer(10, false, record());
    once->fire();
    EXPECT_FALSE(once->isValid());
    once->fire();  // nothing on an invalid timer
    EXPECT_TRUE(clock->advance(10));
    EXPECT_EQ(fired, (std::vector<double>{0, 10}));  // the repeating one at 10; the fired one-shot never again
}

TEST_F(TimerTest, TimersAndDelayedBlocksDueTogetherFireInSchedulingOrder) {
    std::vector<std::string> order;
    auto first = ns::Timer::scheduledTimer(2, false, [&](ns::Timer&) { order.push_back("timer"); });
    loop.performAfter(2, [&] { order.push_back("block"); });
    auto second = ns::Timer::scheduledTimer(2, false, [&](ns::Timer&) { order.push_back("second timer"); });
    EXPECT_TRUE(clock->advance(2));
    EXPECT_EQ(order, (std::vector<std::string>{"timer", "block", "second timer"}));
}

}  // namespace
}  // namespace timer_tests
