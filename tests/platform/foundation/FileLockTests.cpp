// The lock that runs of the program take in turn, on its own lock file, and the one routine that asks
// for a lock: as the system gives it, as NFS and CIFS emulate it (an exclusive lock only of a
// descriptor open for writing), held by another run, and where none can be had.
#include "platform/foundation/FileLock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <optional>
#include <thread>

#include "platform/foundation/TemporaryFile.h"
#include "testing/UnprivilegedUser.h"
#include "tests/platform/foundation/StoodInLocks.h"
#include "tests/platform/foundation/TemporaryHomeFixture.h"

namespace file_lock_tests {
namespace {

using ns::FileLock;
using namespace std::chrono_literals;

class FileLockTest : public kpltest::TemporaryHomeTest {
protected:
    std::string lockFile() const { return path("settings.lock"); }
    // Another run's hold of the lock file: a descriptor of its own, locked.
    int holdElsewhere() const {
        const int fd = ::open(lockFile().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0) << std::strerror(errno);
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << std::strerror(errno);
        return fd;
    }
};

// The lock is taken on its own file, opened for writing, so that NFS's emulation gives it too; the
// file is made once and stays, and another run's hold is waited for until it lets go.
TEST_F(FileLockTest, TheLockOfItsOwnFileIsTakenInTurnAlsoWhereOnlyAWritableDescriptorCanBeLocked) {
    for (const bool emulated : {false, true}) {
        SCOPED_TRACE(emulated ? "locks as NFS emulates them" : "the system's locks");
        std::optional<kpltest::StoodInLocks> nfs;
        if (emulated) nfs.emplace();
        {
            const FileLock lock = FileLock::take(lockFile(), 0ms);
            EXPECT_TRUE(lock.isHeld()) << std::strerror(lock.error());
            std::thread([&] { EXPECT_EQ(FileLock::take(lockFile(), 0ms).error(), EWOULDBLOCK); }).join();
        }
        EXPECT_TRUE(std::filesystem::is_regular_file(lockFile())) << "let go, the lock file stays";

        int held = holdElsewhere();
        EXPECT_EQ(FileLock::take(lockFile(), 0ms).error(), EWOULDBLOCK);
        int waited = 0;
        const FileLock lock = FileLock::take(lockFile(), 1min, [&] {
            ++waited;
            ::close(held);
        });
        EXPECT_TRUE(lock.isHeld()) << std::strerror(lock.error());
        EXPECT_EQ(waited, 1);
    }
}

// A lock held elsewhere for longer than the limit is given up on after the limit, not before.
// Two users may share a home: one's lock file, which the other may only read, is still locked by
// the other (a local file system locks a descriptor open for reading), rather than refused.
TEST_F(FileLockTest, AnotherUsersLockFileThatMayOnlyBeReadIsLockedAsWell) {
    if (!testing::unprivilegedRunsAsAnotherUser()) GTEST_SKIP() << "needs the tests to run as root, to stand in another user";
    // Made by the other user (root, outside the folder handed over below), readable by all.
    const std::string othersLockFile = home + ".lock";
    const int othersFd = ::open(othersLockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(othersFd, 0) << std::strerror(errno);
    ASSERT_EQ(::fchmod(othersFd, 0644), 0);
    {
        testing::UnprivilegedFileChecks asAPerson(home);
        const FileLock lock = FileLock::take(othersLockFile, 0ms);
        EXPECT_TRUE(lock.isHeld()) << std::strerror(lock.error());
        EXPECT_NE(::flock(othersFd, LOCK_EX | LOCK_NB), 0) << "held by the first";
    }
    EXPECT_EQ(::flock(othersFd, LOCK_EX | LOCK_NB), 0) << "let go";
    ::close(othersFd);
    ::unlink(othersLockFile.c_str());
}

// A lock file was made 0666 less the umask whatever the file it guards, and opened for reading by
// anyone who could not write it, which a local file system locks too: a user the settings keep out
// could hold their lock, and every save of their owner waited and failed. Now its owner gives it
// the guarded file's permissions, one left wider too; a user that file's group may write opens it
// for writing, and only a user who may write the guarded file takes a lock file it may only read.
TEST_F(FileLockTest, OnlyWhoMayWriteTheGuardedFileHoldsItsLockFile) {
    if (!testing::unprivilegedRunsAsAnotherUser()) GTEST_SKIP() << "needs the tests to run as root, to stand in another user";
    // Outside the folder handed over to the other user below.
    const std::string folder = home + ".shared";
    std::filesystem::create_directories(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    struct Case {
        std::string name;
        mode_t guardedMode;
        gid_t guardedGroup;
        bool othersMayWrite;  // what the other user is told of the guarded file
        mode_t lockMode;      // what the owner's take leaves
        bool othersHold;
    };
    const std::vector<Case> cases = {
        {"private", 0600, 0, false, 0600, false},
        {"the other's group may write", 0660, testing::kUnprivilegedGroup, true, 0660, true},
        {"readable by all, written by the owner only", 0644, 0, false, 0644, false},
        {"readable by all, the other may write it all the same", 0644, 0, true, 0644, true},
    };
    for (const Case& c : cases) {
        const std::string lock = folder + "/" + std::to_string(&c - cases.data()) + ".lock";
        // Left wider by an older run, then taken by its owner.
        const int older = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        ASSERT_GE(older, 0) << c.name;
        ASSERT_EQ(::fchmod(older, 0666), 0);
        ::close(older);
        {
            const FileLock owners = FileLock::take(lock, 0ms, nullptr, ns::LockedFile{ns::FilePermissions(c.guardedMode, c.guardedGroup), true});
            ASSERT_TRUE(owners.isHeld()) << c.name << ": " << std::strerror(owners.error());
        }
        struct stat st {};
        ASSERT_EQ(::stat(lock.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.lockMode) << c.name;
        EXPECT_EQ(st.st_gid, c.guardedGroup) << c.name;
        testing::UnprivilegedFileChecks asAnotherUser(home);
        const FileLock others = FileLock::take(lock, 0ms, nullptr, ns::LockedFile{std::nullopt, c.othersMayWrite});
        EXPECT_EQ(others.isHeld(), c.othersHold) << c.name << ": " << std::strerror(others.error());
    }
    std::filesystem::remove_all(folder);
}

TEST_F(FileLockTest, ALockHeldPastTheLimitIsGivenUpOnAfterIt) {
    const int held = holdElsewhere();
    int waited = 0;
    const auto start = std::chrono::steady_clock::now();
    const FileLock lock = FileLock::take(lockFile(), 30ms, [&] { ++waited; });
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
    EXPECT_EQ(lock.error(), EWOULDBLOCK);
    EXPECT_EQ(waited, 1);
    ::close(held);
}

// Where no lock can be had for another reason than another's hold, the answer says why at once,
// without waiting; a temporary file, which no other holder takes then either, is made all the same.
TEST_F(FileLockTest, WhereNoLockCanBeHadTheReasonComesAtOnce) {
    for (const int refusal : {EBADF, ENOLCK, EINVAL, EOPNOTSUPP}) {
        SCOPED_TRACE(std::strerror(refusal));
        kpltest::StoodInLocks locks;
        locks.refusal = refusal;
        int waited = 0;
        const FileLock lock = FileLock::take(lockFile(), 1min, [&] { ++waited; });
        EXPECT_FALSE(lock.isHeld());
        EXPECT_EQ(lock.error(), refusal);
        EXPECT_EQ(waited, 0);
        auto temporary = ns::TemporaryFile::make(path(""), "issue.pdf", std::nullopt, path("issue.pdf"));
        EXPECT_TRUE(temporary.ok());
    }
    // A folder where the lock file belongs: no lock either, and the folder stays.
    std::filesystem::remove(lockFile());
    std::filesystem::create_directory(lockFile());
    EXPECT_EQ(FileLock::take(lockFile(), 0ms).error(), EISDIR);
    EXPECT_TRUE(std::filesystem::is_directory(lockFile()));
}

// NFS's emulated locks belong to the process, so two threads would both hold one, and either's
// close would drop the other's: threads of a process take turns at a lock file first.
TEST_F(FileLockTest, ThreadsOfOneProcessTakeTurnsEvenWhereTheProcessHoldsTheLocks) {
    kpltest::StoodInLocks processWide;
    processWide.ownedByTheProcess = true;
    std::optional<FileLock> first(FileLock::take(lockFile(), 0ms));
    ASSERT_TRUE(first->isHeld());
    std::thread([&] { EXPECT_EQ(FileLock::take(lockFile(), 0ms).error(), EWOULDBLOCK); }).join();
    // The first lets go (on its own thread, which holds its turn) once the second waits.
    std::promise<void> waiting;
    std::thread second([&] {
        const FileLock lock = FileLock::take(lockFile(), 1min, [&] { waiting.set_value(); });
        EXPECT_TRUE(lock.isHeld()) << std::strerror(lock.error());
    });
    EXPECT_EQ(waiting.get_future().wait_for(1min), std::future_status::ready);
    first.reset();
    second.join();
}

}  // namespace
}  // namespace file_lock_tests
