/*
 * Checks, on the fixture's main loop, that a manual clock sets the current date, runs queued work
 * before moving time, and refuses bad moves.
 */
#include "platform/foundation/ManualClock.h"

#include <gtest/gtest.h>

#include "tests/platform/foundation/MainLoopFixture.h"

namespace manual_clock_tests {
namespace {

using kpltest::MainLoopTest;

class ManualClockTest : public MainLoopTest {};

TEST_F(ManualClockTest, IsTheTimeOfDatesOnceInstalled) {
    EXPECT_EQ(ns::Date::now(), ns::Date(kStart));
    clock->setNow(5);  // may go backwards; nothing runs
    EXPECT_EQ(ns::Date::now(), ns::Date(5));
}

TEST_F(ManualClockTest, AdvanceRunsWhatWasQueuedBeforeMovingTime) {
    // Starts at -1, a time the clock never shows here, so a block that did not run cannot pass.
    double seenAt = -1;
    loop.perform([&] { seenAt = clock->now(); });
    EXPECT_TRUE(clock->advance(30));
    EXPECT_EQ(seenAt, kStart);
    EXPECT_EQ(clock->now(), kStart + 30);
}

using ManualClockDeathTest = ManualClockTest;

TEST_F(ManualClockDeathTest, RefusesToMoveBackwardsOrWhenNotInstalled) {
    // This style re-runs the test binary for each death check.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(clock->advance(-1), "finite, non-negative");
    ns::ManualClock other(0);
    EXPECT_DEATH(other.advance(1), "not the installed one");
}

}  // namespace
}  // namespace manual_clock_tests
