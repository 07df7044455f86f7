#pragma once
// ns::RegularFile: an open descriptor of a regular file, closed with the object. Opening never waits
// on what else may stand at the path (a FIFO with nobody at its other end, a device): the path is
// looked at before the open and the open descriptor again after it, which is opened without
// blocking, so only a regular file is kept and whatever stands there instead is named, for the
// caller to read it as missing or move it aside. Symbolic links are followed, but a file is made
// (O_CREAT) only where nothing stands, never through a link: one that leads nowhere, or round in a
// loop, is named instead.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace ns {

class RegularFile {
public:
    // Opens `path` with `flags` as open(2) takes them (O_RDONLY, or O_WRONLY with O_CREAT, O_TRUNC,
    // O_APPEND); O_NONBLOCK (for the open alone), O_NOCTTY and O_CLOEXEC are added. With O_CREAT an
    // existing file (or one a link leads to) is opened as it is, and a missing one made with O_EXCL,
    // with `mode` less the umask, as open(2) makes it.
    static RegularFile open(const std::string& path, int flags, mode_t mode = 0666);
    // What a file of this mode is, as a person would say it: "a folder", "a FIFO", "a socket",
    // "a device", "a file"; and for a link, which stands in a file's place only when it leads
    // nowhere (others are followed), "a symbolic link that leads nowhere".
    static std::string kindOfMode(mode_t mode);
    // Whether the mode is that of a FIFO, a socket or a device: neither a regular file, a folder
    // nor a link (nor 0, nothing at all).
    static bool isSpecialMode(mode_t mode);

    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    bool isOpen() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }
    // Of a failed open: errno, or 0 when something other than a regular file stands at the path.
    int error() const { return error_; }
    // Of a failed open: the type bits (S_IFMT) of what stands at the path instead of a regular file
    // (S_IFLNK: a link that leads nowhere, met when making the file), 0 when the open failed for
    // another reason (nothing there, no permission); and what it is, as `kindOfMode` says it
    // ("a folder", "a FIFO"...), empty then.
    mode_t standingType() const { return standingType_; }
    std::string standing() const { return standingType_ == 0 ? std::string() : kindOfMode(standingType_); }

    // Closes the file now; errno of a failed close (a write the system could not complete), else 0.
    int close();

    // Writes every byte at the file's offset, retrying short writes and interruptions (a file
    // opened for writing); errno of a failed write, else 0 (part of the bytes may be there).
    int write(const std::uint8_t* bytes, std::size_t size) const;
    int write(const Data& data) const { return write(data.data(), data.size()); }

    // The file's size when it was opened.
    std::uint64_t size() const { return size_; }
    // Every byte up to the end as it is now; nil on a read error.
    std::optional<Data> readToEnd() const;
    // The bytes from the start up to the end as it is now, but at most `length` of them (a file
    // that grew since it was opened gives more than its size, up to `length`); nil on a read error.
    // Memory grows with what is read, not with `length`.
    std::optional<Data> readAtMost(std::uint64_t length) const;
    // Up to `length` bytes from `offset` (fewer at the end as it is now, none past it); nil on a read error.
    std::optional<Data> read(std::uint64_t offset, std::size_t length) const;
    // A name that opens this same file again, whatever stands at its path by then, for a library
    // that opens files by name only: valid while this object is open; empty where the system has
    // no such names.
    std::string reopeningPath() const;

private:
    RegularFile() = default;
    static RegularFile openOnce(const std::string& path, int flags, mode_t mode);

    int fd_ = -1;
    int error_ = 0;
    mode_t standingType_ = 0;
    std::uint64_t size_ = 0;
};

}  // namespace ns
