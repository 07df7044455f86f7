// The lock that runs on one home take in turn to save the settings. A run whose first save found
// it held past the wait (another run stopped inside its save) tried every later save once without
// waiting, its last one too, and lost its last changes when the other was let go a moment later.
// On NFS and CIFS homes, where an exclusive lock needs a descriptor open for writing, the lock (of
// the settings' folder, opened for reading) was never had, and saves went on blind, silently. Here
// another run's hold is this test's own, of the settings' lock file (and of their folder, which the
// program locked before); NFS's locks are stood in for by a preloaded shim.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/PropertyListSerialization.h"
#include "tests/platform/host/HomeFilesProgramFixture.h"
#include "tests/platform/host/PreloadedShim.h"

namespace settings_lock_program_tests {
namespace {

using namespace std::chrono_literals;
using testing::ProgramRun;

const std::string kPreferences = "/Library/Preferences";
const std::string kLockFile = "UserDefaults.plist.lock";

// What happens to the entries of a folder (inotify), one event at a time.
class FolderEvents {
public:
    struct Event {
        std::string name;
        std::uint32_t mask = 0;
    };
    explicit FolderEvents(const std::string& folder) : fd_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
        EXPECT_GE(fd_, 0) << std::strerror(errno);
        EXPECT_GE(::inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_CLOSE | IN_MOVED_TO), 0) << std::strerror(errno);
    }
    ~FolderEvents() { ::close(fd_); }
    FolderEvents(const FolderEvents&) = delete;
    FolderEvents& operator=(const FolderEvents&) = delete;

    // The next event of the entry `name` among `mask`, waiting for it at most `timeout`, or less
    // once `over` answers true (asked every 100 ms); nil when none came.
    std::optional<Event> next(const std::string& name, std::uint32_t mask, std::chrono::milliseconds timeout,
                              const std::atomic<bool>& over) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            while (!pending_.empty()) {
                Event event = std::move(pending_.front());
                pending_.erase(pending_.begin());
                if (event.name == name && (event.mask & mask) != 0) return event;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || over) return std::nullopt;
            pollfd ready{fd_, POLLIN, 0};
            if (::poll(&ready, 1, static_cast<int>(std::min<long>(left.count(), 100))) <= 0) continue;
            alignas(inotify_event) char buffer[4096];
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                pending_.push_back({event->len > 0 ? std::string(event->name) : std::string(), event->mask});
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int fd_;
    std::vector<Event> pending_;
};

class SettingsLockProgramTests : public HomeFilesProgramFixture {
protected:
    static ns::Value::Dictionary settingsOf(const std::string& home) {
        auto plist = ns::PropertyListSerialization::propertyListWithContentsOfFile(home + kPreferences + "/UserDefaults.plist");
        return plist && plist->isDictionary() ? *plist->dictionary() : ns::Value::Dictionary{};
    }
    static bool isFalse(const ns::Value::Dictionary& settings, const std::string& key) {
        const auto found = settings.find(key);
        return found != settings.end() && !found->second.toBool(true);
    }
};

// Another run's hold of the settings' lock (flock), as a run stopped inside its save holds it; let
// go by `release` or at the end.
class HeldLock {
public:
    explicit HeldLock(const std::string& home) {
        const std::string folder = home + kPreferences;
        file_ = ::open((folder + "/" + kLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        folder_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        EXPECT_TRUE(file_ >= 0 && ::flock(file_, LOCK_EX) == 0) << std::strerror(errno);
        EXPECT_TRUE(folder_ >= 0 && ::flock(folder_, LOCK_EX) == 0) << std::strerror(errno);
    }
    ~HeldLock() { release(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    void release() {
        for (int* fd : {&file_, &folder_}) {
            if (*fd >= 0) ::close(*fd);
            *fd = -1;
        }
    }

private:
    int file_ = -1;
    int folder_ = -1;
};

// The lock is held through the run's first save, which waits its 5 s and gives up, and through the
// saves after it, which do not wait; the other run is let go once the run's last save has waited
// for it a second: that save takes the lock, and every change of the run is saved.
TEST_F(SettingsLockProgramTests, ARunsLastSaveWaitsForTheLockThatAnEarlierSaveMissed) {
    const std::string home = madeHome("home", "tab Results\n");
    const std::vector<std::string> keys = {"KPLSettingsPreferenceLiveMatchSmartRefresh", "KPLPreferencePhotoNotificationsEnabled"};
    std::optional<HeldLock> held(std::in_place, home);
    FolderEvents events(home + kPreferences);
    std::vector<ProgramRun> runs = {{arguments(home, "setting " + keys[0] + " false\nsetting " + keys[1] + " false\n")}};
    std::atomic<bool> ended{false};
    std::thread run([&] {
        runAll(runs);
        ended = true;
    });
    // A save that opens the lock file and keeps it open a second waits for the lock (the first one
    // that does so for its 5 s is the run's first wait); one that does not wait closes it at once.
    int waits = 0;
    while (held && waits < 2) {
        if (!events.next(kLockFile, IN_OPEN, 1min, ended)) break;
        const auto opened = std::chrono::steady_clock::now();
        if (events.next(kLockFile, IN_CLOSE, 1s, ended) || ended) continue;
        if (waits == 1) {
            ++waits;
            held.reset();
        } else if (events.next(kLockFile, IN_CLOSE, 1min, ended) && std::chrono::steady_clock::now() - opened >= 4s) {
            ++waits;
        }
    }
    held.reset();
    run.join();

    EXPECT_EQ(waits, 2);
    EXPECT_TRUE(runs[0].ended && runs[0].status == 0) << runs[0].err;
    const std::string folder = home + kPreferences;
    EXPECT_EQ(runs[0].err, "UserDefaults: cannot save the settings (Cannot write \"" + folder +
                               "/UserDefaults.plist\": another run has held the lock of \"" + folder + "/" + kLockFile +
                               "\" for more than 5 s); they stay in memory, and each later change tries again\n");
    const auto settings = settingsOf(home);
    for (const auto& key : keys) EXPECT_TRUE(isFalse(settings, key)) << key << ": the run's change is lost";
}

// On a home whose locks are emulated as on NFS, a save waits for another run's hold, as anywhere;
// it used to write at once, unlocked. The other run's hold (a byte-range lock, as the emulation
// takes it) is let go once the run opens the lock file (or ends).
TEST_F(SettingsLockProgramTests, OnAHomeWhoseLocksAreEmulatedAsOnNFSASaveWaitsForAnotherRunsLock) {
    const std::string shim = shimPath("kpl_locks_as_on_nfs.so");
    ASSERT_TRUE(std::filesystem::exists(shim)) << shim;
    const std::string home = madeHome("home", "tab Results\n");
    const std::string folder = home + kPreferences;
    const int held = ::open((folder + "/" + kLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(held, F_SETLK, &whole), 0) << std::strerror(errno);
    const std::string settings = folder + "/UserDefaults.plist";
    const std::string before = testing::regularFileContents(settings);
    FolderEvents events(folder);
    const std::string key = "KPLPreferenceSearchFieldTextSaved";
    std::vector<ProgramRun> runs = {{arguments(home, "setting " + key + " false\n")}};
    std::atomic<bool> ended{false};
    bool opened = false;
    std::string whileHeld;
    {
        ScopedPreload preload(shim);
        std::thread run([&] {
            runAll(runs);
            ended = true;
        });
        opened = events.next(kLockFile, IN_OPEN, 1min, ended).has_value();
        whileHeld = testing::regularFileContents(settings);
        ::close(held);
        run.join();
    }

    EXPECT_TRUE(opened) << "the run never opened the settings' lock file";
    EXPECT_TRUE(whileHeld == before) << "the settings were written while another run held their lock";
    EXPECT_TRUE(runs[0].ended && runs[0].status == 0) << runs[0].err;
    EXPECT_EQ(runs[0].err, "");
    EXPECT_TRUE(isFalse(settingsOf(home), key));
}

// Where no lock can be had at all (every flock refused), the settings were saved without a word;
// now standard error says once that they are not protected from other runs, and they are saved.
TEST_F(SettingsLockProgramTests, WhereNoLockCanBeHadTheRunSaysSoOnceAndSaves) {
    const std::string shim = shimPath("kpl_locks_as_on_nfs.so");
    ASSERT_TRUE(std::filesystem::exists(shim)) << shim;
    const std::string home = madeHome("home", "tab Results\n");
    const std::vector<std::string> keys = {"KPLSettingsPreferenceLiveMatchSmartRefresh", "KPLPreferencePhotoNotificationsEnabled"};
    std::vector<ProgramRun> runs = {{arguments(home, "setting " + keys[0] + " false\ntab Photogalleries\nsetting " + keys[1] + " false\n")}};
    {
        ScopedPreload preload(shim);
        ScopedVariable refused("KPL_FLOCK_REFUSED", "1");
        runAll(runs);
    }

    EXPECT_TRUE(runs[0].ended && runs[0].status == 0) << runs[0].err;
    EXPECT_EQ(runs[0].err, "UserDefaults: no lock can be had of \"" + home + kPreferences + "/" + kLockFile + "\" (" +
                               std::strerror(ENOLCK) +
                               "): the settings are saved without it, not protected from other runs saving them at the same time\n");
    const auto settings = settingsOf(home);
    for (const auto& key : keys) EXPECT_TRUE(isFalse(settings, key)) << key;
}

}  // namespace
}  // namespace settings_lock_program_tests
