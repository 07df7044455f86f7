#include "testing/FIFORelease.h"

#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

namespace testing {

bool heldByFIFOs(const std::vector<std::string>& fifos, const std::function<void()>& call, std::chrono::milliseconds patience) {
    std::mutex mutex;
    std::condition_variable changed;
    bool returned = false;
    bool released = false;
    // A writer let through may write after its reader has gone: the signal would end the tests.
    const auto previousHandler = std::signal(SIGPIPE, SIG_IGN);
    std::thread releaser([&] {
        std::unique_lock lock(mutex);
        if (changed.wait_for(lock, patience, [&] { return returned; })) return;
        released = true;
        // An open(2) waiting on a FIFO goes on once the other end has been opened, even if it is
        // closed again at once; a caller that reaches the open later waits again, so the FIFOs
        // are opened round after round until the call returns.
        do {
            for (const auto& fifo : fifos) {
                // Both ends at once: never waits, and lets through whoever waits for either.
                const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) ::close(fd);
            }
        } while (!changed.wait_for(lock, std::chrono::milliseconds(20), [&] { return returned; }));
    });
    call();
    {
        std::lock_guard lock(mutex);
        returned = true;
    }
    changed.notify_one();
    releaser.join();
    std::signal(SIGPIPE, previousHandler);
    return released;
}

}  // namespace testing
