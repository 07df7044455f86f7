// The runner of the tests that run kpl in a process of its own: an unprivileged run really is one
// (a folder only root may write stays closed to it), and each run tells its own peak memory.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/ProgramProcess.h"
#include "testing/TestEnvironment.h"

namespace program_process_tests {
namespace {

namespace fs = std::filesystem;

using ProgramProcessTests = testing::TestEnvironment;

TEST_F(ProgramProcessTests, AnUnprivilegedRunMeetsThePermissionsOfAPerson) {
    if (!testing::unprivilegedRunsAsAnotherUser()) GTEST_SKIP() << "the tests run unprivileged already";
    // A folder every user may enter, with one home the unprivileged user owns and one it may not write.
    const std::string open = homeDirectory() + "/open";
    fs::create_directories(open + "/closed");
    fs::create_directories(open + "/given");
    testing::handOverToUnprivilegedUser(open + "/given");
    ::chmod(homeDirectory().c_str(), 0755);
    ::chmod(open.c_str(), 0755);
    ::chmod((open + "/closed").c_str(), 0755);

    std::vector<testing::ProgramRun> runs = {
        {{"--home", open + "/closed/home", "--quiet"}, true},
        {{"--home", open + "/given/home", "--quiet"}, true},
        {{"--home", open + "/closed/as-root", "--quiet"}, false},
    };
    testing::runPrograms(runs, homeDirectory());

    for (const auto& run : runs) EXPECT_TRUE(run.ended) << run.err;
    EXPECT_NE(runs[0].status, 0) << runs[0].err;
    EXPECT_EQ(testing::fileTypeAt(open + "/closed/home"), 0u);
    EXPECT_EQ(runs[1].status, 0) << runs[1].err;
    struct stat made {};
    ASSERT_EQ(::stat((open + "/given/home").c_str(), &made), 0);
    EXPECT_EQ(made.st_uid, testing::kUnprivilegedUser);
    EXPECT_EQ(runs[2].status, 0) << runs[2].err;
    EXPECT_EQ(testing::fileTypeAt(open + "/closed/as-root"), static_cast<mode_t>(S_IFDIR));
}

TEST_F(ProgramProcessTests, EachRunTellsItsOwnPeakMemoryAndTime) {
    std::vector<testing::ProgramRun> runs = {{{"--version"}}, {{"--home", homeDirectory() + "/home"}}};
    testing::runPrograms(runs, homeDirectory());

    for (const auto& run : runs) {
        EXPECT_TRUE(run.ended && run.status == 0) << run.err;
        // The program, its libraries and the run's own work: more than a megabyte, far less than a
        // gigabyte whatever ran beside it.
        EXPECT_GT(run.peakMemoryKiB, 1024);
        EXPECT_LT(run.peakMemoryKiB, 1024 * 1024);
        EXPECT_GT(run.elapsed.count(), 0);
    }
    EXPECT_FALSE(runs[1].out.empty());
}

// A run forked from this process would count what this process held at the fork as its own: a
// test holding large pictures made every later small run look large.
TEST_F(ProgramProcessTests, ARunsPeakMemoryLeavesOutWhatTheTestHolds) {
    constexpr std::size_t kHeld = 512u << 20;
    std::vector<char> held(kHeld);
    for (std::size_t i = 0; i < kHeld; i += 4096) held[i] = 1;
    std::vector<testing::ProgramRun> runs = {{{"--version"}}};
    testing::runPrograms(runs, homeDirectory());

    EXPECT_TRUE(runs[0].ended && runs[0].status == 0) << runs[0].err;
    EXPECT_LT(runs[0].peakMemoryKiB, static_cast<long>(kHeld >> 10) / 2);
    EXPECT_EQ(held[kHeld - 4096], 1);
}

}  // namespace
}  // namespace program_process_tests
