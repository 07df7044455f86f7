#include "platform/foundation/FileManager.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/foundation/StringUtilities.h"
#include "tests/platform/foundation/TemporaryHomeFixture.h"

namespace file_manager_tests {
namespace {

using kpltest::bytes;

class FileManagerTest : public kpltest::TemporaryHomeTest {
protected:
    void write(const std::string& relative, std::string_view contents) {
        std::filesystem::create_directories(std::filesystem::path(path(relative)).parent_path());
        std::ofstream(path(relative), std::ios::binary) << contents;
    }

    // Where the symbolic link at the path leads; empty when there is none.
    static std::string linkTarget(const std::string& path) {
        std::error_code ec;
        return std::filesystem::read_symlink(path, ec).string();
    }

    std::shared_ptr<ns::FileManager> files = ns::FileManager::defaultManager();
};

TEST_F(FileManagerTest, HomeFoldersAreMadeWhenFirstAskedFor) {
    struct Case {
        std::string (ns::FileManager::*folder)() const;
        const char* relative;
    };
    const Case cases[] = {{&ns::FileManager::cachesDirectory, "Library/Caches"},
                          {&ns::FileManager::documentsDirectory, "Documents"},
                          {&ns::FileManager::temporaryDirectory, "tmp"},
                          {&ns::FileManager::preferencesDirectory, "Library/Preferences"}};
    for (const auto& c : cases) {
        EXPECT_FALSE(std::filesystem::exists(path(c.relative)));
        EXPECT_EQ(((*files).*c.folder)(), path(c.relative));
        EXPECT_TRUE(std::filesystem::is_directory(path(c.relative))) << c.relative;
    }
}

TEST_F(FileManagerTest, AtomicWriteReplacesTheFileAndStampsTheClockTime) {
    const std::string file = files->cachesDirectory() + "/state";
    ASSERT_TRUE(files->writeAtomically(file, bytes("first")).ok());
    clock->setNow(kNow + 90);
    ASSERT_TRUE(files->writeAtomically(file, bytes("second")).ok());

    EXPECT_EQ(files->contentsAtPath(file), bytes("second"));
    auto attributes = files->attributesOfItemAtPath(file);
    ASSERT_TRUE(attributes.ok());
    EXPECT_EQ(attributes->size, 6u);
    EXPECT_FALSE(attributes->isDirectory);
    // Ages are measured against ns::Date::now(), so the stamp is the installed clock's time.
    EXPECT_EQ(attributes->modificationDate, ns::Date(kNow + 90));
    EXPECT_EQ(allEntries(files->cachesDirectory()), std::vector<std::string>{"state"});
}

TEST_F(FileManagerTest, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    const std::string file = files->cachesDirectory() + "/state";
    ASSERT_TRUE(files->writeAtomically(file, bytes("good old contents")).ok());

    files->setSimulatesFullDisk(true);
    auto result = files->writeAtomically(file, bytes("new contents that will not fit"));
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().is(ns::kCocoaErrorDomain, ns::kFileWriteOutOfSpaceError));
    EXPECT_EQ(result.error().userInfo().at(ns::kFilePathErrorKey), ns::Value(file));
    EXPECT_EQ(files->contentsAtPath(file), bytes("good old contents"));
    EXPECT_EQ(allEntries(files->cachesDirectory()), std::vector<std::string>{"state"});

    files->setSimulatesFullDisk(false);
    EXPECT_TRUE(files->writeAtomically(file, bytes("new")).ok());
    EXPECT_EQ(files->contentsAtPath(file), bytes("new"));
}

TEST_F(FileManagerTest, AWriteForACacheSkipsOnlyTheFlushAndStaysAtomic) {
    using Durability = ns::FileManager::Durability;
    for (auto durability : {Durability::Flushed, Durability::Unflushed}) {
        SCOPED_TRACE(durability == Durability::Flushed ? "flushed" : "unflushed");
        const std::string file = files->cachesDirectory() + "/thumbnail";
        clock->setNow(kNow);
        ASSERT_TRUE(files->writeAtomically(file, bytes("old picture"), durability).ok());
        clock->setNow(kNow + 30);
        ASSERT_TRUE(files->writeAtomically(file, bytes("new picture"), durability).ok());
        EXPECT_EQ(files->contentsAtPath(file), bytes("new picture"));
        EXPECT_EQ(files->attributesOfItemAtPath(file)->modificationDate, ns::Date(kNow + 30));

        files->setSimulatesFullDisk(true);
        EXPECT_FALSE(files->writeAtomically(file, bytes("a picture that will not fit"), durability).ok());
        files->setSimulatesFullDisk(false);
        EXPECT_EQ(files->contentsAtPath(file), bytes("new picture"));
        EXPECT_EQ(allEntries(files->cachesDirectory()), std::vector<std::string>{"thumbnail"});
        ASSERT_TRUE(files->removeItemAtPath(file).ok());
    }
}

// Written whole or appended to, a file the program keeps comes back at its next write.
TEST_F(FileManagerTest, AFolderInTheFilesPlaceIsMovedAsideWithWhatItHolds) {
    using Writer = std::function<ns::Result<void>(const std::string&, const ns::Data&)>;
    const std::vector<std::pair<std::string, Writer>> writers = {
        {"flushed", [&](const std::string& file, const ns::Data& data) { return files->writeAtomically(file, data); }},
        {"unflushed",
         [&](const std::string& file, const ns::Data& data) {
             return files->writeAtomically(file, data, ns::FileManager::Durability::Unflushed);
         }},
        {"appended", [&](const std::string& file, const ns::Data& data) { return files->appendDataToFileAtPath(file, data); }},
    };
    for (const auto& [how, writeFile] : writers) {
        SCOPED_TRACE(how);
        const std::string folder = "Library/Caches/" + how;
        const std::string file = path(folder + "/state");
        const auto folderInPlace = [&](const char* note) {
            std::filesystem::remove(file);
            write(folder + "/state/inside/note", note);
            ASSERT_TRUE(std::filesystem::is_directory(file));
        };
        ::testing::internal::CaptureStderr();
        folderInPlace("first");
        ASSERT_TRUE(writeFile(file, bytes("one")).ok());
        EXPECT_EQ(files->contentsAtPath(file), bytes("one"));
        // Again, with the next name taken by a file: the folder goes under the first free name.
        write(folder + "/state.folder-2", "someone's file");
        folderInPlace("second");
        ASSERT_TRUE(writeFile(file, bytes("two")).ok());
        const std::string report = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(files->contentsAtPath(file), bytes("two"));
        EXPECT_EQ(files->contentsAtPath(file + ".folder/inside/note"), bytes("first"));
        EXPECT_EQ(files->contentsAtPath(file + ".folder-2"), bytes("someone's file"));
        EXPECT_EQ(files->contentsAtPath(file + ".folder-3/inside/note"), bytes("second"));
        EXPECT_EQ(allEntries(path(folder)), (std::vector<std::string>{"state", "state.folder", "state.folder-2", "state.folder-3"}));
        EXPECT_EQ(report, "FileManager: a folder stood in the place of the file \"" + file + "\"; moved to \"" + file + ".folder\"\n" +
                              "FileManager: a folder stood in the place of the file \"" + file + "\"; moved to \"" + file + ".folder-3\"\n");
    }
}

TEST_F(FileManagerTest, AFolderThatCannotBeMovedAsideFailsTheWriteAndStays) {
    const std::string file = files->cachesDirectory() + "/state";
    write("Library/Caches/state/inside/note", "kept");
    // Every name it could go under is taken.
    write("Library/Caches/state.folder", "x");
    for (int n = 2; n <= 100; ++n) write("Library/Caches/state.folder-" + std::to_string(n), "x");
    auto result = files->writeAtomically(file, bytes("new"));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().userInfo().at(ns::kFilePathErrorKey), ns::Value(file));
    EXPECT_EQ(files->contentsAtPath(file + "/inside/note"), bytes("kept"));
    EXPECT_EQ(allEntries(files->cachesDirectory()).size(), 101u);  // no temporary file left
}

// An atomic write's temporary file bears the mark, so that what a killed write leaves is told
// from a person's files, and the sweep of its folder takes it.
TEST_F(FileManagerTest, AnAtomicWritesTemporaryFileIsMarkedAsTheProgramsOwn) {
    const std::string folder = files->cachesDirectory();
    std::vector<std::string> during;
    files->setWriteFault([&](const std::string&) -> std::optional<ns::Error> {
        during = allEntries(folder);
        return std::nullopt;
    });
    ASSERT_TRUE(files->writeAtomically(folder + "/state", bytes("x")).ok());
    files->setWriteFault(nullptr);
    ASSERT_EQ(during.size(), 1u);
    const std::string temporary = during[0];
    EXPECT_TRUE(temporary.starts_with(".state.")) << temporary;
    EXPECT_TRUE(temporary.ends_with(ns::TemporaryFile::kMark)) << temporary;
    EXPECT_EQ(temporary.size(), std::string(".state.XXXXXX").size() + std::strlen(ns::TemporaryFile::kMark));
    EXPECT_EQ(allEntries(folder), std::vector<std::string>{"state"});
    // Left behind by a write that was killed, it goes.
    write("Library/Caches/" + temporary, "half a write");
    EXPECT_EQ(files->endAbandonedTemporaryFilesInFolder(folder), 1u);
    EXPECT_EQ(allEntries(folder), std::vector<std::string>{"state"});
}

// The sweep of a folder takes only what this program's writes left there: marked temporary files,
// regular ones, in that folder itself. A person's ".notes.backup" reads like the temporary files of
// writes made before they were marked, so those stay too.
TEST_F(FileManagerTest, TheSweepOfAFolderRemovesOnlyTheProgramsMarkedTemporaryFiles) {
    const std::string mark = ns::TemporaryFile::kMark;
    struct Case {
        std::string name;  // in Library/Sharing
        bool removed;
    };
    const std::vector<Case> cases = {
        {".OfflineQueue.plist.Ab12Cd" + mark, true},
        {".sent.jsonl.000000" + mark, true},
        {".notes.backup", false},
        {".OfflineQueue.plist.Ab12Cd", false},
        {"OfflineQueue.plist.Ab12Cd" + mark, false},  // not hidden
        {".notes.ab-cd_" + mark, false},               // not mkostemps's letters and digits
        {".notes.Ab12Cd" + mark + ".old", false},
        {"Inner/.notes.Ab12Cd" + mark, false},  // below the folder
    };
    for (const auto& c : cases) write("Library/Sharing/" + c.name, "someone's");
    std::filesystem::create_directories(path("Library/Sharing/.folder.Ab12Cd" + mark));
    std::filesystem::create_symlink(path("Library/Sharing/.notes.backup"), path("Library/Sharing/.link.Ab12Cd" + mark));

    EXPECT_EQ(files->endAbandonedTemporaryFilesInFolder(path("Library/Sharing")), 2u);
    for (const auto& c : cases) EXPECT_EQ(std::filesystem::exists(path("Library/Sharing/" + c.name)), !c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(path("Library/Sharing/.folder.Ab12Cd" + mark)));
    EXPECT_TRUE(std::filesystem::is_symlink(path("Library/Sharing/.link.Ab12Cd" + mark)));
    EXPECT_EQ(files->endAbandonedTemporaryFilesInFolder(path("missing")), 0u);
}

// A writer sweeping its own file takes that file's marked temporary files, and nothing else: a
// person's hidden backups beside it look like the unmarked temporary files of old writes.
TEST_F(FileManagerTest, TheSweepOfAFilesTemporaryFilesTakesOnlyItsMarkedOnes) {
    const std::string mark = ns::TemporaryFile::kMark;
    const std::vector<std::pair<std::string, bool>> cases = {
        {".OfflineQueue.plist.Xy34Zw" + mark, true},
        {".OfflineQueue.plist.Ab12Cd", false},
        {".OfflineQueue.plist.backup", false},
        {".OfflineQueue.plist.old123", false},
        {".OfflineQueue.plist.previous.Ab12Cd" + mark, false},  // another file's
        {".OfflineQueue.plist.Ab12C" + mark, false},
        {".OfflineQueue.plist.ab-cd_" + mark, false},  // not letters and digits
        {".OfflineQueue.plist.Ab12Cd.old", false},
        {".Other.plist.Ab12Cd" + mark, false},
        {"OfflineQueue.plist", false},
    };
    for (const auto& [name, removed] : cases) write("Library/Sharing/" + name, "x");
    EXPECT_EQ(files->endAbandonedTemporaryFilesOfPath(path("Library/Sharing/OfflineQueue.plist")), 1u);
    for (const auto& [name, removed] : cases) {
        EXPECT_EQ(std::filesystem::exists(path("Library/Sharing/" + name)), !removed) << name;
    }
}

// Two programs on one home: the launch of one swept the temporary file that the other was writing,
// and that write failed ("No such file or directory"). A temporary file is locked while it is
// written, and the sweeps take only one they can lock.
TEST_F(FileManagerTest, NoSweepTakesATemporaryFileThatAWriteHolds) {
    const std::string mark = ns::TemporaryFile::kMark;
    const std::string folder = files->cachesDirectory();
    const std::string temporary = folder + "/.state.Ab12Cd" + mark;
    write("Library/Caches/.state.Ab12Cd" + mark, "half a write");
    const int held = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_EQ(files->endAbandonedTemporaryFilesInFolder(folder), 0u);
    EXPECT_EQ(files->endAbandonedTemporaryFilesOfPath(folder + "/state"), 0u);
    EXPECT_TRUE(std::filesystem::exists(temporary));
    ::close(held);
    EXPECT_EQ(files->endAbandonedTemporaryFilesOfPath(folder + "/state"), 1u);

    // Writes and sweeps of the same folder at once: every write lands.
    std::atomic<bool> writing{true};
    std::thread sweeper([&] {
        while (writing) {
            (void)files->endAbandonedTemporaryFilesInFolder(folder);
            (void)files->endAbandonedTemporaryFilesOfPath(folder + "/state");
        }
    });
    int failed = 0;
    for (int i = 0; i < 1000; ++i) {
        if (!files->writeAtomically(folder + "/state", bytes(std::to_string(i)), ns::FileManager::Durability::Unflushed)) ++failed;
    }
    writing = false;
    sweeper.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(files->contentsAtPath(folder + "/state"), bytes("999"));
    EXPECT_EQ(allEntries(folder), std::vector<std::string>{"state"});
}

// A new file (a saved picture, a message sent) takes the first name where nothing stands, a link
// that leads nowhere included, and never replaces anything.
TEST_F(FileManagerTest, ANewFileTakesTheFirstFreeNameAndReplacesNothing) {
    const std::string folder = path("Media/DCIM");
    write("Media/DCIM/IMG_0001.png", "someone's picture");
    std::filesystem::create_symlink(path("nowhere"), folder + "/IMG_0002.png");
    const std::vector<std::string> names = {folder + "/IMG_0001.png", folder + "/IMG_0002.png", folder + "/IMG_0003.png"};
    const auto written = files->writeNewFileAtomically(names, bytes("new picture"));
    ASSERT_TRUE(written.ok()) << written.error().localizedDescription();
    EXPECT_EQ(*written, names[2]);
    EXPECT_EQ(files->contentsAtPath(names[0]), bytes("someone's picture"));
    EXPECT_EQ(linkTarget(names[1]), path("nowhere"));
    EXPECT_EQ(files->contentsAtPath(names[2]), bytes("new picture"));
    EXPECT_FALSE(std::filesystem::exists(path("nowhere")));

    const auto full = files->writeNewFileAtomically(names, bytes("another picture"));
    ASSERT_FALSE(full.ok());
    EXPECT_EQ(full.error().code(), ns::kFileWriteFileExistsError);
    EXPECT_EQ(full.error().localizedDescription(), "Cannot write a new file in \"" + folder + "\": all 3 names it may take are taken");
    EXPECT_EQ(files->contentsAtPath(names[2]), bytes("new picture"));
    EXPECT_EQ(allEntries(folder), (std::vector<std::string>{"IMG_0001.png", "IMG_0002.png", "IMG_0003.png"}));
}

TEST_F(FileManagerTest, AppendingAddsAtTheEndAndMakesAMissingFileOnlyWhenAsked) {
    const std::string file = files->cachesDirectory() + "/log";
    ASSERT_TRUE(files->createDirectoryAtPath(files->cachesDirectory(), true).ok());
    ASSERT_FALSE(files->appendDataToFileAtPath(file, bytes("lost"), false).ok());
    EXPECT_FALSE(files->fileExistsAtPath(file));
    ASSERT_TRUE(files->appendDataToFileAtPath(file, bytes("one\n")).ok());
    ASSERT_TRUE(files->appendDataToFileAtPath(file, bytes("two\n"), false).ok());
    EXPECT_EQ(files->contentsAtPath(file), bytes("one\ntwo\n"));

    // A full disk takes part of the bytes and fails.
    files->setSimulatesFullDisk(true);
    auto result = files->appendDataToFileAtPath(file, bytes("three\n"));
    files->setSimulatesFullDisk(false);
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().is(ns::kCocoaErrorDomain, ns::kFileWriteOutOfSpaceError));
    EXPECT_EQ(files->contentsAtPath(file), bytes("one\ntwo\nthr"));

    ASSERT_TRUE(files->createEmptyFileAtPath(file).ok());
    EXPECT_EQ(files->contentsAtPath(file), bytes(""));

    // A folder where a file that must exist was: the append fails and the folder stays.
    write("Library/Caches/vanished/inside", "x");
    EXPECT_FALSE(files->appendDataToFileAtPath(path("Library/Caches/vanished"), bytes("more"), false).ok());
    EXPECT_EQ(files->contentsAtPath(path("Library/Caches/vanished/inside")), bytes("x"));
    EXPECT_FALSE(files->fileExistsAtPath(path("Library/Caches/vanished.folder")));
}

// What keeps a home folder from being made, found without making anything.
TEST_F(FileManagerTest, TheFileInTheWayOfAFolder) {
    write("notes", "x");
    std::filesystem::create_directories(path("folder"));
    std::filesystem::create_symlink(path("folder"), path("link-to-folder"));
    std::filesystem::create_symlink(path("notes"), path("link-to-notes"));
    std::filesystem::create_symlink(path("nowhere"), path("dangling"));
    std::filesystem::create_symlink(path("loop"), path("loop"));
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {path("folder"), std::nullopt},
        {path("folder/missing/deeper"), std::nullopt},
        {path("missing"), std::nullopt},
        {path("link-to-folder"), std::nullopt},
        {path("link-to-folder/sub"), std::nullopt},
        {path("notes"), path("notes")},
        {path("notes/sub"), path("notes")},
        {path("notes/sub/deeper/"), path("notes")},
        {path("link-to-notes"), path("link-to-notes")},
        {path("link-to-notes/sub"), path("link-to-notes")},
        // A link that leads nowhere is in the way as a file is: no folder can be made through it.
        {path("dangling"), path("dangling")},
        {path("dangling/sub/deeper"), path("dangling")},
        {path("loop/sub"), path("loop")},
    };
    for (const auto& [folder, inTheWay] : cases) EXPECT_EQ(files->fileInTheWayOfFolder(folder), inTheWay) << folder;
    EXPECT_EQ(allEntries(home),
              (std::vector<std::string>{"dangling", "folder", "link-to-folder", "link-to-notes", "loop", "notes"}));
}

// A folder the program keeps in the home comes back: a file in its way below the home goes aside
// with its contents; one outside the home, or reached through a link that leads out, stays.
TEST_F(FileManagerTest, AFileInTheWayOfAHomeFolderIsMovedAsideOnlyBelowTheHome) {
    const std::string outside = home + "-outside";
    std::filesystem::create_directories(outside);
    std::ofstream(outside + "/notes") << "outside";
    std::filesystem::create_symlink(outside, path("out"));
    write("notes", "x");
    std::filesystem::create_directories(path("Library"));
    std::filesystem::create_symlink(path("notes"), path("Library/link-to-notes"));
    struct Case {
        std::string folder;
        std::string inTheWay;  // with what it holds
        std::string contents;
        bool movedAside;
    };
    const std::vector<Case> cases = {
        {path("Library/Mail/Sent"), path("Library/Mail/Sent"), "a", true},
        {path("Library/Mail/Sent"), path("Library/Mail/Sent"), "b", true},  // the first name taken
        {path("Library/Sharing/deeper"), path("Library/Sharing"), "c", true},
        {path("Library/link-to-notes/sub"), path("Library/link-to-notes"), "x", true},  // the link, not its file
        {outside + "/notes/sub", outside + "/notes", "outside", false},
        {path("out/notes/sub"), path("out/notes"), "outside", false},
    };
    ::testing::internal::CaptureStderr();
    std::string said;
    std::vector<std::string> asides;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        if (c.movedAside && !std::filesystem::is_symlink(c.inTheWay)) {
            std::filesystem::remove_all(c.inTheWay);  // the folder made for the case before
            write(c.inTheWay.substr(home.size() + 1), c.contents);
        }
        const auto made = files->createHomeDirectoryAtPath(c.folder);
        if (!c.movedAside) {
            EXPECT_FALSE(made.ok());
            EXPECT_EQ(files->contentsAtPath(c.inTheWay), bytes(c.contents));
            continue;
        }
        ASSERT_TRUE(made.ok()) << made.error().localizedDescription();
        EXPECT_TRUE(std::filesystem::is_directory(c.folder));
        const std::string aside = c.inTheWay + ".file" + (asides.size() == 1 ? "-2" : "");
        EXPECT_EQ(files->contentsAtPath(aside), bytes(c.contents));
        const bool link = std::filesystem::is_symlink(aside);
        said += std::string("FileManager: a ") + (link ? "symbolic link that leads to no folder" : "file") +
                " stood in the place of the folder \"" + c.inTheWay + "\"; moved to \"" + aside + "\"\n";
        asides.push_back(aside);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), said);
    EXPECT_TRUE(std::filesystem::is_symlink(path("Library/link-to-notes.file")));
    EXPECT_EQ(files->contentsAtPath(path("notes")), bytes("x"));

    // A refused write moves nothing.
    write("Library/Refused", "kept");
    files->setSimulatesFullDisk(true);
    EXPECT_FALSE(files->createHomeDirectoryAtPath(path("Library/Refused")).ok());
    files->setSimulatesFullDisk(false);
    EXPECT_EQ(files->contentsAtPath(path("Library/Refused")), bytes("kept"));
    std::filesystem::remove_all(outside);
}

// A symbolic link where a folder of the home belongs: one that leads to a folder, in the home or
// on another disk, is followed; one that leads nowhere, round in a loop or to a file goes aside
// itself, still leading where it did, and what it leads to is not touched.
TEST_F(FileManagerTest, ALinkInTheWayOfAHomeFolderGoesAsideUnlessItLeadsToAFolder) {
    const std::string outside = home + "-outside";
    std::filesystem::create_directories(outside + "/cache");
    std::ofstream(outside + "/notes") << "outside";
    std::filesystem::create_directories(path("Library"));
    struct Case {
        std::string link;    // relative to the home
        std::string target;  // where it leads
        std::string folder;  // the folder asked for, relative to the home
        bool movedAside;
    };
    const std::vector<Case> cases = {
        {"Library/Caches", outside + "/cache", "Library/Caches/KPLTeam/Icon", false},
        {"Library/Own", path("Library"), "Library/Own/Inner", false},
        {"Library/Preferences", outside + "/unmounted", "Library/Preferences", true},
        {"Library/Sharing", outside + "/unmounted", "Library/Sharing/deeper", true},
        {"Library/Mail", path("Library/Mail"), "Library/Mail/Sent", true},
        {"Library/Analytics", outside + "/notes", "Library/Analytics", true},
    };
    std::string said;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        std::filesystem::create_symlink(c.target, path(c.link));
        ::testing::internal::CaptureStderr();
        const auto made = files->createHomeDirectoryAtPath(path(c.folder));
        const std::string err = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(made.ok()) << made.error().localizedDescription();
        EXPECT_TRUE(std::filesystem::is_directory(path(c.folder)));
        if (!c.movedAside) {
            EXPECT_EQ(err, "");
            EXPECT_EQ(linkTarget(path(c.link)), c.target);
            continue;
        }
        EXPECT_EQ(err, "FileManager: a symbolic link that leads to no folder stood in the place of the folder \"" + path(c.link) +
                           "\"; moved to \"" + path(c.link) + ".file\"\n");
        EXPECT_FALSE(std::filesystem::is_symlink(path(c.link)));
        EXPECT_EQ(linkTarget(path(c.link + ".file")), c.target);
    }
    // The folder asked for through the link made on the other disk; nothing there moved or made.
    EXPECT_TRUE(std::filesystem::is_directory(outside + "/cache/KPLTeam/Icon"));
    EXPECT_EQ(allEntries(outside), (std::vector<std::string>{"cache", "notes"}));
    EXPECT_EQ(files->contentsAtPath(outside + "/notes"), bytes("outside"));
    std::filesystem::remove_all(outside);
}

// The folders of the home come back past a file or a link that leads to no folder in their place
// or in that of one of their parents, as every writer of the home makes its own.
TEST_F(FileManagerTest, HomeFoldersComeBackPastAFileInTheirPlace) {
    struct Case {
        std::string (ns::FileManager::*folder)() const;
        std::string relative;
        std::string blocked;  // where a file, or a link to nowhere, stands
        bool link;
    };
    const std::vector<Case> cases = {
        {&ns::FileManager::preferencesDirectory, "Library/Preferences", "Library/Preferences", false},
        {&ns::FileManager::cachesDirectory, "Library/Caches", "Library", false},
        {&ns::FileManager::libraryDirectory, "Library", "Library", true},
        {&ns::FileManager::documentsDirectory, "Documents", "Documents", true},
        {&ns::FileManager::temporaryDirectory, "tmp", "tmp", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relative);
        std::filesystem::remove_all(path(c.relative));
        std::filesystem::remove_all(path("Library"));
        std::filesystem::remove_all(path(c.blocked + ".file"));
        if (c.link) {
            std::filesystem::create_symlink(path("nowhere"), path(c.blocked));
        } else {
            write(c.blocked, "someone's");
        }
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(((*files).*c.folder)(), path(c.relative));
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(std::filesystem::is_directory(path(c.relative)));
        EXPECT_TRUE(ns::contains(err, "moved to \"" + path(c.blocked) + ".file\"\n")) << err;
        if (!c.link) {
            EXPECT_EQ(files->contentsAtPath(path(c.blocked + ".file")), bytes("someone's"));
        }
        // Asked again: the folder is there, nothing more is said.
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(((*files).*c.folder)(), path(c.relative));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
}

// Writers on many threads meet the same file in the way of their folder: it goes aside once, and
// none of them moves aside the folder another has just made there, with what it wrote in it.
TEST_F(FileManagerTest, WritersOnManyThreadsMoveAFileInTheWayOnlyOnce) {
    constexpr int kRounds = 20;
    constexpr int kThreads = 8;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        std::filesystem::remove_all(path("Library"));
        write("Library/Caches", "someone's");
        std::atomic<int> ready{0};
        std::vector<std::thread> writers;
        ::testing::internal::CaptureStderr();
        for (int t = 0; t < kThreads; ++t) {
            writers.emplace_back([&, t] {
                const std::string folder = path("Library/Caches/writer-" + std::to_string(t));
                ++ready;
                while (ready < kThreads) std::this_thread::yield();
                if (files->createHomeDirectoryAtPath(folder)) (void)files->writeAtomically(folder + "/file", bytes("x"));
            });
        }
        for (auto& writer : writers) writer.join();
        (void)::testing::internal::GetCapturedStderr();
        EXPECT_EQ(allEntries(path("Library")), (std::vector<std::string>{"Caches", "Caches.file"}));
        for (int t = 0; t < kThreads; ++t) {
            EXPECT_EQ(files->contentsAtPath(path("Library/Caches/writer-" + std::to_string(t) + "/file")), bytes("x")) << t;
        }
    }
}

TEST_F(FileManagerTest, AWriteFaultCanTargetOnePath) {
    files->setWriteFault([](const std::string& target) -> std::optional<ns::Error> {
        if (target.ends_with("/broken")) return ns::Error(ns::kCocoaErrorDomain, ns::kFileWriteUnknownError);
        return std::nullopt;
    });
    EXPECT_FALSE(files->writeAtomically(path("broken"), bytes("x")).ok());
    EXPECT_TRUE(files->writeAtomically(path("fine"), bytes("x")).ok());
    EXPECT_FALSE(files->createDirectoryAtPath(path("broken"), true).ok());
}

TEST_F(FileManagerTest, WritingIntoAMissingFolderIsErrorFour) {
    auto result = files->writeAtomically(path("no/such/folder/file"), bytes("x"));
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.error().is(ns::kCocoaErrorDomain, ns::kFileNoSuchFileError));
}

TEST_F(FileManagerTest, ListingLeavesOutHiddenFilesAndSortsByName) {
    write("list/b", "");
    write("list/.hidden", "");
    write("list/a", "");
    write("list/c/inner", "");
    auto names = files->contentsOfDirectoryAtPath(path("list"));
    ASSERT_TRUE(names.ok());
    EXPECT_EQ(*names, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(files->contentsOfDirectoryAtPath(path("missing")).ok());
}

TEST_F(FileManagerTest, RemovingAMissingItemIsErrorFourAndFoldersGoWhole) {
    auto missing = files->removeItemAtPath(path("missing"));
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().is(ns::kCocoaErrorDomain, ns::kFileNoSuchFileError));

    write("folder/one/two", "x");
    EXPECT_TRUE(files->removeItemAtPath(path("folder")).ok());
    EXPECT_FALSE(files->fileExistsAtPath(path("folder")));
}

TEST_F(FileManagerTest, MoveAndCopyRefuseAnExistingDestinationAndKeepTheSource) {
    write("source", "source");
    write("taken", "taken");
    for (auto operation : {&ns::FileManager::moveItemAtPath, &ns::FileManager::copyItemAtPath}) {
        auto result = ((*files).*operation)(path("source"), path("taken"));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().code(), ns::kFileWriteFileExistsError);
        EXPECT_EQ(files->contentsAtPath(path("source")), bytes("source"));
        EXPECT_EQ(files->contentsAtPath(path("taken")), bytes("taken"));
    }
    ASSERT_TRUE(files->copyItemAtPath(path("source"), path("copy")).ok());
    ASSERT_TRUE(files->moveItemAtPath(path("source"), path("moved")).ok());
    EXPECT_EQ(files->contentsAtPath(path("copy")), bytes("source"));
    EXPECT_EQ(files->contentsAtPath(path("moved")), bytes("source"));
    EXPECT_FALSE(files->fileExistsAtPath(path("source")));
}

TEST_F(FileManagerTest, ModificationDatesCanBeSetAndSurviveACopy) {
    write("file", "x");
    const ns::Date old(kNow - 2 * 86400 + 0.5);
    ASSERT_TRUE(files->setModificationDate(old, path("file")).ok());
    EXPECT_EQ(files->attributesOfItemAtPath(path("file"))->modificationDate, old);
    ASSERT_TRUE(files->copyItemAtPath(path("file"), path("copy")).ok());
    EXPECT_EQ(files->attributesOfItemAtPath(path("copy"))->modificationDate, old);
    EXPECT_FALSE(files->setModificationDate(old, path("missing")).ok());
}

TEST_F(FileManagerTest, FoldersAreMadeWithOrWithoutTheirParents) {
    auto withoutParents = files->createDirectoryAtPath(path("a/b/c"), false);
    ASSERT_FALSE(withoutParents.ok());
    EXPECT_EQ(withoutParents.error().code(), ns::kFileNoSuchFileError);
    EXPECT_TRUE(files->createDirectoryAtPath(path("a/b/c"), true).ok());
    EXPECT_TRUE(files->createDirectoryAtPath(path("a/b/c"), false).ok());  // already there
    bool isDirectory = false;
    EXPECT_TRUE(files->fileExistsAtPath(path("a/b/c"), isDirectory));
    EXPECT_TRUE(isDirectory);

    write("plain", "x");
    EXPECT_EQ(files->createDirectoryAtPath(path("plain"), true).error().code(), ns::kFileWriteFileExistsError);
    EXPECT_EQ(files->contentsAtPath(path("a")), std::nullopt);  // a folder has no contents
}

TEST_F(FileManagerTest, OnlyAFileIsReadable) {
    write("file", "x");
    ASSERT_TRUE(files->createDirectoryAtPath(path("folder"), false).ok());
    EXPECT_TRUE(files->isReadableFileAtPath(path("file")));
    EXPECT_FALSE(files->isReadableFileAtPath(path("folder")));
    EXPECT_FALSE(files->isReadableFileAtPath(path("missing")));
    EXPECT_FALSE(files->isReadableFileAtPath(""));
}

// The folder a writer creates before writing a file: never the file itself, never empty.
TEST(FileManagerPaths, TheFolderOfAPath) {
    struct Case { const char* path; const char* folder; };
    const Case cases[] = {
        {"/home/Library/Caches/KPLTeam/Icon/a.png", "/home/Library/Caches/KPLTeam/Icon"},
        {"/a.png", "/"},
        {"a.png", "."},
        {"Caches/a.png", "Caches"},
    };
    for (const auto& c : cases) EXPECT_EQ(ns::FileManager::folderOfPath(c.path), c.folder) << c.path;
}

}  // namespace
}  // namespace file_manager_tests
