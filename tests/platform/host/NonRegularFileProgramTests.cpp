// A FIFO where the home keeps a file, met by kpl itself: the launch and every command went on
// waiting in open(2) for good, or a load that waited held every later command its full 10 s. Now
// the FIFO reads as a missing or damaged file, goes aside where the program writes the file, and
// every run ends in time. The program runs as a person runs it, in a process of its own, so a run
// that hangs is ended at a deadline and fails its case alone; the runs of a table go at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/StringUtilities.h"
#include "testing/SourcePaths.h"
#include "testing/TestEnvironment.h"

extern char** environ;

namespace non_regular_file_program_tests {
namespace {

namespace fs = std::filesystem;

// Far more than a run takes (a few seconds, or a command's 10 s bound), far less than the tests' own.
constexpr auto kDeadline = std::chrono::seconds(60);

struct ProgramRun {
    std::vector<std::string> arguments;  // after "kpl"
    std::string out;
    std::string err;
    int status = -1;     // the exit status; -1 when killed at the deadline or by a signal
    bool ended = false;  // by itself, before the deadline
};

class NonRegularFileProgramTests : public testing::TestEnvironment {
protected:
    // Runs the program once per run, all at once, each ended by SIGKILL if it is still running at
    // the deadline. Its standard input is empty; what it prints lands in the runs.
    void runAll(std::vector<ProgramRun>& runs) {
        struct Started {
            pid_t pid = -1;
            std::string out, err;
        };
        std::vector<Started> started(runs.size());
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const std::string name = homeDirectory() + "/run-" + std::to_string(++runsStarted_);
            started[i].out = name + ".out";
            started[i].err = name + ".err";
            std::vector<std::string> arguments = runs[i].arguments;
            arguments.insert(arguments.begin(), testing::programPath());
            std::vector<char*> argv;
            for (auto& argument : arguments) argv.push_back(argument.data());
            argv.push_back(nullptr);
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 1, started[i].out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            posix_spawn_file_actions_addopen(&actions, 2, started[i].err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int spawned = ::posix_spawn(&started[i].pid, argv[0], &actions, nullptr, argv.data(), environ);
            posix_spawn_file_actions_destroy(&actions);
            EXPECT_EQ(spawned, 0) << testing::programPath();
            if (spawned != 0) started[i].pid = -1;
        }
        // One waiter a run tells when it ends; at the deadline, what still runs is killed, which
        // ends its waiter too. A waiter looks at its run's end before reaping it, so a pid is
        // never signalled after it has been reaped (and may stand for another process).
        std::mutex mutex;
        std::condition_variable endedOne;
        std::vector<bool> killed(runs.size(), false);
        std::size_t running = 0;
        std::vector<std::thread> waiters;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            if (started[i].pid < 0) continue;
            ++running;
            waiters.emplace_back([&, i] {
                siginfo_t info{};
                const bool waited = ::waitid(P_PID, static_cast<id_t>(started[i].pid), &info, WEXITED | WNOWAIT) == 0;
                {
                    std::lock_guard lock(mutex);
                    if (waited && !killed[i]) {
                        runs[i].ended = true;
                        runs[i].status = info.si_code == CLD_EXITED ? info.si_status : -1;
                    }
                    --running;
                }
                endedOne.notify_one();
                ::waitpid(started[i].pid, nullptr, 0);
            });
        }
        {
            std::unique_lock lock(mutex);
            if (!endedOne.wait_for(lock, kDeadline, [&] { return running == 0; })) {
                for (std::size_t i = 0; i < runs.size(); ++i) {
                    if (started[i].pid < 0 || runs[i].ended) continue;
                    killed[i] = true;
                    ::kill(started[i].pid, SIGKILL);
                }
            }
        }
        for (auto& waiter : waiters) waiter.join();
        for (std::size_t i = 0; i < runs.size(); ++i) {
            runs[i].out = contentsOf(started[i].out);
            runs[i].err = contentsOf(started[i].err);
        }
    }

    // The arguments of a run on `home` as `device`, playing these script lines, printing only at "print".
    std::vector<std::string> arguments(const std::string& home, const std::string& device, const std::string& lines) {
        const std::string script = home + ".kpl";
        std::ofstream(script) << lines;
        return {"--home", home, "--device", device, "--quiet", "--script", script};
    }

    // The bytes of a regular file; "" for anything else, which the test must not wait on either.
    static std::string contentsOf(const std::string& path) {
        std::error_code error;
        if (!fs::is_regular_file(path, error)) return "";
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The type of what stands at the path itself (a link not followed); 0 when nothing does.
    static mode_t typeAt(const std::string& path) {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
    }
    static bool includes(const std::string& text, const std::string& part) { return part.empty() || ns::contains(text, part); }
    static int occurrences(const std::string& text, const std::string& part) {
        int count = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
        return count;
    }
    static void putFIFO(const std::string& path) {
        fs::create_directories(fs::path(path).parent_path());
        std::error_code ignored;
        fs::remove(path, ignored);
        ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
    }

private:
    int runsStarted_ = 0;
};

// The tester's table: each file below, a FIFO in its place, in a home that a first run made.
TEST_F(NonRegularFileProgramTests, AFIFOWhereTheHomeKeepsAFileHoldsNoRunAndGoesAsideWhereTheProgramWrites) {
    const std::string made = homeDirectory() + "/made";
    std::vector<ProgramRun> first = {{arguments(made, "phone", "tab Results\n")}};
    runAll(first);
    ASSERT_TRUE(first[0].ended && first[0].status == 0) << first[0].err;
    const std::string icon = "Library/Caches/KPLTeam/Icon/sporting brenta";
    ASSERT_EQ(typeAt(made + "/" + icon), static_cast<mode_t>(S_IFREG));

    struct Case {
        std::string file;  // under the home
        std::string device;
        std::string script;
        std::vector<std::string> shows;  // on the screens printed
        bool written;                    // the run writes the file: the FIFO goes aside as FILE.file
        std::string holds;               // part of what the file written holds
        std::string says = "";           // part of what standard error says
    };
    const std::string magazine = "tab More\ntab Magazine\nrow 0 3\nprint\n";
    const std::vector<Case> cases = {
        // The settings' previous copy is read instead: the tab of the first run comes back.
        {"Library/Preferences/UserDefaults.plist", "phone", "print\n", {"[\"Results\""}, true, "bplist00",
         "cannot be read (The file \"" + homeDirectory() + "/home-0/Library/Preferences/UserDefaults.plist\" couldn't be opened.); reading the previous copy\n"},
        {"Library/Sharing/OfflineQueue.plist", "phone", "print\n", {"[\"Results\""}, false, ""},
        {"Library/Caches/KPLLiveMatchesViewControllerPreviousInProgressLiveMatchesCache", "phone", "tab Results\ntap Live\nprint\n",
         {"[*\"Live\"*]", "\"Vigor Lucca\" \"1 - 0\" \"Real Aquila\""}, true, ""},
        {"Library/Caches/KPLiPadSavedDetailViewControllerState___", "tablet", "print\n", {"split view:", "web page \"Welcome\""}, true, ""},
        {"Library/Sharing/sent.jsonl", "phone", "tab News\nrow 0 0\ntap Close\nlink 1\ntap Twitter\nprint\n", {"web page"}, true,
         "\"service\":\"Twitter\""},
        {"Library/Analytics/events.jsonl", "phone", "background 5\nprint\n", {"[\"Results\""}, true, "\"type\":\"sessionStart\""},
        // A FIFO in an issue's place is a damaged issue, which the magazine offers to delete.
        {"Library/Caches/KPLMagazine/mag-2013-08.pdf", "phone", magazine + "tap Yes\nprint\n",
         {"\"KPL Magazine, August 2013\" \"Thu, 1 August 2013\" \"13.23 MB\" \"DAMAGED\" (>)",
          "alert \"This issue cannot be opened. Delete it?\": [No] [Yes]", "\"KPL Magazine, August 2013\" \"Thu, 1 August 2013\" \"13.23 MB\" (>)"},
         false, ""},
        {icon, "phone", "tab Results\nprint\n", {"[image sporting_brenta.png]"}, true, "\x89PNG"},
    };
    std::vector<ProgramRun> runs;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string home = homeDirectory() + "/home-" + std::to_string(i);
        fs::copy(made, home, fs::copy_options::recursive);
        putFIFO(home + "/" + cases[i].file);
        runs.push_back({arguments(home, cases[i].device, cases[i].script)});
    }
    runAll(runs);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const ProgramRun& run = runs[i];
        SCOPED_TRACE(c.file);
        const std::string file = homeDirectory() + "/home-" + std::to_string(i) + "/" + c.file;
        EXPECT_TRUE(run.ended) << "still running after " << kDeadline.count() << " s\n" << run.err;
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_FALSE(ns::contains(run.err, "still in flight")) << run.err;
        std::size_t from = 0;
        for (const auto& shown : c.shows) {
            const std::size_t at = run.out.find(shown, from);
            EXPECT_NE(at, std::string::npos) << shown << "\n" << run.out;
            if (at != std::string::npos) from = at + shown.size();
        }
        EXPECT_TRUE(includes(run.err, c.says)) << c.says << "\n" << run.err;
        const std::string movedAside = "FileManager: a FIFO stood in the place of \"" + file + "\"; moved to \"" + file + ".file\"\n";
        if (c.written) {
            EXPECT_EQ(typeAt(file + ".file"), static_cast<mode_t>(S_IFIFO));
            EXPECT_EQ(typeAt(file), static_cast<mode_t>(S_IFREG));
            EXPECT_TRUE(includes(contentsOf(file), c.holds)) << c.holds;
            EXPECT_EQ(occurrences(run.err, movedAside), 1) << run.err;
        } else {
            EXPECT_EQ(typeAt(file + ".file"), 0u);
            EXPECT_FALSE(ns::contains(run.err, "FileManager:")) << run.err;
        }
    }
    // The magazine's FIFO went as the person asked; the offline queue's stays, never written.
    EXPECT_EQ(typeAt(homeDirectory() + "/home-6/Library/Caches/KPLMagazine/mag-2013-08.pdf"), 0u);
    EXPECT_EQ(typeAt(homeDirectory() + "/home-1/Library/Sharing/OfflineQueue.plist"), static_cast<mode_t>(S_IFIFO));
}

// A FIFO outside the home is someone's: one given to read is not waited on, and stays where it is.
// A link in the home to a file elsewhere is followed: the issue it leads to opens.
TEST_F(NonRegularFileProgramTests, AFIFOOutsideTheHomeIsLeftAndALinkInTheHomeIsFollowed) {
    const std::string certificates = homeDirectory() + "/certificates.pem";
    putFIFO(certificates);
    const std::string issue = homeDirectory() + "/elsewhere/issue.pdf";
    fs::create_directories(fs::path(issue).parent_path());
    fs::copy_file(testing::fixturesDir() + "/media/issue_3_pages.pdf", issue);
    const std::string linked = homeDirectory() + "/home-link";
    fs::create_directories(linked + "/Library/Caches/KPLMagazine");
    fs::create_symlink(issue, linked + "/Library/Caches/KPLMagazine/mag-2013-08.pdf");

    std::vector<ProgramRun> runs = {{arguments(homeDirectory() + "/home-cacert", "phone", "print\n")},
                             {arguments(linked, "phone", "tab More\ntab Magazine\nrow 0 3\nprint\n")}};
    runs[0].arguments.insert(runs[0].arguments.begin(), {"--cacert", certificates});
    runAll(runs);

    EXPECT_TRUE(runs[0].ended) << runs[0].err;
    EXPECT_EQ(runs[0].status, 2);
    EXPECT_EQ(runs[0].err, "kpl: --cacert " + certificates + ": no PEM certificate can be read from it\n");
    EXPECT_EQ(typeAt(certificates), static_cast<mode_t>(S_IFIFO));

    EXPECT_TRUE(runs[1].ended) << runs[1].err;
    EXPECT_EQ(runs[1].status, 0) << runs[1].err;
    EXPECT_TRUE(ns::contains(runs[1].out, "PDF document, 3 pages")) << runs[1].out;
    EXPECT_TRUE(ns::contains(runs[1].out, "page 1 of 3")) << runs[1].out;
    EXPECT_EQ(typeAt(linked + "/Library/Caches/KPLMagazine/mag-2013-08.pdf"), static_cast<mode_t>(S_IFLNK));
}

}  // namespace
}  // namespace non_regular_file_program_tests
