// The file manager touches only what the program keeps: it removes its own files and temporary
// files, never a folder or a FIFO with them; a regular file it may not open is no thing in its
// way; a link that leads nowhere where a file is kept goes aside below the home rather than have
// a file made through it, or fails the write elsewhere; and a file longer than its reader takes is
// not read, and goes aside below the home.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/PropertyListSerialization.h"
#include "testing/LargestAllocation.h"
#include "testing/ProgramProcess.h"
#include "testing/UnprivilegedUser.h"
#include "tests/platform/foundation/TemporaryHomeFixture.h"

namespace file_manager_own_files_tests {
namespace {

namespace fs = std::filesystem;
using kpltest::bytes;
using testing::fileTypeAt;

class FileManagerOwnFilesTest : public kpltest::TemporaryHomeTest {
protected:
    FileManagerOwnFilesTest() { fs::create_directories(outside); }
    ~FileManagerOwnFilesTest() override {
        std::error_code ignored;
        fs::remove_all(outside, ignored);
    }

    static void write(const std::string& file, std::string_view contents) {
        fs::create_directories(fs::path(file).parent_path());
        std::ofstream(file, std::ios::binary) << contents;
    }
    // A file of `length` bytes that takes no room on the disk (all zeros).
    static void writeSparse(const std::string& file, std::uint64_t length) {
        write(file, "");
        ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(length)), 0) << file;
    }
    static std::string linkTarget(const std::string& path) {
        std::error_code ec;
        return fs::read_symlink(path, ec).string();
    }

    std::shared_ptr<ns::FileManager> files = ns::FileManager::defaultManager();
    const std::string outside = home + "-outside";
};

// What stands where the program drops a file of its own: the file, or a link itself, is deleted;
// what may hold someone's things goes aside below the home, and stays elsewhere.
TEST_F(FileManagerOwnFilesTest, RemovingAFileDeletesOnlyAFileOrALink) {
    enum class Put { File, LinkToAFile, LinkToNowhere, FolderWithAFile, FIFO };
    struct Case {
        std::string path;
        Put put;
        bool removed;      // the place is clear after it
        std::string aside;  // where what stood there went, when it went aside
        std::string said;   // what stood there, as standard error says it
    };
    const std::string caches = path("Library/Caches");
    // A cache folder a person moved to another disk is elsewhere too.
    fs::create_directories(outside + "/cache");
    fs::create_directories(path("Library"));
    fs::create_symlink(outside + "/cache", caches);
    const std::vector<Case> cases = {
        {path("Library/state"), Put::File, true, "", ""},
        {path("Library/link"), Put::LinkToAFile, true, "", ""},
        {path("Library/dangling"), Put::LinkToNowhere, true, "", ""},
        {outside + "/state", Put::File, true, "", ""},
        {path("Library/issue"), Put::FolderWithAFile, true, path("Library/issue.folder"), "a folder"},
        {path("Library/fifo"), Put::FIFO, true, path("Library/fifo.file"), "a FIFO"},
        {outside + "/issue", Put::FolderWithAFile, false, "", ""},
        {outside + "/fifo", Put::FIFO, false, "", ""},
        {caches + "/issue", Put::FolderWithAFile, false, "", ""},
    };
    const std::string someone = outside + "/someone's";
    write(someone, "kept");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        switch (c.put) {
            case Put::File: write(c.path, "x"); break;
            case Put::LinkToAFile: fs::create_symlink(someone, c.path); break;
            case Put::LinkToNowhere: fs::create_symlink(outside + "/nowhere", c.path); break;
            case Put::FolderWithAFile: write(c.path + "/inside", "someone's"); break;
            case Put::FIFO: ASSERT_EQ(::mkfifo(c.path.c_str(), 0644), 0); break;
        }
        const mode_t type = fileTypeAt(c.path);
        ::testing::internal::CaptureStderr();
        const auto removed = files->removeFileAtPath(c.path);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(removed.ok(), c.removed);
        EXPECT_EQ(fileTypeAt(c.path), c.removed ? 0u : type);
        if (!c.aside.empty()) {
            EXPECT_EQ(fileTypeAt(c.aside), type);
            EXPECT_EQ(said, "FileManager: " + c.said + " stood in the place of the file \"" + c.path + "\"; moved to \"" + c.aside + "\"\n");
        } else {
            EXPECT_EQ(said, "");
        }
        if (c.put == Put::FolderWithAFile) {
            EXPECT_EQ(files->contentsAtPath((c.aside.empty() ? c.path : c.aside) + "/inside"), bytes("someone's"));
        }
    }
    EXPECT_EQ(files->contentsAtPath(someone), bytes("kept"));
    const auto missing = files->removeFileAtPath(path("missing"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code(), ns::kFileNoSuchFileError);
}

// A regular file the program may not open was taken for something in its way (the open left no
// type of what stood there, which read as a FIFO's): it went aside and a new file was begun. Now
// it stays as it is and the write fails for want of permission.
TEST_F(FileManagerOwnFilesTest, ARegularFileThatCannotBeOpenedStaysAndFailsTheWrite) {
    const std::vector<std::pair<std::string, std::function<ns::Result<void>(const std::string&)>>> writers = {
        {"appended", [&](const std::string& file) { return files->appendDataToFileAtPath(file, bytes("new line\n")); }},
        {"emptied", [&](const std::string& file) { return files->createEmptyFileAtPath(file); }},
    };
    for (const auto& [how, writeFile] : writers) {
        SCOPED_TRACE(how);
        const std::string file = path("Library/Sharing/" + how + ".jsonl");
        write(file, "a record\n");
        ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
        ::testing::internal::CaptureStderr();
        std::optional<ns::Result<void>> written;
        {
            testing::UnprivilegedFileChecks asAPerson(home);
            written = writeFile(file);
        }
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        ASSERT_FALSE(written->ok());
        EXPECT_EQ(written->error().code(), ns::kFileWriteNoPermissionError);
        EXPECT_EQ(files->contentsAtPath(file), bytes("a record\n"));
        EXPECT_EQ(fileTypeAt(file + ".file"), 0u);
    }
}

// A link that leads nowhere (a disk not mounted) or round in a loop where the program keeps a file:
// an append made the file where the link led, outside the home, and a move (a download's last step)
// failed for good with "File exists". Now, below the home, the link goes aside and the file is
// written in its place; elsewhere the write fails and the link stays. Nothing is made where it leads.
TEST_F(FileManagerOwnFilesTest, ALinkThatLeadsNowhereWhereAFileIsKeptGoesAsideBelowTheHomeOnly) {
    struct Writer {
        const char* name;
        std::function<ns::Result<void>(const std::string&)> write;
        const char* written;
        const char* refusal;
    };
    const std::string download = path("tmp/download");
    const std::vector<Writer> writers = {
        {"appended", [&](const std::string& file) { return files->appendDataToFileAtPath(file, bytes("one")); }, "one",
         "Cannot write"},
        {"emptied", [&](const std::string& file) { return files->createEmptyFileAtPath(file); }, "", "Cannot create the file"},
        {"written whole", [&](const std::string& file) { return files->writeAtomically(file, bytes("one")); }, "one",
         "Cannot write"},
        {"moved", [&](const std::string& file) {
             write(download, "one");
             return files->moveItemAtPath(download, file);
         },
         "one", "Cannot move to"},
    };
    int n = 0;
    for (const auto& writer : writers) {
        for (const bool loop : {false, true}) {
            for (const bool below : {true, false}) {
                SCOPED_TRACE(std::string(writer.name) + (loop ? ", a loop" : ", to nowhere") + (below ? " below the home" : " elsewhere"));
                const std::string folder = (below ? path("Library/Sharing") : outside) + "/" + std::to_string(++n);
                const std::string file = folder + "/sent.jsonl";
                const std::string target = loop ? file : outside + "/nowhere-" + std::to_string(n) + ".jsonl";
                fs::create_directories(folder);
                fs::create_symlink(target, file);
                ::testing::internal::CaptureStderr();
                const auto written = writer.write(file);
                const std::string said = ::testing::internal::GetCapturedStderr();
                if (!loop) {
                    EXPECT_FALSE(fs::exists(target));
                }
                if (below) {
                    ASSERT_TRUE(written.ok()) << written.error().localizedDescription();
                    EXPECT_EQ(fileTypeAt(file), static_cast<mode_t>(S_IFREG));
                    EXPECT_EQ(files->contentsAtPath(file), bytes(writer.written));
                    EXPECT_EQ(linkTarget(file + ".file"), target);
                    EXPECT_EQ(said, "FileManager: a symbolic link that leads nowhere stood in the place of the file \"" + file +
                                        "\"; moved to \"" + file + ".file\"\n");
                } else {
                    ASSERT_FALSE(written.ok());
                    EXPECT_TRUE(written.error().localizedDescription().starts_with(std::string(writer.refusal) + " \"" + file + "\""))
                        << written.error().localizedDescription();
                    EXPECT_EQ(linkTarget(file), target);
                    EXPECT_EQ(kpltest::TemporaryHomeTest::allEntries(folder), std::vector<std::string>{"sent.jsonl"});
                    EXPECT_EQ(said, "");
                }
                std::error_code ignored;
                fs::remove(download, ignored);
            }
        }
    }
}

// A link a person made to a file that exists (settings kept among their dotfiles) is followed by
// an append and by a write of the whole file: the file it leads to is written, its temporary file
// beside it, and the link stays. A whole write used to replace the link with a file of its own and
// leave the person's file as it was. A link to a folder goes aside, as a folder does.
TEST_F(FileManagerOwnFilesTest, ALinkToAFileThatExistsIsFollowedByEveryWrite) {
    write(outside + "/log", "old\n");
    write(outside + "/dotfiles/settings", "old");
    fs::create_directories(outside + "/folder");
    fs::create_directories(path("Library"));
    fs::create_symlink(outside + "/log", path("Library/log"));
    fs::create_symlink("../" + fs::path(outside).filename().string() + "/dotfiles/settings", path("settings"));
    fs::create_symlink(path("settings"), path("Library/settings"));  // a link to a link
    fs::create_symlink(outside + "/folder", path("Library/state"));
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(files->appendDataToFileAtPath(path("Library/log"), bytes("new\n")).ok());
    ASSERT_TRUE(files->writeAtomically(path("Library/settings"), bytes("new")).ok());
    ASSERT_TRUE(files->writeAtomically(path("Library/settings"), bytes("newer"), ns::FileManager::Durability::Unflushed).ok());
    ASSERT_TRUE(files->writeAtomically(path("Library/state"), bytes("state")).ok());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "FileManager: a symbolic link to a folder stood in the place of the file \"" + path("Library/state") + "\"; moved to \"" +
                  path("Library/state.file") + "\"\n");
    EXPECT_EQ(linkTarget(path("Library/log")), outside + "/log");
    EXPECT_EQ(files->contentsAtPath(outside + "/log"), bytes("old\nnew\n"));
    EXPECT_EQ(linkTarget(path("Library/settings")), path("settings"));
    EXPECT_EQ(fileTypeAt(path("settings")), static_cast<mode_t>(S_IFLNK));
    EXPECT_EQ(files->contentsAtPath(outside + "/dotfiles/settings"), bytes("newer"));
    EXPECT_EQ(allEntries(outside + "/dotfiles"), std::vector<std::string>{"settings"});
    EXPECT_EQ(files->contentsAtPath(path("Library/state")), bytes("state"));
    EXPECT_EQ(linkTarget(path("Library/state.file")), outside + "/folder");
    EXPECT_TRUE(allEntries(outside + "/folder").empty());
}

// An atomic write made a file of mode 0644 whatever it replaced and whatever the umask, and
// replaced a file its owner had made read-only. Now a file the program may not write stays, and the
// write fails as open(2) would; a file replaced keeps its mode, and a new one has open(2)'s.
TEST_F(FileManagerOwnFilesTest, AWriteKeepsTheModeOfWhatItReplacesAndTheUmaskOfWhatItMakes) {
    struct Case {
        std::string file;
        mode_t mode;  // of the file there before; 0: none
        mode_t umask;
        bool written;
        mode_t after;
    };
    write(outside + "/private", "old");
    ASSERT_EQ(::chmod((outside + "/private").c_str(), 0600), 0);
    fs::create_directories(path("Library"));
    fs::create_symlink(outside + "/private", path("Library/linked"));
    const std::vector<Case> cases = {
        {path("Library/settings"), 0600, 022, true, 0600},
        {path("Library/shared"), 0664, 077, true, 0664},
        {path("Library/read-only"), 0444, 022, false, 0444},
        {path("Library/write-only"), 0200, 022, true, 0200},
        {path("Library/new"), 0, 022, true, 0644},
        {path("Library/private"), 0, 077, true, 0600},
        {path("Library/linked"), 0, 022, true, 0600},
    };
    for (const auto& c : cases) {
        if (c.mode != 0) {
            write(c.file, "old");
            ASSERT_EQ(::chmod(c.file.c_str(), c.mode), 0);
        }
    }
    testing::handOverToUnprivilegedUser(outside);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::optional<ns::Result<void>> written;
        const mode_t before = ::umask(c.umask);
        {
            testing::UnprivilegedFileChecks asAPerson(home);
            written = files->writeAtomically(c.file, bytes("new"));
        }
        ::umask(before);
        EXPECT_EQ(written->ok(), c.written);
        struct stat st {};
        ASSERT_EQ(::stat(c.file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.after);
        if (!c.written) {
            EXPECT_EQ(written->error().code(), ns::kFileWriteNoPermissionError);
            EXPECT_EQ(written->error().localizedDescription(), "Cannot write \"" + c.file + "\": Permission denied");
            EXPECT_EQ(testing::regularFileContents(c.file), "old");
        }
    }
    EXPECT_EQ(fileTypeAt(path("Library/linked")), static_cast<mode_t>(S_IFLNK));
    EXPECT_EQ(testing::regularFileContents(outside + "/private"), "new");
    // So for a record begun by an append.
    const mode_t before = ::umask(077);
    const auto appended = files->appendDataToFileAtPath(path("Library/record.jsonl"), bytes("{}\n"));
    ::umask(before);
    ASSERT_TRUE(appended.ok());
    struct stat st {};
    ASSERT_EQ(::stat(path("Library/record.jsonl").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// A file the program keeps is read up to its reader's maximum: one longer is not read, goes aside
// below the home (so the next write starts anew) and stays elsewhere. A link to such a file goes
// aside itself, named as a link (it was named "a file of N bytes").
TEST_F(FileManagerOwnFilesTest, AFileLongerThanItsReaderTakesIsNotReadAndGoesAsideBelowTheHome) {
    constexpr std::uint64_t kMaximum = 64;
    struct Case {
        std::string file;
        std::uint64_t length;
        bool read;
        bool aside;
    };
    const std::vector<Case> cases = {
        {path("Library/Sharing/exactly"), kMaximum, true, false},
        {path("Library/Sharing/shorter"), 3, true, false},
        {path("Library/Sharing/longer"), kMaximum + 1, false, true},
        {path("Library/Sharing/huge"), 1ull << 32, false, true},
        {outside + "/longer", kMaximum + 1, false, false},
        {path("Library/Sharing/linked"), kMaximum + 1, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const bool link = c.file.ends_with("/linked");
        if (link) {
            writeSparse(outside + "/linked", c.length);
            fs::create_symlink(outside + "/linked", c.file);
        } else {
            writeSparse(c.file, c.length);
        }
        ::testing::internal::CaptureStderr();
        testing::LargestAllocation largest;
        const auto data = files->contentsOfFileAtPath(c.file, kMaximum);
        EXPECT_LT(largest.bytes(), 64u * 1024);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(data.ok(), c.read);
        if (c.read) {
            EXPECT_EQ(data->size(), c.length);
        } else {
            EXPECT_EQ(data.error().code(), ns::kFileReadTooLargeError);
            EXPECT_EQ(data.error().localizedDescription(), "Cannot read \"" + c.file + "\": File too large");
        }
        const mode_t type = link ? S_IFLNK : S_IFREG;
        EXPECT_EQ(fileTypeAt(c.file), c.aside ? 0u : type);
        EXPECT_EQ(fileTypeAt(c.file + ".file"), c.aside ? type : 0u);
        EXPECT_EQ(said, c.aside ? "FileManager: " + std::string(link ? "a symbolic link to a file" : "a file") + " of " +
                                      std::to_string(c.length) + " bytes, more than the 64 read there, stood in the place of the file \"" +
                                      c.file + "\"; moved to \"" + c.file + ".file\"\n"
                                : "");
    }
    EXPECT_EQ(fs::file_size(outside + "/linked"), kMaximum + 1);
    for (const std::string& missing : {path("Library/Sharing/missing"), path("Library")}) {
        const auto data = files->contentsOfFileAtPath(missing, kMaximum);
        ASSERT_FALSE(data.ok());
        EXPECT_EQ(data.error().code(), ns::kFileNoSuchFileError) << missing;
    }
}

// The decoders of files the program keeps take their caller's maximum; without one, a whole read
// stops at the file manager's ceiling, and leaves the file where it is.
TEST_F(FileManagerOwnFilesTest, DecodersOfKeptFilesTakeTheirCallersMaximum) {
    constexpr std::uint64_t kMaximum = 1024;
    const auto list = ns::PropertyListSerialization::dataWithPropertyList(ns::Value(ns::Value::Array{std::string(2000, 'x')}),
                                                                          ns::PropertyListFormat::Binary);
    ASSERT_TRUE(list.ok());
    const std::vector<std::pair<std::string, std::function<bool(const std::string&)>>> decoders = {
        {"property list", [&](const std::string& file) {
             const auto read = ns::PropertyListSerialization::propertyListWithContentsOfFile(file, kMaximum);
             EXPECT_TRUE(read.ok() || read.error().code() == ns::kFileReadTooLargeError);
             return read.ok();
         }},
        {"archive", [&](const std::string& file) {
             const auto read = ns::KeyedUnarchiver::unarchiveValueWithFile(file, kMaximum);
             EXPECT_TRUE(read.ok() || read.error().code() == ns::kFileReadTooLargeError);
             return read.ok();
         }},
    };
    for (const auto& [name, decode] : decoders) {
        SCOPED_TRACE(name);
        const std::string file = path("Library/Caches/" + name);
        write(file, std::string(list->begin(), list->end()));
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(decode(file));
        EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(fileTypeAt(file), 0u);
        EXPECT_EQ(fileTypeAt(file + ".file"), static_cast<mode_t>(S_IFREG));
    }
    // Within the maximum, each reads.
    const std::string small = path("Library/Caches/small.plist");
    ASSERT_TRUE(files->writeAtomically(small, *ns::PropertyListSerialization::dataWithPropertyList(ns::Value(ns::Value::Array{"a"}),
                                                                                                    ns::PropertyListFormat::XML))
                    .ok());
    EXPECT_TRUE(ns::PropertyListSerialization::propertyListWithContentsOfFile(small, kMaximum).ok());

    const std::string huge = path("Library/Caches/huge.plist");
    writeSparse(huge, ns::FileManager::kMaximumContentsLength + 1);
    ::testing::internal::CaptureStderr();
    testing::LargestAllocation largest;
    EXPECT_EQ(files->contentsAtPath(huge), std::nullopt);
    const auto plist = ns::PropertyListSerialization::propertyListWithContentsOfFile(huge);
    EXPECT_LT(largest.bytes(), 1024u * 1024u);
    ASSERT_FALSE(plist.ok());
    EXPECT_EQ(plist.error().code(), ns::kFileNoSuchFileError);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(fileTypeAt(huge), static_cast<mode_t>(S_IFREG));
}

}  // namespace
}  // namespace file_manager_own_files_tests
