// What kpl's writes of its settings do to what stands at Library/Preferences/UserDefaults.plist:
// a link into a person's dotfiles, a file made read-only or unreadable, a file of mode 0600, a
// Library the program may not write into. Runs that meet permissions run as an unprivileged user
// when the tests run as root.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Classes/controllers/shell/KPLiPhoneAppDelegate.h"
#include "platform/foundation/UserDefaults.h"
#include "testing/UnprivilegedUser.h"
#include "tests/platform/host/HomeFilesProgramFixture.h"

namespace settings_file_program_tests {
namespace {

namespace fs = std::filesystem;
using testing::fileTypeAt;
using testing::ProgramRun;
using testing::regularFileContents;

const std::string kSettings = "/Library/Preferences/UserDefaults.plist";
// A run that changes the settings: the tab shown last is kept.
const std::string kChange = "tab Photogalleries\n";

class SettingsFileProgramTests : public HomeFilesProgramFixture {
protected:
    // Settings at `file` (and their previous copy beside it) as a run that left the Results tab
    // shown (the third) would have written them.
    static void putSettings(const std::string& file) {
        fs::create_directories(fs::path(file).parent_path());
        ns::UserDefaults settings(file);
        settings.setObject(ns::Value(KPLiPhoneAppDelegate::kCurrentVersion), KPLiPhoneAppDelegate::kLastVersionUsedKey);
        settings.setInteger(2, KPLiPhoneAppDelegate::kLastUsedTabKey);
        settings.setObject(ns::Value("Bruni"), "kLastSearchText");
    }
    // A home holding such settings; its path.
    std::string homeWithSettings(const std::string& name) {
        const std::string home = homeDirectory() + "/" + name;
        putSettings(home + kSettings);
        return home;
    }
    static mode_t modeOf(const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }
};

// The settings kept among a person's dotfiles, through a link: they were read through it, then the
// first change replaced the link with a file of the program's and the person's file stayed as it
// was. Now the file the link leads to is written, with its mode, its temporary file beside it,
// and the link stays.
TEST_F(SettingsFileProgramTests, TheSettingsAreWrittenThroughALinkAndTheLinkStays) {
    const std::string home = homeWithSettings("home");
    const std::string dotfiles = homeDirectory() + "/dotfiles";
    const std::string kept = dotfiles + "/kpl.plist";
    fs::create_directories(dotfiles);
    fs::rename(home + kSettings, kept);
    ASSERT_EQ(::chmod(kept.c_str(), 0600), 0);
    fs::create_symlink(kept, home + kSettings);
    const std::string before = regularFileContents(kept);
    std::vector<ProgramRun> runs = {{arguments(home, "print\n" + kChange)}};
    runAll(runs);

    EXPECT_TRUE(runs[0].ended && runs[0].status == 0) << runs[0].err;
    EXPECT_EQ(runs[0].err, "");
    EXPECT_EQ(fileTypeAt(home + kSettings), static_cast<mode_t>(S_IFLNK));
    EXPECT_EQ(fs::read_symlink(home + kSettings), kept);
    EXPECT_NE(regularFileContents(kept), before);
    EXPECT_EQ(modeOf(kept), 0600u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dotfiles), fs::directory_iterator()), 1);
    // Read through the link too.
    EXPECT_TRUE(ns::contains(runs[0].out, "[\"Results\"")) << runs[0].out;
    ns::UserDefaults written(kept);
    EXPECT_EQ(written.integerForKey("LastUsedTab"), 3);
    EXPECT_EQ(written.stringForKey("kLastSearchText"), "Bruni");
}

// As a person: a settings file made read-only was replaced by a new 0644 file, exit 0, nothing said;
// one made unreadable was read as "starting empty" and then replaced, its keys lost. Now neither is
// touched: the changes stay in memory, and the end of the run says they were not saved, exit 1.
// With Library read-only the reason named the settings file ("No such file or directory"), not the
// folder that could not be made.
TEST_F(SettingsFileProgramTests, ASettingsFileThatMayNotBeWrittenOrReadIsLeftAsItIs) {
    const std::string denied = std::strerror(EACCES);
    struct Case {
        std::string name;
        bool readOnlyLibrary;  // a new home whose Library is read-only; else the settings file's mode
        mode_t mode;
        std::string reads;  // what standard error says first, before the reason
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"read-only", false, 0444, "", "Cannot write \"{}\": " + denied},
        {"unreadable", false, 0000, "UserDefaults: {} cannot be read (" + denied + "); reading the previous copy\n",
         "Cannot write \"{}\": it cannot be read (" + denied + "), so what it holds is kept as it is"},
        {"read-only Library", true, 0, "", "Cannot create the folder \"{}\": " + denied},
    };
    std::vector<ProgramRun> runs;
    std::vector<std::string> before;
    for (const auto& c : cases) {
        std::string home = homeDirectory() + "/" + c.name;
        if (c.readOnlyLibrary) {
            before.emplace_back();
            fs::create_directories(home + "/Library");
            ASSERT_EQ(::chmod((home + "/Library").c_str(), 0555), 0);
        } else {
            putSettings(home + kSettings);
            before.push_back(regularFileContents(home + kSettings));
            ASSERT_EQ(::chmod((home + kSettings).c_str(), c.mode), 0);
        }
        runs.push_back({arguments(home, kChange), true});
    }
    testing::handOverToUnprivilegedUser(homeDirectory());
    runAll(runs);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string home = homeDirectory() + "/" + c.name;
        const std::string named = c.readOnlyLibrary ? home + "/Library/Preferences" : home + kSettings;
        const std::string reason = ns::replacingOccurrences(c.reason, "{}", named);
        EXPECT_TRUE(runs[i].ended);
        EXPECT_EQ(runs[i].status, 1) << runs[i].err;
        // The end of the run names the settings not saved, the tab shown last among them.
        const std::string said = ns::replacingOccurrences(c.reads, "{}", home + kSettings) + "UserDefaults: cannot save the settings (" +
                                 reason + "); they stay in memory, and each later change tries again\n" +
                                 "kpl: the settings changed in this run were not saved (" + reason + "; not saved: ";
        EXPECT_TRUE(runs[i].err.starts_with(said)) << runs[i].err;
        EXPECT_TRUE(ns::contains(runs[i].err.substr(std::min(said.size(), runs[i].err.size())), "LastUsedTab")) << runs[i].err;
        EXPECT_TRUE(runs[i].err.ends_with(")\n")) << runs[i].err;
        if (c.readOnlyLibrary) {
            ASSERT_EQ(::chmod((home + "/Library").c_str(), 0755), 0);
            EXPECT_EQ(fileTypeAt(home + "/Library/Preferences"), 0u);
            continue;
        }
        EXPECT_EQ(modeOf(home + kSettings), c.mode);
        ASSERT_EQ(::chmod((home + kSettings).c_str(), 0644), 0);
        EXPECT_EQ(regularFileContents(home + kSettings), before[i]);
    }
}

// Every write made a file of mode 0644: a settings file of 0600 came back 0644, and under umask 077
// the files were 0644 beside folders of 0700. Now a file replaced keeps its mode, and a new one
// takes the umask's.
TEST_F(SettingsFileProgramTests, AReplacedFileKeepsItsModeAndANewOneTakesTheUmask) {
    const std::string made = homeWithSettings("made");
    ASSERT_EQ(::chmod((made + kSettings).c_str(), 0600), 0);
    const std::string fresh = homeDirectory() + "/fresh";
    std::vector<ProgramRun> runs = {{arguments(made, kChange)}, {arguments(fresh, kChange)}};
    const mode_t umask = ::umask(077);
    runAll(runs);
    ::umask(umask);

    for (const auto& run : runs) {
        EXPECT_TRUE(run.ended && run.status == 0) << run.err;
        EXPECT_EQ(run.err, "");
    }
    EXPECT_EQ(modeOf(made + kSettings), 0600u);
    for (const std::string& file : {kSettings, kSettings + ".previous"}) EXPECT_EQ(modeOf(fresh + file), 0600u) << file;
    const std::string thumbnails = fresh + "/Library/Caches/KPLNewsViewController-ThumbsCache";
    ASSERT_TRUE(fs::is_directory(thumbnails));
    EXPECT_EQ(modeOf(thumbnails), 0700u);
    for (const auto& entry : fs::directory_iterator(thumbnails)) EXPECT_EQ(modeOf(entry.path().string()), 0600u) << entry.path();
}

// A settings file made private (0600) kept its mode, but the previous copy beside it, the same
// values, came back 0644 under the usual umask: readable by every user of the machine. Now the
// copy is no more readable than the file.
TEST_F(SettingsFileProgramTests, ThePreviousCopyOfAPrivateFileIsPrivateToo) {
    const std::string home = homeWithSettings("home");
    ASSERT_EQ(::chmod((home + kSettings).c_str(), 0600), 0);
    ASSERT_EQ(::chmod((home + kSettings + ".previous").c_str(), 0644), 0);
    std::vector<ProgramRun> runs = {{arguments(home, kChange)}};
    const mode_t umask = ::umask(022);
    runAll(runs);
    ::umask(umask);

    EXPECT_TRUE(runs[0].ended && runs[0].status == 0) << runs[0].err;
    EXPECT_EQ(runs[0].err, "");
    for (const std::string& file : {kSettings, kSettings + ".previous"}) EXPECT_EQ(modeOf(home + file), 0600u) << file;
}

// The copy took the file's mode whatever it was: settings made private whose file went missing were
// read from their copy, then both written 0644; a read-only file (0444) got a read-only copy that no
// later save replaced, a write-only one (0200) a copy nobody could read; a file of a group the run
// is not in (0640) got a copy of 0640 in the run's own group. Now the copy is always its owner's to
// read and write, readable by no one else who may not read the file (its group given, else no group
// bits), and a file made again from its copy takes the copy's mode.
TEST_F(SettingsFileProgramTests, TheCopyIsItsOwnersAndNoMoreReadableThanTheFile) {
    const bool root = testing::unprivilegedRunsAsAnotherUser();
    struct Case {
        std::string name;
        mode_t mode;                  // the file's, and the copy's when "file" is removed
        std::string removed;          // "file" or "copy" before the run, or none
        std::optional<gid_t> group;   // the file's group, given after the home is handed over
        bool unprivileged;
        int status;
        mode_t file;                  // the file's mode after the run
        mode_t copy;                  // the copy's
        std::optional<gid_t> copyGroup;
    };
    std::vector<Case> cases = {
        {"private, missing", 0600, "file", std::nullopt, true, 0, 0600, 0600, std::nullopt},
        {"read-only", 0444, "", std::nullopt, true, 1, 0444, 0644, std::nullopt},
        {"write-only", 0200, "", std::nullopt, true, 1, 0200, 0600, std::nullopt},
    };
    if (root) {
        cases.push_back({"a group the run is not in", 0640, "copy", 0, true, 0, 0600, 0600, std::nullopt});
        cases.push_back({"another group, given", 0640, "copy", testing::kUnprivilegedGroup, false, 0, 0640, 0640, testing::kUnprivilegedGroup});
    }
    std::vector<ProgramRun> runs;
    for (const auto& c : cases) {
        const std::string home = homeWithSettings(c.name);
        ASSERT_EQ(::chmod((home + kSettings).c_str(), c.mode), 0);
        if (c.removed == "file") {
            ASSERT_EQ(::chmod((home + kSettings + ".previous").c_str(), c.mode), 0);
            fs::remove(home + kSettings);
        } else if (c.removed == "copy") {
            fs::remove(home + kSettings + ".previous");
        }
        runs.push_back({arguments(home, kChange), c.unprivileged});
    }
    testing::handOverToUnprivilegedUser(homeDirectory());
    for (const auto& c : cases) {
        if (c.group) {
            ASSERT_EQ(::chown((homeDirectory() + "/" + c.name + kSettings).c_str(), static_cast<uid_t>(-1), *c.group), 0);
        }
    }
    const mode_t umask = ::umask(022);
    runAll(runs);
    ::umask(umask);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string home = homeDirectory() + "/" + c.name;
        EXPECT_TRUE(runs[i].ended);
        EXPECT_EQ(runs[i].status, c.status) << runs[i].err;
        EXPECT_EQ(modeOf(home + kSettings), c.file);
        EXPECT_EQ(modeOf(home + kSettings + ".previous"), c.copy);
        struct stat copy {};
        ASSERT_EQ(::stat((home + kSettings + ".previous").c_str(), &copy), 0);
        if (c.copyGroup) {
            EXPECT_EQ(copy.st_gid, *c.copyGroup);
        }
        ns::UserDefaults written(home + kSettings + ".previous");
        EXPECT_EQ(written.integerForKey("LastUsedTab"), 3) << "the copy holds the run's change";
    }
}

// A link to a file far longer than settings take goes aside itself: it was named "a file of N
// bytes"; now it is named as the link it is. The file it leads to stays.
TEST_F(SettingsFileProgramTests, ALinkToAHugeFileIsNamedAsALinkWhenItGoesAside) {
    const std::string home = homeWithSettings("home");
    const std::string huge = homeDirectory() + "/huge";
    std::ofstream{huge};
    ASSERT_EQ(::truncate(huge.c_str(), 1ll << 30), 0);
    const std::string settings = home + kSettings;
    fs::remove(settings);
    fs::create_symlink(huge, settings);
    std::vector<ProgramRun> runs = {{arguments(home, "print\n")}};
    runAll(runs);

    EXPECT_TRUE(runs[0].ended && runs[0].status == 0) << runs[0].err;
    EXPECT_EQ(runs[0].err, "FileManager: a symbolic link to a file of 1073741824 bytes, more than the 4194304 read there, stood in the "
                           "place of the file \"" + settings + "\"; moved to \"" + settings + ".file\"\n" +
                           "UserDefaults: " + settings + " cannot be read (Cannot read \"" + settings +
                           "\": File too large); reading the previous copy\n");
    EXPECT_EQ(fs::read_symlink(settings + ".file"), huge);
    EXPECT_EQ(fs::file_size(huge), 1ull << 30);
    EXPECT_TRUE(ns::contains(runs[0].out, "[\"Results\"")) << runs[0].out;
}

}  // namespace
}  // namespace settings_file_program_tests
