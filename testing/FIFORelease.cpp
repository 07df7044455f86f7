#include "testing/FIFORelease.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <thread>

namespace testing {

bool heldByFIFOs(const std::vector<std::string>& fifos, const std::function<void()>& call, std::chrono::milliseconds patience) {
    std::atomic<bool> returned{false};
    std::atomic<bool> released{false};
    // A writer let through may write after its reader has gone: the signal would end the tests.
    const auto previousHandler = std::signal(SIGPIPE, SIG_IGN);
    std::thread releaser([&] {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (!returned && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        while (!returned) {
            released = true;
            for (const auto& fifo : fifos) {
                // Both ends at once: never waits, and lets through whoever waits for either.
                const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (fd >= 0) ::close(fd);
            }
        }
    });
    call();
    returned = true;
    releaser.join();
    std::signal(SIGPIPE, previousHandler);
    return released;
}

}  // namespace testing
