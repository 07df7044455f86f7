#include "platform/foundation/TemporaryFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>
#include <utility>

#include "platform/foundation/FileErrors.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/WorkerPool.h"

namespace fs = std::filesystem;

namespace ns {
namespace {

// "." + name + "." and six letters or digits, then the mark. Before the mark, writes left the same
// name without it, which a person's own files may bear as well (".notes.backup"): those are never
// taken for temporary files.
constexpr std::size_t kSuffixLength = 6;
std::string prefixOf(const std::string& name) { return "." + name + "."; }

std::string randomSuffix() {
    static constexpr char kCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kCharacters - 2);
    std::string suffix(kSuffixLength, 'x');
    for (char& c : suffix) c = kCharacters[pick(random)];
    return suffix;
}

// Whether the open descriptor is the file that `path` names itself (a link not followed).
bool isNamedBy(int fd, const std::string& path) {
    struct stat own {}, named {};
    return ::fstat(fd, &own) == 0 && ::lstat(path.c_str(), &named) == 0 && own.st_dev == named.st_dev && own.st_ino == named.st_ino;
}

// Removes the file at `path` that `fd` is open on, when `path` still names it.
void unlinkIfNamedBy(int fd, const std::string& path) {
    if (isNamedBy(fd, path)) ::unlink(path.c_str());
}

// Takes the lock without waiting. Answers false when another holds it (a sweep that found the file
// in the instant before this lock, and takes it); a file system without locks is no holder, and
// there no sweep can lock the file either, so none takes it.
bool lockWithoutWaiting(int fd) {
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    return locked == 0 || errno != EWOULDBLOCK;
}

void syncDirectory(const std::string& directory) {
    // Makes the rename durable; a failure here does not undo a write that already replaced the file.
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Flushes the folder on a worker, soon after the rename, so the writer does not wait for it: the
// file itself was flushed before the rename, so until the folder is flushed a power loss leaves the
// old file or the new one, both whole. A folder whose flush is still waiting to start is not queued
// twice: that flush comes after this rename too.
void syncDirectorySoon(const std::string& directory) {
    struct Waiting {
        std::mutex mutex;
        std::set<std::string> folders;
    };
    // Never destroyed: a worker may still flush while the program exits.
    static auto* waiting = new Waiting();
    {
        std::lock_guard lock(waiting->mutex);
        if (!waiting->folders.insert(directory).second) return;
    }
    WorkerPool::shared().submit([directory] {
        {
            std::lock_guard lock(waiting->mutex);
            waiting->folders.erase(directory);
        }
        syncDirectory(directory);
    });
}

// Removes the temporary file at `path` that a write left when its process died: a regular file
// itself (not a link), which no writer holds locked; the name is looked at again under the lock, so
// a file that a finished write renamed meanwhile is not taken.
bool removeAbandonedFile(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool removed = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                         isNamedBy(fd, path) && ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

}  // namespace

Result<TemporaryFile> TemporaryFile::make(const std::string& folder, const std::string& name, std::optional<mode_t> mode,
                                          const std::string& errorPath) {
    // Made no wider than `mode` (the umask may narrow it), then given it exactly, before any byte.
    const mode_t creating = mode ? (*mode & 0777) : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string made = (fs::path(folder) / (prefixOf(name) + randomSuffix() + kMark)).string();
        const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, creating);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return fileError(writeCode(errno), errorPath, errno, "Cannot write");
        }
        // A sweep may have taken the file between its making and the lock, or hold it now: this
        // file is left to it (or removed here, when still there) and another name is made.
        if (!lockWithoutWaiting(fd) || !isNamedBy(fd, made)) {
            unlinkIfNamedBy(fd, made);
            ::close(fd);
            continue;
        }
        TemporaryFile temporary(std::move(made), fd);
        if (mode && ::fchmod(fd, *mode & 0777) != 0) return fileError(writeCode(errno), errorPath, errno, "Cannot write");
        return temporary;
    }
    return fileError(kFileWriteFileExistsError, errorPath, EEXIST, "Cannot write");
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)), flushed_(other.flushed_) {}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
    if (this != &other) {
        remove();
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
        flushed_ = other.flushed_;
    }
    return *this;
}

TemporaryFile::~TemporaryFile() { remove(); }

void TemporaryFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

int TemporaryFile::append(const Data& data) {
    if (fd_ < 0) return EBADF;
    flushed_ = false;
    return writeAll(fd_, data.data(), data.size()) ? 0 : errno;
}

int TemporaryFile::empty() {
    if (fd_ < 0) return EBADF;
    flushed_ = false;
    return ::ftruncate(fd_, 0) == 0 && ::lseek(fd_, 0, SEEK_SET) == 0 ? 0 : errno;
}

int TemporaryFile::flush() {
    if (fd_ < 0) return EBADF;
    if (::fsync(fd_) != 0) return errno;
    // A close tells what the system could not write after all (on a network file system); the
    // file's own descriptor stays open, with its lock, until its end.
    if (const int copy = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0); copy >= 0 && ::close(copy) != 0) return errno;
    flushed_ = true;
    return 0;
}

int TemporaryFile::keepAs(const std::string& path, Replacing replacing) {
    if (fd_ < 0) return EBADF;
    int renamed = 0;
    if (replacing == Replacing::Replaces) {
        renamed = ::rename(path_.c_str(), path.c_str());
    } else {
        renamed = ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
        if (renamed != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system that renames only by replacing: the file gets its name as a second link,
            // never over anything, and the temporary name goes.
            renamed = ::link(path_.c_str(), path.c_str());
            if (renamed == 0) ::unlink(path_.c_str());
        }
    }
    if (renamed != 0) return errno;
    close();
    if (flushed_) syncDirectorySoon(FileManager::folderOfPath(path));
    return 0;
}

void TemporaryFile::remove() {
    if (fd_ < 0) return;
    unlinkIfNamedBy(fd_, path_);
    close();
}

bool TemporaryFile::isTemporaryFileName(std::string_view name) {
    const std::string_view mark = kMark;
    if (!name.ends_with(mark)) return false;
    name.remove_suffix(mark.size());
    if (name.size() < 3 + kSuffixLength || name.front() != '.') return false;
    const std::string_view suffix = name.substr(name.size() - kSuffixLength);
    const bool random = std::all_of(suffix.begin(), suffix.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
    return random && name[name.size() - kSuffixLength - 1] == '.';
}

std::size_t TemporaryFile::removeAbandonedIn(const std::string& folder, std::optional<std::string> name) {
    const std::string prefix = name ? prefixOf(*name) : std::string();
    const std::size_t length = prefix.size() + kSuffixLength + std::string_view(kMark).size();
    std::size_t removed = 0;
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder), ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (name && (entry.size() != length || !entry.starts_with(prefix))) continue;
        if (isTemporaryFileName(entry) && removeAbandonedFile(it->path().string())) ++removed;
    }
    return removed;
}

}  // namespace ns
