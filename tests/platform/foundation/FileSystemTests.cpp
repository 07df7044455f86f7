// Keeping a file under a name without replacing one, on a file system with a no-replace rename and
// on those without: exFAT and FUSE (renameat2's RENAME_NOREPLACE gives EINVAL, link(2) EPERM), FAT
// through FUSE (no modes or owners either: fchmod and fchown give ENOSYS) and NFS (no rename flags,
// hard links); a crash inside such a keep; and moves to another file system, which copy through a
// temporary file beside the destination and remove the source only once the copy is durable.
#include "platform/foundation/FileSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/TemporaryFile.h"
#include "tests/platform/foundation/TemporaryHomeFixture.h"

namespace file_system_tests {
namespace {

using kpltest::bytes;
using ns::TemporaryFile;

// A file system as the kernel sees it on another disk: where it lacks a call, that call answers as
// that file system does. `crashAt`, when set, is asked before each rename, link removal and claim
// and may end the process there, as a crash would.
class StandIn : public ns::FileSystem {
public:
    struct Kind {
        std::string name;
        bool renameFlags, links, modes;
    };
    explicit StandIn(Kind kind) : kind(std::move(kind)) {}

    int renameNoReplace(const std::string& from, const std::string& to) override {
        crashIfAskedAt("renameNoReplace", to);
        ++asked;
        return kind.renameFlags ? FileSystem::renameNoReplace(from, to) : EINVAL;
    }
    int rename(const std::string& from, const std::string& to) override {
        crashIfAskedAt("rename", to);
        return FileSystem::rename(from, to);
    }
    int link(const std::string& from, const std::string& to) override { return kind.links ? FileSystem::link(from, to) : EPERM; }
    int unlink(const std::string& path) override {
        crashIfAskedAt("unlink", path);
        return FileSystem::unlink(path);
    }
    int createExclusively(const std::string& path, mode_t mode) override {
        crashIfAskedAt("claim", path);
        ++claims;
        return FileSystem::createExclusively(path, mode);
    }
    int changeMode(int fd, mode_t mode) override { return kind.modes ? FileSystem::changeMode(fd, mode) : ENOSYS; }
    int changeOwner(int fd, uid_t user, gid_t group) override { return kind.modes ? FileSystem::changeOwner(fd, user, group) : ENOSYS; }

    void crashIfAskedAt(const std::string& call, const std::string& path) {
        if (crashAt && crashAt(call, path)) ::_exit(9);
    }

    Kind kind;
    std::atomic<int> asked{0}, claims{0};
    std::function<bool(const std::string& call, const std::string& path)> crashAt;
};

const StandIn::Kind kOwn{"WithNoReplaceRename", true, true, true};
const StandIn::Kind kExFAT{"ExFAT", false, false, true};
const StandIn::Kind kFAT{"FATThroughFUSE", false, false, false};
const StandIn::Kind kNFS{"NFS", false, true, true};

class FileSystemTest : public kpltest::TemporaryHomeTest, public ::testing::WithParamInterface<StandIn::Kind> {
protected:
    void SetUp() override {
        kpltest::TemporaryHomeTest::SetUp();
        folder = path("Library/Caches");
        std::filesystem::create_directories(folder);
        ns::FileSystem::setCurrent(&standIn);
    }
    void TearDown() override { ns::FileSystem::setCurrent(nullptr); }

    TemporaryFile temporaryHolding(const std::string& text) {
        auto made = TemporaryFile::make(folder, "issue.pdf", std::nullopt, folder + "/issue.pdf");
        EXPECT_TRUE(made.ok());
        EXPECT_TRUE(made->append(bytes(text)).ok());
        return std::move(*made);
    }
    static void put(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

    // One per kind for the whole run: a worker may still flush a folder through it after the test.
    static StandIn& standInOf(const StandIn::Kind& kind) {
        static auto* standIns = new std::map<std::string, std::unique_ptr<StandIn>>();
        auto& standIn = (*standIns)[kind.name];
        if (!standIn) standIn = std::make_unique<StandIn>(kind);
        standIn->asked = 0;
        standIn->claims = 0;
        return *standIn;
    }

    std::string folder;
    StandIn& standIn = standInOf(GetParam());
    std::shared_ptr<ns::FileManager> files = ns::FileManager::defaultManager();
};

// Each way of keeping a file under a free name takes it, and under a taken one fails with 516 and
// leaves both files as they were, with nothing else left in the folder (no claim of the name).
TEST_P(FileSystemTest, AFileIsKeptUnderAFreeNameAndNeverOverATakenOne) {
    struct Case {
        std::string name;
        std::function<ns::Result<void>(const std::string& name, const std::string& text)> keep;
    };
    const std::vector<Case> cases = {
        {"a temporary file kept", [&](const std::string& name, const std::string& text) {
             TemporaryFile file = temporaryHolding(text);
             return file.keep(name, TemporaryFile::Replacing::NeverReplaces);
         }},
        {"a download kept", [&](const std::string& name, const std::string& text) {
             TemporaryFile file = temporaryHolding(text);
             return files->keepTemporaryFileAtPath(file, name);
         }},
        {"a file moved", [&](const std::string& name, const std::string& text) {
             put(folder + "/source", text);
             auto moved = files->moveItemAtPath(folder + "/source", name);
             std::filesystem::remove(folder + "/source");
             return moved;
         }},
        {"a folder moved", [&](const std::string& name, const std::string& text) {
             std::filesystem::create_directory(folder + "/source");
             put(folder + "/source/inside", text);
             auto moved = files->moveItemAtPath(folder + "/source", name);
             std::filesystem::remove_all(folder + "/source");
             return moved;
         }},
        {"a new file written", [&](const std::string& name, const std::string& text) -> ns::Result<void> {
             auto written = files->writeNewFileAtomically({name}, bytes(text));
             if (!written) return written.error();
             return ns::Result<void>::success();
         }},
    };
    const auto contents = [](const std::string& path) {
        return ns::FileManager::defaultManager()->contentsAtPath(std::filesystem::is_directory(path) ? path + "/inside" : path);
    };
    for (const auto& c : cases) {
        const std::string name = folder + "/kept";
        ASSERT_TRUE(c.keep(name, "first").ok()) << c.name;
        EXPECT_EQ(contents(name), bytes("first")) << c.name;
        const auto taken = c.keep(name, "second");
        ASSERT_FALSE(taken.ok()) << c.name;
        EXPECT_EQ(taken.error().code(), ns::kFileWriteFileExistsError) << c.name;
        EXPECT_EQ(contents(name), bytes("first")) << c.name;
        EXPECT_EQ(allEntries(folder), std::vector<std::string>{"kept"}) << c.name;
        std::filesystem::remove_all(name);
    }
    EXPECT_GT(standIn.asked, 0);
    // A name is claimed only where a file cannot be kept by a second name (and for folders).
    if (GetParam().renameFlags || GetParam().links) {
        EXPECT_EQ(standIn.claims, 0);
    }
}

// Many writers keep their files under one name at once: one takes it, every other is told it is
// taken, and the file is the one writer's whole. A look at the name followed by a rename lets
// several take it, each replacing the one before.
TEST_P(FileSystemTest, OfWritersRacingForANameExactlyOneTakesIt) {
    constexpr int kWriters = 8;
    for (int round = 0; round < 20; ++round) {
        const std::string name = folder + "/raced-" + std::to_string(round);
        std::vector<TemporaryFile> temporaries;
        for (int w = 0; w < kWriters; ++w) temporaries.push_back(temporaryHolding("writer " + std::to_string(w)));
        std::atomic<int> kept{0}, taken{0};
        std::atomic<int> winner{-1};
        std::vector<std::thread> writers;
        for (int w = 0; w < kWriters; ++w) {
            writers.emplace_back([&, w] {
                auto done = temporaries[static_cast<std::size_t>(w)].keep(name, TemporaryFile::Replacing::NeverReplaces,
                                                                       TemporaryFile::Durability::Unflushed);
                if (done) {
                    ++kept;
                    winner = w;
                } else if (done.error().code() == ns::kFileWriteFileExistsError) {
                    ++taken;
                }
            });
        }
        for (auto& writer : writers) writer.join();
        ASSERT_EQ(kept, 1) << round;
        EXPECT_EQ(taken, kWriters - 1) << round;
        EXPECT_EQ(files->contentsAtPath(name), bytes("writer " + std::to_string(winner))) << round;
    }
}

// A process killed inside a keep, at each step where the file system makes it stop: on exFAT
// after the name was claimed and before the rename over the claim, an empty file stood under the
// name for good and the next launch's sweep removed the temporary file that held the bytes; on NFS
// the same, as NFS went through the claim too. Now NFS keeps by a link and the removal of the
// temporary name, and exFAT marks the whole temporary file ready before it claims the name: at
// every step, what stands under the name is nothing, the empty claim or the whole file, and the
// next sweep leaves the whole file under the name and nothing else.
TEST_P(FileSystemTest, ACrashInsideAKeepLeavesTheWholeFileAfterTheNextSweep) {
    const std::string name = folder + "/20130501-100000-1.eml";
    const std::string text = "a whole message\n";
    // Each step a crash may come at, and whether the message stands whole after the next sweep: a
    // crash before the no-replace rename leaves only its temporary file, which the sweep removes.
    std::vector<std::pair<std::string, bool>> steps;
    if (GetParam().renameFlags) steps = {{"renameNoReplace", false}};
    if (!GetParam().renameFlags && GetParam().links) steps = {{"unlink", true}};
    if (!GetParam().renameFlags && !GetParam().links) steps = {{"claim", true}, {"rename", true}};
    for (const auto& [step, whole] : steps) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            standIn.crashAt = [&](const std::string& call, const std::string& path) {
                return call == step && (call != "rename" || path == name);
            };
            (void)files->writeNewFileAtomically({name}, bytes(text));
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << step << ": the keep never reached that step";
        struct stat st {};
        if (::lstat(name.c_str(), &st) == 0) {
            EXPECT_TRUE(st.st_size == 0 || files->contentsAtPath(name) == bytes(text)) << step;
        }

        EXPECT_EQ(files->endAbandonedTemporaryFilesInFolder(folder), 1u) << step;
        if (whole) {
            EXPECT_EQ(files->contentsAtPath(name), bytes(text)) << step;
            EXPECT_EQ(allEntries(folder), std::vector<std::string>{"20130501-100000-1.eml"}) << step;
        } else {
            EXPECT_TRUE(allEntries(folder).empty()) << step;
        }
        std::filesystem::remove(name);
    }
}

// A whole file marked ready whose name another file took meanwhile was removed, and with it a
// mail or a picture its writer would have kept under its next name. Now it goes under the first
// free one of the names its writer gives; a writer with one name only (an issue) has it removed.
TEST_P(FileSystemTest, AReadyFileWhoseNameWasTakenGoesUnderItsWritersNextFreeName) {
    const std::string ready = folder + "/.note-1.abcdef" + TemporaryFile::kReadyMark;
    const TemporaryFile::OtherNames next = [](const std::string& path) {
        const std::string folder = ns::FileManager::folderOfPath(path);
        return std::vector<std::string>{folder + "/note-1", folder + "/note-2", folder + "/note-3"};
    };
    struct Case {
        std::string label;
        TemporaryFile::OtherNames otherNames;
        std::vector<std::string> entries;
    };
    for (const Case& c : std::vector<Case>{{"next names", next, {"note-1", "note-2", "note-3"}}, {"one name", nullptr, {"note-1", "note-2"}}}) {
        put(ready, "ready");
        put(folder + "/note-1", "another");
        put(folder + "/note-2", "a third");
        EXPECT_EQ(ns::TemporaryFile::endAbandonedIn(folder, std::nullopt, c.otherNames), 1u) << c.label;
        EXPECT_EQ(allEntries(folder), c.entries) << c.label;
        EXPECT_EQ(files->contentsAtPath(folder + "/note-1"), bytes("another")) << c.label;
        EXPECT_EQ(files->contentsAtPath(folder + "/note-2"), bytes("a third")) << c.label;
        if (c.otherNames) {
            EXPECT_EQ(files->contentsAtPath(folder + "/note-3"), bytes("ready")) << c.label;
        }
        for (const auto& name : c.entries) std::filesystem::remove(folder + "/" + name);
    }
}

// A file marked ready whose writer died is kept under its name only over nothing or the empty
// claim; a whole file there stays, and the marked one goes.
TEST_P(FileSystemTest, AReadyFileOfADeadWriterNeverReplacesAWholeFile) {
    const std::string ready = folder + "/.note.abcdef" + TemporaryFile::kReadyMark;
    struct Case {
        std::string standing;  // what stands under the name; "none": nothing
        std::string left;
    };
    for (const Case& c : std::vector<Case>{{"none", "ready"}, {"", "ready"}, {"whole", "whole"}}) {
        put(ready, "ready");
        if (c.standing != "none") put(folder + "/note", c.standing);
        EXPECT_EQ(files->endAbandonedTemporaryFilesInFolder(folder), 1u) << c.standing;
        EXPECT_EQ(files->contentsAtPath(folder + "/note"), bytes(c.left)) << c.standing;
        EXPECT_EQ(allEntries(folder), std::vector<std::string>{"note"}) << c.standing;
        std::filesystem::remove(folder + "/note");
    }
}

// On a file system without modes or owners (FAT through FUSE: fchmod and fchown answer ENOSYS)
// every write that gave a mode failed, so no setting was ever saved. Now the file is kept with what
// that file system gives.
TEST_P(FileSystemTest, AFileIsWrittenWithTheModeItsFileSystemGives) {
    const std::string settings = folder + "/settings.plist";
    ASSERT_TRUE(files->writeAtomically(settings, bytes("new"), ns::FileManager::Durability::Flushed, ns::FilePermissions(0600)).ok());
    ASSERT_TRUE(files->writeAtomically(settings, bytes("replaced")).ok());
    EXPECT_EQ(files->contentsAtPath(settings), bytes("replaced"));
    EXPECT_EQ(allEntries(folder), std::vector<std::string>{"settings.plist"});
}

INSTANTIATE_TEST_SUITE_P(FileSystems, FileSystemTest, ::testing::Values(kOwn, kExFAT, kFAT, kNFS),
                         [](const auto& each) { return each.param.name; });

// A file whose group its writer is not in (a 604 file that keeps that group's members out) was
// written without group bits but with others' read: the group's members read it then. Now others
// get at most what the group had.
TEST(FilePermissionsTest, AGroupThatCannotBeKeptOpensTheFileToNoOneNew) {
    // Static: a worker may still flush a folder through it after the test.
    static class GroupNotOwn : public ns::FileSystem {
        int changeOwner(int, uid_t, gid_t) override { return EPERM; }
    } groupNotOwn;
    std::string pattern = (std::filesystem::temp_directory_path() / "kpl-group-XXXXXX").string();
    const std::string folder = ::mkdtemp(pattern.data());
    ns::FileSystem::setCurrent(&groupNotOwn);
    struct stat own {};
    ASSERT_EQ(::stat(folder.c_str(), &own), 0);
    const gid_t other = own.st_gid + 1;
    const std::map<mode_t, mode_t> given = {{0604, 0600}, {0644, 0604}, {0640, 0600}, {0606, 0600}, {0600, 0600}, {0666, 0606}};
    for (const auto& [wanted, mode] : given) {
        const std::string file = folder + "/settings";
        ASSERT_TRUE(ns::FileManager::defaultManager()->writeAtomically(file, bytes("values"), ns::FileManager::Durability::Flushed,
                                                                       ns::FilePermissions(wanted, other)).ok());
        struct stat written {};
        ASSERT_EQ(::stat(file.c_str(), &written), 0);
        EXPECT_EQ(written.st_mode & 0777, mode) << std::oct << wanted;
    }
    ns::FileSystem::setCurrent(nullptr);
    std::filesystem::remove_all(folder);
}

// A download's temporary file on another file system than its destination (the home's tmp on
// another disk) failed with "Invalid cross-device link"; so did a move. Now both copy into a
// temporary file beside the destination and keep it there, never over a file, and the source goes
// only once the copy stands.
class FileSystemAcrossTest : public kpltest::TemporaryHomeTest {
protected:
    // A writable folder on another file system than the home, or empty.
    std::string awayFolder() {
        const std::string other = "/dev/shm";
        struct stat shm {}, own {};
        if (::stat(other.c_str(), &shm) != 0 || ::stat(home.c_str(), &own) != 0 || shm.st_dev == own.st_dev ||
            ::access(other.c_str(), W_OK) != 0) {
            return "";
        }
        std::string pattern = other + "/kpl-across-XXXXXX";
        return ::mkdtemp(pattern.data());
    }
};

// A move across file systems removed its source before the destination's folder was flushed (a
// worker flushed it later), so a power loss between left the file in neither place; a move whose
// copy was kept but whose source could not be removed (a source on a read-only disk) reported a
// failure, and a retry found its own copy in the way. Now the source goes only once the copy's
// folder is flushed, and one that cannot go stays beside the copy, which the move reports kept.
TEST_F(FileSystemAcrossTest, AMoveRemovesItsSourceOnlyOnceTheCopyIsDurableAndReportsACopyKept) {
    const std::string away = awayFolder();
    if (away.empty()) GTEST_SKIP() << "no writable /dev/shm on another file system than " << home;
    const std::string folder = path("Library/Caches");
    std::filesystem::create_directories(folder);
    class Recording : public ns::FileSystem {
    public:
        int syncFolder(const std::string& path) override {
            std::lock_guard lock(mutex);
            // Without throwing: a worker may flush here too, and one made while an earlier test
            // checked files as another user keeps that user, who may not look into the source's folder.
            std::error_code unseen;
            if (path == folder && std::filesystem::exists(source, unseen)) flushedWhileSourceStood = true;
            return FileSystem::syncFolder(path);
        }
        int unlink(const std::string& path) override {
            std::lock_guard lock(mutex);
            return path == source && readOnlySource ? EROFS : FileSystem::unlink(path);
        }
        void follow(const std::string& path, bool readOnly) {
            std::lock_guard lock(mutex);
            source = path;
            readOnlySource = readOnly;
            flushedWhileSourceStood = false;
        }
        std::mutex mutex;
        std::string folder, source;
        bool readOnlySource = false;
        // Set once the folder is flushed while the source is still there; a worker may flush too.
        std::atomic<bool> flushedWhileSourceStood{false};
    };
    // Static: a worker may still flush a folder through it after the test.
    static Recording recording;
    recording.folder = folder;
    ns::FileSystem::setCurrent(&recording);
    const auto files = ns::FileManager::defaultManager();
    struct Case {
        std::string name;
        bool readOnlySource;
        std::function<std::pair<std::string, ns::Result<void>>(const std::string& destination)> move;  // the source, and the move's answer
    };
    const std::vector<Case> cases = {
        {"a file moved", false, [&](const std::string& destination) {
             std::ofstream(away + "/note") << "whole";
             return std::pair(away + "/note", files->moveItemAtPath(away + "/note", destination));
         }},
        {"a file moved off a read-only disk", true, [&](const std::string& destination) {
             std::ofstream(away + "/note") << "whole";
             return std::pair(away + "/note", files->moveItemAtPath(away + "/note", destination));
         }},
        {"a download kept", false, [&](const std::string& destination) {
             auto download = TemporaryFile::make(away, "note", std::nullopt, destination);
             EXPECT_TRUE(download.ok() && download->append(bytes("whole")).ok());
             recording.follow(download->currentPath(), false);
             return std::pair(download->currentPath(), files->keepTemporaryFileAtPath(*download, destination));
         }},
    };
    for (const auto& c : cases) {
        const std::string destination = folder + "/note";
        recording.follow(away + "/note", c.readOnlySource);
        ::testing::internal::CaptureStderr();
        const auto [source, moved] = c.move(destination);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(moved.ok()) << c.name;
        EXPECT_EQ(files->contentsAtPath(destination), bytes("whole")) << c.name;
        EXPECT_TRUE(recording.flushedWhileSourceStood) << c.name << ": the folder was flushed only after the source went";
        EXPECT_EQ(std::filesystem::exists(source), c.readOnlySource) << c.name;
        EXPECT_EQ(said.find("stays where it was") != std::string::npos, c.readOnlySource) << c.name << ": " << said;
        EXPECT_EQ(allEntries(folder), std::vector<std::string>{"note"}) << c.name << ": no temporary file left beside";
        std::filesystem::remove(destination);
        std::filesystem::remove(source);
    }
    ns::FileSystem::setCurrent(nullptr);
    std::filesystem::remove_all(away);
}

TEST_F(FileSystemAcrossTest, AFileMovesToAnotherFileSystemThroughACopyBesideTheDestination) {
    const std::string away = awayFolder();
    if (away.empty()) GTEST_SKIP() << "no writable /dev/shm on another file system than " << home;
    const auto files = ns::FileManager::defaultManager();
    const std::string folder = path("Library/Caches");
    std::filesystem::create_directories(folder);

    // A download made away, kept in the home.
    auto download = TemporaryFile::make(away, "issue.pdf", std::nullopt, folder + "/issue.pdf");
    ASSERT_TRUE(download.ok());
    ASSERT_TRUE(download->append(bytes("%PDF whole")).ok());
    const std::string downloadPath = download->currentPath();
    ASSERT_TRUE(files->keepTemporaryFileAtPath(*download, folder + "/issue.pdf").ok());
    EXPECT_EQ(files->contentsAtPath(folder + "/issue.pdf"), bytes("%PDF whole"));
    EXPECT_FALSE(std::filesystem::exists(downloadPath));

    // A file moved in, keeping its mode; onto a taken name it stays where it was.
    std::ofstream(away + "/note") << "moved";
    ASSERT_EQ(::chmod((away + "/note").c_str(), 0640), 0);
    ASSERT_TRUE(files->moveItemAtPath(away + "/note", folder + "/note").ok());
    EXPECT_EQ(files->contentsAtPath(folder + "/note"), bytes("moved"));
    EXPECT_FALSE(std::filesystem::exists(away + "/note"));
    struct stat moved {};
    ASSERT_EQ(::stat((folder + "/note").c_str(), &moved), 0);
    EXPECT_EQ(moved.st_mode & 0777, 0640u);
    std::ofstream(away + "/second") << "second";
    const auto taken = files->moveItemAtPath(away + "/second", folder + "/note");
    ASSERT_FALSE(taken.ok());
    EXPECT_EQ(taken.error().code(), ns::kFileWriteFileExistsError);
    EXPECT_EQ(files->contentsAtPath(away + "/second"), bytes("second"));
    EXPECT_EQ(files->contentsAtPath(folder + "/note"), bytes("moved"));
    EXPECT_EQ(allEntries(folder), (std::vector<std::string>{"issue.pdf", "note"})) << "no temporary file left beside";
    std::filesystem::remove_all(away);
}

// A copy across file systems had the file's mode in the writer's default group: a 0640 file of
// group G arrived 0640 in a group whose members could then read it. Now it keeps its group where
// the writer may give it, and where it may not, no group bits and others' at most the group's.
TEST_F(FileSystemAcrossTest, AFileMovedToAnotherFileSystemKeepsItsGroupOrOpensToNoOneNew) {
    const std::string away = awayFolder();
    if (away.empty()) GTEST_SKIP() << "no writable /dev/shm on another file system than " << home;
    if (::geteuid() != 0) GTEST_SKIP() << "needs the tests to run as root, to give a file any group";
    // Static: a worker may still flush a folder through it after the test.
    static class GroupNotOwn : public ns::FileSystem {
        int changeOwner(int, uid_t, gid_t) override { return EPERM; }
    } groupNotOwn;
    const std::string folder = path("Library/Caches");
    std::filesystem::create_directories(folder);
    struct stat own {};
    ASSERT_EQ(::stat(folder.c_str(), &own), 0);
    const gid_t group = own.st_gid + 4321;
    struct Case {
        std::string name;
        ns::FileSystem* fileSystem;
        mode_t mode;
        gid_t group;
    };
    for (const Case& c : std::vector<Case>{{"group given", nullptr, 0640, group}, {"group refused", &groupNotOwn, 0600, own.st_gid}}) {
        const std::string source = away + "/note";
        std::ofstream(source) << "moved";
        ASSERT_EQ(::chown(source.c_str(), static_cast<uid_t>(-1), group), 0);
        ASSERT_EQ(::chmod(source.c_str(), 0640), 0);
        ns::FileSystem::setCurrent(c.fileSystem);
        const auto moved = ns::FileManager::defaultManager()->moveItemAtPath(source, folder + "/note");
        ns::FileSystem::setCurrent(nullptr);
        ASSERT_TRUE(moved.ok()) << c.name;
        struct stat arrived {};
        ASSERT_EQ(::stat((folder + "/note").c_str(), &arrived), 0);
        EXPECT_EQ(arrived.st_mode & 0777, c.mode) << c.name;
        EXPECT_EQ(arrived.st_gid, c.group) << c.name;
        std::filesystem::remove(folder + "/note");
    }
    std::filesystem::remove_all(away);
}

}  // namespace
}  // namespace file_system_tests
