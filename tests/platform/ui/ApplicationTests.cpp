/*
 * Drives the shared ui::Application through launch, background, foreground, termination, memory
 * warnings and URL opening. A recording delegate and notification observers write into one log, so
 * the tests can compare the exact order of callbacks and posts. Others look at effects outside the
 * object: the defaults file on disk and the resident memory of the process.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyListSerialization.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/MemoryWarningMonitor.h"
#include "platform/ui/ViewController.h"
#include "testing/ProgramProcess.h"
#include "testing/TestEnvironment.h"

namespace application_tests {

using namespace ui;

namespace {

class ApplicationTests : public testing::TestEnvironment {};

struct RecordingDelegate : ApplicationDelegate {
    // Not owned: the vector belongs to the test and must outlive the calls made to this delegate.
    std::vector<std::string>* log;
    // What the newer URL callback returns. Empty stands for a delegate that does not answer it,
    // which makes the application turn to the older callback.
    std::optional<bool> newerAnswer;
    std::optional<bool> olderAnswer;
    explicit RecordingDelegate(std::vector<std::string>* l) : log(l) {}
    bool applicationDidFinishLaunchingWithOptions(Application&, const ns::Value&) override {
        log->push_back("delegate launch");
        return true;
    }
    void applicationDidBecomeActive(Application&) override { log->push_back("delegate active"); }
    void applicationWillResignActive(Application&) override { log->push_back("delegate resign"); }
    void applicationDidEnterBackground(Application&) override { log->push_back("delegate background"); }
    void applicationWillEnterForeground(Application&) override { log->push_back("delegate foreground"); }
    std::optional<bool> applicationOpenURL(Application&, const ns::URL&, const std::string&, const ns::Value&) override {
        log->push_back("newer");
        return newerAnswer;
    }
    std::optional<bool> applicationHandleOpenURL(Application&, const ns::URL&) override {
        log->push_back("older");
        return olderAnswer;
    }
};

TEST_F(ApplicationTests, LifeCycleCallsTheDelegateThenPostsInOrder) {
    std::vector<std::string> log;
    auto app = Application::sharedApplication();
    app->setDelegate(std::make_shared<RecordingDelegate>(&log));
    std::vector<ns::ObserverToken> tokens;
    for (const char* name : {kApplicationDidFinishLaunchingNotification, kApplicationDidBecomeActiveNotification,
                             kApplicationWillResignActiveNotification, kApplicationDidEnterBackgroundNotification,
                             kApplicationWillEnterForegroundNotification}) {
        // The observers write to the same log as the delegate, which makes visible that each
        // callback comes before its notification.
        tokens.push_back(ns::NotificationCenter::defaultCenter()->addObserver(
            name, nullptr, [&log](const ns::Notification& n) { log.push_back(n.name); }));
    }
    app->launch();
    app->enterBackground();
    EXPECT_EQ(app->applicationState(), ApplicationState::Background);
    app->enterBackground();  // already there: nothing
    app->enterForeground();
    EXPECT_EQ(app->applicationState(), ApplicationState::Active);
    // The second enterBackground() adds no entries. Coming back takes two steps, foreground and
    // then active, just as leaving took resign and then background.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "delegate launch", kApplicationDidFinishLaunchingNotification, "delegate active",
                       kApplicationDidBecomeActiveNotification, "delegate resign", kApplicationWillResignActiveNotification,
                       "delegate background", kApplicationDidEnterBackgroundNotification, "delegate foreground",
                       kApplicationWillEnterForegroundNotification, "delegate active", kApplicationDidBecomeActiveNotification}));
}

TEST_F(ApplicationTests, GoingToTheBackgroundOrTerminatingWritesTheDefaultsSavedOnTheWay) {
    struct SavingDelegate : ApplicationDelegate {
        void applicationDidEnterBackground(Application&) override {
            ns::UserDefaults::standardUserDefaults()->setBool(true, "background");
        }
        void applicationWillTerminate(Application&) override {
            ns::UserDefaults::standardUserDefaults()->setBool(true, "terminate");
        }
    };
    auto app = Application::sharedApplication();
    app->setDelegate(std::make_shared<SavingDelegate>());
    app->launch();
    const std::string file = ns::UserDefaults::standardUserDefaults()->path();
    // Reads the file itself, because asking the defaults object could be answered from memory and
    // prove nothing about the disk.
    auto onDisk = [&](const char* key) {
        auto plist = ns::PropertyListSerialization::propertyListWithContentsOfFile(file);
        return plist && plist->isDictionary() && plist->dictionary()->count(key) > 0;
    };
    // As the device does, in a turn of the main run loop: what is saved there waits for its end.
    ns::RunLoop::main().perform([&] {
        app->enterBackground();
        // Still inside the same turn of the loop, so the write must have happened within
        // enterBackground(), after the delegate saved its value. Waiting for the end of the turn
        // would be too late if the process were stopped here.
        EXPECT_TRUE(onDisk("background"));
        app->terminate();
        EXPECT_TRUE(onDisk("terminate"));
    });
    // Runs the block above; without it none of the expectations inside would be reached.
    ns::RunLoop::main().runUntilIdle();
}

TEST_F(ApplicationTests, MemoryWarningReachesEveryLiveController) {
    struct Counting : ViewController {
        int warnings = 0;
        void didReceiveMemoryWarning() override { ++warnings; }
    };
    auto a = std::make_shared<Counting>();
    auto b = std::make_shared<Counting>();
    { auto gone = std::make_shared<Counting>(); }
    // The third controller has already been destroyed, so the warning must reach the two live
    // ones, once each, without touching the dead one.
    Application::sharedApplication()->receiveMemoryWarning();
    EXPECT_EQ(a->warnings, 1);
    EXPECT_EQ(b->warnings, 1);
}

// Memory a decoding thread freed stays in that thread's arena of the C library, resident, until it
// is handed back: a warning does, whoever sends it (the memory monitor, a script's memory-warning).
TEST_F(ApplicationTests, MemoryWarningHandsWhatWasFreedOnOtherThreadsBackToTheSystem) {
    if (testing::kSanitizedBuild) GTEST_SKIP() << "the sanitizer's allocator keeps freed memory in its quarantine";
    // At 100 KiB a block stays below the C library's default threshold for mapping memory
    // separately, so it comes from the arena. Together the blocks take 300 * 102400 = 30720000
    // bytes.
    constexpr std::size_t kBlocks = 300, kBlockBytes = 100 * 1024;
    void* last = nullptr;
    // A separate thread, so that the blocks come from an arena other than the main one; it is
    // joined before anything is measured.
    std::thread([&] {
        std::vector<void*> blocks;
        for (std::size_t i = 0; i < kBlocks; ++i) {
            blocks.push_back(std::malloc(kBlockBytes));
            // Touching the pages makes them resident; memory merely reserved would not show in the
            // measurement.
            std::memset(blocks.back(), 1, kBlockBytes);
        }
        // The last block stays, so the freed ones below it cannot simply shrink the arena's top.
        last = blocks.back();
        blocks.pop_back();
        for (void* block : blocks) std::free(block);
    }).join();
    const auto before = MemoryWarningMonitor::residentSizeOfProcess();
    Application::sharedApplication()->receiveMemoryWarning();
    const auto after = MemoryWarningMonitor::residentSizeOfProcess();
    // Freed after both measurements, so that it plays no part in the difference.
    std::free(last);
    ASSERT_TRUE(before && after);
    // Signed, because resident memory may also grow, and an unsigned difference would then wrap to
    // a huge number and pass. Half the amount, 15360000 bytes, is asked for, which leaves room for
    // other changes in the process.
    EXPECT_GT(static_cast<std::int64_t>(*before) - static_cast<std::int64_t>(*after), static_cast<std::int64_t>(kBlocks * kBlockBytes / 2))
        << "resident " << *before << " bytes before the warning, " << *after << " after";
}

TEST_F(ApplicationTests, URLsOpenThroughRegisteredSchemesAndIncomingOnesGoToTheDelegate) {
    auto app = Application::sharedApplication();
    std::vector<std::string> opened;
    app->registerURLScheme("kplvqsmagazineopenissues", [&](const ns::URL& url) {
        opened.push_back(url.absoluteString());
        return true;
    });
    auto magazine = *ns::URL::withString("kplvqsmagazineopenissues://hey");
    auto unknown = *ns::URL::withString("nothing://here");
    EXPECT_TRUE(app->canOpenURL(magazine));
    EXPECT_FALSE(app->canOpenURL(unknown));
    EXPECT_TRUE(app->openURL(magazine));
    EXPECT_FALSE(app->openURL(unknown));
    EXPECT_EQ(opened, (std::vector<std::string>{"kplvqsmagazineopenissues://hey"}));
    // The list holds the URL that nothing could open as well as the one that succeeded.
    EXPECT_EQ(app->openedURLs().size(), 2u);

    std::vector<std::string> log;
    auto delegate = std::make_shared<RecordingDelegate>(&log);
    app->setDelegate(delegate);
    // The newer callback's answer is final when there is one: in the first case the older is not
    // asked, though it would have said false. When neither answers, the URL counts as not handled.
    struct Case {
        std::optional<bool> newer, older;
        bool expected;
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        {true, false, true, {"newer"}},
        {std::nullopt, false, false, {"newer", "older"}},
        {std::nullopt, true, true, {"newer", "older"}},
        {std::nullopt, std::nullopt, false, {"newer", "older"}},
    };
    for (const auto& c : cases) {
        // The log is shared by all cases, so it is emptied to show just the callbacks asked in
        // this one.
        log.clear();
        delegate->newerAnswer = c.newer;
        delegate->olderAnswer = c.older;
        EXPECT_EQ(app->handleOpenURL(magazine), c.expected);
        EXPECT_EQ(log, c.asked);
    }
}

}  // namespace
}  // namespace application_tests
