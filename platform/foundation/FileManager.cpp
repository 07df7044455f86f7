#include "platform/foundation/FileManager.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>
#include <system_error>

#include "platform/foundation/HeldTemporaryFile.h"
#include "platform/foundation/RegularFile.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/WorkerPool.h"

namespace fs = std::filesystem;

namespace ns {
namespace {

SharedInstance<FileManager> gDefaultManager;

std::mutex gHomeMutex;
std::string gHome;  // empty: the default

// Held while a folder of the home is looked at and made (createHomeDirectoryAtPath).
std::mutex gFolderMakingMutex;

std::string defaultHome() {
    if (const char* kplHome = std::getenv("KPL_HOME"); kplHome && *kplHome) return kplHome;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/kpl";
    std::error_code ec;
    const fs::path temporary = fs::temp_directory_path(ec);
    return ((ec ? fs::path("/tmp") : temporary) / "kpl-home").string();
}

Error fileError(std::int64_t code, const std::string& path, int posixError, std::string_view what) {
    Value::Dictionary info;
    std::string text = std::string(what) + " \"" + path + "\"";
    if (posixError != 0) text += ": " + std::string(std::strerror(posixError));
    info[kLocalizedDescriptionKey] = Value(std::move(text));
    info[kFilePathErrorKey] = Value(path);
    if (posixError != 0) info["NSPOSIXErrorCode"] = Value(posixError);
    return Error(kCocoaErrorDomain, code, std::move(info));
}

// A write refused because something other than a file stands in the file's place.
Error standingError(const std::string& path, const std::string& standing, std::string_view what) {
    Value::Dictionary info;
    info[kLocalizedDescriptionKey] = Value(std::string(what) + " \"" + path + "\": " + standing + " stands in its place");
    info[kFilePathErrorKey] = Value(path);
    return Error(kCocoaErrorDomain, kFileWriteUnknownError, std::move(info));
}

std::int64_t readCode(int posixError) {
    switch (posixError) {
        case ENOENT:
        case ENOTDIR: return kFileNoSuchFileError;
        case EACCES:
        case EPERM: return kFileReadNoPermissionError;
        default: return kFileReadUnknownError;
    }
}

std::int64_t writeCode(int posixError) {
    switch (posixError) {
        case ENOENT:
        case ENOTDIR: return kFileNoSuchFileError;
        case EEXIST: return kFileWriteFileExistsError;
        case ENOSPC:
        case EDQUOT: return kFileWriteOutOfSpaceError;
        case EACCES:
        case EPERM:
        case EROFS: return kFileWriteNoPermissionError;
        default: return kFileWriteUnknownError;
    }
}

timespec timespecFromDate(Date date) {
    const double unixSeconds = date.timeIntervalSince1970();
    timespec ts{};
    const double whole = std::floor(unixSeconds);
    ts.tv_sec = static_cast<time_t>(whole);
    ts.tv_nsec = static_cast<long>(std::lround((unixSeconds - whole) * 1e9));
    if (ts.tv_nsec >= 1000000000L) {
        ts.tv_sec += 1;
        ts.tv_nsec -= 1000000000L;
    }
    return ts;
}

Date dateFromTimespec(const timespec& ts) {
    return Date::withTimeIntervalSince1970(static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9);
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// What a file's reader or writer reaches at the path: the type (S_IFMT) of what stands there, a
// link followed; S_IFLNK for a link that leads nowhere or round in a loop; 0 when nothing is there.
mode_t typeReached(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return 0;
    if (!S_ISLNK(st.st_mode)) return st.st_mode & S_IFMT;
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : S_IFLNK;
}

// Whether something reached as `type` (typeReached) stands in a file's place for good, so that
// below the home it goes aside rather than refuse or hold every write: a FIFO, a socket, a device,
// or a link that leads nowhere, which a write would follow out of the place or replace.
bool blocksAFile(mode_t type) { return RegularFile::isSpecialMode(type) || S_ISLNK(type); }

// A whole read of a file with a bound: the bytes, or none when the file holds more than the bound
// (`tooLong`, with the length it was found to have) or cannot be read.
struct BoundedRead {
    std::optional<Data> data;
    bool tooLong = false;
    std::uint64_t length = 0;
};

// Reads the open file whole when it holds at most `maximumLength` bytes. One byte past the bound is
// asked for, so a file that grew since it was opened is caught too; memory grows with what is read.
BoundedRead readWhole(const RegularFile& file, std::uint64_t maximumLength) {
    if (file.size() > maximumLength) return {std::nullopt, true, file.size()};
    auto data = file.readAtMost(maximumLength + (maximumLength < UINT64_MAX ? 1 : 0));
    if (data && data->size() > maximumLength) return {std::nullopt, true, data->size()};
    return {std::move(data), false, 0};
}

// Writes every byte, retrying short writes and interruptions; false with errno set on failure.
bool writeAll(int fd, const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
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

}  // namespace

std::shared_ptr<FileManager> FileManager::defaultManager() { return gDefaultManager.get(); }

std::string FileManager::folderOfPath(std::string_view path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string_view::npos) return ".";
    return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

std::string FileManager::homeDirectory() const {
    std::string home;
    {
        std::lock_guard lock(gHomeMutex);
        home = gHome;
    }
    return home.empty() ? defaultHome() : home;
}

void FileManager::setHomeDirectory(std::string path) {
    std::lock_guard lock(gHomeMutex);
    gHome = std::move(path);
}

std::string FileManager::homeSubdirectory(std::string_view relative) const {
    const std::string path = (fs::path(homeDirectory()) / fs::path(relative)).string();
    bool isDirectory = false;
    if (!fileExistsAtPath(path, isDirectory) || !isDirectory) (void)createHomeDirectoryAtPath(path);
    return path;
}

std::string FileManager::libraryDirectory() const { return homeSubdirectory("Library"); }
std::string FileManager::cachesDirectory() const { return homeSubdirectory("Library/Caches"); }
std::string FileManager::preferencesDirectory() const { return homeSubdirectory("Library/Preferences"); }
std::string FileManager::documentsDirectory() const { return homeSubdirectory("Documents"); }
std::string FileManager::temporaryDirectory() const { return homeSubdirectory("tmp"); }

bool FileManager::fileExistsAtPath(std::string_view path) const {
    bool isDirectory = false;
    return fileExistsAtPath(path, isDirectory);
}

bool FileManager::fileExistsAtPath(std::string_view path, bool& isDirectory) const {
    struct stat st {};
    if (path.empty() || ::stat(std::string(path).c_str(), &st) != 0) return false;
    isDirectory = S_ISDIR(st.st_mode);
    return true;
}

bool FileManager::isReadableFileAtPath(std::string_view pathView) const {
    const std::string path(pathView);
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

std::optional<std::string> FileManager::fileInTheWayOfFolder(std::string_view pathView) const {
    for (fs::path path{std::string(pathView)}; !path.empty(); path = path.parent_path()) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? std::nullopt : std::optional(path.string());
        if (errno != ENOENT && errno != ENOTDIR && errno != ELOOP) return std::nullopt;
        // Unreachable, yet there itself: a symbolic link that leads nowhere or round in a loop.
        if (::lstat(path.c_str(), &st) == 0) return path.string();
        if (path == path.parent_path()) break;
    }
    return std::nullopt;
}

Result<void> FileManager::createDirectoryAtPath(std::string_view pathView, bool withIntermediateDirectories) const {
    const std::string path(pathView);
    if (path.empty()) return fileError(kFileNoSuchFileError, path, ENOENT, "Cannot create the folder");
    bool isDirectory = false;
    if (fileExistsAtPath(path, isDirectory)) {
        if (isDirectory) return Result<void>::success();
        return fileError(kFileWriteFileExistsError, path, EEXIST, "Cannot create the folder");
    }
    if (auto fault = writeFaultFor(path)) return *fault;
    std::error_code ec;
    if (withIntermediateDirectories) {
        fs::create_directories(path, ec);
    } else {
        fs::create_directory(path, ec);
    }
    if (ec) return fileError(writeCode(ec.value()), path, ec.value(), "Cannot create the folder");
    return Result<void>::success();
}

bool FileManager::isBelowHome(std::string_view pathView) const {
    std::error_code ec;
    const fs::path home = fs::canonical(homeDirectory(), ec);
    if (ec) return false;
    // The path's own folder resolved, so a link on the way cannot lead out of the home.
    const fs::path path{std::string(pathView)};
    const fs::path folder = fs::weakly_canonical(path.parent_path(), ec);
    const fs::path name = path.filename();
    if (ec || name.empty() || name == "." || name == "..") return false;
    const auto [inHome, inFolder] = std::mismatch(home.begin(), home.end(), folder.begin(), folder.end());
    return inHome == home.end();
}

Result<void> FileManager::createHomeDirectoryAtPath(std::string_view pathView) const {
    const std::string path(pathView);
    // A folder that is there takes no write.
    bool isDirectory = false;
    if (fileExistsAtPath(path, isDirectory) && isDirectory) return Result<void>::success();
    if (auto fault = writeFaultFor(path)) return *fault;
    // One thread at a time looks and moves, so none moves aside the folder another has just made
    // in the file's place. Another process may have moved the file meanwhile, so the folder is made
    // whatever the move answers.
    std::lock_guard lock(gFolderMakingMutex);
    const auto file = fileInTheWayOfFolder(path);
    if (!file || !isBelowHome(*file)) return createDirectoryAtPath(path, true);
    auto aside = moveAside(*file, Place::Folder);
    auto made = createDirectoryAtPath(path, true);
    if (!made && !aside) return aside.error();
    return made;
}

Result<void> FileManager::removeItemAtPath(std::string_view pathView) const {
    const std::string path(pathView);
    if (path.empty() || !exists(path)) return fileError(kFileNoSuchFileError, path, ENOENT, "Cannot remove");
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec) return fileError(writeCode(ec.value()), path, ec.value(), "Cannot remove");
    return Result<void>::success();
}

Result<void> FileManager::removeFileAtPath(std::string_view pathView) const {
    const std::string path(pathView);
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) return fileError(kFileNoSuchFileError, path, ENOENT, "Cannot remove");
    if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) {
        if (::unlink(path.c_str()) != 0) return fileError(writeCode(errno), path, errno, "Cannot remove");
        return Result<void>::success();
    }
    if (!isBelowHome(path)) return standingError(path, RegularFile::kindOfMode(st.st_mode), "Cannot remove");
    auto aside = moveAside(path, Place::File);
    if (!aside) return aside.error();
    return Result<void>::success();
}

Result<void> FileManager::moveItemAtPath(std::string_view sourceView, std::string_view destinationView) const {
    const std::string source(sourceView);
    const std::string destination(destinationView);
    if (!exists(source)) return fileError(kFileNoSuchFileError, source, ENOENT, "Cannot move");
    if (typeReached(destination) == S_IFLNK && isBelowHome(destination)) {
        // A link that leads nowhere would refuse every move of the file for good. Another writer
        // may have moved it meanwhile, so the place is looked at again whatever the move answers.
        struct stat st {};
        (void)moveAside(destination, ::lstat(source.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? Place::Folder : Place::File);
    }
    if (exists(destination)) return fileError(kFileWriteFileExistsError, destination, EEXIST, "Cannot move to");
    if (::rename(source.c_str(), destination.c_str()) == 0) return Result<void>::success();
    const int error = errno;
    if (error != EXDEV) return fileError(writeCode(error), destination, error, "Cannot move to");
    // Another file system: copy, then remove the source only once the copy is complete.
    auto copied = copyItemAtPath(source, destination);
    if (!copied) return copied;
    return removeItemAtPath(source);
}

Result<void> FileManager::copyItemAtPath(std::string_view sourceView, std::string_view destinationView) const {
    const std::string source(sourceView);
    const std::string destination(destinationView);
    struct stat st {};
    if (::lstat(source.c_str(), &st) != 0) return fileError(readCode(errno), source, errno, "Cannot copy");
    if (exists(destination)) return fileError(kFileWriteFileExistsError, destination, EEXIST, "Cannot copy to");
    if (auto fault = writeFaultFor(destination)) return *fault;
    std::error_code ec;
    fs::copy(source, destination, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove_all(destination, ignored);
        return fileError(writeCode(ec.value()), destination, ec.value(), "Cannot copy to");
    }
    if (S_ISREG(st.st_mode)) {
        const timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
        ::utimensat(AT_FDCWD, destination.c_str(), times, 0);
    }
    return Result<void>::success();
}

Result<std::vector<std::string>> FileManager::contentsOfDirectoryAtPath(std::string_view pathView) const {
    const std::string path(pathView);
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    if (ec) return fileError(readCode(ec.value()), path, ec.value(), "Cannot list the folder");
    std::vector<std::string> names;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!name.empty() && name.front() != '.') names.push_back(std::move(name));
    }
    if (ec) return fileError(readCode(ec.value()), path, ec.value(), "Cannot list the folder");
    std::sort(names.begin(), names.end());
    return names;
}

Result<FileAttributes> FileManager::attributesOfItemAtPath(std::string_view pathView) const {
    const std::string path(pathView);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return fileError(readCode(errno), path, errno, "Cannot read the attributes of");
    FileAttributes attributes;
    attributes.size = static_cast<std::uint64_t>(st.st_size);
    attributes.modificationDate = dateFromTimespec(st.st_mtim);
    attributes.isDirectory = S_ISDIR(st.st_mode);
    attributes.isRegularFile = S_ISREG(st.st_mode);
    return attributes;
}

Result<void> FileManager::setModificationDate(Date date, std::string_view pathView) const {
    const std::string path(pathView);
    const timespec times[2] = {{0, UTIME_OMIT}, timespecFromDate(date)};
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
        return fileError(writeCode(errno), path, errno, "Cannot set the modification date of");
    }
    return Result<void>::success();
}

std::optional<Data> FileManager::contentsAtPath(std::string_view pathView) const {
    return readWhole(RegularFile::open(std::string(pathView), O_RDONLY), kMaximumContentsLength).data;
}

std::optional<Data> FileManager::contentsAtPath(std::string_view pathView, std::uint64_t offset, std::size_t length) const {
    return RegularFile::open(std::string(pathView), O_RDONLY).read(offset, length);
}

Result<Data> FileManager::contentsOfFileAtPath(std::string_view pathView, std::uint64_t maximumLength) const {
    const std::string path(pathView);
    auto file = RegularFile::open(path, O_RDONLY);
    if (!file.isOpen()) {
        if (file.standingType() != 0) return fileError(kFileNoSuchFileError, path, 0, "Cannot read");
        return fileError(readCode(file.error()), path, file.error(), "Cannot read");
    }
    auto read = readWhole(file, maximumLength);
    if (read.data) return std::move(*read.data);
    if (!read.tooLong) return fileError(kFileReadUnknownError, path, EIO, "Cannot read");
    file.close();
    if (isBelowHome(path)) {
        // A link goes aside itself, and is named as one.
        struct stat st {};
        const bool link = ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
        (void)moveAside(path, Place::File,
                        std::string(link ? "a symbolic link to a file of " : "a file of ") + std::to_string(read.length) +
                            " bytes, more than the " + std::to_string(maximumLength) + " read there,");
    }
    return fileError(kFileReadTooLargeError, path, EFBIG, "Cannot read");
}

Result<RegularFile> FileManager::openFileForWriting(const std::string& path, int flags, bool setsAside, std::string_view what) const {
    auto file = RegularFile::open(path, flags);
    const mode_t standing = file.standingType();
    if (!file.isOpen() && setsAside && (S_ISDIR(standing) || (blocksAFile(standing) && isBelowHome(path)))) {
        // What stands there would refuse every write for good, or hold it: it goes aside, and the
        // file starts anew. Another writer may have moved it meanwhile, so the open is tried again
        // whatever the move answers.
        auto aside = moveAside(path, Place::File);
        file = RegularFile::open(path, flags);
        if (!file.isOpen() && !aside) return aside.error();
    }
    if (file.isOpen()) return file;
    if (file.standingType() != 0) return standingError(path, file.standing(), what);
    return fileError(writeCode(file.error()), path, file.error(), what);
}

Result<void> FileManager::createEmptyFileAtPath(std::string_view pathView) const {
    const std::string path(pathView);
    if (auto fault = writeFaultFor(path)) return *fault;
    auto file = openFileForWriting(path, O_WRONLY | O_CREAT | O_TRUNC, true, "Cannot create the file");
    if (!file) return file.error();
    return Result<void>::success();
}

Result<void> FileManager::appendDataToFileAtPath(std::string_view pathView, const Data& data, bool createsMissingFile) const {
    const std::string path(pathView);
    // Under a fault a missing file is not made, as in a folder that refuses writes, and a file that
    // is there takes part of the bytes, as on a disk that fills up.
    const auto fault = writeFaultFor(path);
    const bool creates = createsMissingFile && !fault;
    auto file = openFileForWriting(path, O_WRONLY | O_APPEND | (creates ? O_CREAT : 0), creates, "Cannot write");
    if (fault) {
        if (file) (void)writeAll(file->descriptor(), data.data(), data.size() / 2);
        return *fault;
    }
    if (!file) return file.error();
    const int fd = file->descriptor();
    if (!writeAll(fd, data.data(), data.size())) return fileError(writeCode(errno), path, errno, "Cannot write");
    if (const int error = file->close(); error != 0) return fileError(writeCode(error), path, error, "Cannot write");
    return Result<void>::success();
}

namespace {

// The temporary file of an atomic write of `name`: "." + name + "." and six letters or digits, then
// the mark. Before the mark, writes left the same name without it, which a person's own files may
// bear as well (".notes.backup"): those are never taken for temporary files.
constexpr std::size_t kTemporarySuffixLength = 6;
std::string temporaryPrefixOf(const std::string& name) { return "." + name + "."; }

// Whether `name` is that of the temporary file of an atomic write as this program names it.
bool isTemporaryFileName(std::string_view name) {
    const std::string_view mark = FileManager::kTemporaryFileMark;
    if (!name.ends_with(mark)) return false;
    name.remove_suffix(mark.size());
    if (name.size() < 3 + kTemporarySuffixLength || name.front() != '.') return false;
    const std::string_view suffix = name.substr(name.size() - kTemporarySuffixLength);
    const bool random = std::all_of(suffix.begin(), suffix.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
    return random && name[name.size() - kTemporarySuffixLength - 1] == '.';
}

std::string randomTemporarySuffix() {
    static constexpr char kCharacters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kCharacters - 2);
    std::string suffix(kTemporarySuffixLength, 'x');
    for (char& c : suffix) c = kCharacters[pick(random)];
    return suffix;
}

// Whether the open descriptor is the file that `path` names itself (a link not followed).
bool isNamedBy(int fd, const std::string& path) {
    struct stat own {}, named {};
    return ::fstat(fd, &own) == 0 && ::lstat(path.c_str(), &named) == 0 && own.st_dev == named.st_dev && own.st_ino == named.st_ino;
}

// The temporary file of an atomic write, open for writing and held locked (HeldTemporaryFile) from
// its making to its end, whether renamed over its target or removed, and a sweep removes only a
// temporary file it can lock: one another writer, in this process or another one, is writing stays.
struct TemporaryFile {
    std::shared_ptr<HeldTemporaryFile> held;
    // Renamed over its target (or handed on): its name is no longer this write's to remove.
    bool renamed = false;

    const std::string& path() const { return held->path(); }
    int fd() const { return held->descriptor(); }

    TemporaryFile() = default;
    TemporaryFile(TemporaryFile&& other) noexcept : held(std::move(other.held)), renamed(other.renamed) {}
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    // Removes the file unless it was renamed; the lock goes with the last hold of it.
    ~TemporaryFile() {
        if (held && !renamed) ::unlink(held->path().c_str());
    }
};

// Makes the temporary file of an atomic write of `name` in `directory`, as open(2) makes a new file
// (mode 0666 less the umask), and locks it; errors name `path`, the file being written.
Result<TemporaryFile> makeTemporaryFile(const std::string& directory, const std::string& name, const std::string& path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string made = (fs::path(directory) / (temporaryPrefixOf(name) + randomTemporarySuffix() + FileManager::kTemporaryFileMark)).string();
        const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return fileError(writeCode(errno), path, errno, "Cannot write");
        }
        TemporaryFile temporary;
        temporary.held = std::make_shared<HeldTemporaryFile>(made, fd);
        int locked;
        do {
            locked = ::flock(fd, LOCK_EX);
        } while (locked != 0 && errno == EINTR);
        // A sweep may have taken the file between its making and the lock: another name then. (On a
        // file system without locks no sweep can lock it either, so none takes it.)
        if (isNamedBy(fd, made)) return temporary;
        temporary.renamed = true;  // the name is no longer this file's
    }
    return fileError(kFileWriteFileExistsError, path, EEXIST, "Cannot write");
}

// Removes the temporary file at `path` that an atomic write left when its process died: a regular
// file itself (not a link), which no writer holds locked; the name is looked at again under the
// lock, so a file that a finished write renamed meanwhile is not taken.
bool removeAbandonedTemporaryFile(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool removed = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                         isNamedBy(fd, path) && ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

// Where an atomic write of `path` puts its bytes: the file a symbolic link there leads to, when it
// leads to a regular file, so the file is written and the link stays; else the path itself.
std::string writtenFileOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return path;
    }
    std::error_code ec;
    const fs::path reached = fs::canonical(path, ec);
    return ec ? path : reached.string();
}

}  // namespace

std::size_t FileManager::removeAbandonedTemporaryFilesOfPath(std::string_view pathView) const {
    // Beside the path, and beside the file a link there leads to, where writes of it go.
    std::vector<std::string> places{std::string(pathView)};
    if (std::string reached = writtenFileOf(places.front()); reached != places.front()) places.push_back(std::move(reached));
    std::size_t removed = 0;
    for (const std::string& place : places) {
        const std::string prefix = temporaryPrefixOf(fs::path(place).filename().string());
        const std::size_t length = prefix.size() + kTemporarySuffixLength + std::strlen(kTemporaryFileMark);
        std::error_code ec;
        fs::directory_iterator it(folderOfPath(place), ec);
        for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.size() == length && name.starts_with(prefix) && isTemporaryFileName(name) &&
                removeAbandonedTemporaryFile(it->path().string())) {
                ++removed;
            }
        }
    }
    return removed;
}

std::size_t FileManager::removeAbandonedTemporaryFilesInFolder(std::string_view folder) const {
    std::size_t removed = 0;
    std::error_code ec;
    fs::directory_iterator it(fs::path(std::string(folder)), ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        if (isTemporaryFileName(it->path().filename().string()) && removeAbandonedTemporaryFile(it->path().string())) ++removed;
    }
    return removed;
}

Result<std::string> FileManager::moveAside(std::string_view pathView, Place place, const std::string& standing) const {
    const std::string path(pathView);
    const mode_t type = typeReached(path);
    struct stat st {};
    const bool folder = ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    const bool link = !folder && S_ISLNK(st.st_mode);
    const std::string kind = folder ? "folder" : "file";
    // Named as a person would see it: a FIFO, a socket or a device by what it is, whether reached
    // through a link or not; another link by where it leads.
    std::string what = standing;
    if (what.empty() && link && !RegularFile::isSpecialMode(type)) {
        if (place == Place::Folder && !S_ISDIR(type)) {
            what = "a symbolic link that leads to no folder";
        } else if (S_ISDIR(type) || S_ISREG(type)) {
            what = S_ISDIR(type) ? "a symbolic link to a folder" : "a symbolic link to a file";
        }
    }
    if (what.empty()) what = RegularFile::kindOfMode(folder ? S_IFDIR : type);
    for (int n = 1; n <= kMaximumItemsAside; ++n) {
        std::string aside = path + "." + kind + (n == 1 ? std::string() : "-" + std::to_string(n));
        if (exists(aside)) continue;
        if (auto moved = moveItemAtPath(path, aside); !moved) return moved.error();
        std::fprintf(stderr, "FileManager: %s stood in the place of the %s \"%s\"; moved to \"%s\"\n", what.c_str(),
                     place == Place::File ? "file" : "folder", path.c_str(), aside.c_str());
        return aside;
    }
    return fileError(kFileWriteFileExistsError, path, EEXIST, "No free name to move aside the " + kind);
}

namespace {

// The bytes of an atomic write of `path` in a locked temporary file beside `file` (the file
// written: `path` itself, or the file a link there leads to), flushed when `flushed`, made as
// open(2) makes a new file or, when it replaces one (`replaced`), with that file's mode and, where
// the program may give it, its owner; ready to be renamed. A fault (`faultNow`, asked once the
// temporary file is made) stops it halfway, as a disk that fills up would.
Result<TemporaryFile> writeTemporaryFile(const std::string& path, const std::string& file, const Data& data, bool flushed,
                                         const std::function<std::optional<Error>()>& faultNow, const struct stat* replaced) {
    auto temporary = makeTemporaryFile(FileManager::folderOfPath(file), fs::path(file).filename().string(), path);
    if (!temporary) return temporary.error();
    const int fd = temporary->fd();
    if (auto fault = faultNow()) {
        (void)writeAll(fd, data.data(), data.size() / 2);
        return *fault;
    }
    if (!writeAll(fd, data.data(), data.size())) return fileError(writeCode(errno), path, errno, "Cannot write");
    if (replaced) {
        struct stat made {};
        if (::fstat(fd, &made) == 0 && (made.st_uid != replaced->st_uid || made.st_gid != replaced->st_gid)) {
            (void)::fchown(fd, replaced->st_uid, replaced->st_gid);
        }
        (void)::fchmod(fd, replaced->st_mode & 0777);
    }
    const timespec times[2] = {{0, UTIME_OMIT}, timespecFromDate(Date::now())};
    ::futimens(fd, times);
    if (flushed && ::fsync(fd) != 0) return fileError(writeCode(errno), path, errno, "Cannot write");
    // A close tells what the system could not write after all (on a network file system); the
    // file's own descriptor stays open, with its lock, until the rename.
    if (const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0); copy >= 0 && ::close(copy) != 0) {
        return fileError(writeCode(errno), path, errno, "Cannot write");
    }
    return temporary;
}

}  // namespace

Result<std::shared_ptr<HeldTemporaryFile>> FileManager::createHeldTemporaryFileForPath(std::string_view pathView) const {
    const std::string path(pathView);
    const std::string name = fs::path(path).filename().string();
    if (name.empty() || name == "." || name == "..") return fileError(kFileWriteUnknownError, path, EINVAL, "Cannot write");
    auto temporary = makeTemporaryFile(folderOfPath(path), name, path);
    if (!temporary) return temporary.error();
    if (auto fault = writeFaultFor(temporary->path())) return *fault;
    temporary->renamed = true;  // from here the file is the writer's to move or remove
    return temporary->held;
}

Result<void> FileManager::writeAtomically(std::string_view pathView, const Data& data, Durability durability) const {
    const std::string path(pathView);
    const std::string name = fs::path(path).filename().string();
    if (name.empty() || name == "." || name == "..") {
        return fileError(kFileWriteUnknownError, path, EINVAL, "Cannot write");
    }
    const std::string file = writtenFileOf(path);
    // A file the program may not write stays as it is, as under open(2).
    struct stat replaced {};
    const bool replacing = ::stat(file.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode);
    if (replacing && ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0) {
        return fileError(writeCode(errno), path, errno, "Cannot write");
    }
    const bool flushed = durability == Durability::Flushed;
    auto temporary = writeTemporaryFile(path, file, data, flushed, [&] { return writeFaultFor(path); }, replacing ? &replaced : nullptr);
    if (!temporary) return temporary.error();

    // The rename would replace a FIFO, a socket or a device, or a link to one, or a link that leads
    // nowhere, which may be someone's: below the home it goes aside as a folder does; elsewhere it
    // stays and the write fails. A link to a folder goes aside as the folder would.
    const auto inTheWay = [&path] {
        const mode_t type = typeReached(path);
        struct stat own {};
        return blocksAFile(type) || (S_ISDIR(type) && ::lstat(path.c_str(), &own) == 0 && S_ISLNK(own.st_mode));
    };
    if (inTheWay()) {
        const mode_t standing = typeReached(path);
        if (!S_ISDIR(standing) && !isBelowHome(path)) return standingError(path, RegularFile::kindOfMode(standing), "Cannot write");
        // Another writer may have moved it meanwhile: only one that still stands there fails the write.
        auto aside = moveAside(path, Place::File);
        if (!aside && inTheWay()) return aside.error();
    }
    int renamed = ::rename(temporary->path().c_str(), file.c_str());
    if (renamed != 0 && errno == EISDIR) {
        // A folder in the file's place would refuse every write for good: it goes beside the file,
        // and what it holds with it. Another writer may have moved it meanwhile, so the rename is
        // tried again whatever the move answers.
        auto aside = moveAside(path, Place::File);
        renamed = ::rename(temporary->path().c_str(), file.c_str());
        if (renamed != 0 && !aside) return aside.error();
    }
    if (renamed != 0) return fileError(writeCode(errno), path, errno, "Cannot write");
    temporary->renamed = true;
    if (flushed) syncDirectorySoon(folderOfPath(file));
    return Result<void>::success();
}

Result<std::string> FileManager::writeNewFileAtomically(const std::vector<std::string>& paths, const Data& data) const {
    if (paths.empty()) return fileError(kFileWriteUnknownError, "", EINVAL, "Cannot write");
    const std::string& first = paths.front();
    const std::string folder = folderOfPath(first);
    auto temporary = writeTemporaryFile(first, first, data, true, [&] { return writeFaultFor(first); }, nullptr);
    if (!temporary) return temporary.error();
    for (const std::string& path : paths) {
        if (exists(path)) continue;
        int made = ::renameat2(AT_FDCWD, temporary->path().c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
        if (made == 0) {
            temporary->renamed = true;
        } else if (errno == EINVAL || errno == ENOSYS) {
            // A file system that renames only by replacing: the file gets its name as a second link,
            // never over anything, and the temporary name goes with the temporary file.
            made = ::link(temporary->path().c_str(), path.c_str());
        }
        if (made == 0) {
            syncDirectorySoon(folder);
            return path;
        }
        if (errno != EEXIST) return fileError(writeCode(errno), path, errno, "Cannot write");
    }
    Value::Dictionary info;
    info[kLocalizedDescriptionKey] = Value("Cannot write a new file in \"" + folder + "\": all " + std::to_string(paths.size()) +
                                           " names it may take are taken");
    info[kFilePathErrorKey] = Value(folder);
    return Error(kCocoaErrorDomain, kFileWriteFileExistsError, std::move(info));
}

void FileManager::setWriteFault(WriteFault fault) {
    std::lock_guard lock(mutex_);
    writeFault_ = std::move(fault);
}

void FileManager::setSimulatesFullDisk(bool on) {
    if (!on) {
        setWriteFault(nullptr);
        return;
    }
    setWriteFault([](const std::string& path) -> std::optional<Error> {
        return fileError(kFileWriteOutOfSpaceError, path, ENOSPC, "Cannot write");
    });
}

std::optional<Error> FileManager::writeFaultFor(const std::string& path) const {
    WriteFault fault;
    {
        std::lock_guard lock(mutex_);
        fault = writeFault_;
    }
    return fault ? fault(path) : std::nullopt;
}

Error writeTooLongError(const std::string& path, std::string_view what, std::uint64_t length, std::uint64_t maximum) {
    Value::Dictionary info;
    info[kLocalizedDescriptionKey] = Value("Cannot write \"" + path + "\": " + std::string(what) + " would take " +
                                           std::to_string(length) + " bytes, more than the " + std::to_string(maximum) + " kept there");
    info[kFilePathErrorKey] = Value(path);
    return Error(kCocoaErrorDomain, kFileWriteUnknownError, std::move(info));
}

Result<Data> contentsOfFileToDecode(std::string_view pathView, std::optional<std::uint64_t> maximumLength) {
    const auto manager = FileManager::defaultManager();
    if (maximumLength) {
        auto data = manager->contentsOfFileAtPath(pathView, *maximumLength);
        if (data || data.error().code() == kFileReadTooLargeError) return data;
    } else if (auto data = manager->contentsAtPath(pathView)) {
        return std::move(*data);
    }
    const std::string path(pathView);
    Value::Dictionary info;
    info[kLocalizedDescriptionKey] = Value("The file \"" + path + "\" couldn't be opened.");
    info[kFilePathErrorKey] = Value(path);
    return Error(kCocoaErrorDomain, kFileNoSuchFileError, std::move(info));
}

}  // namespace ns
