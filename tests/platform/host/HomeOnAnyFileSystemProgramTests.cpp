// A home on a file system with neither a no-replace rename nor hard links (exFAT, FUSE): every
// message sent was "not written" (exit 1), every picture saved lost, every issue downloaded failed
// with "Operation not permitted", since a file was kept under its name through a hard link. And a
// home whose tmp lies on another file system (a link to a tmpfs): every download ended "Invalid
// cross-device link". Now a file is kept by claiming its name with an exclusive create where no
// no-replace rename exists, and a download crosses file systems through a copy beside its place.
// A home on FAT through FUSE (no modes: fchmod answers ENOSYS) saved no setting; a crash inside a
// keep left an empty mail, or an issue that read "DAMAGED" until deleted.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/host/HomeFilesProgramFixture.h"
#include "tests/platform/host/PreloadedShim.h"

namespace home_on_any_file_system_program_tests {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::regularFileContents;

using HomeOnAnyFileSystemProgramTests = HomeFilesProgramFixture;

const std::string kSendMail = "tab Fans' Mail\ntap Compose New Message...\ntap Send\n";
const std::string kSavePicture = "tab Results\ntap Live\ntap Scarpe da calcio -30%\nlink 1\n";
const std::string kDownloadIssue = "tab Magazine\nrow 0 0\ntap Yes\n";
const std::string kIssue = "/Library/Caches/KPLMagazine/mag-2013-11.pdf";
const std::string kSettings = "/Library/Preferences/UserDefaults.plist";

std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(HomeOnAnyFileSystemProgramTests, MailPicturesDownloadsAndSettingsAreKeptWithoutANoReplaceRenameOrHardLinks) {
    const std::string shim = shimPath("kpl_without_noreplace_rename.so");
    ASSERT_TRUE(fs::exists(shim)) << shim;
    const std::string home = homeDirectory() + "/home";
    put(home + "/Library/Mail/Sent/20130501-100000-1.eml", "a message of a person's\n");
    // One run after the other (each writes its script beside the home before it starts): the
    // picture's landing page stays in front.
    const std::vector<std::string> scripts = {kSavePicture, kSendMail + kSendMail + kDownloadIssue + "setting KPLPreferenceSearchFieldTextSaved false\n"};
    std::vector<std::vector<ProgramRun>> runs;
    {
        ScopedPreload preload(shim);
        for (const auto& script : scripts) {
            runs.push_back({{arguments(home, script)}});
            runAll(runs.back());
        }
    }

    for (const auto& run : runs) {
        EXPECT_TRUE(run[0].ended && run[0].status == 0) << run[0].err;
        EXPECT_EQ(run[0].err, "");
    }
    const auto sent = entries(home + "/Library/Mail/Sent");
    ASSERT_EQ(sent.size(), 3u) << testing::PrintToString(sent);
    EXPECT_EQ(regularFileContents(home + "/Library/Mail/Sent/20130501-100000-1.eml"), "a message of a person's\n");
    for (const auto& name : sent) EXPECT_TRUE(name.ends_with(".eml")) << name;
    EXPECT_EQ(entries(home + "/Media/DCIM"), std::vector<std::string>{"IMG_0001.png"});
    EXPECT_TRUE(regularFileContents(home + "/Media/DCIM/IMG_0001.png").starts_with("\x89PNG"));
    EXPECT_TRUE(regularFileContents(home + kIssue).starts_with("%PDF"));
    EXPECT_EQ(testing::fileTypeAt(home + "/Library/Preferences/UserDefaults.plist"), static_cast<mode_t>(S_IFREG));
}

TEST_F(HomeOnAnyFileSystemProgramTests, AnIssueDownloadsWhenTheHomesTemporaryFolderIsOnAnotherFileSystem) {
    const std::string other = "/dev/shm";
    const std::string home = homeDirectory() + "/home";
    fs::create_directories(home);
    struct stat shm {}, own {};
    if (::stat(other.c_str(), &shm) != 0 || ::stat(home.c_str(), &own) != 0 || shm.st_dev == own.st_dev || ::access(other.c_str(), W_OK) != 0) {
        GTEST_SKIP() << "no writable /dev/shm on another file system than " << home;
    }
    std::string pattern = other + "/kpl-tmp-XXXXXX";
    const std::string away = ::mkdtemp(pattern.data());
    fs::create_symlink(away, home + "/tmp");
    std::vector<ProgramRun> runs = {{arguments(home, kDownloadIssue + "print\n")}};
    runAll(runs);
    const auto left = entries(away + "/KPLMagazine");
    fs::remove_all(away);

    EXPECT_TRUE(runs[0].ended && runs[0].status == 0) << runs[0].err;
    EXPECT_EQ(runs[0].err, "");
    EXPECT_EQ(runs[0].out.find("cross-device"), std::string::npos) << runs[0].out;
    EXPECT_TRUE(regularFileContents(home + kIssue).starts_with("%PDF"));
    EXPECT_EQ(entries(home + "/Library/Caches/KPLMagazine"), std::vector<std::string>{"mag-2013-11.pdf"}) << "no temporary file left beside";
    EXPECT_TRUE(left.empty()) << testing::PrintToString(left);
}

// FAT through FUSE: neither a no-replace rename nor links, and no modes or owners.
TEST_F(HomeOnAnyFileSystemProgramTests, SettingsAreSavedOnAFileSystemWithoutModes) {
    const std::string home = homeDirectory() + "/home";
    std::vector<ProgramRun> runs = {{arguments(home, "print\nsetting KPLPreferenceSearchFieldTextSaved false\n")}};
    {
        ScopedPreload preload({shimPath("kpl_without_noreplace_rename.so"), shimPath("kpl_without_modes.so")});
        runAll(runs);
    }

    EXPECT_TRUE(runs[0].ended && runs[0].status == 0) << runs[0].err;
    EXPECT_EQ(runs[0].err, "");
    for (const std::string& file : {kSettings, kSettings + ".previous"}) {
        EXPECT_EQ(testing::fileTypeAt(home + file), static_cast<mode_t>(S_IFREG)) << file;
    }
    EXPECT_TRUE(regularFileContents(home + kSettings).starts_with("bplist"));
}

// What a keep cut short by a crash leaves on a file system that can only claim a name and rename
// over the claim: the empty claim under the name and, beside it, the whole file marked ready. The
// next launch keeps that file under its name. An issue's empty file is no download: the issue
// downloads again over it.
TEST_F(HomeOnAnyFileSystemProgramTests, AKeepCutShortByACrashEndsWithTheWholeFile) {
    const std::string mail = "/Library/Mail/Sent/20130501-100000-1.eml";
    const std::string ready = "/Library/Mail/Sent/.20130501-100000-1.eml.Ab3dE9.kplkeep";
    const std::string crashed = homeDirectory() + "/crashed";
    put(crashed + mail, "");
    put(crashed + ready, "a whole message\n");
    const std::string emptyIssue = homeDirectory() + "/empty-issue";
    put(emptyIssue + kIssue, "");
    const std::string rows = "\"KPL Magazine, November 2013\" \"Fri, 1 November 2013\" \"12.07 MB\"";
    std::vector<ProgramRun> runs = {{arguments(crashed, "print\n")},
                                    {arguments(emptyIssue, "tab Magazine\nprint\nrow 0 0\ntap Yes\nprint\n")}};
    runAll(runs);

    for (const auto& run : runs) {
        EXPECT_TRUE(run.ended && run.status == 0) << run.err;
        EXPECT_EQ(run.err, "");
    }
    EXPECT_EQ(regularFileContents(crashed + mail), "a whole message\n");
    EXPECT_EQ(entries(crashed + "/Library/Mail/Sent"), std::vector<std::string>{"20130501-100000-1.eml"});
    const auto shown = runs[1].out.find(rows + " (>)");
    EXPECT_NE(shown, std::string::npos) << "not shown as not downloaded: " << runs[1].out;
    EXPECT_NE(runs[1].out.find(rows + " \"DOWNLOADED\" (>)", shown), std::string::npos) << runs[1].out;
    EXPECT_TRUE(regularFileContents(emptyIssue + kIssue).starts_with("%PDF"));
}

}  // namespace
}  // namespace home_on_any_file_system_program_tests
