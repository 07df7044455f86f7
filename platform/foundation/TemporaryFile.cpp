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
#include "platform/foundation/FileLock.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/WorkerPool.h"

namespace fs = std::filesystem;

namespace ns {
namespace {

// "." + name + "." and six letters or digits, then the mark. Before the mark, writes left the same
// name without it, which a person's own files may bear as well (".notes.backup"): those are never
// taken for temporary files.
constexpr std::size_t kSuffixLength = 6;
std::string prefixOf(const std::string& name) { return "." + name + "."; }

// How much of a file a copy to another file system takes at a time.
constexpr std::size_t kCopyPieceLength = 1024 * 1024;

std::string randomSuffix() {
    static constexpr char kCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kCharacters - 2);
    std::string suffix(kSuffixLength, 'x');
    for (char& c : suffix) c = kCharacters[pick(random)];
    return suffix;
}

// Removes the file at `path` that `fd` is open on, when `path` still names it.
void unlinkIfNamedBy(int fd, const std::string& path) {
    if (isNamedBy(fd, path)) ::unlink(path.c_str());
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
// itself (not a link) of this process's user, which no writer holds locked; the name is looked at
// again under the lock, so a file that a finished write renamed meanwhile is not taken. Another
// user's file stays, even in a folder both may write: it may be a write of theirs under way that
// this process could lock (a file system without locks), and it is theirs to remove.
bool removeAbandonedFile(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool removed = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                         ::flock(fd, LOCK_EX | LOCK_NB) == 0 && isNamedBy(fd, path) && ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

// Gives the open file `owner` where this process may, and then `mode`, without group bits when the
// group could not be given. Answers errno of a failed chmod, else 0.
int giveOwnerAndMode(int fd, std::optional<TemporaryFile::Owner> owner, std::optional<mode_t> mode) {
    if (owner) {
        struct stat made {};
        if (::fstat(fd, &made) == 0 && (made.st_uid != owner->user || made.st_gid != owner->group) &&
            ::fchown(fd, owner->user, owner->group) != 0) {
            (void)::fchown(fd, static_cast<uid_t>(-1), owner->group);
        }
        if (mode && (::fstat(fd, &made) != 0 || made.st_gid != owner->group)) *mode &= ~static_cast<mode_t>(070);
    }
    return mode && ::fchmod(fd, *mode & 0777) != 0 ? errno : 0;
}

}  // namespace

Result<TemporaryFile> TemporaryFile::make(const std::string& folder, const std::string& name, std::optional<mode_t> mode,
                                          const std::string& errorPath, std::optional<Owner> owner) {
    // Made no wider than `mode` (the umask may narrow it), and private while its owner is given,
    // then given `mode` exactly, before any byte.
    const mode_t creating = !mode ? 0666 : owner ? (*mode & 0700) : (*mode & 0777);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string made = (fs::path(folder) / (prefixOf(name) + randomSuffix() + kMark)).string();
        RegularFile file = RegularFile::open(made, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, creating);
        if (!file.isOpen()) {
            if (file.error() == EEXIST || file.standingType() != 0) continue;
            return fileError(writeCode(file.error()), errorPath, file.error(), "Cannot write");
        }
        const int fd = file.descriptor();
        // A sweep may have taken the file between its making and the lock, or hold it now: this
        // file is left to it (or removed here, when still there) and another name is made.
        // Only another holder refuses the lock: a file system without locks is none, and there no
        // sweep can lock the file either, so none takes it.
        if (FileLock::lock(fd) == EWOULDBLOCK || !isNamedBy(fd, made)) {
            unlinkIfNamedBy(fd, made);
            continue;
        }
        TemporaryFile temporary(std::move(made), std::move(file), errorPath);
        if (const int error = giveOwnerAndMode(fd, owner, mode); error != 0) return temporary.writeError(error);
        return temporary;
    }
    return fileError(kFileWriteFileExistsError, errorPath, EEXIST, "Cannot write");
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : path_(std::move(other.path_)), file_(std::move(other.file_)), errorPath_(std::move(other.errorPath_)) {}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
    if (this != &other) {
        discard();
        path_ = std::move(other.path_);
        file_ = std::move(other.file_);
        errorPath_ = std::move(other.errorPath_);
    }
    return *this;
}

TemporaryFile::~TemporaryFile() { discard(); }

Error TemporaryFile::writeError(int error) const { return fileError(writeCode(error), errorPath_, error, "Cannot write"); }

Result<void> TemporaryFile::append(const Data& data) {
    if (const int error = file_.write(data); error != 0) return writeError(error);
    return Result<void>::success();
}

Result<void> TemporaryFile::restart() {
    if (!file_.isOpen()) return writeError(EBADF);
    const int fd = file_.descriptor();
    if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) return writeError(errno);
    return Result<void>::success();
}

void TemporaryFile::setModificationTime(const timespec& time) {
    const timespec times[2] = {{0, UTIME_OMIT}, time};
    if (file_.isOpen()) ::futimens(file_.descriptor(), times);
}

Result<void> TemporaryFile::flush() {
    if (!file_.isOpen()) return writeError(EBADF);
    const int fd = file_.descriptor();
    if (::fsync(fd) != 0) return writeError(errno);
    // A close tells what the system could not write after all (on a network file system); the
    // file's own descriptor stays open, with its lock, until its end.
    if (const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0); copy >= 0 && ::close(copy) != 0) return writeError(errno);
    return Result<void>::success();
}

Result<void> TemporaryFile::keep(const std::string& path, Replacing replacing, Durability durability) {
    if (!file_.isOpen()) return writeError(EBADF);
    const bool flushed = durability == Durability::Flushed;
    if (flushed) {
        if (auto made = flush(); !made) return made;
    }
    const int error = replacing == Replacing::Replaces ? (::rename(path_.c_str(), path.c_str()) == 0 ? 0 : errno)
                                                       : renameWithoutReplacing(path_, path);
    if (error == EXDEV) return keepCopy(path, replacing, durability);
    if (error != 0) {
        return replacing == Replacing::Replaces ? writeError(error) : fileError(writeCode(error), path, error, "Cannot move to");
    }
    file_.close();
    if (flushed) syncDirectorySoon(FileManager::folderOfPath(path));
    return Result<void>::success();
}

Result<TemporaryFile> TemporaryFile::copyBeside(const RegularFile& source, const std::string& sourcePath, const std::string& path) {
    struct stat own {};
    if (::fstat(source.descriptor(), &own) != 0) return fileError(readCode(errno), sourcePath, errno, "Cannot read");
    auto copy = make(FileManager::folderOfPath(path), fs::path(path).filename().string(), own.st_mode & 0777, path);
    if (!copy) return copy.error();
    for (std::uint64_t offset = 0;; offset += kCopyPieceLength) {
        const auto piece = source.read(offset, kCopyPieceLength);
        if (!piece) return fileError(readCode(errno), sourcePath, errno, "Cannot read");
        if (piece->empty()) break;
        if (auto appended = copy->append(*piece); !appended) return appended.error();
    }
    copy->setModificationTime(own.st_mtim);
    return copy;
}

Result<void> TemporaryFile::keepCopy(const std::string& path, Replacing replacing, Durability durability) {
    auto copy = copyBeside(file_, path_, path);
    if (!copy) return copy.error();
    if (auto kept = copy->keep(path, replacing, durability); !kept) return kept;
    discard();
    return Result<void>::success();
}

void TemporaryFile::discard() {
    if (!file_.isOpen()) return;
    unlinkIfNamedBy(file_.descriptor(), path_);
    (void)file_.close();
}

Result<void> TemporaryFile::moveAcrossFileSystems(const std::string& source, const std::string& destination) {
    const RegularFile file = RegularFile::open(source, O_RDONLY);
    if (!file.isOpen()) return fileError(readCode(file.error()), source, file.error(), "Cannot move");
    auto copy = copyBeside(file, source, destination);
    if (!copy) return copy.error();
    if (auto kept = copy->keep(destination, Replacing::NeverReplaces); !kept) return kept;
    // The copy stands whole under its name before the source goes.
    if (::unlink(source.c_str()) != 0) return fileError(writeCode(errno), source, errno, "Cannot remove");
    return Result<void>::success();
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
