#pragma once
// ns::TemporaryFile: the file a write goes through before it stands under its name. It is made
// beside that name (".NAME.XXXXXX" followed by kMark, so that no one's file is taken for one), open
// and locked (flock) for as long as this object holds it, so that no sweep of abandoned temporaries,
// in this process or another, takes it meanwhile. It is given the mode (and owner) of the file it
// will be before a byte is written. Its end is said once: `keep` makes it durable and gives it its
// name, else it is removed (`discard`, or when the object goes); one whose process died is a
// sweep's (`removeAbandonedIn`). No lock taken here ever waits. Every operation answers a Result
// whose error names the file being written (`errorPath` at the making) or, for `keep`, the name.
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/RegularFile.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

namespace ns {

class TemporaryFile {
public:
    static constexpr const char* kMark = ".kpltmp";

    // The owner and group a file is given where this process may give them.
    struct Owner {
        uid_t user;
        gid_t group;
    };
    // Makes the empty temporary file for a file named `name` in `folder` (which must exist), locked.
    // Its mode is `mode` from the start, before a byte is written, never wider (the file it stands
    // for, when it replaces one); without it, what open(2) gives a new file (0666 less the umask).
    // With `owner` it is given that owner and group where the process may; where the group cannot
    // be given, the file has no group bits, so that no group reads it that may not read the file.
    // Errors name `errorPath` (the file being written).
    static Result<TemporaryFile> make(const std::string& folder, const std::string& name, std::optional<mode_t> mode,
                                      const std::string& errorPath, std::optional<Owner> owner = std::nullopt);

    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&& other) noexcept;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    // Removes the file unless it was kept.
    ~TemporaryFile();

    const std::string& path() const { return path_; }

    // Adds the bytes at the end (on failure part of them may be there).
    Result<void> append(const Data& data);
    // Makes the file empty again (a transfer that starts over).
    Result<void> restart();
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
    // one rule of renameWithoutReplacing. Where `path` lies on another file system the bytes are
    // copied into a temporary file beside it, which is kept so, and this one removed. On success the
    // file is kept and let go; on failure it is still this object's, and `path` as it was.
    Result<void> keep(const std::string& path, Replacing replacing, Durability durability = Durability::Flushed);
    // Removes the file now (a sweep may have taken it already).
    void discard();

    // Whether `name` is that of a temporary file as this type names them.
    static bool isTemporaryFileName(std::string_view name);
    // Removes the temporary files in `folder` (not below it) whose process died before their end:
    // regular files so named, owned by this process's user, that no one holds; for any name, or
    // only those of `name`. Nothing else (not a link, not a folder, not a name without the mark, not
    // another user's file in a folder both may write). Answers how many were removed.
    static std::size_t removeAbandonedIn(const std::string& folder, std::optional<std::string> name = std::nullopt);

    // Moves the regular file `source` to `destination` on another file system: copied into a
    // temporary file beside `destination` with the source's mode, kept there as `keep` does with
    // NeverReplaces, then the source removed. Errors name `destination`.
    static Result<void> moveAcrossFileSystems(const std::string& source, const std::string& destination);

private:
    TemporaryFile(std::string path, RegularFile file, std::string errorPath)
        : path_(std::move(path)), file_(std::move(file)), errorPath_(std::move(errorPath)) {}
    Result<void> flush();
    // A temporary file beside `path` holding the bytes of the open file `source` (at `sourcePath`),
    // with its mode and modification date.
    static Result<TemporaryFile> copyBeside(const RegularFile& source, const std::string& sourcePath, const std::string& path);
    // Copies this file's bytes into a temporary file beside `path` and keeps that one.
    Result<void> keepCopy(const std::string& path, Replacing replacing, Durability durability);
    Error writeError(int error) const;

    std::string path_;
    // Open for reading and writing while the file is neither kept nor discarded.
    RegularFile file_;
    std::string errorPath_;
};

}  // namespace ns
