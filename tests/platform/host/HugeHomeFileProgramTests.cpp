// A huge file where the home keeps a small one of the program's (a disk error, someone's file): a
// gigabyte at the live matches' cache cost the run about a gigabyte of memory, at a team's icon
// about two. Now a file longer than the program ever writes in that place is not read: it goes
// aside as a damaged file would, standard error says so, the program writes its file anew, and
// the run stays small.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/platform/host/HomeFilesProgramFixture.h"

namespace huge_home_file_program_tests {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;

using HugeHomeFileProgramTests = HomeFilesProgramFixture;

constexpr std::uintmax_t kGigabyte = 1u << 30;
// The most a run may take; the sanitizers' own memory comes on top of the program's.
constexpr long kRunMemoryKiB = 100 * 1024;

TEST_F(HugeHomeFileProgramTests, AGigabyteWhereTheHomeKeepsASmallFileIsSetAsideUnread) {
    const std::string live = "tab Results\ntap Live\nprint\n";
    const std::string made = madeHome("made", live);
    const std::string thumbnails = made + "/Library/Caches/KPLNewsViewController-ThumbsCache";
    ASSERT_FALSE(fs::is_empty(thumbnails));
    const std::string thumbnail = "Library/Caches/KPLNewsViewController-ThumbsCache/" + fs::directory_iterator(thumbnails)->path().filename().string();
    struct Case {
        std::string file;  // under the home
        std::string script;
        std::string shows;
        bool writtenAnew;
    };
    const std::vector<Case> cases = {
        {"Library/Caches/KPLLiveMatchesViewControllerPreviousInProgressLiveMatchesCache", live,
         "\"Vigor Lucca\" \"1 - 0\" \"Real Aquila\"", true},
        {"Library/Caches/KPLLiveMatchesViewControllerLastPushedLiveMatch", live, "\"Vigor Lucca\" \"1 - 0\" \"Real Aquila\"", false},
        {"Library/Caches/KPLTeam/Icon/sporting brenta", "tab Results\nprint\n", "[image sporting_brenta.png]", true},
        {thumbnail, "tab News\nprint\n", "[image t1.png]", true},
    };
    // The same runs without a huge file, for the memory the sanitizers take.
    std::vector<ProgramRun> runs = {{arguments(homeDirectory() + "/plain", live)}};
    fs::copy(made, homeDirectory() + "/plain", fs::copy_options::recursive);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string home = homeDirectory() + "/home-" + std::to_string(i);
        fs::copy(made, home, fs::copy_options::recursive);
        // Made where missing: the last match shown is kept only while a match is open.
        std::ofstream(home + "/" + cases[i].file, std::ios::app).close();
        fs::resize_file(home + "/" + cases[i].file, kGigabyte);
        runs.push_back({arguments(home, cases[i].script)});
    }
    runAll(runs);

    ASSERT_TRUE(runs[0].ended && runs[0].status == 0) << runs[0].err;
    const long limit = testing::kSanitizedBuild ? runs[0].peakMemoryKiB + kRunMemoryKiB : kRunMemoryKiB;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const ProgramRun& run = runs[i + 1];
        SCOPED_TRACE(c.file);
        const std::string file = homeDirectory() + "/home-" + std::to_string(i) + "/" + c.file;
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_LT(run.peakMemoryKiB, limit);
        EXPECT_NE(run.out.find(c.shows), std::string::npos) << run.out;
        EXPECT_EQ(occurrences(run.err, movedAside(file, ".file")), 1) << run.err;
        std::error_code ec;
        EXPECT_EQ(fs::file_size(file + ".file", ec), kGigabyte);
        if (c.writtenAnew) {
            EXPECT_LT(fs::file_size(file, ec), kGigabyte);
            EXPECT_EQ(testing::fileTypeAt(file), static_cast<mode_t>(S_IFREG));
        }
    }
}

}  // namespace
}  // namespace huge_home_file_program_tests
