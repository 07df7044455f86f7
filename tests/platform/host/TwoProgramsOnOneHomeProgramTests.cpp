// Two kpl on one home: while one changed its settings again and again, each launch of the other
// removed the temporary files of the first one's writes, as if a killed process had left them, and
// those writes failed ("No such file or directory"). Now a write holds its temporary file locked
// (flock) until it ends, and no sweep removes a temporary file that it cannot lock.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/PropertyListSerialization.h"
#include "tests/platform/host/HomeFilesProgramFixture.h"

namespace two_programs_on_one_home_program_tests {
namespace {

using testing::fileTypeAt;
using testing::ProgramRun;

using TwoProgramsOnOneHomeProgramTests = HomeFilesProgramFixture;

// Waits until `holds` answers true, asking again whenever a file is made, written or moved into
// `folder`, for at most `timeout`; answers what `holds` last answered.
bool waitForFolder(const std::string& folder, const std::function<bool()>& holds, std::chrono::milliseconds timeout) {
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0 || ::inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
        if (watch >= 0) ::close(watch);
        return holds();
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool held = holds();
    while (!held) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd ready{watch, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(left.count())) > 0) {
            char events[4096];
            while (::read(watch, events, sizeof events) > 0) {
            }
        }
        held = holds();
    }
    ::close(watch);
    return held;
}

// A launch beside a write under way, held here as the writer of another program holds it: what the
// write holds stays, what a killed write left goes.
TEST_F(TwoProgramsOnOneHomeProgramTests, NoLaunchRemovesATemporaryFileThatAWriteHolds) {
    const std::string home = homeDirectory() + "/home";
    const std::vector<std::string> held = {"Library/Preferences/.UserDefaults.plist.Ab12Cd.kpltmp",
                                           "Library/Caches/.KPLLiveMatchesViewControllerLastPushedLiveMatch.Ab12Cd.kpltmp"};
    const std::vector<std::string> abandoned = {"Library/Preferences/.UserDefaults.plist.Xy34Zw.kpltmp",
                                                "Library/Caches/.KPLLiveMatchesViewControllerLastPushedLiveMatch.Xy34Zw.kpltmp"};
    std::vector<int> locks;
    for (const auto& file : held) {
        put(home + "/" + file, "half a write");
        const int fd = ::open((home + "/" + file).c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << file;
        ASSERT_EQ(::flock(fd, LOCK_EX), 0) << file;
        locks.push_back(fd);
    }
    for (const auto& file : abandoned) put(home + "/" + file, "half a write");
    std::vector<ProgramRun> runs = {{arguments(home, "tab Results\n")}};
    runAll(runs);
    for (const int fd : locks) ::close(fd);

    EXPECT_TRUE(runs[0].ended && runs[0].status == 0) << runs[0].err;
    EXPECT_EQ(runs[0].err, "");
    for (const auto& file : held) EXPECT_EQ(testing::regularFileContents(home + "/" + file), "half a write") << file;
    for (const auto& file : abandoned) EXPECT_EQ(fileTypeAt(home + "/" + file), 0u) << file;
}

// One program changes a setting two hundred times while others launch on the same home, one after
// another: every save of every one of them succeeds.
TEST_F(TwoProgramsOnOneHomeProgramTests, BothProgramsSaveTheirSettings) {
    const std::string home = madeHome("made", "tab Results\n");
    std::string changes;
    for (int i = 0; i < 100; ++i) {
        changes += "setting KPLSettingsPreferenceLiveMatchSmartRefresh false\n";
        changes += "setting KPLSettingsPreferenceLiveMatchSmartRefresh true\n";
    }
    std::vector<ProgramRun> changing = {{arguments(home, changes)}};
    std::atomic<bool> done{false};
    std::thread first([&] {
        runAll(changing);
        done = true;
    });
    std::vector<ProgramRun> launches;
    // At least one launch, and at most as many as would take far longer than the changes.
    while (launches.size() < 40 && (launches.empty() || !done)) {
        std::vector<ProgramRun> launch = {{arguments(home)}};
        runAll(launch);
        launches.push_back(launch[0]);
    }
    first.join();

    EXPECT_TRUE(changing[0].ended && changing[0].status == 0) << changing[0].err;
    EXPECT_EQ(changing[0].err, "");
    for (const auto& launch : launches) {
        EXPECT_TRUE(launch.ended && launch.status == 0) << launch.err;
        EXPECT_EQ(launch.err, "");
    }
}

// A run that started before another saved a setting wrote back, at its own next change, every
// setting it had read at its launch: the other's change was gone, both runs ended well. Now a run
// writes back only what it changed. The late run plays its script from a FIFO, so that its second
// change comes only once the other run has ended.
TEST_F(TwoProgramsOnOneHomeProgramTests, ARunWritesBackOnlyTheSettingsItChanged) {
    const std::string home = madeHome("home", "tab Results\n");
    const std::string settings = home + "/Library/Preferences/UserDefaults.plist";
    const std::string frequency = "KPLSettingsPreferenceLiveMatchAutoRefreshFrequency";
    const auto stored = [&settings] {
        auto plist = ns::PropertyListSerialization::propertyListWithContentsOfFile(settings);
        return plist && plist->isDictionary() ? *plist->dictionary() : ns::Value::Dictionary{};
    };
    const auto inode = [&settings] {
        struct stat st {};
        return ::stat(settings.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    const std::string script = homeDirectory() + "/late.kpl";
    putFIFO(script);
    std::vector<ProgramRun> late = {{{"--home", home, "--quiet", "--script", script}}};
    std::thread lateRun([&] { runAll(late); });
    // Sends the late run a line of its script; the thread is joined whatever fails.
    const int commands = ::open(script.c_str(), O_WRONLY | O_CLOEXEC);
    EXPECT_GE(commands, 0);
    const auto send = [commands](const std::string& line) {
        EXPECT_EQ(::write(commands, line.data(), line.size()), static_cast<ssize_t>(line.size())) << line;
    };
    // The late run has read the settings at its launch once its first change is saved.
    const ino_t launched = inode();
    send("setting KPLSettingsPreferenceLiveMatchSmartRefresh false\n");
    EXPECT_TRUE(waitForFolder(home + "/Library/Preferences", [&] { return inode() != launched; }, std::chrono::minutes(2)));

    std::vector<ProgramRun> other = {{arguments(home, "setting " + frequency + " 2\n")}};
    runAll(other);
    const ns::Value saved = stored()[frequency];
    send("tab Photogalleries\n");
    if (commands >= 0) ::close(commands);
    lateRun.join();

    for (const auto* run : {&late[0], &other[0]}) {
        EXPECT_TRUE(run->ended && run->status == 0) << run->err;
        EXPECT_EQ(run->err, "");
    }
    EXPECT_FALSE(saved.isNull());
    const auto after = stored();
    EXPECT_EQ(after.count(frequency) ? after.at(frequency) : ns::Value(), saved) << "the other run's setting stays";
    EXPECT_EQ(after.count("KPLSettingsPreferenceLiveMatchSmartRefresh") ? after.at("KPLSettingsPreferenceLiveMatchSmartRefresh").toBool(true) : true,
              false);
}

// Runs on one home, each changing only its own setting again and again: a run that found the
// settings' folder locked by another wrote anyway, between the other's read and its rename, and in
// about every other pair of runs one run's last value was gone from the file, back to an earlier one
// of its own, every run ending well; with four runs more often. Now a write waits for the lock: the
// last value of each stays.
TEST_F(TwoProgramsOnOneHomeProgramTests, EachRunsLastValueOfItsOwnSettingStays) {
    const std::vector<std::string> keys = {"KPLSettingsPreferenceLiveMatchSmartRefresh", "KPLPreferencePhotoNotificationsEnabled",
                                           "KPLPreferenceMagazineNotificationsEnabled", "KPLSettingsPreferenceLiveMatchNotificationsEnabled"};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const std::string home = madeHome("home-" + std::to_string(round), "tab Results\n");
        std::vector<ProgramRun> runs;
        for (std::size_t k = 0; k < keys.size(); ++k) {
            // Each value in turn, the last one false.
            std::string changes;
            for (int i = 0; i < 150; ++i) changes += "setting " + keys[k] + " true\nsetting " + keys[k] + " false\n";
            const std::string script = home + "-" + std::to_string(k) + ".kpl";
            std::ofstream(script) << changes;
            runs.push_back({{"--home", home, "--quiet", "--script", script}});
        }
        runAll(runs);

        for (const auto& run : runs) {
            EXPECT_TRUE(run.ended && run.status == 0) << run.err;
            EXPECT_EQ(run.err, "");
        }
        const auto plist = ns::PropertyListSerialization::propertyListWithContentsOfFile(home + "/Library/Preferences/UserDefaults.plist");
        ASSERT_TRUE(plist && plist->isDictionary());
        for (const auto& key : keys) {
            const auto value = plist->dictionary()->find(key);
            ASSERT_NE(value, plist->dictionary()->end()) << key;
            EXPECT_FALSE(value->second.toBool(true)) << key << ": the run's last value is lost";
        }
    }
}

// A run whose settings another run holds locked (stopped inside its write) wrote anyway. Now it
// waits a few seconds, then writes nothing, and its last save waits again: the file stays as it
// was, and the end of the run says which settings were not saved, with the status of a loss.
TEST_F(TwoProgramsOnOneHomeProgramTests, ARunThatCannotTakeTheSettingsLockSaysWhichSettingsItCouldNotSave) {
    const std::string home = madeHome("home", "tab Results\n");
    const std::string folder = home + "/Library/Preferences";
    const std::string before = testing::regularFileContents(folder + "/UserDefaults.plist");
    ASSERT_NE(before, "");
    const std::string lockFile = folder + "/UserDefaults.plist.lock";
    const int held = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    std::vector<ProgramRun> runs = {{arguments(home, "setting KPLPreferenceSearchFieldTextSaved false\n")}};
    runAll(runs);
    ::close(held);

    EXPECT_TRUE(runs[0].ended);
    EXPECT_EQ(runs[0].status, 1) << runs[0].err;
    // The first save and the last one each waited their 5 s.
    EXPECT_GE(runs[0].elapsed, std::chrono::seconds(10));
    const std::string lock = "the lock of \"" + lockFile + "\"";
    const std::string reason = "Cannot write \"" + folder + "/UserDefaults.plist\": another run has held " + lock + " for more than 5 s";
    EXPECT_TRUE(runs[0].err.starts_with("UserDefaults: cannot save the settings (" + reason + ")")) << runs[0].err;
    // Said by the run's last try, which came right after its last save had waited.
    const std::string end = "kpl: the settings changed in this run were not saved (Cannot write \"" + folder +
                            "/UserDefaults.plist\": another run holds " + lock +
                            " (not waited for: an earlier save of this run waited more than 5 s); not saved: ";
    const auto said = runs[0].err.rfind(end);
    ASSERT_NE(said, std::string::npos) << runs[0].err;
    EXPECT_TRUE(ns::contains(runs[0].err.substr(said + end.size()), "KPLPreferenceSearchFieldTextSaved")) << runs[0].err;
    EXPECT_TRUE(runs[0].err.ends_with(")\n")) << runs[0].err;
    EXPECT_EQ(testing::regularFileContents(folder + "/UserDefaults.plist"), before);
}

}  // namespace
}  // namespace two_programs_on_one_home_program_tests
