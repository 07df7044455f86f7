#pragma once
// A file system whose locks answer as a test sets: as NFS and CIFS emulate flock (by byte-range
// locks, so an exclusive lock of a descriptor open only for reading fails with EBADF), held by
// another run, or refused for every descriptor (ENOLCK, EINVAL, EOPNOTSUPP...), or owned by the
// process, as NFS's are too, so that no hold of its own stands in the way of another. It stands in while
// it lives.
#include <fcntl.h>

#include <atomic>
#include <cerrno>

#include "platform/foundation/FileSystem.h"

namespace kpltest {

class StoodInLocks : public ns::FileSystem {
public:
    StoodInLocks() { ns::FileSystem::setCurrent(this); }
    ~StoodInLocks() override { ns::FileSystem::setCurrent(nullptr); }
    StoodInLocks(const StoodInLocks&) = delete;
    StoodInLocks& operator=(const StoodInLocks&) = delete;

    int lockWithoutWaiting(int fd) override {
        ++asked;
        if (heldElsewhere) return EWOULDBLOCK;
        if (refusal != 0) return refusal.load();
        if ((::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) return EBADF;
        if (ownedByTheProcess) return 0;
        return ns::FileSystem::lockWithoutWaiting(fd);
    }

    // Another run holds every lock.
    std::atomic<bool> heldElsewhere{false};
    // The errno every lock is refused with (0: none, as NFS).
    std::atomic<int> refusal{0};
    // Locks belong to the process, as byte-range locks do: none of its own holds stands in the way.
    std::atomic<bool> ownedByTheProcess{false};
    std::atomic<int> asked{0};
};

}  // namespace kpltest
