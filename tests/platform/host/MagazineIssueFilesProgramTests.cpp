// What stands at an issue's place in the magazine's folder, met by kpl. Deleting a damaged issue
// deleted whatever was there, a person's folder with all it held, a FIFO or a device, without a
// word; now only the issue's file, or a link, is deleted, and anything else goes aside as it does
// wherever the program clears the place of a file of its own. A file of a gigabyte there was read
// through at every launch, the list "Loading..." for half a minute; now a file longer than any
// download is damaged at once, unread.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/SourcePaths.h"
#include "tests/platform/host/HomeFilesProgramFixture.h"

namespace magazine_issue_files_program_tests {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;

using MagazineIssueFilesProgramTests = HomeFilesProgramFixture;

const std::string kIssue = "/Library/Caches/KPLMagazine/mag-2013-11.pdf";
const std::string kRow = "\"KPL Magazine, November 2013\" \"Fri, 1 November 2013\" \"12.07 MB\"";
const std::string kRowDamaged = kRow + " \"DAMAGED\" (>)";
const std::string kRowDownloaded = kRow + " \"DOWNLOADED\" (>)";
const std::string kRowNotDownloaded = kRow + " (>)";
// The two ways to delete an issue: a touch on a damaged one, and its actions.
const std::string kTouch = "row 0 0\ntap Yes\n";
const std::string kActions = "accessory 0 0\ntap Delete\ntap Yes\n";

// Whether `second` follows `first` in the text.
bool inOrder(const std::string& text, const std::string& first, const std::string& second) {
    const auto at = text.find(first);
    return at != std::string::npos && text.find(second, at + first.size()) != std::string::npos;
}

TEST_F(MagazineIssueFilesProgramTests, DeletingAnIssueDeletesItsFileOrLinkAndSetsAsideAnythingElse) {
    const std::string elsewhere = homeDirectory() + "/elsewhere";
    const std::string pdf = elsewhere + "/issue.pdf";
    fs::create_directories(elsewhere);
    fs::copy_file(testing::fixturesDir() + "/media/issue_3_pages.pdf", pdf);
    enum class Kind { Folder, FIFO, Device, DamagedFile, LinkToAnIssue, FolderThroughLinkedCaches };
    struct Case {
        std::string name;
        Kind kind;
        std::string deletion;
        std::string suffix;        // where it goes aside; "": deleted, or stays
        std::string shownBefore;   // the row before the deletion
        std::string shownAfter;    // and after
    };
    std::vector<Case> cases = {
        {"folder", Kind::Folder, kTouch, ".folder", kRowDamaged, kRowNotDownloaded},
        {"folder-actions", Kind::Folder, kActions, ".folder", kRowDamaged, kRowNotDownloaded},
        {"fifo", Kind::FIFO, kTouch, ".file", kRowDamaged, kRowNotDownloaded},
        {"fifo-actions", Kind::FIFO, kActions, ".file", kRowDamaged, kRowNotDownloaded},
        {"device", Kind::Device, kActions, ".file", kRowDamaged, kRowNotDownloaded},
        {"damaged", Kind::DamagedFile, kTouch, "", kRowDamaged, kRowNotDownloaded},
        {"link", Kind::LinkToAnIssue, kActions, "", kRowDownloaded, kRowNotDownloaded},
        // Elsewhere nothing moves: the issue stays damaged.
        {"linked-caches", Kind::FolderThroughLinkedCaches, kTouch, "", kRowDamaged, kRowDamaged},
    };
    std::vector<ProgramRun> runs;
    for (auto c = cases.begin(); c != cases.end();) {
        const std::string home = homeDirectory() + "/" + c->name;
        std::string issue = home + kIssue;
        if (c->kind == Kind::FolderThroughLinkedCaches) {
            fs::create_directories(home + "/Library");
            fs::create_symlink(elsewhere + "/caches", home + "/Library/Caches");
            issue = elsewhere + "/caches/KPLMagazine/mag-2013-11.pdf";
        }
        fs::create_directories(fs::path(issue).parent_path());
        switch (c->kind) {
            case Kind::Folder:
            case Kind::FolderThroughLinkedCaches:
                put(issue + "/notes.txt");
                put(issue + "/sub/deep.txt");
                break;
            case Kind::FIFO: putFIFO(issue); break;
            case Kind::Device:
                // Only where this user may make one (root, outside a container that forbids it).
                if (::mknod(issue.c_str(), S_IFCHR | 0644, makedev(1, 3)) != 0) {
                    c = cases.erase(c);
                    continue;
                }
                break;
            case Kind::DamagedFile: put(issue, "%PDF-1.4 cut short\n"); break;
            case Kind::LinkToAnIssue: fs::create_symlink(pdf, issue); break;
        }
        runs.push_back({arguments(home, "tab Magazine\nprint\n" + c->deletion + "print\n")});
        ++c;
    }
    runAll(runs);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const ProgramRun& run = runs[i];
        SCOPED_TRACE(c.name);
        const std::string home = homeDirectory() + "/" + c.name;
        const std::string issue = home + kIssue;
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(inOrder(run.out, c.shownBefore, c.shownAfter)) << run.out;
        if (!c.suffix.empty()) {
            EXPECT_EQ(testing::fileTypeAt(issue), 0u);
            EXPECT_EQ(run.err, "FileManager: " + std::string(c.kind == Kind::Folder ? "a folder" : c.kind == Kind::FIFO ? "a FIFO" : "a device") +
                                   " stood in the place of the file " + movedAside(issue, c.suffix));
        } else {
            EXPECT_EQ(run.err, "");
        }
        switch (c.kind) {
            case Kind::Folder:
                EXPECT_EQ(testing::regularFileContents(issue + ".folder/notes.txt"), "mine\n");
                EXPECT_EQ(testing::regularFileContents(issue + ".folder/sub/deep.txt"), "mine\n");
                break;
            case Kind::FIFO: EXPECT_EQ(testing::fileTypeAt(issue + ".file"), static_cast<mode_t>(S_IFIFO)); break;
            case Kind::Device: EXPECT_EQ(testing::fileTypeAt(issue + ".file"), static_cast<mode_t>(S_IFCHR)); break;
            case Kind::DamagedFile:
            case Kind::LinkToAnIssue:
                EXPECT_EQ(testing::fileTypeAt(issue), 0u);
                EXPECT_EQ(testing::fileTypeAt(issue + ".file"), 0u);
                break;
            case Kind::FolderThroughLinkedCaches:
                EXPECT_EQ(testing::regularFileContents(elsewhere + "/caches/KPLMagazine/mag-2013-11.pdf/sub/deep.txt"), "mine\n");
                EXPECT_EQ(testing::fileTypeAt(elsewhere + "/caches/KPLMagazine/mag-2013-11.pdf.folder"), 0u);
                break;
        }
    }
    // What the link led to is no file of the program's.
    EXPECT_TRUE(fs::is_regular_file(pdf));
}

// A gigabyte with a PDF's first and last lines, its bytes a hole of a sparse file.
TEST_F(MagazineIssueFilesProgramTests, AFileLongerThanAnyIssueIsDamagedAtOnceAndDeletedAsAnyFile) {
    const std::string home = homeDirectory() + "/home";
    const std::string issue = home + kIssue;
    put(issue, "%PDF-1.4\n");
    fs::resize_file(issue, 1024ull * 1024 * 1024);
    std::ofstream(issue, std::ios::app) << "\n%%EOF\n";
    std::vector<ProgramRun> runs = {{arguments(home, "tab Magazine\nprint\n" + kTouch + "print\n")}};
    runAll(runs);

    const ProgramRun& run = runs[0];
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.status, 0) << run.err;
    // No command waited for the list: it showed at once, the issue damaged.
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(ns::contains(run.out, "Loading...")) << run.out;
    EXPECT_TRUE(inOrder(run.out, kRowDamaged, kRowNotDownloaded)) << run.out;
    EXPECT_EQ(testing::fileTypeAt(issue), 0u);
}

}  // namespace
}  // namespace magazine_issue_files_program_tests
