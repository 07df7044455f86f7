/*
 * Checks the environment that tests run in: while one lives, the clock, time zone, locale and home
 * directory are set to known values, and its destruction puts the earlier ones back. The first
 * test looks at that world from inside, as a fixture. The lifetime tests use plain TEST and build
 * the environment in an inner block, so they can look at what its destructor leaves behind.
 */
#include "testing/TestEnvironment.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "platform/dispatch/Queue.h"
#include "platform/foundation/BackgroundActivity.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UserDefaults.h"

namespace test_environment_tests {
namespace {

class TestEnvironmentTest : public testing::TestEnvironment {};

TEST_F(TestEnvironmentTest, SetsUpAFixedRepeatableWorld) {
    // Exact equality works because the environment's clock does not run on by itself between
    // calls.
    EXPECT_EQ(ns::Date::now(), ns::Date(kStartTime));
    EXPECT_EQ(ns::Date::now().timeIntervalSince1970(), 1382270400);
    EXPECT_EQ(ns::TimeZone::defaultTimeZone().name(), "Europe/Rome");
    EXPECT_EQ(ns::Locale::currentLocale().localeIdentifier(), "en_US");
    EXPECT_TRUE(ns::RunLoop::isMainThread());
    EXPECT_EQ(runLoop().queuedBlockCount(), 0u);

    auto files = ns::FileManager::defaultManager();
    EXPECT_EQ(files->homeDirectory(), homeDirectory());
    EXPECT_TRUE(std::filesystem::is_directory(homeDirectory()));
    // rfind with position 0 can match only at the very start, so a result of 0 means the path
    // begins with the home directory.
    EXPECT_EQ(files->cachesDirectory().rfind(homeDirectory(), 0), 0u);
    EXPECT_EQ(ns::UserDefaults::standardUserDefaults()->path().rfind(homeDirectory(), 0), 0u);
}

TEST(TestEnvironmentLifetime, UndoesEverythingItChanged) {
    const auto homeBefore = ns::FileManager::defaultManager()->homeDirectory();
    const auto zoneBefore = ns::TimeZone::defaultTimeZone();
    const auto localeBefore = ns::Locale::currentLocale();
    std::string home;
    {
        testing::TestEnvironment env;
        home = env.homeDirectory();
        // Puts a file in the home directory, so the teardown has to remove a folder that is not
        // empty.
        ASSERT_TRUE(ns::FileManager::defaultManager()->writeAtomically(home + "/file", ns::Data{'x'}).ok());
        (void)ns::UserDefaults::standardUserDefaults()->setObject(ns::Value("x"), "key");
    }
    EXPECT_FALSE(std::filesystem::exists(home));
    EXPECT_EQ(ns::FileManager::defaultManager()->homeDirectory(), homeBefore);
    EXPECT_EQ(ns::TimeZone::defaultTimeZone(), zoneBefore);
    EXPECT_EQ(ns::Locale::currentLocale(), localeBefore);
    // The system clock is back: far from the fixed date.
    EXPECT_GT(ns::Date::now().timeIntervalSinceDate(ns::Date(testing::TestEnvironment::kStartTime)), 3e8);
}

TEST(TestEnvironmentLifetime, NothingCarriesOverToTheNextTest) {
    // Declared outside both environments, so a leftover callback would still have a valid flag to
    // set.
    bool leftoverRan = false;
    {
        testing::TestEnvironment first;
        (void)ns::UserDefaults::standardUserDefaults()->setObject(ns::Value("first"), "KPLKey");
        ns::RunLoop::main().perform([&] { leftoverRan = true; });
        auto timer = ns::Timer::scheduledTimer(1, true, [&](ns::Timer&) { leftoverRan = true; });
        dispatch::Queue::main()->after(1, [&] { leftoverRan = true; });
        timer.reset();
    }
    testing::TestEnvironment second;
    EXPECT_TRUE(ns::UserDefaults::standardUserDefaults()->objectForKey("KPLKey").isNull());
    // Ten seconds pass the 1-second timer and the 1-second delayed block, so either would have set
    // the flag had it survived the first environment.
    EXPECT_TRUE(second.advance(10));
    EXPECT_FALSE(leftoverRan);
}

TEST(TestEnvironmentLifetime, WaitsForBackgroundWorkThatHopsToTheMainQueueAtTheEnd) {
    bool hopRan = false;
    {
        testing::TestEnvironment env;
        auto queue = dispatch::Queue::makeSerial("it.kpl.test.teardown");
        // Still running when the test ends: its synchronous hop is dropped, not deadlocked.
        queue->async([&hopRan] { dispatch::Queue::main()->sync([&hopRan] { hopRan = true; }); });
    }
    EXPECT_FALSE(hopRan);
    // A count of zero shows that the background block was waited for, not abandoned, although its
    // hop never ran.
    EXPECT_EQ(ns::BackgroundActivity::inFlight(), 0);
}

TEST(TestEnvironmentLifetime, ReportsAWaitForBackgroundWorkThatGaveUp) {
    testing::internal::CaptureStderr();
    // The macro wants exactly one non-fatal failure containing the text, so the EXPECT_FALSE
    // inside must itself pass. The environment lives and dies within the statement, which also
    // catches a failure reported by its destructor. The activity is still open when runUntilIdle()
    // waits, so only the short limit can end that wait.
    EXPECT_NONFATAL_FAILURE(
        {
            testing::TestEnvironment env;
            env.runLoop().setBackgroundWaitLimit(0.05);
            auto stuck = ns::BackgroundActivity::begin();
            EXPECT_FALSE(env.runUntilIdle());
        },
        "gave up during the test");
    // Ends the capture begun above and discards the text, keeping the expected noise out of the
    // test output.
    testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace test_environment_tests
