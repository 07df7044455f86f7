#pragma once
// ns::TemporaryFile: the file a write goes through before it stands under its name. It is made
// beside that name (".NAME.XXXXXX" followed by kMark, so that no one's file is taken for one), open
// and locked (flock) for as long as this object holds it, so that no sweep of abandoned temporaries
// in another process takes it meanwhile, and registered as held in this process, whose sweeps never
// open it: where flock is emulated by byte-range locks (NFS, CIFS) the lock belongs to the process,
// so it keeps out no sweep of the process, and closing any descriptor of the file in the process
// drops it. So while it is held nothing in the process opens the file a second time: its bytes are
// read back through this object (`read`, `contents`). It is given the mode (and owner) of the file
// it will be before a byte is written. Its end is said once: `keep` makes it durable and gives it
// its name, else it is removed (`discard`, or when the object goes); one whose process died is a
// sweep's (`endAbandonedIn`). No lock taken here ever waits. Every operation answers a Result whose
// error names the file being written (`errorPath` at the making) or, for `keep`, the name.
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/FilePermissions.h"
#include "platform/foundation/RegularFile.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

namespace ns {

class TemporaryFile {
public:
    static constexpr const char* kMark = ".kpltmp";
    // The mark of a temporary file that is whole and flushed and is being given its name where the
    // file system can only claim the name and rename over the claim: ".NAME.XXXXXX" followed by
    // it, in the folder of NAME, which a sweep keeps under NAME when its writer died.
    static constexpr const char* kReadyMark = ".kplkeep";

    // Makes the empty temporary file for a file named `name` in `folder` (which must exist), locked.
    // With `permissions` it is given them (modeOfWrittenFile's rule) from the start, before a byte
    // is written, never wider (the umask may narrow it while it is made, and it is private while its
    // owner and group are given): `owner` as its owner, and the permissions' group, where this
    // process may. Where the file system keeps no modes or owners (isUnsupported), it has what that
    // file system gives. Without them, what open(2) gives a new file (0666 less the umask).
    // Errors name `errorPath` (the file being written).
    static Result<TemporaryFile> make(const std::string& folder, const std::string& name, std::optional<FilePermissions> permissions,
                                      const std::string& errorPath, std::optional<uid_t> owner = std::nullopt);

    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&& other) noexcept;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    // Removes the file unless it was kept.
    ~TemporaryFile();

    // Where the file is now: made as ".NAME.XXXXXX" with kMark, it has another name, marked ready,
    // once a keep that had to claim a name was tried, whether it failed or not.
    const std::string& currentPath() const { return path_; }

    // Adds the bytes at the end (on failure part of them may be there).
    Result<void> append(const Data& data);
    // Makes the file empty again (a transfer that starts over).
    Result<void> restart();
    // Up to `length` of the bytes written, from `offset` (fewer at the end), read through the
    // file's own descriptor; nil on a read error or once the file was kept or discarded.
    std::optional<Data> read(std::uint64_t offset, std::size_t length) const;
    // The file's own descriptor (-1 once kept or discarded), for a reader that reads it in place
    // (a library that maps it): it is never closed but by this object, and nothing opens the file
    // again while this object holds it.
    int descriptor() const { return file_.descriptor(); }
    // Every byte written, when there are at most `maximumLength` of them (263 otherwise, naming
    // `errorPath`), read as `read` reads.
    Result<Data> contents(std::uint64_t maximumLength) const;
    // Dates the file's last change (best effort: the date is no part of its bytes).
    void setModificationTime(const timespec& time);

    enum class Replacing { Replaces, NeverReplaces };
    // How far `keep` goes to the disk before it returns.
    enum class Durability {
        // The file is flushed before its rename, and its folder on a worker right after (the writer
        // does not wait for that): a crash or power loss leaves the new bytes, or, in the moment
        // before the folder's flush, what stood there before, whole either way.
        Flushed,
        // No flush: readers still see the old or the new bytes, never a part, but a power loss soon
        // after may leave the file empty or cut short. For caches only.
        Unflushed,
    };
    // Makes the file durable (`durability`) and gives it the name `path`: readers there see the old
    // file or this one whole. With Replaces that is rename(2); with NeverReplaces nothing that stands
    // at `path` is replaced, not even what another writer puts there meanwhile (error 516), by the
    // one rule of renameWithoutReplacing; where that rule must claim the name, the file is first
    // renamed beside `path` with kReadyMark, so that a crash between the claim and the rename
    // leaves a file the next sweep keeps under its name. Where `path` lies on another file system
    // the file moves as FileManager::copyAcrossFileSystems says. On success the file is kept and let
    // go; on failure it is still this object's, at `currentPath()` (marked ready where the keep had
    // to claim the name), and `path` as it was.
    Result<void> keep(const std::string& path, Replacing replacing, Durability durability = Durability::Flushed);
    // Removes the file now (a sweep may have taken it already).
    void discard();

    // Whether `name` is that of a temporary file as this type names them (either mark).
    static bool isTemporaryFileName(std::string_view name);
    // The names, in order, that a writer which never replaces gives a file it meant to keep as
    // `path` when something stands there (mail: the next number of the same second; pictures:
    // the next free number): full paths in `path`'s folder. Empty: the file has no other name
    // (one name per issue: another run's file there is the same issue).
    using OtherNames = std::function<std::vector<std::string>(const std::string& path)>;

    // Ends the temporary files in `folder` (not below it) whose process died before their end:
    // regular files so named, owned by this process's user, that no one holds (in another process
    // by its lock; in this one, any this process holds is skipped unopened); for any name, or only
    // those of `name`. One marked ready is whole: it is kept under its name, over nothing but an
    // empty file of this user's (the claim its writer made); where another file stands there, under
    // the first free one of `otherNames` (never over anything), else it is removed, as is a second
    // name of the file that a link made; every other one is removed. Nothing else is touched (not a
    // link, not a folder, not a name without a mark, not another user's file in a folder both may
    // write). Answers how many were ended (kept or removed).
    static std::size_t endAbandonedIn(const std::string& folder, std::optional<std::string> name = std::nullopt,
                                      const OtherNames& otherNames = nullptr);

private:
    TemporaryFile(std::string path, RegularFile file, std::string errorPath, std::pair<dev_t, ino_t> identity)
        : path_(std::move(path)), file_(std::move(file)), errorPath_(std::move(errorPath)), identity_(identity) {}
    // Closes the file and lets the process's sweeps see it again.
    void close();
    Result<void> flush();
    // Renames the file beside `path` with kReadyMark, its folder flushed (renameWithoutReplacing's
    // `beforeClaim`).
    int markReadyFor(const std::string& path, std::string& from);
    Error writeError(int error) const;

    std::string path_;
    // Open for reading and writing while the file is neither kept nor discarded.
    RegularFile file_;
    std::string errorPath_;
    // The file's device and inode, as registered held in this process.
    std::pair<dev_t, ino_t> identity_{};
};

}  // namespace ns
