/*
 * Serialises holders of a lock file in two stages: first a mutex per path among this process's
 * threads, then the file lock among processes. Both stages share one deadline, and the destructor
 * lets go of them in reverse order.
 */
#include "platform/foundation/FileLock.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/foundation/FileSystem.h"

namespace ns {

namespace {

// The turn of this process's threads at the lock file at `path`. Never destroyed: few files are
// locked, and a lock may be let go while the program exits.
std::timed_mutex& turnAt(const std::string& path) {
    static auto* mutex = new std::mutex();
    static auto* turns = new std::map<std::string, std::unique_ptr<std::timed_mutex>, std::less<>>();
    std::lock_guard lock(*mutex);
    // A new path gets a null entry, filled below; the mutex lives on the heap and entries are
    // never erased, so the returned reference stays valid.
    auto& turn = (*turns)[path];
    if (!turn) turn = std::make_unique<std::timed_mutex>();
    return *turn;
}

// The lock of `fd`, asked for until `deadline` (FileLock::lock).
int lockUntil(int fd, std::chrono::steady_clock::time_point deadline, const std::function<void()>& waiting) {
    auto pause = std::chrono::milliseconds(1);
    for (bool told = false;;) {
        const int error = FileSystem::current().lockWithoutWaiting(fd);
        if (error == EINTR) continue;
        if (error != EWOULDBLOCK) return error;
        const auto now = std::chrono::steady_clock::now();
        // Checked after the attempt, so a limit of 0 still asks once.
        if (now >= deadline) return EWOULDBLOCK;
        if (!told && waiting) waiting();
        told = true;
        // Pauses double from 1 ms up to 50 ms, cut to the time left: a limit of 10 ms sleeps about
        // 1, 2, 4 and 3, then asks a last time.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

}  // namespace

int FileLock::lock(int fd, std::chrono::milliseconds limit, const std::function<void()>& waiting) {
    return lockUntil(fd, std::chrono::steady_clock::now() + limit, waiting);
}

FileLock FileLock::take(const std::string& path, std::chrono::milliseconds limit, const std::function<void()>& waiting, const LockedFile& guarded) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto& turn = turnAt(path);
    bool told = false;
    if (!turn.try_lock()) {
        if (waiting) waiting();
        told = true;
        if (!turn.try_lock_until(deadline)) return FileLock(EWOULDBLOCK, -1, nullptr);
    }
    const int fd = FileSystem::current().openLockFile(path, guarded.permissions, guarded.mayWrite);
    // A negative result of the open is a negated errno; a caller already told of the wait isn't
    // told twice.
    const int error = fd < 0 ? -fd : lockUntil(fd, deadline, told ? nullptr : waiting);
    if (error != 0) {
        if (fd >= 0) ::close(fd);
        turn.unlock();
        return FileLock(error, -1, nullptr);
    }
    return FileLock(0, fd, &turn);
}

// The source is left with no descriptor and no turn, so its destructor releases nothing.
FileLock::FileLock(FileLock&& other) noexcept
    : error_(std::exchange(other.error_, EBADF)), fd_(std::exchange(other.fd_, -1)), turn_(std::exchange(other.turn_, nullptr)) {}

FileLock::~FileLock() {
    // Closed before the turn passes on, so the next thread never opens the file while this
    // descriptor is open.
    if (fd_ >= 0) ::close(fd_);
    if (turn_) turn_->unlock();
}

}  // namespace ns
