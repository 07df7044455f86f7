// kpl removes only what it wrote. The launch used to walk the whole home and delete every file
// named like an atomic write's temporary, a person's backups among them; dropping the last live
// match deleted a whole folder (or a FIFO) in the file's place, through a linked Caches folder too;
// the thumbnails' eviction deleted every old entry of the folder that was no folder. Now the
// launch looks only at its own temporaries in its own folders, what stands in a file's place goes
// aside below the home (and stays elsewhere), and the eviction takes only its thumbnails.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/host/HomeFilesProgramFixture.h"

namespace own_files_program_tests {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;

using OwnFilesProgramTests = HomeFilesProgramFixture;

// A person's hidden backups beside the program's own files were taken for the temporary files of
// its writes (an unmarked one matched any six letters or digits) and deleted by the first use of
// each writer. Now only the marked ones go.
TEST_F(OwnFilesProgramTests, TheLaunchKeepsAPersonsFilesAnywhereInTheHomeAndRemovesTheSettingsTemporary) {
    // A home a first run made, with its settings, and one the launch makes.
    const std::vector<std::string> homes = {madeHome("made", "tab Results\n"), homeDirectory() + "/new"};
    const std::vector<std::string> persons = {".zshrc.backup", "projects/x/.notes.before", ".cache/.chrome.Ab12Cd",
                                              "Library/Caches/.notes.backup", "Library/Preferences/.UserDefaults.plist.backup",
                                              "Library/Preferences/.UserDefaults.plist.Ab12Cd",
                                              "Library/Preferences/.UserDefaults.plist.previous.backup"};
    const std::string settingsTemporary = "Library/Preferences/.UserDefaults.plist.Xy34Zw.kpltmp";
    std::vector<ProgramRun> runs;
    for (const auto& home : homes) {
        for (const auto& file : persons) put(home + "/" + file);
        put(home + "/" + settingsTemporary, "bplist00 cut short");
        runs.push_back({arguments(home)});
    }
    ASSERT_TRUE(fs::is_regular_file(homes[0] + "/Library/Preferences/UserDefaults.plist"));
    runAll(runs);

    for (std::size_t i = 0; i < homes.size(); ++i) {
        SCOPED_TRACE(homes[i]);
        EXPECT_TRUE(runs[i].ended);
        EXPECT_EQ(runs[i].status, 0);
        EXPECT_EQ(runs[i].err, "");
        for (const auto& file : persons) EXPECT_EQ(testing::regularFileContents(homes[i] + "/" + file), "mine\n") << file;
        EXPECT_EQ(testing::fileTypeAt(homes[i] + "/" + settingsTemporary), 0u);
    }
}

// So for the records of shares and events, and the offline queue, at their writers' first use.
TEST_F(OwnFilesProgramTests, TheRecordsFirstWritesKeepAPersonsBackupsBesideThem) {
    const std::string home = homeDirectory() + "/home";
    const std::vector<std::string> persons = {"Library/Sharing/.sent.jsonl.backup",         "Library/Sharing/.sent.jsonl.old123",
                                              "Library/Sharing/.OfflineQueue.plist.backup", "Library/Analytics/.events.jsonl.backup",
                                              "Library/Analytics/.events.jsonl.Ab12Cd"};
    const std::vector<std::string> temporaries = {"Library/Sharing/.sent.jsonl.Ab12Cd.kpltmp",
                                                  "Library/Sharing/.OfflineQueue.plist.Ab12Cd.kpltmp",
                                                  "Library/Analytics/.events.jsonl.Ab12Cd.kpltmp"};
    for (const auto& file : persons) put(home + "/" + file);
    for (const auto& file : temporaries) put(home + "/" + file, "half a write");
    std::vector<ProgramRun> runs = {{arguments(home, "tab News\nrow 0 0\ntap Close\nlink 1\ntap Twitter\nbackground 5\n")}};
    runAll(runs);
    EXPECT_TRUE(runs[0].ended && runs[0].status == 0) << runs[0].err;
    EXPECT_EQ(runs[0].err, "");
    EXPECT_TRUE(ns::contains(testing::regularFileContents(home + "/Library/Sharing/sent.jsonl"), "Twitter"));
    for (const auto& file : persons) EXPECT_EQ(testing::regularFileContents(home + "/" + file), "mine\n") << file;
    for (const auto& file : temporaries) EXPECT_EQ(testing::fileTypeAt(home + "/" + file), 0u) << file;
}

// Dropping the last match shown (the live list does at every showing) deletes its own file only.
TEST_F(OwnFilesProgramTests, WhatStandsWhereTheLastLiveMatchIsKeptGoesAsideBelowTheHomeAndStaysElsewhere) {
    const std::string name = "KPLLiveMatchesViewControllerLastPushedLiveMatch";
    const std::string elsewhere = homeDirectory() + "/elsewhere/caches";
    struct Case {
        std::string home;
        std::string suffix;  // where it goes aside; none: it stays
    };
    const std::vector<Case> cases = {
        {homeDirectory() + "/folder", ".folder"},
        {homeDirectory() + "/fifo", ".file"},
        {homeDirectory() + "/linked", ""},
    };
    put(cases[0].home + "/Library/Caches/" + name + "/sub/notes.txt");
    putFIFO(cases[1].home + "/Library/Caches/" + name);
    put(elsewhere + "/" + name + "/sub/notes.txt");
    fs::create_directories(cases[2].home + "/Library");
    fs::create_symlink(elsewhere, cases[2].home + "/Library/Caches");
    std::vector<ProgramRun> runs;
    for (const auto& c : cases) runs.push_back({arguments(c.home, "tab Results\ntap Live\n")});
    runAll(runs);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.home);
        const std::string file = c.home + "/Library/Caches/" + name;
        EXPECT_TRUE(runs[i].ended);
        EXPECT_EQ(runs[i].status, 0) << runs[i].err;
        if (c.suffix.empty()) {
            EXPECT_EQ(testing::regularFileContents(elsewhere + "/" + name + "/sub/notes.txt"), "mine\n");
            EXPECT_EQ(testing::fileTypeAt(elsewhere + "/" + name + ".folder"), 0u);
            EXPECT_EQ(runs[i].err.find("moved to"), std::string::npos) << runs[i].err;
            continue;
        }
        EXPECT_EQ(testing::fileTypeAt(file), 0u);
        EXPECT_EQ(occurrences(runs[i].err, movedAside(file, c.suffix)), 1) << runs[i].err;
    }
    EXPECT_EQ(testing::regularFileContents(cases[0].home + "/Library/Caches/" + name + ".folder/sub/notes.txt"), "mine\n");
    EXPECT_EQ(testing::fileTypeAt(cases[1].home + "/Library/Caches/" + name + ".file"), static_cast<mode_t>(S_IFIFO));
}

// The news list's thumbnails at the background: an old one goes; a FIFO named as one, and a
// person's notes, stay, in the home and through a folder that links elsewhere.
TEST_F(OwnFilesProgramTests, TheThumbnailsEvictionRemovesOnlyOldThumbnails) {
    const std::string folder = "/Library/Caches/KPLNewsViewController-ThumbsCache";
    const std::string thumbnail = "0123456789abcdef0123456789abcdef01234567";
    const std::string fifo = "89abcdef0123456789abcdef0123456789abcdef";
    const std::string home = homeDirectory() + "/home";
    const std::string linked = homeDirectory() + "/linked";
    const std::string elsewhere = homeDirectory() + "/elsewhere/thumbs";
    fs::create_directories(linked + "/Library/Caches");
    fs::create_symlink(elsewhere, linked + folder);
    for (const std::string& place : {home + folder, elsewhere}) {
        put(place + "/" + thumbnail, "\x89PNG");
        put(place + "/notes.txt");
        putFIFO(place + "/" + fifo);
        for (const auto& entry : {thumbnail, std::string("notes.txt"), fifo}) age(place + "/" + entry, 3);
    }
    std::vector<ProgramRun> runs = {{arguments(home, "background 5\n")}, {arguments(linked, "background 5\n")}};
    runAll(runs);

    for (const std::string& place : {home + folder, elsewhere}) {
        SCOPED_TRACE(place);
        EXPECT_EQ(testing::fileTypeAt(place + "/" + thumbnail), 0u);
        EXPECT_EQ(testing::regularFileContents(place + "/notes.txt"), "mine\n");
        EXPECT_EQ(testing::fileTypeAt(place + "/" + fifo), static_cast<mode_t>(S_IFIFO));
    }
    for (const auto& run : runs) {
        EXPECT_TRUE(run.ended && run.status == 0) << run.err;
        EXPECT_EQ(run.err, "");
    }
}

}  // namespace
}  // namespace own_files_program_tests
