/*
 * Follows a magazine issue from the service's XML to its PDF on disk. The first tests build small
 * XML pages, decode them through KPLMagazineIssuesDecoding and look at the resulting fields and at
 * which issues are kept. The later ones set only a code on an issue, put a file, a folder, a FIFO
 * or a link at the path derived from that code, and ask whether the issue is downloaded, can be
 * deleted and opens. The disk is the state these tests share with the class: the issue itself
 * keeps just the answer to whether its file opens.
 */
#include "Classes/Models/MagazineIssue/KPLMagazineIssue.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <utility>

#include "Classes/operations/KPLMagazineIssuesDecoding.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/TemporaryFile.h"
#include "testing/SourcePaths.h"
#include "testing/TestEnvironment.h"

namespace kpl_magazine_issue_tests {
namespace {

// The inner text is pasted in unescaped and in the given order, so a test can repeat an element or
// leave one out, but must write well-formed XML itself.
std::string magazine(const std::string& inner) { return "<magazine>" + inner + "</magazine>"; }

// An empty vector still gives a complete document with an empty magazines element, which is how a
// list without issues is tested.
ns::Data page(const std::vector<std::string>& magazines) {
    std::string xml = "<?xml version='1.0' encoding='UTF-8'?><vqs><magazines>";
    for (const auto& m : magazines) xml += m;
    xml += "</magazines></vqs>";
    return ns::Data(xml.begin(), xml.end());
}

// The result has two layers: the outer one is false on an error, the inner one is empty when the
// list has no issues. Both must be filled here. Otherwise a failure is recorded and an empty list
// returned, so the caller's size assertion stops the test before it indexes into nothing.
KPLMagazineIssuesDecoding::Issues decode(const std::vector<std::string>& magazines) {
    auto issues = KPLMagazineIssuesDecoding::issuesFromXMLData(page(magazines));
    EXPECT_TRUE(issues && *issues);
    return issues ? issues->value_or(KPLMagazineIssuesDecoding::Issues{}) : KPLMagazineIssuesDecoding::Issues{};
}

// Binary mode keeps the PDF bytes as they are. A file that can't be opened reads as an empty
// string, not as an error.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string fixturePDF() { return contents(::testing::fixturesDir() + "/media/issue_3_pages.pdf"); }

class KPLMagazineIssueTests : public testing::TestEnvironment {};

TEST_F(KPLMagazineIssueTests, FillsTheFieldsWithSummaryAndTextCrosswise) {
    // The title comes twice and the later one wins. The summary element ends up in text() and the
    // text element in summary(). With both thumb1 and thumb3 present, thumb3 is taken, and the
    // size is a plain count of bytes that is not scaled.
    auto issues = decode({magazine(
        "<id>mag-7</id><title>Old title</title><title>October issue</title>"
        "<text>Short text</text><summary>The long summary of the details page</summary>"
        "<date>2013-05-10T10:15:00+02:00</date><pdf>http://magazine.example/7.pdf</pdf><pdf-size>1572864</pdf-size>"
        "<thumbs><thumb1>http://magazine.example/7-1.jpg</thumb1><thumb3>http://magazine.example/7-3.jpg</thumb3></thumbs>")});
    // Fatal on purpose, because the next line dereferences the first issue.
    ASSERT_EQ(issues.size(), 1u);
    const auto& issue = *issues[0];
    EXPECT_EQ(issue.code(), "mag-7");
    EXPECT_EQ(issue.title(), "October issue");
    EXPECT_EQ(issue.text(), "The long summary of the details page");
    EXPECT_EQ(issue.summary(), "Short text");
    EXPECT_EQ(issue.remoteFileBytesCount(), 1572864);
    ASSERT_TRUE(issue.thumbnailURL());
    EXPECT_EQ(issue.thumbnailURL()->absoluteString(), "http://magazine.example/7-3.jpg");
    // 10:15 at +02:00 is 08:15 UTC.
    ASSERT_TRUE(issue.date());
    // 10 May 2013 is day 4512 after 1 January 2001, so 4512 * 86400 + 8 * 3600 + 15 * 60 =
    // 389866500 seconds.
    EXPECT_EQ(issue.date()->timeIntervalSinceReferenceDate(), ns::Date(389866500).timeIntervalSinceReferenceDate());
}

TEST_F(KPLMagazineIssueTests, ReadsSizesDatesAndAddressesAsTheServiceWritesThem) {
    struct Case {
        const char* name;
        std::string fields;
        std::int64_t size;
        bool dated;
        bool thumbnail;
        const char* text;
    };
    // A size is read from its leading digits, so "2048 bytes" gives 2048 and "big" gives 0, the
    // same as no size. A date needs its offset, here written without a colon, while the test above
    // has one with a colon. An https thumbnail is dropped, but the issue itself stays.
    const Case cases[] = {
        {"no size", "", 0, false, false, nullptr},
        {"size with a unit", "<pdf-size>2048 bytes</pdf-size>", 2048, false, false, nullptr},
        {"size not a number", "<pdf-size>big</pdf-size>", 0, false, false, nullptr},
        {"date without offset", "<date>2013-05-10T10:15:00</date>", 0, false, false, nullptr},
        {"date with offset", "<date>2013-05-10T10:15:00+0200</date>", 0, true, false, nullptr},
        {"https thumbnail", "<thumbs><thumb3>https://magazine.example/t.jpg</thumb3></thumbs>", 0, false, false, nullptr},
        {"only text", "<text>Only the short one</text>", 0, false, false, nullptr},
    };
    for (const auto& c : cases) {
        // The id and the http address are there in each case, since an issue without them would be
        // dropped and the field under test never seen.
        auto issues = decode({magazine("<id>m</id><pdf>http://magazine.example/m.pdf</pdf>" + c.fields)});
        ASSERT_EQ(issues.size(), 1u) << c.name;
        EXPECT_EQ(issues[0]->remoteFileBytesCount(), c.size) << c.name;
        EXPECT_EQ(issues[0]->date().has_value(), c.dated) << c.name;
        EXPECT_EQ(issues[0]->thumbnailURL().has_value(), c.thumbnail) << c.name;
        // A lone text element goes to summary(), so text() stays unset even in the "only text"
        // case.
        EXPECT_FALSE(issues[0]->text()) << c.name << ": \"text\" is never the details page's text";
    }
}

TEST_F(KPLMagazineIssueTests, DropsIssuesThatCannotBeDownloadedOrStoredSafely) {
    const std::string pdf = "<pdf>http://magazine.example/x.pdf</pdf>";
    // The seven entries in the middle are left out: an https address, no address, three ids that
    // would lead out of or below the folder, an empty id and no id at all. The id becomes a file
    // name, hence the strictness. The good entries stand first and last to show that a dropped one
    // doesn't end the decoding and that the order is kept.
    auto issues = decode({
        magazine("<id>kept</id>" + pdf),
        magazine("<id>https</id><pdf>https://magazine.example/x.pdf</pdf>"),
        magazine("<id>no-pdf</id>"),
        magazine("<id>../../Library/Preferences/evil</id>" + pdf),
        magazine("<id>a/b</id>" + pdf),
        magazine("<id>..</id>" + pdf),
        magazine("<id></id>" + pdf),
        magazine(pdf),
        magazine("<id>also-kept</id>" + pdf),
    });
    ASSERT_EQ(issues.size(), 2u);
    EXPECT_EQ(issues[0]->code(), "kept");
    EXPECT_EQ(issues[1]->code(), "also-kept");

    // Decoding succeeds here and holds no list, which is a different answer from the errors below.
    auto none = KPLMagazineIssuesDecoding::issuesFromXMLData(page({}));
    EXPECT_TRUE(none && !*none) << "no magazine node: a list without issues";
    // Not the list at all: an error, which the screen shows.
    for (const std::string notAList : {"{\"magazines\": []}", "", "<html><body>Maintenance</body></html>"}) {
        // The HTML page is well-formed markup, so parsing alone is not enough for data to count as
        // a list.
        EXPECT_FALSE(KPLMagazineIssuesDecoding::issuesFromXMLData(ns::Data(notAList.begin(), notAList.end()))) << notAList;
    }
}

TEST_F(KPLMagazineIssueTests, OnlyPlainCodesNameFilesInTheMagazineFolders) {
    // Two dots are refused anywhere in a code, as in "x..y", and so is a backslash. The last code
    // is built with its length of 3, because from a plain literal the string would end at the zero
    // byte and be just "a".
    for (const std::string& code : std::vector<std::string>{"", ".", "..", "a/b", "/abs", "x..y", "a\\b", std::string("a\0b", 3)}) {
        EXPECT_FALSE(KPLMagazineIssue::isValidIssueCode(code)) << code;
        EXPECT_FALSE(KPLMagazineIssue::persistentDestinationFileURLForIssueWithCode(code)) << code;
        EXPECT_FALSE(KPLMagazineIssue::temporaryDownloadDestinationFileURLForIssueWithCode(code)) << code;
    }
    auto files = ns::FileManager::defaultManager();
    auto persistent = KPLMagazineIssue::persistentDestinationFileURLForIssueWithCode("mag-2013-10");
    ASSERT_TRUE(persistent);
    EXPECT_EQ(persistent->path(), files->cachesDirectory() + "/KPLMagazine/mag-2013-10.pdf");
    // A download writes the held temporary file of <tmp>/KPLMagazine/CODE.pdf: the launch's sweep
    // takes one a killed download left, not one a running download holds, and nothing else there.
    const std::string folder = files->temporaryDirectory() + "/KPLMagazine";
    auto temporary = KPLMagazineIssue::temporaryDownloadDestinationFileURLForIssueWithCode("mag-2013-10");
    ASSERT_TRUE(temporary);
    EXPECT_EQ(temporary->path(), folder + "/mag-2013-10.pdf");
    ASSERT_TRUE(files->createDirectoryAtPath(folder, true).ok());
    // The variable stays in scope to the end of the test, so its file counts as held while the
    // sweep below runs.
    auto held = files->createTemporaryFileForPath(temporary->path());
    ASSERT_TRUE(held.ok());
    const std::string heldPath = held->currentPath();
    const std::string name = std::filesystem::path(heldPath).filename().string();
    // The temporary name is a dot, the final file name, another dot, a varying part and the mark.
    // The abandoned name below follows the same pattern by hand.
    EXPECT_TRUE(name.starts_with(".mag-2013-10.pdf.") && name.ends_with(ns::TemporaryFile::kMark)) << name;
    // One a killed download left: named so, and held by no one.
    const std::string abandoned = folder + "/.mag-2013-10.pdf.Ab12Cd" + ns::TemporaryFile::kMark;
    for (const auto& file : {folder + "/mag-2013-10.pdf", folder + "/my-notes.pdf", abandoned}) std::ofstream(file) << "%PDF";
    // Of the four files put in the folder, two have the mark and one of those is held, which
    // leaves one to remove.
    EXPECT_EQ(files->endAbandonedTemporaryFilesInFolder(folder), 1u) << "a download still holds its own";
    EXPECT_FALSE(std::filesystem::exists(abandoned));
    EXPECT_TRUE(std::filesystem::exists(heldPath));
    EXPECT_TRUE(std::filesystem::exists(folder + "/mag-2013-10.pdf") && std::filesystem::exists(folder + "/my-notes.pdf"));

    // An issue without a valid code is never downloaded and deletes nothing.
    KPLMagazineIssue codeless;
    EXPECT_FALSE(codeless.hasBeenDownloaded());
    EXPECT_FALSE(codeless.deleteDownloadedFile());
}

// Being downloaded is no stored flag: the same object answers no, yes and no again as the file
// comes and goes. What the file holds doesn't matter either, since two bytes are enough here,
// though they would not open as a PDF.
TEST_F(KPLMagazineIssueTests, DownloadedExactlyWhileItsFileExists) {
    KPLMagazineIssue issue;
    issue.setCode("mag-1");
    EXPECT_FALSE(issue.hasBeenDownloaded());
    // False means there was nothing to take away, so a caller can tell it from a real deletion.
    EXPECT_FALSE(issue.deleteDownloadedFile()) << "nothing to remove";
    auto files = ns::FileManager::defaultManager();
    ASSERT_TRUE(files->createDirectoryAtPath(files->cachesDirectory() + "/KPLMagazine", true).ok());
    ASSERT_TRUE(files->writeAtomically(issue.downloadedFileURL()->path(), ns::Data{'%', 'P'}).ok());
    EXPECT_TRUE(issue.hasBeenDownloaded());
    EXPECT_TRUE(issue.deleteDownloadedFile());
    EXPECT_FALSE(issue.hasBeenDownloaded());

}

// Something else in the file's place counts as there, so that deleting the issue clears the place
// and it can be downloaded again; but only the program's file, or a link, is deleted: what else
// stands there (a person's folder with its files, a FIFO) goes aside whole, and what a link leads
// to stays.
TEST_F(KPLMagazineIssueTests, DeletingTheIssueSetsAsideWhatIsNoFileOfItsOwn) {
    namespace fs = std::filesystem;
    KPLMagazineIssue issue;
    issue.setCode("mag-1");
    const std::string path = issue.downloadedFileURL()->path();
    const std::string elsewhere = homeDirectory() + "/elsewhere.pdf";
    std::ofstream(elsewhere) << "%PDF mine";
    struct Case {
        const char* name;
        std::function<void()> put;
        std::string aside;  // where it went ("": deleted)
    };
    // A failed assertion inside one of these functions returns only from that function, so the
    // loop body would still go on with its checks. The aside value is a suffix to the issue's own
    // path: the folder goes to path + ".folder", the FIFO to path + ".file".
    const Case cases[] = {
        {"a folder", [&] { fs::create_directories(path + "/sub"); std::ofstream(path + "/sub/deep.txt") << "mine"; }, ".folder"},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }, ".file"},
        {"a link to a file elsewhere", [&] { fs::create_symlink(elsewhere, path); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting each case with an empty folder keeps what the previous one set aside from being
        // taken for this one's result.
        fs::remove_all(homeDirectory() + "/Library/Caches/KPLMagazine");
        fs::create_directories(homeDirectory() + "/Library/Caches/KPLMagazine");
        c.put();
        // Read before the deletion and without following links, so that it is the type of the
        // thing itself. What is set aside must still have it: a folder stays a folder, a FIFO a
        // FIFO.
        const auto type = fs::symlink_status(path).type();
        EXPECT_TRUE(issue.hasBeenDownloaded());
        EXPECT_TRUE(issue.deleteDownloadedFile());
        EXPECT_FALSE(issue.hasBeenDownloaded());
        // Checking the link's own status matters, because plain exists(path) follows a link and
        // would call a dangling one gone.
        EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
        if (!c.aside.empty()) {
            EXPECT_EQ(fs::symlink_status(path + c.aside).type(), type);
        }
        if (c.aside == ".folder") {
            EXPECT_EQ(contents(path + ".folder/sub/deep.txt"), "mine");
        }
    }
    // Deleting the link took only the link, and its target still has its content.
    EXPECT_EQ(contents(elsewhere), "%PDF mine");
}

// A file longer than any download is damaged as it stands: it is not opened, however it reads (a
// sparse file that is a whole document, its bytes mostly a hole, opens up to that length).
TEST_F(KPLMagazineIssueTests, AFileLongerThanAnyDownloadIsDamagedWithoutBeingOpened) {
    namespace fs = std::filesystem;
    const std::string pdf = fixturePDF();
    // A PDF ends with the offset of its cross-reference table, which readers look for near the end
    // of the file. The offset counts from the start, so a copy of this tail stays right however
    // far back it is moved.
    const std::string tail = pdf.substr(pdf.rfind("startxref"));
    KPLMagazineIssue issue;
    issue.setCode("mag-4");
    const std::string path = issue.downloadedFileURL()->path();
    fs::create_directories(fs::path(path).parent_path());
    // The limit itself is still allowed; one byte more is not.
    for (const auto& [length, opens] : {std::pair{KPLMagazineIssue::kMaximumFileLength, true}, std::pair{KPLMagazineIssue::kMaximumFileLength + 1, false}}) {
        SCOPED_TRACE(length);
        // Opening for writing truncates the file, so the second round starts from the plain
        // fixture again.
        std::ofstream(path, std::ios::binary) << pdf;
        // Growing the file fills the gap with zeros, and the tail appended next ends exactly at
        // the wanted length: for a length of 1000 and a tail of 30 bytes, the file grows to 970
        // first. This needs a limit well above the fixture's size, or the document would be cut
        // instead.
        fs::resize_file(path, static_cast<std::uintmax_t>(length) - tail.size());
        std::ofstream(path, std::ios::binary | std::ios::app) << tail;
        ASSERT_EQ(fs::file_size(path), static_cast<std::uintmax_t>(length));
        EXPECT_EQ(issue.checkDownloadedFile(), opens);
        EXPECT_EQ(issue.downloadedFileOpens(), opens);
    }
}

TEST_F(KPLMagazineIssueTests, OnlyAWholePDFWithPagesOpensAndAChangedFileIsLookedAtAgain) {
    KPLMagazineIssue issue;
    issue.setCode("mag-2");
    EXPECT_FALSE(issue.downloadedFileOpens()) << "no file";
    auto files = ns::FileManager::defaultManager();
    ASSERT_TRUE(files->createDirectoryAtPath(files->cachesDirectory() + "/KPLMagazine", true).ok());
    const std::string pdf = fixturePDF();
    std::string flipped = pdf;
    // Flipping the lowest bit turns '%' (0x25) into '$' (0x24), so the header is wrong while the
    // size stays the same.
    flipped[0] = static_cast<char>(flipped[0] ^ 0x01);
    // The order matters. The flipped file follows the zeroed one at the same size, so only its
    // date shows the change, and the last entry proves that an earlier "does not open" is not kept
    // for good.
    const std::pair<const char*, std::string> files_[] = {
        {"whole", pdf}, {"cut short", pdf.substr(0, pdf.size() - 40)}, {"zeroed", std::string(pdf.size(), '\0')},
        {"header bit flipped", flipped}, {"empty", ""}, {"whole again", pdf},
    };
    for (const auto& [name, contents] : files_) {
        ASSERT_TRUE(files->writeAtomically(issue.downloadedFileURL()->path(), ns::Data(contents.begin(), contents.end())).ok()) << name;
        // Each write gets a new modification date from the clock.
        advance(1);
        // The expected answer comes from the name: a case that should open must have a name
        // starting with "whole", and no other may.
        EXPECT_EQ(issue.downloadedFileOpens(), std::string(name).starts_with("whole")) << name;
    }
}

// The answer is kept with the issue, so that drawing a row does not open the file: it is looked at
// again when the file's size or date changes or when the issue is asked to (its download ended),
// and another issue of the same code looks for itself.
TEST_F(KPLMagazineIssueTests, KeepsWhetherItsFileOpensUntilTheFileChangesOrItIsAskedToLookAgain) {
    KPLMagazineIssue issue;
    issue.setCode("mag-3");
    auto files = ns::FileManager::defaultManager();
    ASSERT_TRUE(files->createDirectoryAtPath(files->cachesDirectory() + "/KPLMagazine", true).ok());
    const std::string pdf = fixturePDF();
    const std::string path = issue.downloadedFileURL()->path();
    ASSERT_TRUE(files->writeAtomically(path, ns::Data(pdf.begin(), pdf.end())).ok());
    // This looks at the file and leaves the answer in the issue for the calls below.
    EXPECT_TRUE(issue.checkDownloadedFile());
    const ns::Date written = files->attributesOfItemAtPath(path)->modificationDate;

    // Damaged in place, its size and date as they were.
    std::ofstream(path, std::ios::binary) << std::string(pdf.size(), '\0');
    // Without the old date put back, the issue would notice the write and look again, and the next
    // check could not show the kept answer.
    ASSERT_TRUE(files->setModificationDate(written, path).ok());
    EXPECT_TRUE(issue.downloadedFileOpens()) << "the kept answer";
    // Same code and same path, but a new object, so it has no kept answer and finds the zeroed
    // bytes.
    KPLMagazineIssue other;
    other.setCode("mag-3");
    EXPECT_FALSE(other.downloadedFileOpens());
    // The forced look replaces the kept answer, which the next line then reads without any change
    // to the file.
    EXPECT_FALSE(issue.checkDownloadedFile());
    EXPECT_FALSE(issue.downloadedFileOpens());
}

}  // namespace
}  // namespace kpl_magazine_issue_tests
