/*
 * Connects a timer to the run loop, which keeps its schedule and hands out its block, while the
 * timer itself holds the interval and the valid flag. Scheduling, firing and cancelling all go
 * through the loop's single instance.
 */
#include "platform/foundation/Timer.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

namespace ns {
namespace {

constexpr double kShortestInterval = 0.0001;

}  // namespace

Timer::Timer(double interval, bool repeats, Block block)
    : interval_(interval > 0 ? interval : kShortestInterval),  // also NaN
      repeats_(repeats),
      block_(block ? std::make_shared<Block>(std::move(block)) : nullptr) {}

Timer::~Timer() { invalidate(); }

std::shared_ptr<Timer> Timer::scheduledTimer(double interval, bool repeats, Block block) {
    auto timer = std::make_shared<Timer>(interval, repeats, std::move(block));
    RunLoop::instance().schedule(timer, instantAfter(Clock::current().now(), timer->interval_));
    return timer;
}

void Timer::invalidate() {
    valid_.store(false, std::memory_order_release);
    RunLoop::instance().unschedule(*this);
}

Date Timer::fireDate() const { return Date(RunLoop::instance().fireTimeOf(*this)); }

void Timer::fire() {
    if (!isValid()) return;
    // This local share keeps the function alive while it runs, even if it invalidates the timer.
    auto block = RunLoop::instance().blockOf(*this);
    // Keeps the timer alive when the block drops its owner's reference.
    auto self = std::dynamic_pointer_cast<Timer>(weak_from_this().lock());
    if (block) (*block)(*this);
    // Comes after the call, so a one-shot timer still counts as valid inside its own block.
    if (!repeats_) invalidate();
}

}  // namespace ns
