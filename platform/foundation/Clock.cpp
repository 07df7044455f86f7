/*
 * Supplies the current time from an installed clock, or from a system clock made on first use.
 * Readers go through an atomic raw pointer without locking, while a shared pointer beside it owns
 * the installed clock; install changes both under a mutex.
 */
#include "platform/foundation/Clock.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>

namespace ns {
namespace {

// Seconds between the Unix epoch and 1 January 2001 UTC.
constexpr double kUnixToReference = 978307200.0;

std::mutex gInstallMutex;
std::shared_ptr<Clock> gInstalled;           // keeps the installed clock alive
std::atomic<const Clock*> gCurrent{nullptr};  // read without a lock

const SystemClock& systemClock() {
    static const SystemClock clock;
    return clock;
}

}  // namespace

double instantAfter(double time, double seconds) {
    const double later = time + seconds;
    // Neighbouring doubles near 1e17 are 16 apart, so 1e17 + 1 rounds back to 1e17 and the answer
    // becomes 1e17 + 16.
    if (seconds > 0 && !(later > time)) return std::nextafter(time, std::numeric_limits<double>::infinity());
    return later;
}

double SystemClock::now() const {
    using namespace std::chrono;
    const auto since = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return static_cast<double>(since) / 1e6 - kUnixToReference;
}

const Clock& Clock::current() {
    const Clock* clock = gCurrent.load(std::memory_order_acquire);
    return clock ? *clock : systemClock();
}

void Clock::install(std::shared_ptr<Clock> clock) {
    std::lock_guard lock(gInstallMutex);
    // The raw pointer is taken before the move empties `clock`, and is switched before the
    // previous clock loses this owner.
    gCurrent.store(clock.get(), std::memory_order_release);
    gInstalled = std::move(clock);
}

}  // namespace ns
