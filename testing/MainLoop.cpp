#include "testing/MainLoop.h"

#include <chrono>
#include <thread>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/RunLoop.h"

namespace testing {

bool runMainLoopUntil(const std::function<bool()>& condition, double timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    ns::RunLoop& loop = ns::RunLoop::main();
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        const auto nextFire = loop.nextFireTime();
        if (loop.queuedBlockCount() > 0 || (nextFire && *nextFire <= ns::Clock::current().now())) {
            loop.runOnce(ns::Date::now());
        } else {
            // Nothing to run yet: the work that will satisfy the condition is on another thread.
            std::this_thread::yield();
        }
    }
    return true;
}

}  // namespace testing
