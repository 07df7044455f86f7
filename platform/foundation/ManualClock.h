#pragma once
// ns::ManualClock: a clock that moves only when told to. Tests install it
// (`ns::Clock::install(clock)`) so timers, delayed blocks and "older than" rules are driven
// without sleeping.
//
// Threads: `now` is read from any thread; `setNow` and `advance` belong to the main thread.
#include <atomic>

#include "platform/foundation/Clock.h"

namespace ns {

class ManualClock final : public Clock {
public:
    explicit ManualClock(double now = 0) : now_(now) {}

    double now() const override { return now_.load(std::memory_order_acquire); }
    // Sets the time without running anything (it may go backwards).
    void setNow(double seconds) { now_.store(seconds, std::memory_order_release); }

    // Moves time forward by `seconds` (>= 0): first runs the main run loop until idle at the
    // current time; then, for every timer or delayed block due up to the target in fire-time
    // order, sets the clock to its fire time and runs the loop until idle there (so work it queues
    // runs before later timers); last sets the clock to the target and runs until idle.
    // The clock must be the installed one. Returns false when a wait for background work gave up.
    bool advance(double seconds);

private:
    std::atomic<double> now_;
};

}  // namespace ns
