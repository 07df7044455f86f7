#pragma once
// testing::TestEnvironment: a clean, repeatable world for one test. Use it as a GoogleTest fixture
// base (`class FooTests : public testing::TestEnvironment {};` with TEST_F) or as a plain object
// inside a test (`testing::TestEnvironment env;`); both set up in the constructor and undo in the
// destructor.
//
// While it lives:
// - the calling thread is the main thread and the main run loop starts empty;
// - a ns::ManualClock is installed at `kStartTime` (Sunday 20 October 2013, 12:00 UTC);
// - the default time zone is "Europe/Rome" and the current locale "en_US";
// - the home folder is a fresh temporary folder (so user defaults and caches start empty), and every
//   shared instance is made anew on first use.
// On destruction it waits (bounded) for background work still in flight, dropping main-loop blocks
// and timers left behind, drops the shared instances, and puts back the clock, time zone, locale and
// home folder, removing the temporary one. A wait for background work that gave up during the test
// or at its end is reported as a test failure (a test that provokes one on purpose calls
// `acceptBackgroundWaitTimeouts()`).
//
// One at a time: environments do not nest, and tests using them do not run in parallel threads.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TimeZone.h"

namespace testing {

class TestEnvironment : public Test {
public:
    // Sunday 20 October 2013 12:00:00 UTC (14:00 in Rome), in seconds since the reference date.
    static constexpr double kStartTime = 403963200;
    static constexpr const char* kTimeZoneName = "Europe/Rome";
    static constexpr const char* kLocaleIdentifier = "en_US";

    TestEnvironment();
    ~TestEnvironment() override;
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    ns::ManualClock& clock() { return *clock_; }
    ns::RunLoop& runLoop() { return ns::RunLoop::main(); }
    // The temporary home folder of this test.
    const std::string& homeDirectory() const { return home_; }

    // Shorthands of clock().advance(seconds) and runLoop().runUntilIdle().
    bool advance(double seconds) { return clock_->advance(seconds); }
    bool runUntilIdle() { return runLoop().runUntilIdle(); }

    // Makes the waits that gave up so far expected (for tests of that very behaviour).
    void acceptBackgroundWaitTimeouts();

private:
    // Lets the environment be made as a plain object too; TEST_F bodies override it.
    void TestBody() override {}

    std::shared_ptr<ns::ManualClock> clock_;
    std::string home_;
    std::string previousHome_;
    ns::TimeZone previousTimeZone_;
    ns::Locale previousLocale_;
    double previousWaitLimit_ = 0;
    std::uint64_t timeoutsBefore_ = 0;
};

}  // namespace testing
