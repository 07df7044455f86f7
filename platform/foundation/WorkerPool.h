#pragma once
// ns::WorkerPool: the threads shared by the dispatch queues and operation queues. A task runs on an
// idle worker; when none is idle a new thread is started, up to a cap, so a task that blocks (a
// synchronous hop to another queue, waiting on an operation) does not starve the others. Beyond the
// cap tasks wait in FIFO order.
//
// Threads: `submit` is thread-safe. Every task holds a ns::BackgroundActivity from submission
// until it has returned and its captures are destroyed, so RunLoop::runUntilIdle waits for it.
// The pool lives for the whole program; its threads are never joined (they may still run when the
// program exits, so tasks keep what they use alive through shared_ptr).
#include <cstddef>
#include <functional>

namespace ns {

class WorkerPool {
public:
    static WorkerPool& shared();

    void submit(std::function<void()> task);

    std::size_t threadCount() const;
    static constexpr std::size_t kMaximumThreads = 64;

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

private:
    struct State;
    WorkerPool();
    ~WorkerPool() = delete;
    State* state_;
};

}  // namespace ns
