// The launch's sweep of what killed writes and downloads left. It deleted every "*.pdf" in the
// magazine's temporary folder, a person's notes too, and through a link to a folder elsewhere; and
// it made each folder it only meant to look into, Documents at every launch, setting aside a
// Documents that led to a drive not mounted, or a file of that name. Now it takes only what the
// program's downloads name as their own, looks only into folders that are there, and makes none.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/TemporaryFile.h"
#include "testing/UnprivilegedUser.h"
#include "tests/platform/host/HomeFilesProgramFixture.h"

namespace launch_sweep_program_tests {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;

using LaunchSweepProgramTests = HomeFilesProgramFixture;

// In the home's folder, and through a folder linked elsewhere, the program's own leftover goes (it
// wrote it there itself, through the link), and a person's PDFs stay, one named as an issue too.
TEST_F(LaunchSweepProgramTests, TheLaunchRemovesOnlyWhatTheMagazinesDownloadsLeft) {
    const std::string home = homeDirectory() + "/home";
    const std::string linked = homeDirectory() + "/linked";
    const std::string elsewhere = homeDirectory() + "/elsewhere/magazine";
    const std::string leftover = ".mag-2013-11.pdf.Ab12Cd" + std::string(ns::TemporaryFile::kMark);
    const std::vector<std::string> persons = {"my-notes.pdf", "mag-2013-10.pdf"};
    fs::create_directories(linked + "/tmp");
    fs::create_directories(elsewhere);
    fs::create_symlink(elsewhere, linked + "/tmp/KPLMagazine");
    const std::vector<std::string> folders = {home + "/tmp/KPLMagazine", elsewhere};
    for (const auto& folder : folders) {
        for (const auto& name : persons) put(folder + "/" + name);
        put(folder + "/" + leftover, "%PDF-1.4 cut short");
    }
    std::vector<ProgramRun> runs = {{arguments(home)}, {arguments(linked)}};
    runAll(runs);

    for (const auto& run : runs) {
        EXPECT_TRUE(run.ended && run.status == 0) << run.err;
        EXPECT_EQ(run.err, "");
    }
    for (const auto& folder : folders) {
        SCOPED_TRACE(folder);
        for (const auto& name : persons) EXPECT_EQ(testing::regularFileContents(folder + "/" + name), "mine\n") << name;
        EXPECT_EQ(testing::fileTypeAt(folder + "/" + leftover), 0u);
    }
    EXPECT_EQ(testing::fileTypeAt(linked + "/tmp/KPLMagazine"), static_cast<mode_t>(S_IFLNK));
}

TEST_F(LaunchSweepProgramTests, TheLaunchMakesNoFolderItOnlyLooksIntoAndSetsNothingAside) {
    struct Case {
        std::string home;
        std::string documents;  // "link", "file" or nothing there
    };
    const std::vector<Case> cases = {
        {homeDirectory() + "/fresh", ""},
        {homeDirectory() + "/unmounted", "link"},
        {homeDirectory() + "/file", "file"},
    };
    const std::string drive = "/nonexistent/media/drive/Documents";
    std::vector<ProgramRun> runs;
    for (const auto& c : cases) {
        fs::create_directories(c.home);
        if (c.documents == "link") fs::create_symlink(drive, c.home + "/Documents");
        if (c.documents == "file") {
            put(c.home + "/Documents");
            put(c.home + "/tmp");
        }
        runs.push_back({arguments(c.home)});
    }
    runAll(runs);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.home);
        EXPECT_TRUE(runs[i].ended && runs[i].status == 0) << runs[i].err;
        EXPECT_EQ(runs[i].err, "");
        for (const char* aside : {"/Documents.file", "/Documents.folder", "/tmp.file"}) EXPECT_EQ(testing::fileTypeAt(c.home + aside), 0u) << aside;
        if (c.documents.empty()) {
            EXPECT_EQ(testing::fileTypeAt(c.home + "/Documents"), 0u);
            EXPECT_EQ(testing::fileTypeAt(c.home + "/tmp"), 0u);
        } else if (c.documents == "link") {
            std::error_code notALink;
            EXPECT_EQ(fs::read_symlink(c.home + "/Documents", notALink), fs::path(drive));
        } else {
            EXPECT_EQ(testing::regularFileContents(c.home + "/Documents"), "mine\n");
            EXPECT_EQ(testing::regularFileContents(c.home + "/tmp"), "mine\n");
        }
    }
}

// A picture save or a mail killed in its write left its temporary file, which every launch kept
// (only the next save into that folder took it). Now the launch sweeps those folders too, and the
// settings' and the logs' folders, taking only the program's leftovers.
TEST_F(LaunchSweepProgramTests, TheLaunchSweepsTheFoldersOfPicturesMailsSettingsAndLogs) {
    const std::string home = homeDirectory() + "/home";
    const std::string mark = ns::TemporaryFile::kMark;
    const std::vector<std::string> leftovers = {
        "Media/DCIM/.IMG_0001.png.Ab12Cd" + mark,
        "Library/Mail/Sent/.20130501-100000-1.eml.Ab12Cd" + mark,
        "Library/Preferences/.Other.plist.Ab12Cd" + mark,
        "Library/Sharing/.OfflineQueue.plist.Ab12Cd" + mark,
        "Library/Analytics/.events.jsonl.Ab12Cd" + mark,
    };
    const std::vector<std::string> persons = {"Media/DCIM/IMG_0001.png", "Media/DCIM/.IMG_0002.png.backup",
                                              "Library/Mail/Sent/.draft.eml.Ab12Cd"};
    for (const auto& file : leftovers) put(home + "/" + file, "half a write");
    for (const auto& file : persons) put(home + "/" + file);
    std::vector<ProgramRun> runs = {{arguments(home)}};
    runAll(runs);

    EXPECT_TRUE(runs[0].ended && runs[0].status == 0) << runs[0].err;
    EXPECT_EQ(runs[0].err, "");
    for (const auto& file : leftovers) EXPECT_EQ(testing::fileTypeAt(home + "/" + file), 0u) << file;
    for (const auto& file : persons) EXPECT_EQ(testing::regularFileContents(home + "/" + file), "mine\n") << file;
}

// In a folder that two users may write, the launch removed another user's temporary files as its
// own whenever no one held them. Now it removes only the running user's.
TEST_F(LaunchSweepProgramTests, TheLaunchRemovesOnlyTheRunningUsersOwnLeftovers) {
    if (!testing::unprivilegedRunsAsAnotherUser()) GTEST_SKIP() << "the tests run unprivileged: no other user's file can be made";
    const std::string home = homeDirectory() + "/home";
    const std::string mark = ns::TemporaryFile::kMark;
    const std::string own = home + "/Library/Preferences/.UserDefaults.plist.Ab12Cd" + mark;
    const std::string anothers = home + "/Library/Preferences/.UserDefaults.plist.Xy34Zw" + mark;
    put(own, "half a write");
    testing::handOverToUnprivilegedUser(homeDirectory());
    put(anothers, "another user's write");
    ASSERT_EQ(::chown(anothers.c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(anothers.c_str(), 0644), 0);
    ASSERT_EQ(::chmod((home + "/Library/Preferences").c_str(), 0777), 0);
    std::vector<ProgramRun> runs = {{arguments(home), true}};
    runAll(runs);

    EXPECT_TRUE(runs[0].ended && runs[0].status == 0) << runs[0].err;
    EXPECT_EQ(runs[0].err, "");
    EXPECT_EQ(testing::fileTypeAt(own), 0u);
    EXPECT_EQ(testing::regularFileContents(anothers), "another user's write");
}

}  // namespace
}  // namespace launch_sweep_program_tests
