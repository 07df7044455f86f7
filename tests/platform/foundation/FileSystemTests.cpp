// Keeping a file under a name without replacing one, on a file system with a no-replace rename and
// on one without (exFAT, FUSE: renameat2's RENAME_NOREPLACE gives EINVAL, link(2) EPERM), where
// every kept file used to fail or go through a look at the name followed by a rename; and moves to
// another file system, which copy through a temporary file beside the destination.
#include "platform/foundation/FileSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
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

// A file system whose rename only replaces.
class WithoutNoReplaceRename : public ns::FileSystem {
public:
    int renameNoReplace(const std::string&, const std::string&) override {
        ++asked;
        return EINVAL;
    }
    std::atomic<int> asked{0};
};

class FileSystemTest : public kpltest::TemporaryHomeTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        kpltest::TemporaryHomeTest::SetUp();
        folder = path("Library/Caches");
        std::filesystem::create_directories(folder);
        if (GetParam()) ns::FileSystem::setCurrent(&withoutNoReplace);
    }
    void TearDown() override { ns::FileSystem::setCurrent(nullptr); }

    TemporaryFile temporaryHolding(const std::string& text) {
        auto made = TemporaryFile::make(folder, "issue.pdf", std::nullopt, folder + "/issue.pdf");
        EXPECT_TRUE(made.ok());
        EXPECT_TRUE(made->append(bytes(text)).ok());
        return std::move(*made);
    }
    static void put(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

    std::string folder;
    WithoutNoReplaceRename withoutNoReplace;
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
    EXPECT_EQ(withoutNoReplace.asked > 0, GetParam());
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

INSTANTIATE_TEST_SUITE_P(FileSystems, FileSystemTest, ::testing::Bool(),
                         [](const auto& each) { return each.param ? "WithoutNoReplaceRename" : "WithNoReplaceRename"; });

// A download's temporary file on another file system than its destination (the home's tmp on
// another disk) failed with "Invalid cross-device link"; so did a move. Now both copy into a
// temporary file beside the destination and keep it there, never over a file, and the source goes
// only once the copy stands.
using FileSystemAcrossTest = kpltest::TemporaryHomeTest;

TEST_F(FileSystemAcrossTest, AFileMovesToAnotherFileSystemThroughACopyBesideTheDestination) {
    const std::string other = "/dev/shm";
    struct stat shm {}, own {};
    if (::stat(other.c_str(), &shm) != 0 || ::stat(home.c_str(), &own) != 0 || shm.st_dev == own.st_dev ||
        ::access(other.c_str(), W_OK) != 0) {
        GTEST_SKIP() << "no writable /dev/shm on another file system than " << home;
    }
    std::string pattern = other + "/kpl-across-XXXXXX";
    const std::string away = ::mkdtemp(pattern.data());
    const auto files = ns::FileManager::defaultManager();
    const std::string folder = path("Library/Caches");
    std::filesystem::create_directories(folder);

    // A download made away, kept in the home.
    auto download = TemporaryFile::make(away, "issue.pdf", std::nullopt, folder + "/issue.pdf");
    ASSERT_TRUE(download.ok());
    ASSERT_TRUE(download->append(bytes("%PDF whole")).ok());
    const std::string downloadPath = download->path();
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

}  // namespace
}  // namespace file_system_tests
