/*
 * Drives a host session from launch to termination against a small recording delegate, on a clock
 * the tests control, and checks what each script command does to the screen, the clock, the
 * delegate and the stored settings. A test launches the session with the delegate, passes text
 * lines through the command parser to the session, then compares the screen or the recorded calls.
 * Time matters throughout: the delegate schedules label changes on the main run loop, and settling
 * or waiting decides which of them have run. Bundle folders, nib builders and the call list are
 * shared state, so the fixture resets them around each test.
 */
#include "platform/host/Session.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/foundation/BackgroundActivity.h"
#include "platform/foundation/Bundle.h"
#include "platform/host/CommandTable.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/host/Command.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "testing/TestEnvironment.h"

namespace session_tests {
namespace {

// Shows one label and writes the life-cycle calls it gets into `calls`.
class RecordingDelegate : public ns::Object, public ui::ApplicationDelegate {
public:
    // The registry knows the class by this name, not by its C++ one: the case that passes
    // "HostTestDelegate" to makeDelegate depends on it.
    NS_CLASS_NAME(HostTestDelegate)
    static std::vector<std::string>& calls() {
        // One list serves every instance, so a test can read the calls without holding the
        // delegate, even after terminate(). It outlives each test too, which is why SetUp clears
        // it.
        static std::vector<std::string> list;
        return list;
    }

    // Builds the window by hand, so no nib is needed to launch. The label text then tells how far
    // the clock has run: "ticks 0" at once, "ticks 1" after half a second, "ticks 2" after three.
    // Both blocks capture this without owning it, so the delegate has to be alive when they run.
    bool applicationDidFinishLaunchingWithOptions(ui::Application&, const ns::Value&) override {
        calls().push_back("launch");
        window_ = std::make_shared<ui::Window>(cg::Rect(0, 0, 320, 480));
        auto root = std::make_shared<ui::ViewController>();
        label_ = std::make_shared<ui::Label>(cg::Rect(0, 100, 320, 20));
        label_->setText("ticks 0");
        root->view()->addSubview(label_);
        window_->setRootViewController(root);
        // This gives the application its key window, which the turn-by-turn test looks for to
        // decide that the launch has shown something.
        window_->makeKeyAndVisible();
        // Half a second later: within the settling horizon. Three seconds later: not.
        ns::RunLoop::main().performAfter(0.5, [this] { label_->setText("ticks 1"); });
        ns::RunLoop::main().performAfter(3, [this] { label_->setText("ticks 2"); });
        return true;
    }
    void applicationDidEnterBackground(ui::Application&) override { calls().push_back("background"); }
    void applicationWillEnterForeground(ui::Application&) override { calls().push_back("foreground"); }
    void applicationDidReceiveMemoryWarning(ui::Application&) override { calls().push_back("memory"); }
    void applicationWillTerminate(ui::Application&) override { calls().push_back("terminate"); }
    std::shared_ptr<ui::Window> window() const override { return window_; }

private:
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::Label> label_;
};

class SessionTests : public testing::TestEnvironment {
protected:
    void SetUp() override {
        RecordingDelegate::calls().clear();
        bundle_ = homeDirectory() + "/Main";
        std::filesystem::create_directories(bundle_);
        ns::Bundle::setMainBundlePath(bundle_);
    }
    // The main bundle path and the nib builders are not members of the fixture, so what one test
    // sets would otherwise still be there for the next.
    void TearDown() override {
        ns::Bundle::setMainBundlePath("");
        ui::Nib::unregisterAll();
    }
    // Bundles read their Info.plist once: each case gets a folder of its own.
    void writeInfo(const std::string& folder, const std::string& entries) {
        std::filesystem::create_directories(folder);
        ns::Bundle::setMainBundlePath(folder);
        // The stream is a temporary, destroyed at the end of the statement, so the file is flushed
        // and closed before a bundle reads it.
        std::ofstream(folder + "/Info.plist") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                               << entries << "</dict></plist>\n";
    }
    // For lines that must parse: a refusal by the session comes back as the result, while a line
    // the parser refuses fails the test here. Parsing gives a result holding an optional command,
    // hence the two checks and the double dereference.
    ns::Result<void> run(host::Session& session, const std::string& line) {
        auto command = host::Command::parse(line);
        EXPECT_TRUE(command && *command) << line;
        return session.run(**command);
    }

    std::string bundle_;
};

TEST_F(SessionTests, TheDelegateComesFromTheMainInterfaceFile) {
    ns::ClassRegistry::shared().registerClass<RecordingDelegate>();
    // The delegate comes second, after a plain view, so makeDelegate has to pick it out of the
    // nib's objects rather than take the first. EmptyWindow holds the view alone and must fail.
    ui::Nib::registerBuilder("", "TestWindow", [](const auto&, const auto&) {
        return std::vector<std::shared_ptr<ns::Object>>{std::make_shared<ui::View>(), std::make_shared<RecordingDelegate>()};
    });
    ui::Nib::registerBuilder("", "EmptyWindow", [](const auto&, const auto&) {
        return std::vector<std::shared_ptr<ns::Object>>{std::make_shared<ui::View>()};
    });
    struct Case {
        std::string info;  // the entries of Info.plist
        std::optional<std::string> className;
        bool ok;
    };
    // A class name goes before the nib: the fifth case works with no nib entry at all, and the
    // last fails although its nib would supply a delegate, so an unknown name does not fall back
    // to the nib.
    const std::vector<Case> cases = {
        {"<key>NSMainNibFile</key><string>TestWindow</string>", std::nullopt, true},
        {"<key>NSMainNibFile</key><string>EmptyWindow</string>", std::nullopt, false},
        {"<key>NSMainNibFile</key><string>MissingWindow</string>", std::nullopt, false},
        {"", std::nullopt, false},
        {"", std::string("HostTestDelegate"), true},
        {"<key>NSMainNibFile</key><string>TestWindow</string>", std::string("NoSuchDelegate"), false},
    };
    int number = 0;
    for (const auto& c : cases) {
        writeInfo(bundle_ + "/case" + std::to_string(++number), c.info);
        auto delegate = host::Session::makeDelegate(c.className);
        EXPECT_EQ(static_cast<bool>(delegate), c.ok) << c.info << " " << c.className.value_or("");
        if (delegate) {
            EXPECT_TRUE(std::dynamic_pointer_cast<RecordingDelegate>(*delegate));
        }
    }
}

TEST_F(SessionTests, SettlingRunsWhatFallsDueSoonAndCommandsLetTimePass) {
    host::Session session(clock());
    ASSERT_TRUE(session.launch(std::make_shared<RecordingDelegate>()));
    // Read after launch() returns, so the bound below covers only the time that passes from then
    // on.
    const double launched = clock().now();
    EXPECT_TRUE(ns::contains(session.screen(), "\"ticks 1\"")) << session.screen();
    EXPECT_LT(clock().now() - launched, host::Session::kSettleHorizon + 0.01);

    // The three seconds of "ticks 2" were counted from inside the launch, which is no later than
    // the time read above, so three more seconds reach it however much settling has used.
    ASSERT_TRUE(run(session, "wait 3"));
    EXPECT_TRUE(ns::contains(session.screen(), "\"ticks 2\"")) << session.screen();

    ASSERT_TRUE(run(session, "background 600"));
    EXPECT_EQ(ui::Application::sharedApplication()->applicationState(), ui::ApplicationState::Background);
    // 603 is the wait of 3 plus the 600 in the background. It is a lower bound because settling
    // may add a little.
    EXPECT_GE(clock().now() - launched, 603);
    ASSERT_TRUE(run(session, "foreground"));
    EXPECT_FALSE(run(session, "foreground"));  // not in the background any more
    ASSERT_TRUE(run(session, "memory-warning"));
    ASSERT_TRUE(run(session, "print"));
    EXPECT_FALSE(run(session, "tap Nowhere"));
    session.terminate();
    // The second "foreground" was refused before reaching the delegate, so the list holds that
    // call once.
    EXPECT_EQ(RecordingDelegate::calls(),
              (std::vector<std::string>{"launch", "background", "foreground", "memory", "terminate"}));
}

TEST_F(SessionTests, ALaunchCanBeWatchedTurnByTurnWithoutMovingTheClock) {
    host::Session session(clock());
    const double start = clock().now();
    std::vector<std::string> seen;
    auto shown = [&] {
        auto* window = ui::Application::sharedApplication()->keyWindow();
        seen.push_back(window ? "window" : "none");
        EXPECT_EQ(clock().now(), start);  // watching lets no time pass
        // Returning true ends the watching: the first call finds no key window and returns false,
        // the second finds one, and there is no third.
        return window != nullptr;
    };
    ASSERT_TRUE(session.launch(std::make_shared<RecordingDelegate>(), shown));
    // Asked before the launch turn and once after it, then no more; settling went on as usual.
    EXPECT_EQ(seen, (std::vector<std::string>{"none", "window"}));
    EXPECT_TRUE(ns::contains(session.screen(), "\"ticks 1\"")) << session.screen();
    session.terminate();
}

// Work that ends with something on the clock (loads a screen cancels at the end of its leaving
// animation): settling runs the clock's work due soon before it waits for work in flight, so the
// command does not wait for what that ends.
TEST_F(SessionTests, SettlingRunsWhatFallsDueSoonBeforeWaitingForWorkInFlight) {
    host::Session session(clock());
    ASSERT_TRUE(session.launch(std::make_shared<RecordingDelegate>()));
    struct Held {
        std::mutex mutex;
        std::condition_variable changed;
        bool released = false;
        void release() {
            {
                // The flag is set under the mutex and checked by the wait's predicate, so a worker
                // that starts waiting only after the release still sees it and does not sleep on.
                std::lock_guard lock(mutex);
                released = true;
            }
            changed.notify_all();
        }
    };
    auto held = std::make_shared<Held>();
    // The activity begins in the capture, on the test's thread, so it is already in flight when
    // "print" settles, however late the worker gets to run.
    std::thread worker([held, activity = ns::BackgroundActivity::begin()]() mutable {
        std::unique_lock lock(held->mutex);
        held->changed.wait(lock, [&] { return held->released; });
        activity.end();
    });
    // Only the clock can free the worker. Were settling to wait for work in flight first, this
    // block would not run, the wait would time out and the count compared below would rise.
    ns::RunLoop::main().performAfter(0.3, [held] { held->release(); });
    const auto timeouts = runLoop().backgroundWaitTimeouts();
    EXPECT_TRUE(run(session, "print"));
    EXPECT_EQ(runLoop().backgroundWaitTimeouts(), timeouts);
    EXPECT_EQ(ns::BackgroundActivity::inFlight(), 0);
    // Releases again in case the block never ran, since join() would then hang. A second release
    // changes nothing.
    held->release();
    worker.join();
    session.terminate();
}

// The settings are those the application's page in the device's Settings offers (its main bundle
// declares them), each taking only the values the page offers.
TEST_F(SessionTests, ASettingIsWrittenAndAnnouncedAsTheDeviceSettingsDoIt) {
    std::filesystem::create_directories(bundle_ + "/Settings.bundle");
    // Titles and values pair up by position, so "Every minute" stands for 1. The group has no key
    // and therefore is no setting, which leaves the three names the refusal lists.
    std::ofstream(bundle_ + "/Settings.bundle/Root.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>PreferenceSpecifiers</key><array>
  <dict><key>Type</key><string>PSGroupSpecifier</string><key>Title</key><string>Live</string></dict>
  <dict><key>Type</key><string>PSMultiValueSpecifier</string><key>Title</key><string>Refresh</string>
    <key>Key</key><string>Frequency</string>
    <key>Titles</key><array><string>Off</string><string>Every minute</string><string>Often</string></array>
    <key>Values</key><array><integer>0</integer><integer>1</integer><integer>2</integer></array></dict>
  <dict><key>Type</key><string>PSToggleSwitchSpecifier</string><key>Title</key><string>Smart refresh</string>
    <key>Key</key><string>SmartRefresh</string></dict>
  <dict><key>Type</key><string>PSTextFieldSpecifier</string><key>Key</key><string>Team</string></dict>
</array></dict></plist>
)";
    host::Session session(clock());
    ASSERT_TRUE(session.launch(std::make_shared<RecordingDelegate>()));
    int announced = 0;
    auto token = ns::NotificationCenter::defaultCenter()->addObserver(
        ns::UserDefaultsDidChangeNotification, nullptr, [&announced](const ns::Notification&) { ++announced; });
    const auto defaults = ns::UserDefaults::standardUserDefaults();
    struct Case {
        std::string line;
        std::string key;
        ns::Value value;
    };
    // Each value is stored in the type the page gives it: the typed "2" becomes a number and
    // "false" a boolean. A title matches whatever its case, and the text setting keeps its space.
    const std::vector<Case> cases = {
        {"setting Frequency 2", "Frequency", ns::Value(2)},
        {"setting Frequency every minute", "Frequency", ns::Value(1)},  // a choice by its title
        {"setting SmartRefresh false", "SmartRefresh", ns::Value(false)},
        {"setting Team Real Roma", "Team", ns::Value("Real Roma")},
    };
    for (const auto& c : cases) {
        auto ran = run(session, c.line);
        ASSERT_TRUE(ran) << c.line << ": " << ran.error().localizedDescription();
        EXPECT_EQ(defaults->objectForKey(c.key), c.value) << c.line;
    }
    // Four accepted settings, four announcements: changing Frequency a second time counts again.
    // The same number after the refusals shows that they wrote nothing.
    EXPECT_EQ(announced, 4);
    EXPECT_FALSE(host::Command::parse("setting Frequency").ok());  // a value is needed

    // An unknown key, or a value the page does not offer, changes nothing and says what there is.
    struct Refusal {
        std::string line;
        std::string says;
    };
    const std::vector<Refusal> refusals = {
        {"setting foo bar", "no setting \"foo\"; the settings are Frequency, SmartRefresh, Team"},
        {"setting Frequency 7", "Frequency takes 0 (Off), 1 (Every minute), 2 (Often), not \"7\""},
        {"setting Frequency -1", "not \"-1\""},
        {"setting SmartRefresh maybe", "SmartRefresh takes true|false"},
    };
    for (const auto& r : refusals) {
        auto refused = run(session, r.line);
        ASSERT_FALSE(refused) << r.line;
        EXPECT_TRUE(ns::contains(refused.error().localizedDescription(), r.says)) << refused.error().localizedDescription();
    }
    EXPECT_EQ(announced, 4);
    // The 1 is from the second case, which replaced the 2 of the first; neither 7 nor -1 got
    // through.
    EXPECT_EQ(defaults->objectForKey("Frequency"), ns::Value(1));
    EXPECT_TRUE(defaults->objectForKey("foo").isNull());
    EXPECT_EQ(defaults->objectForKey("SmartRefresh"), ns::Value(false));

    // help setting lists them with their values.
    auto help = host::commandHelp("setting");
    ASSERT_TRUE(help);
    // Names are padded to the longest, SmartRefresh with 12 letters, plus two spaces, so the
    // descriptions line up. Team has no title on the page, so its line shows only the kind of
    // value.
    EXPECT_TRUE(ns::contains(*help, "  Frequency     Refresh: 0 (Off), 1 (Every minute), 2 (Often)\n")) << *help;
    EXPECT_TRUE(ns::contains(*help, "  SmartRefresh  Smart refresh: true|false\n")) << *help;
    EXPECT_TRUE(ns::contains(*help, "  Team          TEXT\n")) << *help;
    // help of a command there is not names the nearest one.
    auto unknown = host::commandHelp("setings");
    ASSERT_FALSE(unknown);
    EXPECT_TRUE(ns::contains(unknown.error().localizedDescription(), "did you mean \"setting\"")) << unknown.error().localizedDescription();
    session.terminate();
}

}  // namespace
}  // namespace session_tests
