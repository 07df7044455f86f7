#pragma once
// ns::Timer: a block that the main run loop calls once, or repeatedly, when ns::Clock reaches its
// fire date.
//
// Kept from the original: scheduled timers with an interval and a repeat flag, `fire`,
// `invalidate`, `isValid`, `fireDate`; an interval of 0 or less counts as 0.1 ms; a repeating timer
// that missed fire dates (the loop was busy) fires once and keeps its period, skipping the missed
// dates; a one-shot timer becomes invalid once its block has run. A timer never fires twice at one
// instant of the clock, however far on the clock is (see ns::instantAfter).
// Differs: the run loop holds a timer weakly. Its owner keeps the shared_ptr (usually as a member)
// and invalidates it in its destructor; dropping the last shared_ptr also cancels it, so a timer
// never calls into a destroyed owner. Target/selector, user info, tolerance and modes are left out.
//
// Threads: a timer may be made and invalidated on any thread; its block runs on the main thread,
// never under a lock, and may invalidate the timer or destroy its owner.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"

namespace ns {

class Timer final : public Object {
public:
    NS_CLASS_NAME(NSTimer)
    using Block = std::function<void(Timer&)>;

    // A timer on the main run loop that first fires `interval` seconds from now.
    [[nodiscard]] static std::shared_ptr<Timer> scheduledTimer(double interval, bool repeats, Block block);

    // Stops the timer for good and releases its block (outside any lock).
    void invalidate();
    bool isValid() const { return valid_.load(std::memory_order_acquire); }
    // The next fire date; after invalidation, the last one it had.
    Date fireDate() const;
    double timeInterval() const { return interval_; }
    bool repeats() const { return repeats_; }
    // Runs the block now (on the calling thread, which should be the main thread) without
    // changing the schedule of a repeating timer; a one-shot timer is invalid afterwards.
    // Nothing happens on an invalid timer.
    void fire();

    Timer(double interval, bool repeats, Block block);
    ~Timer() override;

private:
    friend class RunLoop;

    const double interval_;
    const bool repeats_;
    std::atomic<bool> valid_{true};
    // Guarded by the run loop's lock.
    std::shared_ptr<Block> block_;
    double fireTime_ = 0;
    bool scheduled_ = false;
    std::uint64_t order_ = 0;
};

}  // namespace ns
