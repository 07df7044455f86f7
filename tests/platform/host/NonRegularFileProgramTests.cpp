// A FIFO where the home keeps a file, met by kpl itself: the launch and every command went on
// waiting in open(2) for good, or a load that waited held every later command its full 10 s. Now
// the FIFO reads as a missing or damaged file, goes aside where the program writes the file, and
// every run ends in time. The program runs as a person runs it, in a process of its own, so a run
// that hangs is ended at a deadline and fails its case alone; the runs of a table go at once.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/StringUtilities.h"
#include "testing/ProgramProcess.h"
#include "testing/SourcePaths.h"
#include "testing/TestEnvironment.h"

namespace non_regular_file_program_tests {
namespace {

namespace fs = std::filesystem;

using testing::ProgramRun;

class NonRegularFileProgramTests : public testing::TestEnvironment {
protected:
    void runAll(std::vector<ProgramRun>& runs) { testing::runPrograms(runs, homeDirectory()); }

    // The arguments of a run on `home` as `device`, playing these script lines, printing only at "print".
    std::vector<std::string> arguments(const std::string& home, const std::string& device, const std::string& lines) {
        const std::string script = home + ".kpl";
        std::ofstream(script) << lines;
        return {"--home", home, "--device", device, "--quiet", "--script", script};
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
};

// The tester's table: each file below, a FIFO in its place, in a home that a first run made.
TEST_F(NonRegularFileProgramTests, AFIFOWhereTheHomeKeepsAFileHoldsNoRunAndGoesAsideWhereTheProgramWrites) {
    const std::string made = homeDirectory() + "/made";
    std::vector<ProgramRun> first = {{arguments(made, "phone", "tab Results\n")}};
    runAll(first);
    ASSERT_TRUE(first[0].ended && first[0].status == 0) << first[0].err;
    const std::string icon = "Library/Caches/KPLTeam/Icon/sporting brenta";
    ASSERT_EQ(testing::fileTypeAt(made + "/" + icon), static_cast<mode_t>(S_IFREG));

    struct Case {
        std::string file;  // under the home
        std::string device;
        std::string script;
        std::vector<std::string> shows;  // on the screens printed
        bool written;                    // the run writes the file: the FIFO goes aside as FILE.file
        std::string holds;               // part of what the file written holds
        std::string says = "";           // part of what standard error says
        bool setAside = false;           // not written, but the FIFO goes aside as FILE.file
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
        // A FIFO in an issue's place is a damaged issue, which the magazine offers to delete: it
        // goes aside, as nothing but the issue's file is deleted.
        {"Library/Caches/KPLMagazine/mag-2013-08.pdf", "phone", magazine + "tap Yes\nprint\n",
         {"\"KPL Magazine, August 2013\" \"Thu, 1 August 2013\" \"13.23 MB\" \"DAMAGED\" (>)",
          "alert \"This issue cannot be opened. Delete it?\": [No] [Yes]", "\"KPL Magazine, August 2013\" \"Thu, 1 August 2013\" \"13.23 MB\" (>)"},
         false, "", "", true},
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
        EXPECT_TRUE(run.ended) << "still running after " << testing::kProgramDeadline.count() << " s\n" << run.err;
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_FALSE(ns::contains(run.err, "still in flight")) << run.err;
        std::size_t from = 0;
        for (const auto& shown : c.shows) {
            const std::size_t at = run.out.find(shown, from);
            EXPECT_NE(at, std::string::npos) << shown << "\n" << run.out;
            if (at != std::string::npos) from = at + shown.size();
        }
        EXPECT_TRUE(includes(run.err, c.says)) << c.says << "\n" << run.err;
        const std::string movedAside = "FileManager: a FIFO stood in the place of the file \"" + file + "\"; moved to \"" + file + ".file\"\n";
        if (c.written || c.setAside) {
            EXPECT_EQ(testing::fileTypeAt(file + ".file"), static_cast<mode_t>(S_IFIFO));
            EXPECT_EQ(testing::fileTypeAt(file), c.written ? static_cast<mode_t>(S_IFREG) : 0u);
            EXPECT_TRUE(includes(testing::regularFileContents(file), c.holds)) << c.holds;
            EXPECT_EQ(occurrences(run.err, movedAside), 1) << run.err;
        } else {
            EXPECT_EQ(testing::fileTypeAt(file + ".file"), 0u);
            EXPECT_FALSE(ns::contains(run.err, "FileManager:")) << run.err;
        }
    }
    // The offline queue's FIFO stays, never written.
    EXPECT_EQ(testing::fileTypeAt(homeDirectory() + "/home-1/Library/Sharing/OfflineQueue.plist"), static_cast<mode_t>(S_IFIFO));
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
    EXPECT_EQ(testing::fileTypeAt(certificates), static_cast<mode_t>(S_IFIFO));

    EXPECT_TRUE(runs[1].ended) << runs[1].err;
    EXPECT_EQ(runs[1].status, 0) << runs[1].err;
    EXPECT_TRUE(ns::contains(runs[1].out, "PDF document, 3 pages")) << runs[1].out;
    EXPECT_TRUE(ns::contains(runs[1].out, "page 1 of 3")) << runs[1].out;
    EXPECT_EQ(testing::fileTypeAt(linked + "/Library/Caches/KPLMagazine/mag-2013-08.pdf"), static_cast<mode_t>(S_IFLNK));
}

}  // namespace
}  // namespace non_regular_file_program_tests
