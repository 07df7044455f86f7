/*
 * Takes an operation from pending through executing to finished, guarding the phase with the
 * operation's own mutex. `start()` checks readiness and runs `main()`; `settle()` is the one way
 * to the end, reached from `start()` or `finish()`. It runs the completion block, wakes waiters,
 * has the dependents' queues look again and then tells its own queue. Blocks and queues are called
 * with the mutex released, since a queue locks itself first and an operation second.
 */
#include "platform/foundation/Operation.h"

#include <algorithm>

#include "platform/foundation/Fatal.h"
#include "platform/foundation/OperationQueueCore.h"

namespace ns {

void Operation::start() {
    // `isReady()` locks `mutex_` itself, and the mutex is not recursive, so the answer is taken
    // before the lock below.
    const bool ready = isReady();
    bool cancelled = false;
    {
        std::lock_guard lock(mutex_);
        if (phase_ != Phase::Pending) ns::fatal("ns::Operation", "start on an operation that is executing or finished");
        if (!ready) ns::fatal("ns::Operation", "start on an operation whose dependencies have not finished");
        phase_ = Phase::Executing;
        cancelled = cancelled_;
    }
    // A cancelled operation has still entered Executing, because `settle()` returns at once in
    // other phases. A `cancel()` arriving after the flag was read no longer keeps `main()` from
    // running.
    if (cancelled) {
        settle();
        return;
    }
    main();
    if (!isAsynchronous()) settle();
}

void Operation::finish() { settle(); }

void Operation::settle() {
    // The queue may hold the last reference and drops it below.
    auto self = weak_from_this().lock();
    std::function<void()> completion;
    std::vector<std::weak_ptr<Operation>> dependents;
    std::shared_ptr<OperationQueueCore> core;
    {
        std::lock_guard lock(mutex_);
        if (phase_ != Phase::Executing) return;  // not started, or already finished
        phase_ = Phase::Finished;
        // Moved to locals so that the block runs and its captures die outside the lock; a block
        // that calls `isFinished()` would otherwise deadlock.
        completion = std::move(completionBlock_);
        completionBlock_ = nullptr;
        dependents = std::move(dependents_);
        dependents_.clear();
        core = std::move(runningIn_);
    }
    if (completion) completion();
    completion = nullptr;
    {
        // `isFinished()` is already true while the block runs; this second flag is what
        // `waitUntilFinished()` waits for.
        std::lock_guard lock(mutex_);
        completed_ = true;
    }
    settled_.notify_all();
    for (const auto& weakDependent : dependents) {
        auto dependent = weakDependent.lock();
        if (!dependent) continue;
        std::shared_ptr<OperationQueueCore> queue;
        {
            std::lock_guard lock(dependent->mutex_);
            queue = dependent->queue_.lock();
        }
        if (queue) queue->rescan();
    }
    if (core) core->operationFinished(*this);
}

void Operation::cancel() {
    std::shared_ptr<OperationQueueCore> queue;
    {
        std::lock_guard lock(mutex_);
        if (phase_ == Phase::Finished) return;
        cancelled_.store(true, std::memory_order_release);
        queue = queue_.lock();
    }
    // A cancelled operation is ready: its queue starts it, and so finishes it, without waiting.
    if (queue) queue->rescan();
}

bool Operation::isExecuting() const {
    std::lock_guard lock(mutex_);
    return phase_ == Phase::Executing;
}

bool Operation::isFinished() const {
    std::lock_guard lock(mutex_);
    return phase_ == Phase::Finished;
}

bool Operation::isReady() const {
    std::vector<std::shared_ptr<Operation>> dependencies;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) return true;
        // The copy lets the dependencies be asked, each under its own lock, with this mutex free.
        // With no dependencies `all_of` gives true.
        dependencies = dependencies_;
    }
    return std::all_of(dependencies.begin(), dependencies.end(), [](const auto& d) { return d->isFinished(); });
}

void Operation::addDependency(const std::shared_ptr<Operation>& operation) {
    if (!operation) return;
    if (operation.get() == this) ns::fatal("ns::Operation", "an operation cannot depend on itself");
    {
        std::lock_guard lock(mutex_);
        dependencies_.push_back(operation);
    }
    auto self = weak_from_this().lock();
    if (self) operation->addDependent(std::static_pointer_cast<Operation>(self));
}

void Operation::addDependent(const std::weak_ptr<Operation>& dependent) {
    std::lock_guard lock(mutex_);
    // `settle()` has already taken the list of a finished operation, so a later entry would not be
    // read.
    if (phase_ != Phase::Finished) dependents_.push_back(dependent);
}

void Operation::removeDependency(const std::shared_ptr<Operation>& operation) {
    std::shared_ptr<OperationQueueCore> queue;
    {
        std::lock_guard lock(mutex_);
        auto found = std::find(dependencies_.begin(), dependencies_.end(), operation);
        if (found == dependencies_.end()) return;
        dependencies_.erase(found);
        queue = queue_.lock();
    }
    if (queue) queue->rescan();
}

std::vector<std::shared_ptr<Operation>> Operation::dependencies() const {
    std::lock_guard lock(mutex_);
    return dependencies_;
}

void Operation::setCompletionBlock(std::function<void()> block) {
    // Declared before the lock, so it is destroyed after the unlock and the old block's captures
    // are released outside `mutex_`.
    std::function<void()> old;
    std::lock_guard lock(mutex_);
    old = std::move(completionBlock_);
    completionBlock_ = std::move(block);
}

void Operation::waitUntilFinished() {
    std::unique_lock lock(mutex_);
    settled_.wait(lock, [&] { return completed_; });
}

}  // namespace ns
