/*
 * Runs submitted tasks on detached threads that each loop in State::work. submit queues a task
 * and, under the same mutex, compares the queue with the idle count to decide whether a new thread
 * is needed. Workers take tasks from the front and drop the lock while running them.
 */
#include "platform/foundation/WorkerPool.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/foundation/BackgroundActivity.h"

namespace ns {

struct WorkerPool::State {
    struct Task {
        std::function<void()> run;
        BackgroundActivity activity;
    };

    std::mutex mutex;
    std::condition_variable available;
    std::deque<Task> tasks;
    std::size_t threads = 0;
    std::size_t idle = 0;

    void work() {
        std::unique_lock lock(mutex);
        for (;;) {
            ++idle;
            // The predicate is tested before sleeping, so a task queued before this worker got
            // here is found without a notify.
            available.wait(lock, [&] { return !tasks.empty(); });
            --idle;
            Task task = std::move(tasks.front());
            tasks.pop_front();
            // Running unlocked lets a task call submit itself.
            lock.unlock();
            task.run();
            task.run = nullptr;  // captures go before the activity ends
            task.activity.end();
            lock.lock();
        }
    }
};

WorkerPool::WorkerPool() : state_(new State()) {}

WorkerPool& WorkerPool::shared() {
    // Never destroyed: its threads outlive static destruction.
    static WorkerPool* pool = new WorkerPool();
    return *pool;
}

void WorkerPool::submit(std::function<void()> task) {
    if (!task) return;
    State& s = *state_;
    bool startThread = false;
    {
        std::lock_guard lock(s.mutex);
        s.tasks.push_back({std::move(task), BackgroundActivity::begin()});
        // Idle workers already woken by earlier submissions count as taken.
        if (s.idle < s.tasks.size() && s.threads < kMaximumThreads) {
            // Counted under the lock before the thread exists, so concurrent submits cannot pass
            // the cap.
            ++s.threads;
            startThread = true;
        }
    }
    if (startThread) std::thread([&s] { s.work(); }).detach();
    s.available.notify_one();
}

std::size_t WorkerPool::threadCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->threads;
}

}  // namespace ns
