// What the home keeps as a file, met by kpl itself when it cannot be used as it stands: a record the
// person made read-only, a link that leads nowhere where a record is kept, a file of a gigabyte
// where the settings or the offline queue are kept. The program runs as a person runs it, in a
// process of its own (as an unprivileged user when the tests run as root, so that permissions hold),
// the runs of a table at once.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/StringUtilities.h"
#include "testing/ProgramProcess.h"
#include "testing/TestEnvironment.h"

namespace unusable_kept_file_program_tests {
namespace {

namespace fs = std::filesystem;
using testing::fileTypeAt;
using testing::ProgramRun;
using testing::regularFileContents;

const std::string kShare = "tab News\nrow 0 0\ntap Close\nlink 1\ntap Twitter\n";
const std::string kSession = "background 5\n";
const std::string kSentRecord = "Library/Sharing/sent.jsonl";
const std::string kEventsRecord = "Library/Analytics/events.jsonl";

class UnusableKeptFileProgramTests : public testing::TestEnvironment {
protected:
    // A run on `home` playing these script lines, printing only at "print".
    ProgramRun run(const std::string& home, const std::string& lines, bool unprivileged = false) {
        const std::string script = home + ".kpl";
        std::ofstream(script) << lines;
        return {{"--home", home, "--quiet", "--script", script}, unprivileged};
    }
    void runAll(std::vector<ProgramRun>& runs) { testing::runPrograms(runs, homeDirectory()); }

    // A home that a first run made, with the records of a share and of a session.
    std::string madeHome() {
        const std::string made = homeDirectory() + "/made";
        std::vector<ProgramRun> first = {run(made, kShare + kSession)};
        runAll(first);
        EXPECT_TRUE(first[0].ended && first[0].status == 0) << first[0].err;
        EXPECT_EQ(fileTypeAt(made + "/" + kSentRecord), static_cast<mode_t>(S_IFREG));
        EXPECT_EQ(fileTypeAt(made + "/" + kEventsRecord), static_cast<mode_t>(S_IFREG));
        return made;
    }
    std::string copyOf(const std::string& home, int n) {
        const std::string copy = homeDirectory() + "/home-" + std::to_string(n);
        fs::copy(home, copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        return copy;
    }
};

// A record the person made read-only was taken for something in its place: "a file stood in the
// place of the folder .../sent.jsonl" went to standard error, the record went aside as
// sent.jsonl.file and a new one was begun, and the run ended well. Now the record stays as it is;
// a share that cannot be recorded is said lost and fails the run, as in a folder the program may
// not write; events that cannot be logged wait in memory, as there.
TEST_F(UnusableKeptFileProgramTests, ARecordThatCannotBeOpenedStaysAndWhatItWouldHoldIsSaidLost) {
    const std::string made = madeHome();
    struct Case {
        std::string record;
        std::string script;
        int status;
        std::vector<std::string> says;  // on standard error, in order
    };
    const std::vector<Case> cases = {
        {kSentRecord, kShare, 1,
         {"Sharing: cannot record the share to \"Twitter\" (Cannot write \"{}\": Permission denied); it is lost\n",
          "kpl: 1 share made in this run was not recorded (Cannot write \"{}\": Permission denied)\n"}},
        {kEventsRecord, kSession, 0, {}},
    };
    std::vector<ProgramRun> runs;
    std::vector<std::string> before;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string file = copyOf(made, static_cast<int>(i)) + "/" + cases[i].record;
        ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
        before.push_back(regularFileContents(file));
        runs.push_back(run(homeDirectory() + "/home-" + std::to_string(i), cases[i].script, true));
    }
    testing::handOverToUnprivilegedUser(homeDirectory());
    runAll(runs);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.record);
        const std::string file = homeDirectory() + "/home-" + std::to_string(i) + "/" + c.record;
        EXPECT_TRUE(runs[i].ended) << runs[i].err;
        EXPECT_EQ(runs[i].status, c.status) << runs[i].err;
        std::string expected;
        for (const auto& line : c.says) expected += ns::replacingOccurrences(line, "{}", file);
        EXPECT_EQ(runs[i].err, expected);
        EXPECT_EQ(regularFileContents(file), before[i]);
        struct stat st {};
        EXPECT_EQ(::lstat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0444u);
        EXPECT_EQ(fileTypeAt(file + ".file"), 0u);
    }
}

// A link that leads nowhere (a disk not mounted) where a record is kept: the share or the event was
// written where the link led, outside the home, without a word. Now the link goes aside, said on
// standard error, and the record is written in the home; nothing is made outside it. So for a link
// that leads round in a loop.
TEST_F(UnusableKeptFileProgramTests, ALinkThatLeadsNowhereAtARecordGoesAsideAndTheRecordIsWrittenInTheHome) {
    struct Case {
        std::string record;
        std::string script;
        std::string holds;  // part of the record written
        bool loop = false;
    };
    const std::vector<Case> cases = {
        {kSentRecord, kShare, "\"service\":\"Twitter\""},
        {kEventsRecord, kSession, "\"type\":\"sessionStart\""},
        {kEventsRecord, kSession, "\"type\":\"sessionStart\"", true},
    };
    std::vector<ProgramRun> runs;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string home = homeDirectory() + "/home-" + std::to_string(i);
        const std::string file = home + "/" + cases[i].record;
        const std::string elsewhere = homeDirectory() + "/elsewhere-" + std::to_string(i);
        fs::create_directories(fs::path(file).parent_path());
        fs::create_directories(elsewhere);
        fs::create_symlink(cases[i].loop ? file : elsewhere + "/" + fs::path(file).filename().string(), file);
        runs.push_back(run(home, cases[i].script));
    }
    runAll(runs);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.record + (c.loop ? ", a loop" : ", to nowhere"));
        const std::string file = homeDirectory() + "/home-" + std::to_string(i) + "/" + c.record;
        const std::string elsewhere = homeDirectory() + "/elsewhere-" + std::to_string(i);
        EXPECT_TRUE(runs[i].ended) << runs[i].err;
        EXPECT_EQ(runs[i].status, 0) << runs[i].err;
        EXPECT_EQ(runs[i].err, "FileManager: a symbolic link that leads nowhere stood in the place of the file \"" + file +
                                   "\"; moved to \"" + file + ".file\"\n");
        EXPECT_EQ(fileTypeAt(file), static_cast<mode_t>(S_IFREG));
        EXPECT_TRUE(ns::contains(regularFileContents(file), c.holds)) << regularFileContents(file);
        EXPECT_EQ(fileTypeAt(file + ".file"), static_cast<mode_t>(S_IFLNK));
        EXPECT_TRUE(fs::is_empty(elsewhere));
    }
}

// A gigabyte where the home keeps the settings or the offline queue was read whole at every
// launch (the queue's file was kept, so it came again): about two gigabytes and many seconds each
// time. Now it is read as a damaged file of its kind is (the settings from their previous copy,
// the queue empty), goes aside, said on standard error, and the next launch is clean. Every run
// stays within a hundred megabytes (beside a run on the same home without the file, where the
// sanitizers' own memory counts too).
TEST_F(UnusableKeptFileProgramTests, AGigabyteWhereTheHomeKeepsASmallFileIsNotReadAndGoesAside) {
    const std::string made = homeDirectory() + "/made";
    std::vector<ProgramRun> first = {run(made, "tab Results\n")};
    runAll(first);
    ASSERT_TRUE(first[0].ended && first[0].status == 0) << first[0].err;

    struct Case {
        std::string file;  // under the home; empty for the run beside
        std::string says;  // after what the file manager says
    };
    const std::string settings = "Library/Preferences/UserDefaults.plist";
    const std::vector<Case> cases = {
        {"", ""},
        {"Library/Sharing/OfflineQueue.plist", ""},
        {settings, "UserDefaults: {} cannot be read (Cannot read \"{}\": File too large); reading the previous copy\n"},
    };
    constexpr std::uint64_t kGigabyte = 1ull << 30;
    std::vector<ProgramRun> runs, again;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string home = copyOf(made, static_cast<int>(i));
        if (!cases[i].file.empty()) {
            const std::string file = home + "/" + cases[i].file;
            fs::create_directories(fs::path(file).parent_path());
            std::ofstream{file, std::ios::trunc};
            ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(kGigabyte)), 0);
        }
        runs.push_back(run(home, "print\n"));
        again.push_back(runs.back());
    }
    runAll(runs);
    runAll(again);

    const long bound = testing::kSanitizedBuild ? runs[0].peakMemoryKiB + 100 * 1024 : 100 * 1024;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.file.empty() ? "beside" : c.file);
        const std::string file = homeDirectory() + "/home-" + std::to_string(i) + "/" + c.file;
        for (const ProgramRun* r : {&runs[i], &again[i]}) {
            EXPECT_TRUE(r->ended) << r->err;
            EXPECT_EQ(r->status, 0) << r->err;
            EXPECT_GT(r->peakMemoryKiB, 0);
            EXPECT_LT(r->peakMemoryKiB, bound);
            // The tab of the first run comes back: the settings were read, from the copy if need be.
            EXPECT_TRUE(ns::contains(r->out, "[\"Results\"")) << r->out;
        }
        EXPECT_EQ(again[i].err, "");
        if (c.file.empty()) {
            EXPECT_EQ(runs[i].err, "");
            continue;
        }
        EXPECT_EQ(runs[i].err, "FileManager: a file of 1073741824 bytes, more than the 4194304 read there, stood in the place of the file \"" +
                                   file + "\"; moved to \"" + file + ".file\"\n" + ns::replacingOccurrences(c.says, "{}", file));
        std::error_code error;
        EXPECT_EQ(fs::file_size(file + ".file", error), kGigabyte);
        EXPECT_LT(fileTypeAt(file) == S_IFREG ? fs::file_size(file, error) : 0, 4u * 1024 * 1024);
    }
}

}  // namespace
}  // namespace unusable_kept_file_program_tests
