/*
 * Runs queued blocks and timed entries one at a time on a designated main thread, while other
 * threads may post work and count background activities in and out. A single mutex guards the
 * queue, the schedule and the activity counts; callbacks run with it released, so they may post,
 * cancel or run the loop again. Each pass takes the queued blocks first and then the entries that
 * are due. The public run methods repeat passes and differ in how they wait between them: until
 * idle, once up to a limit, or until stopped. Waits on background activities end at a limit
 * counted in real time, even when the installed clock is a manual one.
 */
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Fatal.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/Timer.h"

namespace ns {
namespace {

using SteadyClock = std::chrono::steady_clock;

// No thread yet: a default id never equals a running thread's id.
std::atomic<std::thread::id> gMainThread{};

// How many passes of the loop the calling thread is inside (nested runs count once more each).
thread_local int tPassDepth = 0;

// Real-time waits are cut into slices of at most an hour so that far-off limits never overflow.
constexpr double kLongestSlice = 3600;

// Negative waits become 0 and long ones an hour: an entry 7200 s away gives a wait of 3600 s,
// after which the calling loop looks again.
SteadyClock::duration realSeconds(double seconds) {
    seconds = std::clamp(seconds, 0.0, kLongestSlice);
    return std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
}

double secondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

void requireMainThread(const char* call) {
    if (!RunLoop::isMainThread()) ns::fatal("ns::RunLoop", call);
}

// Null under a real clock; callers use that to choose between moving the time and waiting for it.
ManualClock* manualClock(const Clock& clock) {
    // The installed clock is a mutable object owned by Clock::install; only the accessor is const.
    return const_cast<ManualClock*>(dynamic_cast<const ManualClock*>(&clock));
}

}  // namespace

// The mutex also covers the scheduling fields of Timer (fireTime_, order_, scheduled_, block_),
// which must agree with `scheduled`. A helper whose name ends in Locked expects the caller to hold
// it.
struct RunLoop::State {
    struct Entry {
        // Weak, so the schedule keeps no timer alive: an entry whose timer is gone is dropped when
        // it comes due.
        std::weak_ptr<Timer> timer;  // a timer, or
        std::function<void()> block;  // a delayed block
    };

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> queue;
    // Sorted by fire time, then by order of scheduling: the first entry is the next one due, and
    // entries of equal time fire in the order they were added.
    std::map<Key, Entry> scheduled;
    std::uint64_t nextOrder = 0;
    bool stopRequested = false;
    int activities = 0;
    // The deadlines of the activities in flight that have one (activities without one: undated).
    std::multiset<SteadyClock::time_point> deadlines;
    // Together with the size of `deadlines` this adds up to `activities`.
    int undatedActivities = 0;
    double waitLimit = 10;
    std::atomic<std::uint64_t> timeouts{0};
    // Main thread only.
    std::function<void()> passObserver;
    // The end of the WaitBound in force.
    std::optional<SteadyClock::time_point> boundEnd;

    bool dueLocked(double now) const { return !scheduled.empty() && scheduled.begin()->first.first <= now; }
    bool boundReachedLocked() const { return boundEnd && SteadyClock::now() >= *boundEnd; }
    // `until`, or the bound's end when that comes first.
    SteadyClock::time_point boundedLocked(SteadyClock::time_point until) const {
        return boundEnd ? std::min(until, *boundEnd) : until;
    }
};

RunLoop::RunLoop() : state_(std::make_unique<State>()) {}
RunLoop::~RunLoop() = default;

RunLoop& RunLoop::instance() {
    // Never destroyed: worker threads and detached transfers may still post to it during exit.
    static RunLoop* loop = new RunLoop();
    return *loop;
}

RunLoop& RunLoop::main() {
    std::thread::id none;
    // Only the first claim succeeds: a thread already recorded, here or by setMainThread, stays
    // the main thread.
    gMainThread.compare_exchange_strong(none, std::this_thread::get_id());
    return instance();
}

void RunLoop::setMainThread() { gMainThread.store(std::this_thread::get_id()); }

bool RunLoop::isMainThread() { return gMainThread.load() == std::this_thread::get_id(); }

void RunLoop::perform(std::function<void()> block) {
    if (!block) return;
    {
        std::lock_guard lock(state_->mutex);
        state_->queue.push_back(std::move(block));
    }
    state_->wake.notify_all();
}

void RunLoop::performAfter(double seconds, std::function<void()> block) {
    if (!block) return;
    if (!(seconds > 0)) seconds = 0;  // also NaN
    // The delay counts from this call on the installed clock, so under a manual clock it passes
    // only as that clock is moved.
    const double fireTime = instantAfter(Clock::current().now(), seconds);
    {
        std::lock_guard lock(state_->mutex);
        state_->scheduled.emplace(Key{fireTime, state_->nextOrder++}, State::Entry{{}, std::move(block)});
    }
    state_->wake.notify_all();
}

bool RunLoop::isInTurn() { return tPassDepth > 0; }

bool RunLoop::hasMainThread() { return gMainThread.load() != std::thread::id(); }

// Returns whether anything ran. Blocks posted while the batch runs wait for the next pass, so a
// block that posts itself again cannot keep one pass going.
bool RunLoop::runPass() {
    // A destructor does the decrement so that the depth is right even if a block throws.
    struct InPass {
        InPass() { ++tPassDepth; }
        ~InPass() { --tPassDepth; }
    } inPass;
    bool ran = false;
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(state_->mutex);
        batch.swap(state_->queue);
    }
    while (!batch.empty()) {
        // Each block is destroyed right after it ran: a waiter on its destruction (a synchronous
        // hop from a worker) must not wait for the rest of the batch.
        auto block = std::move(batch.front());
        batch.pop_front();
        block();
        ran = true;
    }
    // Read once, after the batch: what has come due while the blocks ran still fires in this pass,
    // while a slow callback does not extend the cutoff.
    const double now = Clock::current().now();
    while (runDueEntry(now)) ran = true;
    if (ran && state_->passObserver) {
        // A copy: the observer may replace itself.
        auto observer = state_->passObserver;
        observer();
    }
    return ran;
}

void RunLoop::setPassObserver(std::function<void()> observer) {
    // The observer is read and replaced without the mutex, so it must stay on one thread.
    requireMainThread("setPassObserver called off the main thread");
    state_->passObserver = std::move(observer);
}

// Handles a single entry and takes the lock afresh each time, so a callback that cancels a later
// timer is obeyed within the same pass. False means nothing was due; an entry whose timer is gone
// still gives true, so the caller goes on to the next.
bool RunLoop::runDueEntry(double now) {
    decltype(state_->scheduled)::node_type node;  // destroyed after the lock is released
    std::shared_ptr<Timer> timer;
    std::shared_ptr<Timer::Block> timerBlock;
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->dueLocked(now)) return false;
        node = state_->scheduled.extract(state_->scheduled.begin());
        timer = node.mapped().timer.lock();
        if (timer) {
            timer->scheduled_ = false;
            // This shared copy keeps the block alive while it runs, even if the block cancels its
            // own timer and unschedule empties block_.
            timerBlock = timer->block_;
            // The next firing is entered before the block runs, so the block can cancel it.
            if (timer->repeats_) {
                // Keep the period; dates missed while the loop was busy are skipped, not replayed.
                const double interval = timer->interval_;
                double next = node.key().first + interval;
                // With interval 10, an entry of 100 handled at 137 has next = 110; floor(27 / 10)
                // + 1 = 3 periods are added, giving 140. When next equals now, one period is
                // added.
                if (next <= now) next += interval * (std::floor((now - next) / interval) + 1);
                // An entry left at or before `now` would be taken again by the same pass.
                if (next <= now) next = instantAfter(now, interval);  // rounding
                timer->fireTime_ = next;
                timer->order_ = state_->nextOrder++;
                timer->scheduled_ = true;
                state_->scheduled.emplace(Key{next, timer->order_}, State::Entry{timer, {}});
            }
        }
    }
    if (node.mapped().block) {
        auto block = std::move(node.mapped().block);
        node = {};
        block();
        return true;
    }
    if (timer) {
        if (timerBlock) (*timerBlock)(*timer);
        if (!timer->repeats_) timer->invalidate();
    }
    // `timer` may hold the last reference: it is released here, outside the lock.
    return true;
}

// True once the queue is empty, nothing is due and no activity is in flight; entries set for later
// stay scheduled and do not count. False means it gave up on background work. The limit measures
// silence, not total time: with a limit of 10 s and passes that ran work at 8 s and 16 s, it gives
// up at 26 s.
bool RunLoop::runUntilIdle() {
    requireMainThread("runUntilIdle called off the main thread");
    State& s = *state_;
    const double limit = backgroundWaitLimit();
    auto progressed = SteadyClock::now();
    auto deadline = progressed + realSeconds(limit);
    for (;;) {
        if (runPass()) {
            progressed = SteadyClock::now();
            deadline = progressed + realSeconds(limit);
            // Past the bound, answers that keep coming in hold the caller no longer.
            std::lock_guard lock(s.mutex);
            if (s.activities > 0 && s.boundReachedLocked()) return false;
            continue;
        }
        std::unique_lock lock(s.mutex);
        const Clock& clock = Clock::current();
        // Checked again under the lock, since another thread may have posted after the pass ended;
        // without this the loop could report idle with work waiting.
        if (!s.queue.empty() || s.dueLocked(clock.now())) continue;
        if (s.activities == 0) return true;
        // The end of a WaitBound is the caller's own choice, so it is not counted as a timeout.
        if (s.boundReachedLocked()) return false;

        auto until = s.boundedLocked(deadline);
        if (s.undatedActivities == 0 && !s.deadlines.empty()) {
            // Every activity in flight has a deadline: none is waited for past the latest one.
            const auto latest = *s.deadlines.rbegin();
            if (SteadyClock::now() >= latest) {
                // reportTimeout takes the mutex itself to count activities, so holding it here
                // would deadlock.
                lock.unlock();
                reportTimeout("runUntilIdle (past their deadline)", secondsSince(progressed));
                return false;
            }
            until = std::min(until, latest);
        }
        if (!manualClock(clock) && !s.scheduled.empty()) {
            // Under the real clock a timer may fall due while background work is in flight.
            until = std::min(until, SteadyClock::now() + realSeconds(s.scheduled.begin()->first.first - clock.now()));
        }
        // False here means `until` passed. If that was only a timer's time or the latest activity
        // deadline, the checks below fall through and the next round deals with it.
        if (s.wake.wait_until(lock, until, [&] { return !s.queue.empty() || s.activities == 0; })) continue;
        if (s.boundReachedLocked()) return false;
        if (SteadyClock::now() >= deadline) {
            lock.unlock();
            reportTimeout("runUntilIdle", limit);
            return false;
        }
    }
}

// Makes one pass and, if that ran nothing, waits once and makes a second. The result says whether
// either pass ran something; under a manual clock the wait may move the time instead of sleeping.
bool RunLoop::runOnce(Date limit) {
    requireMainThread("runOnce called off the main thread");
    if (runPass()) return true;
    waitForWork(limit.timeIntervalSinceReferenceDate(), /*jumpManualClock=*/true, /*boundActivityWait=*/true);
    return runPass();
}

void RunLoop::run() {
    requireMainThread("run called off the main thread");
    for (;;) {
        {
            std::lock_guard lock(state_->mutex);
            // Looked at between passes, so a pass under way finishes first. The request is used up
            // here: one made before run() ends it at once, and a later run() starts afresh. Blocks
            // still queued stay queued.
            if (state_->stopRequested) {
                state_->stopRequested = false;
                return;
            }
        }
        if (runPass()) continue;
        waitForWork(std::nullopt, /*jumpManualClock=*/false, /*boundActivityWait=*/false);
    }
}

// Sleeps or moves the manual clock, but runs nothing itself; callers make another pass afterwards
// whatever it returns. `limit` is a time on the installed clock, and nullopt means no limit of the
// caller's.
bool RunLoop::waitForWork(std::optional<double> limit, bool jumpManualClock, bool boundActivityWait) {
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    if (!s.queue.empty() || s.stopRequested) return true;
    const Clock& clock = Clock::current();
    std::optional<double> wakeTime = limit;
    if (!s.scheduled.empty()) {
        const double first = s.scheduled.begin()->first.first;
        // The earlier of the two wins: a limit of 50 with a first entry at 30 gives 30.
        wakeTime = wakeTime ? std::min(*wakeTime, first) : first;
    }
    const auto woken = [&] { return !s.queue.empty() || s.stopRequested; };

    if (ManualClock* manual = manualClock(clock)) {
        // Manual time stands still while background work is in flight, so that its answers can
        // arrive before later timers fire. The wait is in real time and returns without moving the
        // clock.
        if (jumpManualClock && s.activities > 0 && boundActivityWait) {
            const double waitLimit = s.waitLimit;
            const auto until = s.boundedLocked(SteadyClock::now() + realSeconds(waitLimit));
            const bool progressed = s.wake.wait_until(lock, until, [&] { return woken() || s.activities == 0; });
            if (!progressed && !s.boundReachedLocked()) {
                lock.unlock();
                reportTimeout("runOnce", waitLimit);
            }
            return progressed;
        }
        if (jumpManualClock) {
            // Moves forward only. With the clock at 100, a limit of 160 and an entry at 130, it
            // goes to 130, and the second pass of runOnce fires that entry.
            if (wakeTime && *wakeTime > manual->now()) manual->setNow(*wakeTime);
            return true;
        }
        // Sleeping does not advance a manual clock, so no entry's time shortens this wait; only a
        // posted block or a stop ends it early.
        return s.wake.wait_for(lock, realSeconds(kLongestSlice), woken);
    }
    // A time already past gives a negative number, which realSeconds turns into no wait.
    const double seconds = wakeTime ? *wakeTime - clock.now() : kLongestSlice;
    return s.wake.wait_for(lock, realSeconds(seconds), woken);
}

// Call it with the mutex free, since activitiesInFlight locks it. The count printed is the one at
// this moment and may have changed since the wait ended.
void RunLoop::reportTimeout(const char* what, double waited) {
    state_->timeouts.fetch_add(1);
    std::fprintf(stderr, "ns::RunLoop::%s: gave up after %.3g s waiting for %d background activit%s in flight\n",
                 what, waited, activitiesInFlight(), activitiesInFlight() == 1 ? "y" : "ies");
    std::fflush(stderr);
}

void RunLoop::stop() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopRequested = true;
    }
    state_->wake.notify_all();
}

// Drops queued blocks, scheduled entries and a pending stop. Activities in flight stay counted, as
// they will still report their end.
void RunLoop::reset() {
    std::deque<std::function<void()>> queue;
    std::map<Key, State::Entry> scheduled;
    {
        std::lock_guard lock(state_->mutex);
        queue.swap(state_->queue);
        scheduled.swap(state_->scheduled);
        state_->stopRequested = false;
    }
    std::vector<std::shared_ptr<Timer>> timers;
    for (auto& [key, entry] : scheduled) {
        // Strong references to all live timers are gathered first, so that destroying one timer's
        // block cannot destroy another before its turn.
        if (auto timer = entry.timer.lock()) timers.push_back(std::move(timer));
    }
    // Their entries are already gone from the schedule, so the timers must be told as well. The
    // lock is free here because unschedule takes it.
    for (auto& timer : timers) timer->invalidate();
    // `queue`, `scheduled` and `timers` are destroyed here, outside the lock.
}

// Throws away whatever background work posts until none is left, and returns true only when
// nothing remains queued or scheduled. Unlike in runUntilIdle, the deadline counts from the start
// and new work does not extend it. `waitingSince` affects only the duration reported.
bool RunLoop::resetWhenBackgroundWorkEnds(std::optional<SteadyClock::time_point> waitingSince) {
    State& s = *state_;
    const auto started = SteadyClock::now();
    for (;;) {
        reset();
        std::unique_lock lock(s.mutex);
        const auto deadline = s.boundedLocked(started + realSeconds(s.waitLimit));
        const auto somethingChanged = [&] { return !s.queue.empty() || !s.scheduled.empty() || s.activities == 0; };
        if (s.activities == 0) {
            if (s.queue.empty() && s.scheduled.empty()) return true;
            continue;  // queued by the last activity as it ended: drop it too
        }
        if (!s.wake.wait_until(lock, deadline, somethingChanged)) {
            lock.unlock();
            reportTimeout("resetWhenBackgroundWorkEnds", secondsSince(std::min(started, waitingSince.value_or(started))));
            // Drops what arrived since the last round; activities still running may post again
            // after this returns.
            reset();
            return false;
        }
    }
}

// A nested bound can only shorten the wait: inside one with 5 s left, a bound of 20 s keeps the 5
// s. Each restores the end it found, so bounds must be destroyed in the reverse order of their
// making.
RunLoop::WaitBound::WaitBound(double seconds) {
    State& s = *RunLoop::instance().state_;
    // The comparison also turns NaN into 0, which std::clamp would let through.
    const auto end = SteadyClock::now() + realSeconds(seconds > 0 ? seconds : 0);
    std::lock_guard lock(s.mutex);
    previous_ = s.boundEnd;
    s.boundEnd = s.boundedLocked(end);
}

RunLoop::WaitBound::~WaitBound() {
    State& s = *RunLoop::instance().state_;
    std::lock_guard lock(s.mutex);
    s.boundEnd = previous_;
}

bool RunLoop::waitBoundReached() const {
    std::lock_guard lock(state_->mutex);
    return state_->boundReachedLocked();
}

void RunLoop::setBackgroundWaitLimit(double seconds) {
    std::lock_guard lock(state_->mutex);
    // Zero, which negative values and NaN also become, means giving up without waiting.
    state_->waitLimit = seconds > 0 ? seconds : 0;
}

double RunLoop::backgroundWaitLimit() const {
    std::lock_guard lock(state_->mutex);
    return state_->waitLimit;
}

std::uint64_t RunLoop::backgroundWaitTimeouts() const { return state_->timeouts.load(); }

std::size_t RunLoop::queuedBlockCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->queue.size();
}

std::optional<double> RunLoop::nextFireTime() const {
    std::lock_guard lock(state_->mutex);
    if (state_->scheduled.empty()) return std::nullopt;
    return state_->scheduled.begin()->first.first;
}

// The timer must have no entry yet: its key is overwritten here, and an older entry could then no
// longer be found by unschedule.
void RunLoop::schedule(const std::shared_ptr<Timer>& timer, double fireTime) {
    {
        std::lock_guard lock(state_->mutex);
        timer->fireTime_ = fireTime;
        timer->order_ = state_->nextOrder++;
        timer->scheduled_ = true;
        state_->scheduled.emplace(Key{fireTime, timer->order_}, State::Entry{timer, {}});
    }
    state_->wake.notify_all();
}

// The key is rebuilt from the timer's own fields, which is why they change only together with the
// schedule. Taking the block as well leaves the timer nothing to run; for a timer without an entry
// that is all that happens.
void RunLoop::unschedule(Timer& timer) {
    std::shared_ptr<Timer::Block> block;
    {
        std::lock_guard lock(state_->mutex);
        if (timer.scheduled_) {
            state_->scheduled.erase(Key{timer.fireTime_, timer.order_});
            timer.scheduled_ = false;
        }
        block = std::move(timer.block_);
    }
    // The block's captures are destroyed here, outside the lock.
}

double RunLoop::fireTimeOf(const Timer& timer) const {
    // A repeating timer's time is rewritten whenever it fires, so even this read needs the lock.
    std::lock_guard lock(state_->mutex);
    return timer.fireTime_;
}

// The shared pointer keeps the block alive after the lock is released; it is null once the timer
// was unscheduled.
std::shared_ptr<std::function<void(Timer&)>> RunLoop::blockOf(const Timer& timer) const {
    std::lock_guard lock(state_->mutex);
    return timer.block_;
}

// Each call needs one activityEnded with the same deadline, or the counts no longer match.
void RunLoop::activityBegan(ActivityDeadline deadline) {
    std::lock_guard lock(state_->mutex);
    ++state_->activities;
    if (deadline) state_->deadlines.insert(*deadline);
    else ++state_->undatedActivities;
}

void RunLoop::activityEnded(ActivityDeadline deadline) {
    {
        std::lock_guard lock(state_->mutex);
        --state_->activities;
        if (!deadline) {
            --state_->undatedActivities;
        } else if (auto found = state_->deadlines.find(*deadline); found != state_->deadlines.end()) {
            // Erases by iterator to remove a single entry: with two activities due at the same
            // instant, erasing by value would drop both.
            state_->deadlines.erase(found);
        }
    }
    // Waiters look for the count reaching 0, so the end of an activity wakes them even when it
    // posted nothing.
    state_->wake.notify_all();
}

int RunLoop::activitiesInFlight() const {
    std::lock_guard lock(state_->mutex);
    return state_->activities;
}

}  // namespace ns
