#pragma once
// ns::Operation: a unit of work with a life cycle (ready, executing, finished), cancellation,
// dependencies and a completion block, run directly with `start()` or by a ns::OperationQueue.
//
// Kept from the original: subclasses override `main()`; `start()` on a cancelled operation finishes
// it without calling `main()`; a cancelled operation is ready whatever its dependencies; the
// completion block runs once the operation is finished; asynchronous operations.
// Differs: an asynchronous operation says so with `isAsynchronous()` and ends itself with the
// protected `finish()` instead of key-value notifications; the completion block runs on the thread
// that finishes the operation, before `waitUntilFinished` returns and before its queue slot is
// freed, and is released after it ran. Left out: priorities, quality of service, names, key-value
// observing.
//
// Contract:
// - Operations are made with std::make_shared (a queue and dependents keep shared_ptrs). Every
//   call is thread-safe. `start()` is called once: starting an operation that is executing or
//   finished, or not ready, fails loudly.
// - Dependencies are held strongly; cycles are the caller's fault and never become ready.
// - An asynchronous operation stays executing after `main()` returns until it calls `finish()`
//   (from any thread; later calls do nothing). A subclass that overrides `cancel()` calls the base.
// - RunLoop::runUntilIdle waits for an operation through what runs it: a queue's worker task holds
//   a ns::BackgroundActivity while `start()` runs. An asynchronous operation that is still executing
//   after `main()` returned counts only through what it waits for (a transfer holds its own token),
//   so one that waits for the test (a pending fake request) does not stall runUntilIdle.
#include <condition_variable>
#include <functional>
#include <memory>
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/foundation/Object.h"

namespace ns {

class OperationQueue;
struct OperationQueueCore;

class Operation : public Object {
public:
    NS_CLASS_NAME(NSOperation)
    Operation() = default;
    ~Operation() override = default;

    void start();
    virtual void cancel();

    bool isCancelled() const { return cancelled_.load(std::memory_order_acquire); }
    bool isExecuting() const;
    bool isFinished() const;
    // Cancelled, or every dependency finished.
    bool isReady() const;
    virtual bool isAsynchronous() const { return false; }

    void addDependency(const std::shared_ptr<Operation>& operation);
    void removeDependency(const std::shared_ptr<Operation>& operation);
    std::vector<std::shared_ptr<Operation>> dependencies() const;

    void setCompletionBlock(std::function<void()> block);
    // Blocks the calling thread until the operation is finished and its completion block has run.
    void waitUntilFinished();

protected:
    // The work. Runs on the thread that called start() (for a queue: a worker, or the main thread
    // for the main queue).
    virtual void main() {}
    // Ends an asynchronous operation: it becomes finished, its completion block runs, its queue
    // starts the next operation.
    void finish();

private:
    friend struct OperationQueueCore;
    enum class Phase { Pending, Executing, Finished };

    void settle();
    void addDependent(const std::weak_ptr<Operation>& dependent);

    mutable std::mutex mutex_;
    std::condition_variable settled_;
    Phase phase_ = Phase::Pending;
    // Written under mutex_; read without it, so that work testing for cancellation in a loop pays
    // one atomic load per test.
    std::atomic<bool> cancelled_ = false;
    bool completed_ = false;  // finished and the completion block has run
    bool enqueued_ = false;   // added to a queue (once in its life)
    std::vector<std::shared_ptr<Operation>> dependencies_;
    std::vector<std::weak_ptr<Operation>> dependents_;
    std::function<void()> completionBlock_;
    // The queue the operation was added to, and (while it runs) the queue's state kept alive.
    std::weak_ptr<OperationQueueCore> queue_;
    std::shared_ptr<OperationQueueCore> runningIn_;
};

}  // namespace ns
