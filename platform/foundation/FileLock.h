#pragma once
// ns::FileLock: an exclusive lock that processes take in turn, held while the object lives, and the
// one routine by which the platform asks for any lock of a file (`lock`): flock(2) has no timed
// wait, so it is asked for again at growing intervals until a limit. `lock` also locks the
// temporary files that writes go through (TemporaryFile), which keeps them from other processes'
// sweeps; where flock is emulated by byte-range locks (NFS, CIFS) an exclusive lock needs a
// descriptor open for writing, belongs to the process, and is dropped when the process closes any
// descriptor of the file, so the owner of the descriptor sees to it that nothing else in the
// process opens the file while it is locked.
// The lock of a FileLock is taken on a lock file of its own, made when missing and never removed
// (a run that waits for one file while another removes it and makes a new one would hold a lock of
// another file than the next run takes), opened for reading and writing by this type alone, one
// descriptor at a time in a process (threads of one process take turns at a lock of theirs first).
// The system calls go through FileSystem, so that tests stand in a lock held elsewhere, or none.
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/FilePermissions.h"

namespace ns {

// What the lock file of a FileLock guards: that file's permissions, which the lock file gets (none:
// 0666 less the umask), and whether this process may write it (FileSystem::openLockFile).
struct LockedFile {
    std::optional<FilePermissions> permissions;
    bool mayWrite = true;
};

class FileLock {
public:
    // Asks for an exclusive lock of the open descriptor `fd` until it is had or `limit` has passed,
    // calling `waiting` (on this thread) once when it starts to wait. 0 when taken; EWOULDBLOCK when
    // another holds it past the limit; else errno of why none can be had on `fd` (EBADF, ENOLCK,
    // EINVAL, EOPNOTSUPP...: FileSystem::lockWithoutWaiting). The lock goes with the descriptor.
    static int lock(int fd, std::chrono::milliseconds limit = std::chrono::milliseconds(0),
                    const std::function<void()>& waiting = nullptr);

    // Takes the lock of the lock file at `path`, as `lock` does, waiting at most `limit` in all (for
    // another thread of this process that holds it too). Held when `error()` is 0; otherwise no lock
    // is held and `error()` says why: EWOULDBLOCK when another holds it, else why the file cannot be
    // opened or locked.
    static FileLock take(const std::string& path, std::chrono::milliseconds limit, const std::function<void()>& waiting = nullptr,
                         const LockedFile& guarded = LockedFile());

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&&) = delete;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    // Lets go of the lock; on the thread that took it.
    ~FileLock();

    bool isHeld() const { return error_ == 0; }
    int error() const { return error_; }

private:
    FileLock(int error, int fd, std::timed_mutex* turn) : error_(error), fd_(fd), turn_(turn) {}

    int error_;
    int fd_;
    // This process's turn at the file, held with the lock.
    std::timed_mutex* turn_;
};

}  // namespace ns
