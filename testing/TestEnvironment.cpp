/*
 * The member initializers save the process-wide home, time zone and locale before the
 * constructor's body replaces them, and the destructor puts them back once the run loop has been
 * emptied. Shared instances are dropped after each change of settings, since one made earlier
 * could still hold the old ones. A baseline count of timed-out waits, taken at the start, lets the
 * destructor tell this test's timeouts from earlier ones.
 */
#include "testing/TestEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/net/HTTPURLProtocol.h"

namespace testing {
namespace {

std::string makeTemporaryHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kpl-test-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) {
        ADD_FAILURE() << "cannot make a temporary home folder from " << pattern;
        return {};
    }
    return buffer.data();
}

}  // namespace

TestEnvironment::TestEnvironment()
    : clock_(std::make_shared<ns::ManualClock>(kStartTime)),
      home_(makeTemporaryHome()),
      previousHome_(ns::FileManager::defaultManager()->homeDirectory()),
      previousTimeZone_(ns::TimeZone::defaultTimeZone()),
      previousLocale_(ns::Locale::currentLocale()) {
    ns::RunLoop::setMainThread();
    ns::RunLoop& loop = runLoop();
    previousWaitLimit_ = loop.backgroundWaitLimit();
    if (!loop.resetWhenBackgroundWorkEnds()) ADD_FAILURE() << "background work of an earlier test is still in flight";
    // Read after the wait above, so a timeout counted there is not charged to this test again at
    // its end.
    timeoutsBefore_ = loop.backgroundWaitTimeouts();

    ns::Clock::install(clock_);
    if (auto rome = ns::TimeZone::withName(kTimeZoneName)) {
        ns::TimeZone::setDefaultTimeZone(*rome);
    } else {
        ADD_FAILURE() << "the time zone " << kTimeZoneName << " is unknown";
    }
    ns::Locale::setCurrentLocale(ns::Locale(kLocaleIdentifier));
    ns::FileManager::defaultManager()->setHomeDirectory(home_);
    // No test reaches past this machine: the http handler refuses every address but loopback.
    net::HTTPURLProtocol::setLoopbackOnly(true);
    // Shared instances made from now on (user defaults included) read the new home and clock.
    ns::resetSharedInstances();
}

TestEnvironment::~TestEnvironment() {
    ns::RunLoop& loop = runLoop();
    if (!loop.resetWhenBackgroundWorkEnds()) {
        ADD_FAILURE() << "background work was still in flight when the test ended";
        // Moves the baseline up so that the check below does not report this same wait twice.
        acceptBackgroundWaitTimeouts();
    }
    if (loop.backgroundWaitTimeouts() != timeoutsBefore_) {
        ADD_FAILURE() << "a wait for background work gave up during the test (see stderr)";
    }
    // Shared instances go while the test's clock and home are still in force; whatever their
    // destructors queue is dropped.
    ns::resetSharedInstances();
    loop.reset();
    loop.setBackgroundWaitLimit(previousWaitLimit_);

    ns::Clock::install(nullptr);
    ns::TimeZone::setDefaultTimeZone(previousTimeZone_);
    ns::Locale::setCurrentLocale(previousLocale_);
    ns::FileManager::defaultManager()->setHomeDirectory(previousHome_);
    // Instances made since the first reset would otherwise carry the test's settings into later
    // code.
    ns::resetSharedInstances();
    // The name is empty when mkdtemp failed; a failed removal does not fail the test.
    if (!home_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }
}

// Later timeouts still count: with a baseline of 2 and a count of 3, this stores 3, and a fourth
// fails the test.
void TestEnvironment::acceptBackgroundWaitTimeouts() { timeoutsBefore_ = runLoop().backgroundWaitTimeouts(); }

}  // namespace testing
