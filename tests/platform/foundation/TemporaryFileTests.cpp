#include "platform/foundation/TemporaryFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/foundation/FileManager.h"
#include "tests/platform/foundation/StoodInLocks.h"
#include "tests/platform/foundation/TemporaryHomeFixture.h"

namespace temporary_file_tests {
namespace {

using kpltest::bytes;
using ns::TemporaryFile;

class TemporaryFileTest : public kpltest::TemporaryHomeTest {
protected:
    void SetUp() override {
        kpltest::TemporaryHomeTest::SetUp();
        folder = path("Library/Preferences");
        std::filesystem::create_directories(folder);
    }
    static mode_t modeOf(const std::string& path) {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }
    static void put(const std::string& path, const std::string& text, mode_t mode) {
        std::ofstream(path) << text;
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    }
    // The modes of the temporary files in the folder at the moment the write fault is asked, once
    // the bytes' file is made and before they are written; by path.
    std::map<std::string, mode_t> modesWhileWriting(const std::function<void()>& write) {
        std::map<std::string, mode_t> modes;
        files->setWriteFault([&](const std::string&) -> std::optional<ns::Error> {
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                if (TemporaryFile::isTemporaryFileName(name)) modes[name] = modeOf(entry.path().string());
            }
            return std::nullopt;
        });
        write();
        files->setWriteFault(nullptr);
        return modes;
    }

    std::string folder;
    std::shared_ptr<ns::FileManager> files = ns::FileManager::defaultManager();
};

// A private file's new bytes were first written at the umask's mode (0644) and made private only
// after: another user who opened the temporary file meanwhile kept reading it. Now the temporary
// file has the file's mode before its first byte, and a file given its mode has it the same way.
TEST_F(TemporaryFileTest, ATemporaryFileIsNeverMoreReadableThanTheFile) {
    const mode_t umask = ::umask(022);
    const std::string file = folder + "/settings.plist";
    put(file, "old", 0600);
    const auto replacing = modesWhileWriting([&] { ASSERT_TRUE(files->writeAtomically(file, bytes("new")).ok()); });
    const std::string copy = folder + "/settings.plist.copy";
    const auto given = modesWhileWriting([&] { ASSERT_TRUE(files->writeAtomically(copy, bytes("new"), ns::FileManager::Durability::Unflushed, 0600).ok()); });
    const auto fresh = modesWhileWriting([&] { ASSERT_TRUE(files->writeAtomically(folder + "/fresh", bytes("new")).ok()); });
    ::umask(umask);

    for (const auto* modes : {&replacing, &given}) {
        ASSERT_EQ(modes->size(), 1u);
        EXPECT_EQ(modes->begin()->second, 0600u) << modes->begin()->first;
    }
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(copy), 0600u);
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh.begin()->second, 0644u) << "a new file has the mode open(2) gives it";
    EXPECT_EQ(modeOf(folder + "/fresh"), 0644u);
}

// The end of a temporary file is said once: kept under its name, or removed, by `remove` or when
// it goes; a name taken by another writer is never replaced and leaves the file the writer's own.
TEST_F(TemporaryFileTest, ATemporaryFileIsKeptUnderItsNameOrRemoved) {
    const std::string issue = folder + "/issue.pdf";
    const auto make = [&] {
        auto made = TemporaryFile::make(folder, "issue.pdf", std::nullopt, issue);
        EXPECT_TRUE(made.ok());
        return std::move(*made);
    };
    std::string gone;
    {
        TemporaryFile dropped = make();
        gone = dropped.currentPath();
        EXPECT_TRUE(std::filesystem::exists(gone));
    }
    EXPECT_FALSE(std::filesystem::exists(gone)) << "removed when it goes";

    TemporaryFile discarded = make();
    gone = discarded.currentPath();
    discarded.discard();
    EXPECT_FALSE(std::filesystem::exists(gone));

    put(issue, "another run's", 0644);
    TemporaryFile second = make();
    EXPECT_TRUE(second.append(bytes("mine")).ok());
    const auto taken = second.keep(issue, TemporaryFile::Replacing::NeverReplaces);
    ASSERT_FALSE(taken.ok());
    EXPECT_EQ(taken.error().code(), ns::kFileWriteFileExistsError);
    EXPECT_EQ(taken.error().localizedDescription(), "Cannot move to \"" + issue + "\": " + std::strerror(EEXIST));
    EXPECT_EQ(files->contentsAtPath(issue), bytes("another run's"));
    EXPECT_EQ(files->contentsAtPath(second.currentPath()), bytes("mine")) << "still the writer's";
    std::filesystem::remove(issue);
    const std::string temporary = second.currentPath();
    EXPECT_TRUE(second.keep(issue, TemporaryFile::Replacing::NeverReplaces).ok());
    { TemporaryFile moved = std::move(second); }
    EXPECT_EQ(files->contentsAtPath(issue), bytes("mine")) << "a kept file stays when its object goes";
    EXPECT_FALSE(std::filesystem::exists(temporary));

    // Started again (an answer that starts over), it holds only what follows.
    TemporaryFile restarted = make();
    EXPECT_TRUE(restarted.append(bytes("first answer")).ok());
    EXPECT_TRUE(restarted.restart().ok());
    EXPECT_TRUE(restarted.append(bytes("second")).ok());
    EXPECT_TRUE(restarted.keep(issue, TemporaryFile::Replacing::Replaces).ok());
    EXPECT_EQ(files->contentsAtPath(issue), bytes("second"));
    EXPECT_FALSE(restarted.append(bytes("more")).ok()) << "a kept file takes no more bytes";
}

// Where flock is emulated by byte-range locks (NFS, CIFS: the lock needs a descriptor open for
// writing and belongs to the process) the sweep asked for the lock of a leftover it had opened for
// reading, which was refused: nothing a dead run left was ever ended, neither a download cut short
// nor a whole file whose keep a crash cut short after its claim. Opened for writing, a leftover's
// lock is had; but so would be that of a write of the sweep's own process under way, which is
// skipped unopened. The writer reads its bytes back through its own descriptor.
TEST_F(TemporaryFileTest, WhereLocksAreEmulatedTheSweepEndsADeadRunsLeftoversAndNoWriteOfItsProcess) {
    kpltest::StoodInLocks nfs;
    nfs.ownedByTheProcess = true;
    const std::string mail = folder + "/20130501-100000-1.eml";
    put(folder + "/.issue.pdf.Ab12Cd" + TemporaryFile::kMark, "half an issue", 0644);
    put(folder + "/.20130501-100000-1.eml.Ef34Gh" + TemporaryFile::kReadyMark, "a whole message\n", 0644);
    put(mail, "", 0644);
    auto held = TemporaryFile::make(folder, "state", std::nullopt, folder + "/state");
    ASSERT_TRUE(held.ok());
    ASSERT_TRUE(held->append(bytes("a write under way")).ok());
    const std::string heldName = std::filesystem::path(held->currentPath()).filename().string();

    EXPECT_EQ(files->endAbandonedTemporaryFilesInFolder(folder), 2u);
    EXPECT_EQ(files->endAbandonedTemporaryFilesOfPath(folder + "/state"), 0u);
    EXPECT_EQ(files->contentsAtPath(mail), bytes("a whole message\n"));
    EXPECT_EQ(allEntries(folder), (std::vector<std::string>{heldName, "20130501-100000-1.eml"}));
    EXPECT_EQ(held->read(2, 5), bytes("write"));
    EXPECT_EQ(held->contents(100).value(), bytes("a write under way"));
    EXPECT_EQ(held->contents(5).error().code(), ns::kFileReadTooLargeError);
    EXPECT_TRUE(held->keep(folder + "/state", TemporaryFile::Replacing::Replaces).ok());
    EXPECT_EQ(files->contentsAtPath(folder + "/state"), bytes("a write under way"));
}

}  // namespace
}  // namespace temporary_file_tests
