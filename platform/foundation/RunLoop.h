#pragma once
// ns::RunLoop: the main run loop. One main thread runs it: blocks queued from any thread (the main
// dispatch queue), timers and delayed blocks, in the order they fall due on ns::Clock.
//
// Kept from the original: a FIFO of blocks for the main thread, timers, run/stop, running once
// until a limit date. Differs: there is only the main run loop (no per-thread loops, no modes, no
// input sources); time is read from ns::Clock, so a test installs a ns::ManualClock and moves it
// instead of waiting; `runUntilIdle` also waits for background work that holds a
// ns::BackgroundActivity. Left out: ports, modes other than the default, and observers but one of
// the loop's passes (setPassObserver).
//
// Threads: `perform`, `performAfter`, `stop` and the queries are thread-safe. The run calls
// (`runUntilIdle`, `runOnce`, `run`) and `reset` belong to the main thread; blocks and timers run
// there, never under a lock, so they may queue more work, make and invalidate timers, or stop.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "platform/foundation/Date.h"

namespace dispatch { class Queue; }

namespace ns {

class Timer;
class UserDefaults;
struct OperationQueueCore;

class RunLoop {
public:
    // The main run loop. The main thread is the one that called `setMainThread()`, or else the
    // first thread that called `main()`.
    static RunLoop& main();
    static void setMainThread();
    static bool isMainThread();
    // Whether a thread has become the main thread (by `setMainThread` or a first `main()`).
    static bool hasMainThread();
    // Whether the calling thread is in a turn of the loop: running one of its blocks or timers.
    static bool isInTurn();

    // Queues `block` to run on the main thread after the blocks queued before it (FIFO).
    void perform(std::function<void()> block);
    // Runs `block` on the main thread once the clock has reached now + `seconds` (0 or less: at
    // the next pass; more than 0: at a later instant than now, see ns::instantAfter). Blocks due at
    // the same instant run in the order they were scheduled.
    void performAfter(double seconds, std::function<void()> block);

    // Runs queued blocks and due timers over and over; while nothing is queued or due but
    // background activities are in flight, waits for them (real time, at most
    // `backgroundWaitLimit()` without progress, and never past the deadline of every activity that
    // has one: a load past its deadline is not waited for). Returns true once nothing is queued,
    // nothing due and nothing in flight; on giving up it writes what it waited for to stderr, counts
    // the time-out and returns false. Under the real clock, timers that come due during the wait run.
    // Once a WaitBound in force has run out, it returns false as soon as background work is in
    // flight, without a report: that work goes on and a later run sees it end.
    bool runUntilIdle();

    // Runs what is ready; when nothing was, waits for a queued block, the next timer or `limit`,
    // whichever comes first, and runs what is ready then. Returns true when a block or timer ran.
    // Under a ManualClock time passes only by jumping: with nothing queued and no background work
    // in flight, the clock is moved to the next timer or to `limit`, whichever is earlier; with
    // background work in flight it waits (bounded, real time, and not past a WaitBound in force)
    // for that work to post or finish.
    bool runOnce(Date limit);

    // Runs until `stop()`. Under a ManualClock it never moves the clock: it runs what is queued or
    // due and otherwise waits for blocks from other threads.
    void run();
    // Makes the current or next `run()` return once the blocks of the pass under way have run;
    // thread-safe.
    void stop();

    // Drops every queued block, timer and delayed block (timers become invalid) and clears a
    // pending stop, so one test leaves nothing behind for the next. Blocks are destroyed outside
    // the loop's lock, so their destructors may use the loop.
    void reset();
    // Teardown: resets the loop, then waits (bounded, real time, and not past a WaitBound in force)
    // for background activities to end, dropping whatever they queue or schedule meanwhile (a
    // worker's synchronous hop to the main queue returns without running). Returns false, after
    // reporting to stderr, when it gave up. The report counts the time waited from `waitingSince`
    // when given (a caller that already waited for that work, under the same bound, before it
    // tore down), else from the call.
    bool resetWhenBackgroundWorkEnds(std::optional<std::chrono::steady_clock::time_point> waitingSince = std::nullopt);

    // While it lives, the run calls wait for background work only until `seconds` of real time
    // have passed since it was made, however much that work progresses: a caller that answers a
    // person (a command of the program) returns in time while loads keep trickling in. Bounds
    // nest: the earliest end holds. Main thread; made and destroyed in order, as a scope.
    class [[nodiscard]] WaitBound {
    public:
        explicit WaitBound(double seconds);
        ~WaitBound();
        WaitBound(const WaitBound&) = delete;
        WaitBound& operator=(const WaitBound&) = delete;

    private:
        std::optional<std::chrono::steady_clock::time_point> previous_;
    };
    // Whether a WaitBound is in force and has run out.
    bool waitBoundReached() const;

    // The longest real-time wait without progress for background activities (default 10 s).
    void setBackgroundWaitLimit(double seconds);
    double backgroundWaitLimit() const;
    // How many waits gave up since the program started (tests check it did not grow).
    std::uint64_t backgroundWaitTimeouts() const;

    // Called on the main thread after every pass of the loop that ran a block or timer, between
    // turns (a watcher of the process, as ui::MemoryWarningMonitor); nullptr removes it. Main thread.
    void setPassObserver(std::function<void()> observer);

    std::size_t queuedBlockCount() const;
    // The earliest fire time of a scheduled timer or delayed block (seconds on ns::Clock).
    std::optional<double> nextFireTime() const;

    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

private:
    friend class Timer;
    friend class ManualClock;
    friend class BackgroundActivity;
    friend struct OperationQueueCore;
    friend class dispatch::Queue;
    friend class UserDefaults;

    using Key = std::pair<double, std::uint64_t>;  // fire time, scheduling order
    struct State;

    RunLoop();
    ~RunLoop();
    // The loop without claiming the calling thread as the main thread (for platform code that
    // may run first on a worker).
    static RunLoop& instance();

    // One pass: the blocks queued when it starts, then the entries due at the clock's time.
    bool runPass();
    bool runDueEntry(double now);
    // Waits for work when a pass found nothing; `jumpManualClock` and the bounded wait for
    // background work are runOnce's, run() has neither. False when the bounded wait gave up.
    bool waitForWork(std::optional<double> limit, bool jumpManualClock, bool boundActivityWait);
    void reportTimeout(const char* what, double waited);

    // Timers.
    void schedule(const std::shared_ptr<Timer>& timer, double fireTime);
    void unschedule(Timer& timer);
    double fireTimeOf(const Timer& timer) const;
    std::shared_ptr<std::function<void(Timer&)>> blockOf(const Timer& timer) const;

    // An activity with a deadline stops holding runUntilIdle once the deadline has passed.
    using ActivityDeadline = std::optional<std::chrono::steady_clock::time_point>;
    void activityBegan(ActivityDeadline deadline);
    void activityEnded(ActivityDeadline deadline);
    int activitiesInFlight() const;

    std::unique_ptr<State> state_;
};

}  // namespace ns
