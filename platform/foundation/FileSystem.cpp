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

// Claims `to` by making it exclusively, for `from` to be renamed over: an empty file, or an empty
// folder for a folder (a folder may be renamed only over an empty one). Answers the claim's
// descriptor (the file's, or the folder's opened), or -1 with errno.
int claim(const std::string& from, const std::string& to) {
    struct stat source {};
    if (::lstat(from.c_str(), &source) != 0) return -1;
    if (!S_ISDIR(source.st_mode)) return ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (::mkdir(to.c_str(), 0700) != 0) return -1;
    const int fd = ::open(to.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        ::rmdir(to.c_str());
        errno = error;
    }
    return fd;
}

}  // namespace

bool isNamedBy(int fd, const std::string& path) {
    struct stat own {}, named {};
    return ::fstat(fd, &own) == 0 && ::lstat(path.c_str(), &named) == 0 && own.st_dev == named.st_dev && own.st_ino == named.st_ino;
}

int FileSystem::renameNoReplace(const std::string& from, const std::string& to) {
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}

FileSystem& FileSystem::current() {
    static FileSystem system;
    FileSystem* stoodIn = gStoodIn.load();
    return stoodIn ? *stoodIn : system;
}

void FileSystem::setCurrent(FileSystem* fileSystem) { gStoodIn.store(fileSystem); }

int FileSystem::openLockFile(const std::string& path) {
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0666);
    if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | kFlags);
    return fd >= 0 ? fd : -errno;
}

int FileSystem::lockWithoutWaiting(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno; }

int renameWithoutReplacing(const std::string& from, const std::string& to) {
    const int renamed = FileSystem::current().renameNoReplace(from, to);
    if (renamed != EINVAL && renamed != ENOSYS && renamed != EOPNOTSUPP) return renamed;
    // A file system that renames only by replacing: the name is taken first by a create that fails
    // when anything stands there, and what is renamed over it is this writer's own claim.
    const int claimed = claim(from, to);
    if (claimed < 0) return errno;
    int error = ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    if (error != 0 && isNamedBy(claimed, to)) {
        struct stat st {};
        (void)(::fstat(claimed, &st) == 0 && S_ISDIR(st.st_mode) ? ::rmdir(to.c_str()) : ::unlink(to.c_str()));
    }
    ::close(claimed);
    return error;
}

}  // namespace ns
