#include "platform/foundation/FileManager.h"

#include <fcntl.h>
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

#include "platform/foundation/FileErrors.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RegularFile.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/TemporaryFile.h"

namespace fs = std::filesystem;

namespace ns {
namespace {

// How much of a file a copy to another file system takes at a time.
constexpr std::size_t kCopyPieceLength = 1024 * 1024;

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

std::string FileManager::pathOfHomeFolder(HomeFolder folder) const {
    const char* relative = "";
    switch (folder) {
        case HomeFolder::Library: relative = "Library"; break;
        case HomeFolder::Caches: relative = "Library/Caches"; break;
        case HomeFolder::Preferences: relative = "Library/Preferences"; break;
        case HomeFolder::Documents: relative = "Documents"; break;
        case HomeFolder::Temporary: relative = "tmp"; break;
    }
    return (fs::path(homeDirectory()) / relative).string();
}

std::string FileManager::homeSubdirectory(HomeFolder folder) const {
    const std::string path = pathOfHomeFolder(folder);
    bool isDirectory = false;
    if (!fileExistsAtPath(path, isDirectory) || !isDirectory) (void)createHomeDirectoryAtPath(path);
    return path;
}

std::string FileManager::libraryDirectory() const { return homeSubdirectory(HomeFolder::Library); }
std::string FileManager::cachesDirectory() const { return homeSubdirectory(HomeFolder::Caches); }
std::string FileManager::preferencesDirectory() const { return homeSubdirectory(HomeFolder::Preferences); }
std::string FileManager::documentsDirectory() const { return homeSubdirectory(HomeFolder::Documents); }
std::string FileManager::temporaryDirectory() const { return homeSubdirectory(HomeFolder::Temporary); }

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
    struct stat st {};
    (void)::lstat(source.c_str(), &st);
    setAsideLinkLeadingNowhere(destination, S_ISDIR(st.st_mode) ? Place::Folder : Place::File);
    const int error = renameWithoutReplacing(source, destination);
    if (error == 0) return Result<void>::success();
    if (error != EXDEV) return fileError(writeCode(error), destination, error, "Cannot move to");
    if (auto copied = copyItemAcrossFileSystems(source, destination); !copied) return copied;
    // The copy is durable: the source goes, and where it cannot, it stays beside the copy.
    std::error_code ec;
    if (S_ISDIR(st.st_mode)) {
        fs::remove_all(source, ec);
    } else if (const int unlinked = FileSystem::current().unlink(source); unlinked != 0) {
        ec = std::error_code(unlinked, std::generic_category());
    }
    if (ec) {
        std::fprintf(stderr, "FileManager: \"%s\" was moved to \"%s\" but stays where it was too (%s)\n", source.c_str(), destination.c_str(),
                     ec.message().c_str());
    }
    return Result<void>::success();
}

Result<void> FileManager::copyAcrossFileSystems(const RegularFile& source, const std::string& sourcePath, const std::string& destination,
                                                TemporaryFile::Replacing replacing, TemporaryFile::Durability durability) {
    struct stat own {};
    if (::fstat(source.descriptor(), &own) != 0) return fileError(readCode(errno), sourcePath, errno, "Cannot read");
    const std::string folder = folderOfPath(destination);
    // The source's mode and group; where the group cannot be given, modeOfWrittenFile's rule keeps
    // its members' access from going to the writer's own group.
    auto copy = TemporaryFile::make(folder, fs::path(destination).filename().string(), FilePermissions::of(own), destination);
    if (!copy) return copy.error();
    for (std::uint64_t offset = 0;;) {
        const auto piece = source.read(offset, kCopyPieceLength);
        if (!piece) return fileError(readCode(errno), sourcePath, errno, "Cannot read");
        if (piece->empty()) break;
        if (auto appended = copy->append(*piece); !appended) return appended.error();
        offset += piece->size();
    }
    copy->setModificationTime(own.st_mtim);
    if (auto kept = copy->keep(destination, replacing, durability); !kept) return kept;
    if (durability == TemporaryFile::Durability::Flushed) (void)FileSystem::current().syncFolder(folder);
    return Result<void>::success();
}

Result<void> FileManager::copyItemAcrossFileSystems(const std::string& source, const std::string& destination) const {
    struct stat own {};
    if (::lstat(source.c_str(), &own) != 0) return fileError(readCode(errno), source, errno, "Cannot move");
    if (auto fault = writeFaultFor(destination)) return *fault;
    if (S_ISREG(own.st_mode)) {
        const RegularFile file = RegularFile::open(source, O_RDONLY);
        if (!file.isOpen()) return fileError(readCode(file.error()), source, file.error(), "Cannot move");
        return copyAcrossFileSystems(file, source, destination, TemporaryFile::Replacing::NeverReplaces, Durability::Flushed);
    }
    std::error_code ec;
    if (!S_ISDIR(own.st_mode)) {
        // A link is copied as a link; a FIFO, a socket or a device as what it is.
        if (exists(destination)) return fileError(kFileWriteFileExistsError, destination, EEXIST, "Cannot move to");
        fs::copy(source, destination, fs::copy_options::copy_symlinks, ec);
        if (ec) return fileError(writeCode(ec.value()), destination, ec.value(), "Cannot move to");
        return Result<void>::success();
    }
    if (const int error = FileSystem::current().makeFolder(destination, own.st_mode & 0777); error != 0) {
        return fileError(writeCode(error), destination, error, "Cannot move to");
    }
    auto copied = [&]() -> Result<void> {
        fs::directory_iterator it(source, ec);
        for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
            auto each = copyItemAcrossFileSystems(it->path().string(), destination + "/" + it->path().filename().string());
            if (!each) return each;
        }
        if (ec) return fileError(readCode(ec.value()), source, ec.value(), "Cannot move");
        return Result<void>::success();
    }();
    if (!copied) {
        std::error_code ignored;
        fs::remove_all(destination, ignored);
        return copied;
    }
    (void)FileSystem::current().syncFolder(destination);
    (void)FileSystem::current().syncFolder(folderOfPath(destination));
    return Result<void>::success();
}

void FileManager::setAsideLinkLeadingNowhere(const std::string& path, Place place) const {
    // Such a link would refuse every move of the file for good. Another writer may have moved it
    // meanwhile, so the place is looked at again whatever the move answers.
    if (typeReached(path) == S_IFLNK && isBelowHome(path)) (void)moveAside(path, place);
}

Result<void> FileManager::keepTemporaryFileAtPath(TemporaryFile& file, std::string_view pathView) const {
    const std::string path(pathView);
    setAsideLinkLeadingNowhere(path, Place::File);
    return file.keep(path, TemporaryFile::Replacing::NeverReplaces);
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
        if (file) (void)file->write(data.data(), data.size() / 2);
        return *fault;
    }
    if (!file) return file.error();
    if (const int error = file->write(data); error != 0) return fileError(writeCode(error), path, error, "Cannot write");
    if (const int error = file->close(); error != 0) return fileError(writeCode(error), path, error, "Cannot write");
    return Result<void>::success();
}

namespace {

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

std::size_t FileManager::endAbandonedTemporaryFilesOfPath(std::string_view pathView) const {
    // Beside the path, and beside the file a link there leads to, where writes of it go.
    std::vector<std::string> places{std::string(pathView)};
    if (std::string reached = writtenFileOf(places.front()); reached != places.front()) places.push_back(std::move(reached));
    std::size_t ended = 0;
    for (const std::string& place : places) {
        ended += TemporaryFile::endAbandonedIn(folderOfPath(place), fs::path(place).filename().string());
    }
    return ended;
}

std::size_t FileManager::endAbandonedTemporaryFilesInFolder(std::string_view folder, const TemporaryFile::OtherNames& otherNames) const {
    return TemporaryFile::endAbandonedIn(std::string(folder), std::nullopt, otherNames);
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

// The bytes of an atomic write of `path` in a temporary file beside `file` (the file written:
// `path` itself, or the file a link there leads to), made as open(2) makes a new file or, when it
// replaces one (`replaced`), with that file's mode and, where the program may give them, its owner
// and group, from the start; `permissions` instead of the mode and group when given. Ready to be
// kept under its name. A fault (`faultNow`, asked once the temporary file is made) stops it
// halfway, as a disk that fills up would.
Result<TemporaryFile> writeTemporaryFile(const std::string& path, const std::string& file, const Data& data,
                                         const std::function<std::optional<Error>()>& faultNow, const struct stat* replaced,
                                         std::optional<FileManager::Permissions> permissions = std::nullopt) {
    // A file replaced keeps its owner and permissions, unless others are asked for.
    std::optional<FilePermissions> given = permissions;
    if (replaced && !given) given = FilePermissions::of(*replaced);
    if (replaced && !given->group) given->group = replaced->st_gid;
    const std::optional<uid_t> owner = replaced ? std::optional(replaced->st_uid) : std::nullopt;
    auto temporary = TemporaryFile::make(FileManager::folderOfPath(file), fs::path(file).filename().string(), given, path, owner);
    if (!temporary) return temporary.error();
    if (auto fault = faultNow()) {
        (void)temporary->append(Data(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(data.size() / 2)));
        return *fault;
    }
    if (auto appended = temporary->append(data); !appended) return appended.error();
    temporary->setModificationTime(timespecFromDate(Date::now()));
    return temporary;
}

}  // namespace

Result<TemporaryFile> FileManager::createTemporaryFileForPath(std::string_view pathView) const {
    const std::string path(pathView);
    const std::string name = fs::path(path).filename().string();
    if (name.empty() || name == "." || name == "..") return fileError(kFileWriteUnknownError, path, EINVAL, "Cannot write");
    auto temporary = TemporaryFile::make(folderOfPath(path), name, std::nullopt, path);
    if (!temporary) return temporary.error();
    if (auto fault = writeFaultFor(temporary->currentPath())) return *fault;
    return temporary;
}

Result<void> FileManager::appendDataToTemporaryFile(TemporaryFile& file, const Data& data) const {
    if (auto fault = writeFaultFor(file.currentPath())) {
        (void)file.append(Data(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(data.size() / 2)));
        return *fault;
    }
    return file.append(data);
}

Result<void> FileManager::writeAtomically(std::string_view pathView, const Data& data, Durability durability,
                                          std::optional<Permissions> permissions) const {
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
    auto temporary = writeTemporaryFile(path, file, data, [&] { return writeFaultFor(path); }, replacing ? &replaced : nullptr,
                                        permissions);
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
    auto kept = temporary->keep(file, TemporaryFile::Replacing::Replaces, durability);
    if (!kept && posixErrorOf(kept.error()) == EISDIR) {
        // A folder in the file's place would refuse every write for good: it goes beside the file,
        // and what it holds with it. Another writer may have moved it meanwhile, so the rename is
        // tried again whatever the move answers.
        auto aside = moveAside(path, Place::File);
        kept = temporary->keep(file, TemporaryFile::Replacing::Replaces, durability);
        if (!kept && !aside) return aside.error();
    }
    return kept;
}

Result<std::string> FileManager::writeNewFileAtomically(const std::vector<std::string>& paths, const Data& data) const {
    if (paths.empty()) return fileError(kFileWriteUnknownError, "", EINVAL, "Cannot write");
    const std::string& first = paths.front();
    auto temporary = writeTemporaryFile(first, first, data, [&] { return writeFaultFor(first); }, nullptr);
    if (!temporary) return temporary.error();
    return keepTemporaryFileAsNewFile(*temporary, paths);
}

Result<std::string> FileManager::keepTemporaryFileAsNewFile(TemporaryFile& temporary, const std::vector<std::string>& paths) const {
    if (paths.empty()) return fileError(kFileWriteUnknownError, "", EINVAL, "Cannot write");
    const std::string folder = folderOfPath(paths.front());
    for (const std::string& path : paths) {
        if (exists(path)) continue;
        auto kept = temporary.keep(path, TemporaryFile::Replacing::NeverReplaces);
        if (kept) return path;
        if (kept.error().code() != kFileWriteFileExistsError) return fileError(kept.error().code(), path, posixErrorOf(kept.error()), "Cannot write");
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
