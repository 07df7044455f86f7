// A link that leads nowhere, or to itself, where the magazine keeps an issue's file: every
// download of the issue ended in the alert "Cannot move to ...: File exists", and the issue never
// showed as downloaded. Now the download sets the link aside and saves the issue in its place.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/host/HomeFilesProgramFixture.h"

namespace magazine_issue_link_program_tests {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;

using MagazineIssueLinkProgramTests = HomeFilesProgramFixture;

TEST_F(MagazineIssueLinkProgramTests, ALinkThatLeadsNowhereAtAnIssuesFileGivesWayToTheDownload) {
    const std::string issue = "/Library/Caches/KPLMagazine/mag-2013-08.pdf";
    struct Case {
        std::string home;
        std::string target;  // where the link leads
    };
    const std::vector<Case> cases = {
        {homeDirectory() + "/dangling", homeDirectory() + "/unmounted/mag-2013-08.pdf"},
        {homeDirectory() + "/itself", homeDirectory() + "/itself" + issue},
    };
    std::vector<ProgramRun> runs;
    for (const auto& c : cases) {
        fs::create_directories(c.home + "/Library/Caches/KPLMagazine");
        fs::create_symlink(c.target, c.home + issue);
        runs.push_back({arguments(c.home, "tab More\ntab Magazine\nrow 0 3\ntap Yes\nprint\nrow 0 3\nprint\n")});
    }
    runAll(runs);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const ProgramRun& run = runs[i];
        SCOPED_TRACE(c.home);
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.find("Cannot move"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("\"KPL Magazine, August 2013\" \"Thu, 1 August 2013\" \"13.23 MB\" \"DOWNLOADED\""), std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find("PDF document, 6 pages <file://" + c.home + issue + ">"), std::string::npos) << run.out;
        EXPECT_EQ(testing::fileTypeAt(c.home + issue), static_cast<mode_t>(S_IFREG));
        EXPECT_EQ(testing::fileTypeAt(c.home + issue + ".file"), static_cast<mode_t>(S_IFLNK));
        EXPECT_EQ(fs::read_symlink(c.home + issue + ".file"), fs::path(c.target));
        EXPECT_EQ(occurrences(run.err, movedAside(c.home + issue, ".file")), 1) << run.err;
    }
}

}  // namespace
}  // namespace magazine_issue_link_program_tests
