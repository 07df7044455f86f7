/*
 * Queues blocks and runs them in one of two ways. For the main queue everything is handed to the
 * run loop. For other queues `enqueue` appends to the `pending` list in the shared `State` and
 * submits a `drain` job to the worker pool while fewer than `width` drains exist; a drain keeps
 * taking blocks until the list is empty. `sync` reuses this path by queueing a block that only
 * holds a place while the caller runs the real one on its own thread. A thread-local stack of
 * running queues answers `isCurrent` and catches a serial queue waiting on itself.
 */
#include "platform/dispatch/Queue.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/foundation/BackgroundActivity.h"
#include "platform/foundation/Fatal.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WorkerPool.h"

namespace dispatch {

// Kept apart from `Queue` so that drain jobs and delayed blocks can own it through a shared_ptr
// after the `Queue` object is gone.
struct Queue::State {
    struct Task {
        std::function<void()> run;
        ns::BackgroundActivity activity;
    };

    State(std::string name, int queueWidth, bool mainQueue)
        : label(std::move(name)), width(queueWidth), isMain(mainQueue) {}

    const std::string label;
    const int width;
    const bool isMain;

    std::mutex mutex;
    std::deque<Task> pending;
    // Counts drain jobs submitted or working, not blocks. Guarded by `mutex`, like `pending`, and
    // kept at or below `width`.
    int running = 0;
};

namespace {

using State = Queue::State;

// The queues whose blocks the calling thread is running, innermost last.
thread_local std::vector<const State*> tRunning;

class RunningScope {
public:
    explicit RunningScope(const State* state) { tRunning.push_back(state); }
    ~RunningScope() { tRunning.pop_back(); }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;
};

// Searches the whole stack, so an outer queue still counts while a nested `sync` runs a block of
// another queue.
bool runsOn(const State* state) { return std::find(tRunning.begin(), tRunning.end(), state) != tRunning.end(); }

void drain(const std::shared_ptr<State>& state) {
    std::unique_lock lock(state->mutex);
    while (!state->pending.empty()) {
        State::Task task = std::move(state->pending.front());
        state->pending.pop_front();
        // The block runs unlocked, so it can queue more work here and other drains can take the
        // next block.
        lock.unlock();
        {
            RunningScope scope(state.get());
            task.run();
            task.run = nullptr;  // captures go before the activity ends
        }
        task.activity.end();
        lock.lock();
    }
    // The lock is still held from the check that found `pending` empty. A concurrent `enqueue`
    // therefore either adds its block before that check, and it is taken here, or sees the lowered
    // count and starts a new drain; no block is left behind.
    --state->running;
}

std::shared_ptr<Queue> makeQueue(std::string label, int width, bool isMain) {
    return std::make_shared<Queue>(std::make_shared<State>(std::move(label), width, isMain));
}

// Signals a waiting `sync` when the main-loop block that carries it is destroyed, whether it ran
// or was dropped by a reset.
struct MainHop {
    std::mutex mutex;
    std::condition_variable condition;
    bool done = false;
};

struct MainHopSignal {
    explicit MainHopSignal(std::shared_ptr<MainHop> h) : hop(std::move(h)) {}
    ~MainHopSignal() {
        {
            std::lock_guard lock(hop->mutex);
            hop->done = true;
        }
        hop->condition.notify_all();
    }
    MainHopSignal(const MainHopSignal&) = delete;
    MainHopSignal& operator=(const MainHopSignal&) = delete;
    std::shared_ptr<MainHop> hop;
};

// A place held in a serial or wide queue for a `sync` caller, which runs its block on its own
// thread while the place is held.
struct Turn {
    std::mutex mutex;
    std::condition_variable condition;
    bool granted = false;
    bool released = false;
};

}  // namespace

void Queue::enqueue(const std::shared_ptr<State>& state, std::function<void()> block) {
    if (state->isMain) {
        ns::RunLoop::instance().perform(std::move(block));
        return;
    }
    bool startDrain = false;
    {
        std::lock_guard lock(state->mutex);
        state->pending.push_back({std::move(block), ns::BackgroundActivity::begin()});
        // With width 2 and three quick blocks, the first two start drains (`running` goes 0, 1, 2)
        // and the third only waits in `pending` until one of those drains gets to it.
        if (state->running < state->width) {
            ++state->running;
            startDrain = true;
        }
    }
    if (startDrain) ns::WorkerPool::shared().submit([state] { drain(state); });
}

std::shared_ptr<Queue> Queue::main() {
    // Never destroyed: workers may hand results to it while the program exits.
    static auto* queue = new std::shared_ptr<Queue>(makeQueue("main", 1, true));
    return *queue;
}

std::shared_ptr<Queue> Queue::global() {
    static auto* queue = new std::shared_ptr<Queue>(
        makeQueue("global", static_cast<int>(ns::WorkerPool::kMaximumThreads), false));
    return *queue;
}

std::shared_ptr<Queue> Queue::makeSerial(std::string label) { return makeQueue(std::move(label), 1, false); }

std::shared_ptr<Queue> Queue::makeConcurrent(std::string label, int width) {
    if (width < 1) ns::fatal("dispatch::Queue", "a concurrent queue needs a width of at least 1");
    return makeQueue(std::move(label), width, false);
}

void Queue::async(std::function<void()> block) {
    if (block) enqueue(state_, std::move(block));
}

void Queue::sync(const std::function<void()>& block) {
    if (!block) return;
    if (state_->isMain) {
        if (ns::RunLoop::isMainThread()) {
            block();
            return;
        }
        auto hop = std::make_shared<MainHop>();
        auto signal = std::make_shared<MainHopSignal>(hop);
        ns::RunLoop::instance().perform([&block, signal] { block(); });
        // Drops the local share so that the closure's copies alone keep the signal alive. If this
        // share stayed, the wait below would never end. Capturing `block` by reference works
        // because this call returns only after the closure is gone.
        signal.reset();
        std::unique_lock lock(hop->mutex);
        hop->condition.wait(lock, [&] { return hop->done; });
        return;
    }
    // Only width 1 is refused: the sole place is held by the calling block, so the placeholder
    // could never be granted.
    if (state_->width == 1 && runsOn(state_.get())) {
        ns::fatal("dispatch::Queue", ("sync on serial queue \"" + state_->label + "\" from its own block deadlocks").c_str());
    }
    auto turn = std::make_shared<Turn>();
    // The placeholder occupies a drain, and so one unit of the queue's width, from `granted` until
    // `released`. It shares ownership of `turn`, which may outlive this call.
    enqueue(state_, [turn] {
        std::unique_lock lock(turn->mutex);
        turn->granted = true;
        turn->condition.notify_all();
        turn->condition.wait(lock, [&] { return turn->released; });
    });
    {
        std::unique_lock lock(turn->mutex);
        turn->condition.wait(lock, [&] { return turn->granted; });
    }
    struct Release {
        Turn& turn;
        ~Release() {
            {
                std::lock_guard lock(turn.mutex);
                turn.released = true;
            }
            turn.condition.notify_all();
        }
    } release{*turn};
    // Declared after `release`, so it is destroyed first: the thread stops counting as running
    // this queue before the place is given up. Both also happen when `block` throws.
    RunningScope scope(state_.get());
    block();
}

void Queue::after(double seconds, std::function<void()> block) {
    if (!block) return;
    if (state_->isMain) {
        ns::RunLoop::instance().performAfter(seconds, std::move(block));
        return;
    }
    // Captures the state rather than `this`, so the queue object may be dropped before the delay
    // has passed.
    ns::RunLoop::instance().performAfter(seconds, [state = state_, block = std::move(block)]() mutable {
        enqueue(state, std::move(block));
    });
}

const std::string& Queue::label() const { return state_->label; }
int Queue::width() const { return state_->width; }
bool Queue::isMain() const { return state_->isMain; }

bool Queue::isCurrent() const {
    if (state_->isMain) return ns::RunLoop::isMainThread();
    return runsOn(state_.get());
}

}  // namespace dispatch
