/*
 * Moves simulated time from one due timer to the next, running the main loop at each stop.
 */
#include "platform/foundation/ManualClock.h"

#include <cmath>

#include "platform/foundation/Fatal.h"
#include "platform/foundation/RunLoop.h"

namespace ns {

bool ManualClock::advance(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) ns::fatal("ns::ManualClock", "advance needs a finite, non-negative time");
    if (&Clock::current() != this) ns::fatal("ns::ManualClock", "advance on a clock that is not the installed one");
    RunLoop& loop = RunLoop::main();
    if (!RunLoop::isMainThread()) ns::fatal("ns::ManualClock", "advance called off the main thread");

    const double target = now() + seconds;
    bool idle = loop.runUntilIdle();
    // From 0 with timers at 2 and 5, advance(3) stops at 2, leaves the other pending and ends at
    // 3.
    while (auto next = loop.nextFireTime()) {
        if (*next > target) break;
        if (*next > now()) setNow(*next);
        // The loop call stands first, so it runs even when `idle` is already false.
        idle = loop.runUntilIdle() && idle;
    }
    if (now() < target) setNow(target);
    return loop.runUntilIdle() && idle;
}

}  // namespace ns
