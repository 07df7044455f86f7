#include "platform/foundation/FileSystem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace ns {
namespace {

std::atomic<FileSystem*> gStoodIn{nullptr};

int errorOf(int answer) { return answer == 0 ? 0 : errno; }

// Claims `to` by making it exclusively, for `from` to be renamed over: an empty file, or an empty
// folder for a folder (a folder may be renamed only over an empty one). Answers the claim's
// descriptor (the file's, or the folder's opened), or minus errno.
int claim(FileSystem& system, bool folder, const std::string& to) {
    if (!folder) return system.createExclusively(to, 0600);
    if (const int error = system.makeFolder(to, 0700); error != 0) return -error;
    const int fd = ::open(to.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        ::rmdir(to.c_str());
        return -error;
    }
    return fd;
}

}  // namespace

bool isNamedBy(int fd, const std::string& path) {
    struct stat own {}, named {};
    return ::fstat(fd, &own) == 0 && ::lstat(path.c_str(), &named) == 0 && own.st_dev == named.st_dev && own.st_ino == named.st_ino;
}

bool isUnsupported(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EPERM; }

int FileSystem::renameNoReplace(const std::string& from, const std::string& to) {
    return errorOf(::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE));
}

int FileSystem::rename(const std::string& from, const std::string& to) { return errorOf(::rename(from.c_str(), to.c_str())); }

int FileSystem::link(const std::string& from, const std::string& to) { return errorOf(::link(from.c_str(), to.c_str())); }

int FileSystem::unlink(const std::string& path) { return errorOf(::unlink(path.c_str())); }

int FileSystem::createExclusively(const std::string& path, mode_t mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    return fd >= 0 ? fd : -errno;
}

int FileSystem::makeFolder(const std::string& path, mode_t mode) { return errorOf(::mkdir(path.c_str(), mode)); }

int FileSystem::changeMode(int fd, mode_t mode) { return errorOf(::fchmod(fd, mode)); }

int FileSystem::changeOwner(int fd, uid_t user, gid_t group) { return errorOf(::fchown(fd, user, group)); }

int FileSystem::syncFolder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = errorOf(::fsync(fd));
    ::close(fd);
    return error;
}

FileSystem& FileSystem::current() {
    static FileSystem system;
    FileSystem* stoodIn = gStoodIn.load();
    return stoodIn ? *stoodIn : system;
}

void FileSystem::setCurrent(FileSystem* fileSystem) { gStoodIn.store(fileSystem); }

int FileSystem::openLockFile(const std::string& path, const std::optional<FilePermissions>& permissions, bool mayHoldReadOnly) {
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    std::optional<FilePermissions> given = permissions;
    if (given) given->ownerReadsAndWrites = true;
    // Made private while its group is given: a lock file made wider than the file for a moment
    // could be opened then and held for good.
    const mode_t creating = !given ? 0666 : modeOfWrittenFile(*given, true) & (given->group ? 0700 : 0777);
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, creating);
    if (fd < 0) {
        if (errno == EACCES && mayHoldReadOnly) fd = ::open(path.c_str(), O_RDONLY | kFlags);
        return fd >= 0 ? fd : -errno;
    }
    struct stat st {};
    if (given && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid()) {
        // Its owner gives it the file's group and mode, narrowing one an older run left wider.
        if (given->group && st.st_gid != *given->group) (void)changeOwner(fd, static_cast<uid_t>(-1), *given->group);
        const bool groupGiven = !given->group || (::fstat(fd, &st) == 0 && st.st_gid == *given->group);
        if (const mode_t mode = modeOfWrittenFile(*given, groupGiven); (st.st_mode & 0777) != mode) (void)changeMode(fd, mode);
    }
    return fd;
}

int FileSystem::lockWithoutWaiting(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno; }

int renameWithoutReplacing(const std::string& source, const std::string& to, const std::function<int(std::string& from)>& beforeClaim) {
    FileSystem& system = FileSystem::current();
    const int renamed = system.renameNoReplace(source, to);
    if (!isUnsupported(renamed)) return renamed;
    struct stat st {};
    if (::lstat(source.c_str(), &st) != 0) return errno;
    const bool folder = S_ISDIR(st.st_mode);
    if (!folder) {
        // A second name of the file, then the first one dropped: a crash between leaves both.
        const int linked = system.link(source, to);
        if (linked == 0) {
            (void)system.unlink(source);
            return 0;
        }
        if (!isUnsupported(linked)) return linked;
    }
    // A file system that renames only by replacing: the name is taken first by a create that fails
    // when anything stands there, and what is renamed over it is this writer's own claim.
    std::string from = source;
    if (beforeClaim) {
        if (const int error = beforeClaim(from); error != 0) return error;
    }
    const int claimed = claim(system, folder, to);
    if (claimed < 0) return -claimed;
    const int error = system.rename(from, to);
    if (error != 0 && isNamedBy(claimed, to)) (void)(folder ? ::rmdir(to.c_str()) : ::unlink(to.c_str()));
    ::close(claimed);
    return error;
}

}  // namespace ns
