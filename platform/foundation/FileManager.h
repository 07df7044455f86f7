#pragma once
// ns::FileManager: the application's home folders and the file operations the application uses,
// with atomic writes. Paths are plain UTF-8 strings.
// Keeps of the original: Caches (home/Library/Caches), Documents, tmp under one home folder; errors
// of the Cocoa error domain (4 no such file, 516 file exists, 640 out of space, 512/256 others)
// with the path under "NSFilePath"; removal of a missing item fails with code 4.
// Differs: the home folder is chosen by the program (`--home`) or a test (`setHomeDirectory`);
// every file written through `writeAtomically` gets the clock's time (ns::Clock) as its modification
// date, so ages compared with ns::Date::now() hold under a manual clock; listings leave out hidden
// files and are sorted by name. Left out: file handles, URLs, resource values, extended attributes,
// permissions (but those an atomic write may be given), symbolic-link creation.
// Thread-safe: every operation may run on any thread.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/FilePermissions.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/TemporaryFile.h"
#include "platform/foundation/Value.h"

namespace ns {

class RegularFile;

inline constexpr std::int64_t kFileReadNoPermissionError = 257;
inline constexpr std::int64_t kFileWriteNoPermissionError = 513;
inline constexpr std::int64_t kFileWriteFileExistsError = 516;
// A file longer than its reader takes, left unread.
inline constexpr std::int64_t kFileReadTooLargeError = 263;

struct FileAttributes {
    std::uint64_t size = 0;
    Date modificationDate;
    bool isDirectory = false;
    // A regular file: neither a folder nor a FIFO, a socket or a device.
    bool isRegularFile = false;
};

class FileManager {
public:
    // The shared file manager; a reset of the shared instances (tests) drops its write fault.
    static std::shared_ptr<FileManager> defaultManager();
    // The folder part of a path: "/a/b" gives "/a", "/a" gives "/", "a" gives ".".
    static std::string folderOfPath(std::string_view path);

    // The home folder. Process-wide (it survives a reset of the shared instances); set it before
    // work starts. Empty puts the default back: $KPL_HOME, else $HOME/.local/share/kpl.
    std::string homeDirectory() const;
    void setHomeDirectory(std::string path);

    // The folders of the home, named here only.
    enum class HomeFolder { Library, Caches, Preferences, Documents, Temporary };
    // The folder's path ("HOME/Library/Caches"); nothing is made or looked at.
    std::string pathOfHomeFolder(HomeFolder folder) const;
    // The folder's path, created (with its parents) when missing as createHomeDirectoryAtPath makes
    // it: a file in the way goes aside. The path is answered even when it cannot be made.
    std::string libraryDirectory() const;      // home/Library
    std::string cachesDirectory() const;       // home/Library/Caches
    std::string preferencesDirectory() const;  // home/Library/Preferences
    std::string documentsDirectory() const;    // home/Documents
    std::string temporaryDirectory() const;    // home/tmp

    bool fileExistsAtPath(std::string_view path) const;
    bool fileExistsAtPath(std::string_view path, bool& isDirectory) const;
    // Whether the path is a file (not a folder) that this process may read: what `contentsAtPath`
    // would read, without reading it.
    bool isReadableFileAtPath(std::string_view path) const;

    // The file that keeps a folder from being at `path`: the path itself, or the nearest of its
    // parents that exists, when that is no folder; a symbolic link counts as what it leads to, and
    // one that leads nowhere (or round in a loop) as a file. Nil when the path is a folder or can be
    // made under folders (whether this process may write there is not asked). Nothing is made.
    std::optional<std::string> fileInTheWayOfFolder(std::string_view path) const;
    // An existing directory is success; without intermediates a missing parent is error 4.
    Result<void> createDirectoryAtPath(std::string_view path, bool withIntermediateDirectories) const;
    // Makes a folder of the home with its parents, as createDirectoryAtPath does, for a writer that
    // keeps its files there: a file in the folder's place, or in that of one of its parents, below
    // the home folder is moved aside first (`moveAside`, said on standard error), so the folder and
    // what the program writes into it come back. So is a symbolic link there that leads nowhere or
    // to a file (the link, not what it leads to); one that leads to a folder, in the home or not, is
    // followed. A file elsewhere is left alone: the folder is not made.
    Result<void> createHomeDirectoryAtPath(std::string_view path) const;
    // Removes a file or a whole folder (a symbolic link itself, not its target): for what a person
    // asked to delete. What the program drops of its own goes through removeFileAtPath.
    Result<void> removeItemAtPath(std::string_view path) const;
    // Removes a file the program wrote itself: a regular file, or a symbolic link (the link, not what
    // it leads to). Nothing else is deleted: a folder (with what it holds), a FIFO, a socket or a
    // device in the file's place below the home goes aside (`moveAside`, said on standard error) and
    // the place is clear; elsewhere (a folder reached through a link that leads out of the home is
    // elsewhere) it stays and the removal fails. A missing file fails with 4.
    Result<void> removeFileAtPath(std::string_view path) const;
    // Fails with 516 when the destination exists, even when another writer puts it there while the
    // move is made (nothing is replaced: renameWithoutReplacing's rule); the source is left as it was
    // on failure. Across file systems a file moves as copyAcrossFileSystems says, and a folder is
    // made anew with each of its files so, and only once all of it is durable is the source
    // removed; a source that cannot be removed then stays beside the copy, which is kept: the move
    // succeeds, and says on standard error that the source stayed. A symbolic link that leads nowhere (or round in a loop) at the destination below the home goes
    // aside first (`moveAside`), as it would under a write of the file, and the move is made.
    Result<void> moveItemAtPath(std::string_view source, std::string_view destination) const;
    Result<void> copyItemAtPath(std::string_view source, std::string_view destination) const;
    // The one move of a file to another file system, but for the source's removal, which is the
    // caller's: the bytes of the open regular file `source` (at `sourcePath`), as far as each read
    // reaches, go into a temporary file beside `destination` with the source's mode, group (where
    // the writer may give it; else modeOfWrittenFile's rule) and date, which is kept there
    // (TemporaryFile::keep with `replacing`); with Flushed the copy and its folder are durable when
    // this returns, so the source may go. Errors name `destination`, or `sourcePath`
    // for a read; on failure nothing is left beside `destination`.
    static Result<void> copyAcrossFileSystems(const RegularFile& source, const std::string& sourcePath, const std::string& destination,
                                              TemporaryFile::Replacing replacing, TemporaryFile::Durability durability);
    // Names (not paths) of the folder's entries without hidden ones (leading "."), sorted.
    Result<std::vector<std::string>> contentsOfDirectoryAtPath(std::string_view path) const;
    Result<FileAttributes> attributesOfItemAtPath(std::string_view path) const;
    Result<void> setModificationDate(Date date, std::string_view path) const;

    // The longest file `contentsAtPath(path)` reads whole: far more than any file the program reads
    // so (its bundle's files, certificates, local pages), far less than would exhaust its memory.
    static constexpr std::uint64_t kMaximumContentsLength = 64 * 1024 * 1024;
    // The file's bytes; nil when it is missing, a folder or unreadable, when something else stands
    // in its place (a FIFO, a socket, a device), which is never waited on, and when it is longer
    // than kMaximumContentsLength, which is left unread where it is. For a file the program keeps
    // in the home, with a bound of its own, see contentsOfFileAtPath.
    std::optional<Data> contentsAtPath(std::string_view path) const;
    // Up to `length` of the file's bytes from `offset` (fewer at its end, none past it), without
    // reading the rest; nil as for the whole file.
    std::optional<Data> contentsAtPath(std::string_view path, std::uint64_t offset, std::size_t length) const;
    // The bytes of a file the program keeps, when it holds at most `maximumLength` of them. A longer
    // file is not read: it fails with 263 (kFileReadTooLargeError) and, below the home, goes aside
    // (`moveAside`, said on standard error), so the program's next write of it starts anew. A
    // missing file, or something other than a regular file in its place, fails with 4.
    Result<Data> contentsOfFileAtPath(std::string_view path, std::uint64_t maximumLength) const;
    // How far an atomic write goes to the disk before it returns: Flushed (settings, archives, the
    // user's files) or Unflushed (caches only, where a file cut short by a power loss reads as a
    // miss and is fetched again), as TemporaryFile::keep says.
    using Durability = TemporaryFile::Durability;
    // The permissions an atomic write may be given (FilePermissions' rule).
    using Permissions = FilePermissions;
    // Writes a temporary file beside the target, flushes it to the disk (unless `durability` says
    // otherwise) and renames it over the target, so readers see the old or the new bytes, never a
    // part. The folder must exist. On failure the target is untouched and the temporary file removed.
    // A symbolic link to a regular file is followed: the file it leads to is written (its temporary
    // file beside it) and the link stays. A file that this process may not write stays as it is and
    // fails the write (513), as open(2) would; a file replaced keeps its mode (and its owner, where
    // this process may give it), and a new one has the mode open(2) gives, 0666 less the umask. The
    // temporary file has the replaced file's mode from its making, before a byte is written.
    // A folder in the target's place, or a link to one, is moved aside (`moveAside`, said on
    // standard error), so a file the program keeps comes back at its next write; so is a FIFO, a
    // socket or a device below the home folder, and a symbolic link that leads nowhere (or round in
    // a loop), which the rename would replace: one elsewhere fails the write and stays. The temporary
    // file is named ".NAME.XXXXXX" followed by TemporaryFile::kMark, so that no one's file is taken
    // for one, and is locked (flock) until the write ends, so that no sweep takes it meanwhile.
    // With `permissions` the file has those instead, new or replaced; the temporary file has them
    // from its making, so the bytes are never more readable than they will be.
    Result<void> writeAtomically(std::string_view path, const Data& data, Durability durability = Durability::Flushed,
                                 std::optional<Permissions> permissions = std::nullopt) const;
    // Writes a new file, flushed as writeAtomically does, under the first of `paths` (all in one
    // folder, which must exist) where nothing stands, and answers that path: nothing is ever
    // replaced, not even by another writer that takes the same name meanwhile. When every path is
    // taken it fails with 516.
    Result<std::string> writeNewFileAtomically(const std::vector<std::string>& paths, const Data& data) const;
    // The same for a temporary file written piece by piece (createTemporaryFileForPath, of the first
    // of `paths`): kept under the first of `paths` where nothing stands, and that path answered.
    Result<std::string> keepTemporaryFileAsNewFile(TemporaryFile& file, const std::vector<std::string>& paths) const;
    // Makes the temporary file for bytes of `path` that come piece by piece (a download): empty, in
    // `path`'s folder (which must exist), named and locked as an atomic write's temporary file is, so
    // that no sweep takes it while the returned object holds it. The writer fills it with
    // appendDataToTemporaryFile and keeps it with keepTemporaryFileAtPath, else it is removed.
    // Both consult the write fault for the temporary file's path.
    Result<TemporaryFile> createTemporaryFileForPath(std::string_view path) const;
    Result<void> appendDataToTemporaryFile(TemporaryFile& file, const Data& data) const;
    // Flushes the file and gives it the name `path`, as an atomic write does, but never over what
    // stands there, not even what another writer puts there meanwhile (516); on another file system
    // than the temporary file's, through a copy beside `path` (TemporaryFile::keep). A link there
    // below the home that leads nowhere goes aside first (`moveAside`), as under moveItemAtPath.
    Result<void> keepTemporaryFileAtPath(TemporaryFile& file, std::string_view path) const;
    // Ends the temporary files that atomic writes of `path` left behind when their process died
    // before their end, beside it and beside the file a link at `path` leads to: the regular files
    // named ".NAME.XXXXXX" and a mark; one marked ready (a keep cut short) is kept under its name
    // where it may be, any other removed (TemporaryFile::endAbandonedIn). One that a write, in this
    // process or another, is still writing stays; so does a name without the mark, which may be a
    // person's (".notes.backup"). Answers how many were ended.
    std::size_t endAbandonedTemporaryFilesOfPath(std::string_view path) const;
    // The same for the temporary files that writes left in `folder` itself (not in the folders
    // below it), of any name; a whole file whose name was taken meanwhile is kept under the first
    // free one of `otherNames`, as its writer (one that never replaces) would have kept it.
    // Nothing else: not a link, not a folder, not a name without the mark. Answers how many were ended.
    std::size_t endAbandonedTemporaryFilesInFolder(std::string_view folder, const TemporaryFile::OtherNames& otherNames = nullptr) const;
    // For files written piece by piece (downloads, logs): makes the file empty (creating it, not
    // its folder), and adds bytes at its end without reading or rewriting what is there, nothing
    // flushed to the disk. The append makes a missing file unless `createsMissingFile` is false
    // (a download whose file vanished must fail, not go on without its beginning); when it makes
    // one, and when it empties one, what stands in the file's place is moved aside first, as for an
    // atomic write; else that fails the write. A file is made only where nothing stands, never
    // through a link: one that leads nowhere (or round in a loop) is in the way as a FIFO is. An
    // existing file, or a link to one, is written as it is; a regular file that cannot be opened
    // (no permission) fails the write and stays. Neither waits on a FIFO or a device. Not atomic: a
    // failed append may leave part of the bytes, so the caller discards or mends the file. Both
    // consult the write fault.
    Result<void> createEmptyFileAtPath(std::string_view path) const;
    Result<void> appendDataToFileAtPath(std::string_view path, const Data& data, bool createsMissingFile = true) const;

    // Test seam: a fault consulted before every write (atomic writes, the making of a folder that is
    // not there, copies). When it returns an error for a path the write fails with it, after an
    // atomic write has already put part of the bytes into its temporary file, as a full disk would.
    using WriteFault = std::function<std::optional<Error>(const std::string& path)>;
    void setWriteFault(WriteFault fault);
    // Shorthand: every write fails with the out-of-space error (640) while on.
    void setSimulatesFullDisk(bool on);

private:
    // Moves what stands at `path` where the program keeps a file or a folder (`place`), and cannot
    // be what it keeps, beside it, under the first free name of "NAME.folder", "NAME.folder-2", ...
    // for a folder and "NAME.file", ... for anything else (at most kMaximumItemsAside): what it
    // holds may be someone's, so nothing of it is deleted. A symbolic link is moved itself, as a
    // file. Says on standard error what stood there (`standing`, else what the path shows), in the
    // place of which, and where it went; answers the new path.
    static constexpr int kMaximumItemsAside = 100;
    enum class Place { File, Folder };
    Result<std::string> moveAside(std::string_view path, Place place, const std::string& standing = "") const;
    // The regular file at `path` opened for writing with `flags` (open(2)'s), never waiting on what
    // stands there, made (O_CREAT) never through a link. When `setsAside`, what stands in the file's
    // place goes aside first (`moveAside`): a folder anywhere, as for an atomic write; a FIFO, a
    // socket, a device or a link that leads nowhere only below the home, so nothing someone keeps
    // elsewhere is touched. Else, or where it stays, the open fails with an error that starts with
    // `what`. A regular file that cannot be opened is no thing in the way: it stays.
    Result<RegularFile> openFileForWriting(const std::string& path, int flags, bool setsAside, std::string_view what) const;
    // Moves aside, below the home, a symbolic link at `path` that leads nowhere (or round in a loop).
    void setAsideLinkLeadingNowhere(const std::string& path, Place place) const;
    // Whether `path` is below the home folder (symbolic links resolved), not the home itself.
    bool isBelowHome(std::string_view path) const;
    // A move's copy of what stands at `source` to `destination` on another file system, durable,
    // never over anything: a regular file by copyAcrossFileSystems, a folder made anew with a copy
    // of all it holds, a link as a link. On failure nothing of it is left at `destination`; the
    // source stays.
    Result<void> copyItemAcrossFileSystems(const std::string& source, const std::string& destination) const;
    std::optional<Error> writeFaultFor(const std::string& path) const;
    std::string homeSubdirectory(HomeFolder folder) const;

    mutable std::mutex mutex_;
    WriteFault writeFault_;
};

// Why `what` ("the settings") is not written to `path`: it would take `length` bytes, more than
// the `maximum` that the file's reader takes (code 512).
Error writeTooLongError(const std::string& path, std::string_view what, std::uint64_t length, std::uint64_t maximum);

// The bytes of a file a decoder reads whole (property lists, keyed archives): with a maximum as
// FileManager::contentsOfFileAtPath reads them (a longer file fails with 263 and, below the home,
// goes aside), without as FileManager::contentsAtPath does. Any other failure is error 4, "The file
// "PATH" couldn't be opened."
Result<Data> contentsOfFileToDecode(std::string_view path, std::optional<std::uint64_t> maximumLength);

}  // namespace ns
