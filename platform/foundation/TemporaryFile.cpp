#include "platform/foundation/TemporaryFile.h"

#include <fcntl.h>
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

// Makes the rename durable; a failure here does not undo a write that already replaced the file.
void syncDirectory(const std::string& directory) { (void)FileSystem::current().syncFolder(directory); }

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

std::string_view markOf(std::string_view name) {
    for (std::string_view mark : {std::string_view(TemporaryFile::kMark), std::string_view(TemporaryFile::kReadyMark)}) {
        if (name.ends_with(mark)) return mark;
    }
    return {};
}

// The name a temporary file named `name` (".NAME.XXXXXX" and a mark) is written for: NAME.
std::string nameWrittenBy(std::string_view name) {
    name.remove_suffix(markOf(name).size() + 1 + kSuffixLength);
    name.remove_prefix(1);
    return std::string(name);
}

// The temporary files this process holds (device and inode), from their making to their end. A
// sweep of the process looks each file up under `mutex`, which it holds to the file's end, and
// never opens one held: where locks are emulated by byte-range locks they belong to the process,
// so the sweep's lock would be granted, and its close would drop the writer's.
struct HeldFiles {
    std::mutex mutex;
    std::set<std::pair<dev_t, ino_t>> files;
};

HeldFiles& heldFiles() {
    // Never destroyed: a temporary file may end while the program exits.
    static auto* held = new HeldFiles();
    return *held;
}

std::pair<dev_t, ino_t> identityOf(const struct stat& st) { return {st.st_dev, st.st_ino}; }

void setHeld(std::pair<dev_t, ino_t> identity, bool held) {
    HeldFiles& all = heldFiles();
    std::lock_guard lock(all.mutex);
    if (held) {
        all.files.insert(identity);
    } else {
        all.files.erase(identity);
    }
}

// Keeps the whole file at `path` (open as `fd`, locked) under `name`: over nothing, never over
// anything another writer puts there meanwhile, or over the empty claim of this user's that a
// writer that had to claim the name made before it died. EEXIST when another file stands there.
int keepUnder(int fd, const std::string& path, const std::string& name) {
    struct stat standing {};
    if (::lstat(name.c_str(), &standing) != 0) return renameWithoutReplacing(path, name);
    if (S_ISREG(standing.st_mode) && standing.st_size == 0 && standing.st_uid == ::geteuid() && !isNamedBy(fd, name)) {
        return FileSystem::current().rename(path, name);
    }
    return EEXIST;
}

// Ends the keep of the file marked ready at `path` (open as `fd`, locked) whose writer died: under
// its name (keepUnder); where another file stands there, under the first of `otherNames` that
// takes it, as its writer would have kept it; else the marked name goes: it is a second name of
// the file there that a link made, or its writer gives it no other name.
bool finishKeep(int fd, const std::string& path, const TemporaryFile::OtherNames& otherNames) {
    const std::string folder = FileManager::folderOfPath(path);
    const std::string name = folder + "/" + nameWrittenBy(fs::path(path).filename().string());
    int error = isNamedBy(fd, name) ? EEXIST : keepUnder(fd, path, name);
    if (error == EEXIST && otherNames && !isNamedBy(fd, name)) {
        for (const std::string& other : otherNames(name)) {
            if ((error = keepUnder(fd, path, other)) != EEXIST) break;
        }
    }
    if (error == EEXIST) error = ::unlink(path.c_str()) == 0 ? 0 : errno;
    syncDirectory(folder);
    return error == 0;
}

// Ends the temporary file at `path` that a write left when its process died: a regular file itself
// (not a link) of this process's user, which no writer holds: none of this process (heldFiles),
// and none of another, by its lock, which is asked for on a descriptor open for writing where the
// file may be written, as an emulated lock needs. The name is looked at again under the lock, so a
// file that a finished write renamed meanwhile is not taken. One marked ready is kept
// (finishKeep), any other removed. Another user's file stays, even in a folder both may write: it
// may be a write of theirs under way that this process could lock (a file system without locks),
// and it is theirs to end.
bool endAbandonedFile(const std::string& path, const TemporaryFile::OtherNames& otherNames) {
    HeldFiles& held = heldFiles();
    std::lock_guard lock(held.mutex);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return false;
    if (held.files.contains(identityOf(st))) return false;
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(path.c_str(), O_RDWR | kFlags);
    if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | kFlags);
    if (fd < 0) return false;
    bool ended = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && !held.files.contains(identityOf(st)) &&
                 FileLock::lock(fd) == 0 && isNamedBy(fd, path);
    if (ended) ended = markOf(path) == TemporaryFile::kReadyMark ? finishKeep(fd, path, otherNames) : ::unlink(path.c_str()) == 0;
    ::close(fd);
    return ended;
}

// Gives the open file `owner` and the permissions' group where this process may, and then their
// mode by modeOfWrittenFile. Answers errno of a failed change the file system supports, else 0.
int givePermissions(int fd, std::optional<uid_t> owner, std::optional<FilePermissions> permissions) {
    if (!permissions) return 0;
    FileSystem& system = FileSystem::current();
    bool groupGiven = true;
    if (owner || permissions->group) {
        struct stat made {};
        const uid_t user = owner.value_or(static_cast<uid_t>(-1));
        const gid_t group = permissions->group.value_or(static_cast<gid_t>(-1));
        if (::fstat(fd, &made) == 0 && ((owner && made.st_uid != *owner) || (permissions->group && made.st_gid != *permissions->group)) &&
            system.changeOwner(fd, user, group) != 0 && owner) {
            (void)system.changeOwner(fd, static_cast<uid_t>(-1), group);
        }
        groupGiven = !permissions->group || (::fstat(fd, &made) == 0 && made.st_gid == *permissions->group);
    }
    const int error = system.changeMode(fd, modeOfWrittenFile(*permissions, groupGiven));
    return isUnsupported(error) ? 0 : error;
}

}  // namespace

Result<TemporaryFile> TemporaryFile::make(const std::string& folder, const std::string& name, std::optional<FilePermissions> permissions,
                                          const std::string& errorPath, std::optional<uid_t> owner) {
    // Made no wider than it will be (the umask may narrow it), and private while its owner and
    // group are given, then given its mode exactly, before any byte.
    const bool givesOwner = permissions && (owner || permissions->group);
    const mode_t creating = !permissions ? 0666 : modeOfWrittenFile(*permissions, true) & (givesOwner ? 0700 : 0777);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string made = (fs::path(folder) / (prefixOf(name) + randomSuffix() + kMark)).string();
        RegularFile file = RegularFile::open(made, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, creating);
        if (!file.isOpen()) {
            if (file.error() == EEXIST || file.standingType() != 0) continue;
            return fileError(writeCode(file.error()), errorPath, file.error(), "Cannot write");
        }
        const int fd = file.descriptor();
        struct stat st {};
        if (::fstat(fd, &st) != 0) return fileError(writeCode(errno), errorPath, errno, "Cannot write");
        // Held from here on for the process's sweeps, then locked for the others' (in that order:
        // a sweep of this process that opened the file before it was registered has ended with it).
        const auto identity = identityOf(st);
        setHeld(identity, true);
        // A sweep may have taken the file between its making and the lock, or hold it now: this
        // file is left to it (or removed here, when still there) and another name is made.
        // Only another holder refuses the lock: a file system without locks is none, and there no
        // sweep can lock the file either, so none takes it.
        if (FileLock::lock(fd) == EWOULDBLOCK || !isNamedBy(fd, made)) {
            unlinkIfNamedBy(fd, made);
            (void)file.close();
            setHeld(identity, false);
            continue;
        }
        TemporaryFile temporary(std::move(made), std::move(file), errorPath, identity);
        if (const int error = givePermissions(fd, owner, permissions); error != 0) return temporary.writeError(error);
        return temporary;
    }
    return fileError(kFileWriteFileExistsError, errorPath, EEXIST, "Cannot write");
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : path_(std::move(other.path_)), file_(std::move(other.file_)), errorPath_(std::move(other.errorPath_)), identity_(other.identity_) {}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
    if (this != &other) {
        discard();
        path_ = std::move(other.path_);
        file_ = std::move(other.file_);
        errorPath_ = std::move(other.errorPath_);
        identity_ = other.identity_;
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

std::optional<Data> TemporaryFile::read(std::uint64_t offset, std::size_t length) const {
    if (!file_.isOpen()) return std::nullopt;
    return file_.read(offset, length);
}

Result<Data> TemporaryFile::contents(std::uint64_t maximumLength) const {
    if (!file_.isOpen()) return fileError(readCode(EBADF), errorPath_, EBADF, "Cannot read");
    auto data = file_.readAtMost(maximumLength + 1);
    if (!data) return fileError(readCode(errno), errorPath_, errno, "Cannot read");
    if (data->size() > maximumLength) return fileError(kFileReadTooLargeError, errorPath_, EFBIG, "Cannot read");
    return std::move(*data);
}

void TemporaryFile::setModificationTime(const timespec& time) {
    const timespec times[2] = {{0, UTIME_OMIT}, time};
    if (file_.isOpen()) ::futimens(file_.descriptor(), times);
}

Result<void> TemporaryFile::flush() {
    if (!file_.isOpen()) return writeError(EBADF);
    const int fd = file_.descriptor();
    // fsync reports what the system could not write back (a network file system too: the kernel
    // gives each open file a write-back error at its next fsync). No second descriptor is opened
    // and closed to ask again: where locks are emulated, that close would drop the file's lock.
    if (::fsync(fd) != 0) return writeError(errno);
    return Result<void>::success();
}

int TemporaryFile::markReadyFor(const std::string& path, std::string& from) {
    const std::string folder = FileManager::folderOfPath(path);
    const std::string name = fs::path(path).filename().string();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string ready = (fs::path(folder) / (prefixOf(name) + randomSuffix() + kReadyMark)).string();
        struct stat st {};
        // Only a plain rename is had here: a free name is looked for first, and six random letters
        // keep another writer from taking the same one meanwhile.
        if (::lstat(ready.c_str(), &st) == 0) continue;
        if (const int error = FileSystem::current().rename(from, ready); error != 0) return error;
        from = path_ = ready;
        // The mark is durable before the name is claimed, so a claim never outlives it.
        syncDirectory(folder);
        return 0;
    }
    return EEXIST;
}

Result<void> TemporaryFile::keep(const std::string& path, Replacing replacing, Durability durability) {
    if (!file_.isOpen()) return writeError(EBADF);
    const bool flushed = durability == Durability::Flushed;
    if (flushed) {
        if (auto made = flush(); !made) return made;
    }
    const int error = replacing == Replacing::Replaces
                          ? FileSystem::current().rename(path_, path)
                          : renameWithoutReplacing(path_, path, [this, &path](std::string& from) { return markReadyFor(path, from); });
    if (error == EXDEV) {
        auto copied = FileManager::copyAcrossFileSystems(file_, path_, path, replacing, durability);
        if (copied) discard();
        return copied;
    }
    if (error != 0) {
        return replacing == Replacing::Replaces ? writeError(error) : fileError(writeCode(error), path, error, "Cannot move to");
    }
    close();
    if (flushed) syncDirectorySoon(FileManager::folderOfPath(path));
    return Result<void>::success();
}

void TemporaryFile::discard() {
    if (!file_.isOpen()) return;
    unlinkIfNamedBy(file_.descriptor(), path_);
    close();
}

void TemporaryFile::close() {
    (void)file_.close();
    setHeld(identity_, false);
}

bool TemporaryFile::isTemporaryFileName(std::string_view name) {
    const std::string_view mark = markOf(name);
    if (mark.empty()) return false;
    name.remove_suffix(mark.size());
    if (name.size() < 3 + kSuffixLength || name.front() != '.') return false;
    const std::string_view suffix = name.substr(name.size() - kSuffixLength);
    const bool random = std::all_of(suffix.begin(), suffix.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
    return random && name[name.size() - kSuffixLength - 1] == '.';
}

std::size_t TemporaryFile::endAbandonedIn(const std::string& folder, std::optional<std::string> name, const OtherNames& otherNames) {
    const std::string prefix = name ? prefixOf(*name) : std::string();
    std::size_t ended = 0;
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder), ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (!isTemporaryFileName(entry)) continue;
        if (name && (entry.size() != prefix.size() + kSuffixLength + markOf(entry).size() || !entry.starts_with(prefix))) continue;
        if (endAbandonedFile(it->path().string(), otherNames)) ++ended;
    }
    return ended;
}

}  // namespace ns
