#pragma once
// ns::TemporaryFile: the file a write goes through before it stands under its name. It is made
// beside that name (".NAME.XXXXXX" followed by kMark, so that no one's file is taken for one), open
// and locked (flock) for as long as this object holds it, so that no sweep of abandoned temporaries,
// in this process or another, takes it meanwhile. Its end is said once: `keepAs` gives it its name,
// else it is removed (`remove`, or when the object goes); one whose process died is a sweep's
// (`removeAbandonedIn`). No lock taken here ever waits.
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

namespace ns {

class TemporaryFile {
public:
    static constexpr const char* kMark = ".kpltmp";

    // Makes the empty temporary file for a file named `name` in `folder` (which must exist), locked.
    // Its mode is `mode` from the start, before a byte is written, never wider (the file it stands
    // for, when it replaces one); without it, what open(2) gives a new file (0666 less the umask).
    // Errors name `errorPath` (the file being written).
    static Result<TemporaryFile> make(const std::string& folder, const std::string& name, std::optional<mode_t> mode,
                                      const std::string& errorPath);

    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&& other) noexcept;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    // Removes the file unless it was kept.
    ~TemporaryFile();

    const std::string& path() const { return path_; }
    // Open for writing while the file is neither kept nor removed; -1 after.
    int descriptor() const { return fd_; }

    // Adds the bytes at the end; errno of a failed write, else 0 (part of the bytes may be there).
    int append(const Data& data);
    // Makes the file empty again; errno, else 0.
    int empty();
    // Flushes the bytes to the disk, and has the folder flushed soon after `keepAs` names the file;
    // errno, else 0.
    int flush();

    enum class Replacing { Replaces, NeverReplaces };
    // Gives the file the name `path` (rename(2)): readers there see the old file or this one whole.
    // With NeverReplaces nothing that stands at `path` is replaced, not even what another writer
    // puts there in the meantime (EEXIST). Answers 0, the file then kept and let go, or errno, the
    // file still this object's.
    int keepAs(const std::string& path, Replacing replacing);
    // Removes the file now (a sweep may have taken it already).
    void remove();

    // Whether `name` is that of a temporary file as this type names them.
    static bool isTemporaryFileName(std::string_view name);
    // Removes the temporary files in `folder` (not below it) whose process died before their end:
    // regular files so named that no one holds, for any name, or only those of `name`. Nothing else
    // (not a link, not a folder, not a name without the mark). Answers how many were removed.
    static std::size_t removeAbandonedIn(const std::string& folder, std::optional<std::string> name = std::nullopt);

private:
    TemporaryFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    // Closes the descriptor, which lets go of the lock.
    void close();

    std::string path_;
    int fd_ = -1;
    bool flushed_ = false;
};

}  // namespace ns
