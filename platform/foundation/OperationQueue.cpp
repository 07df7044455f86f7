/*
 * Decides when queued operations start. `add()` lists an operation and calls `rescan()`, which
 * picks the ready ones under the queue's mutex, takes a slot for each and hands start blocks to
 * the worker pool or the main run loop. An operation that ends calls `operationFinished()`, which
 * frees the slot and rescans, so one ending leads to the next start. Changing the limit or lifting
 * a suspension rescans too.
 */
#include "platform/foundation/OperationQueue.h"

#include <algorithm>

#include "platform/foundation/BlockOperation.h"
#include "platform/foundation/Fatal.h"
#include "platform/foundation/OperationQueueCore.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/WorkerPool.h"

namespace ns {

void OperationQueueCore::add(const std::shared_ptr<Operation>& operation) {
    {
        std::lock_guard lock(operation->mutex_);
        if (operation->enqueued_) ns::fatal("ns::OperationQueue", "the operation was already added to a queue");
        if (operation->phase_ != Operation::Phase::Pending) {
            ns::fatal("ns::OperationQueue", "the operation is executing or finished");
        }
        operation->enqueued_ = true;
        // The operation must know its queue so that `cancel()` and a finishing dependency can call
        // `rescan()` on it.
        operation->queue_ = weak_from_this();
    }
    {
        std::lock_guard lock(mutex);
        operations.push_back(operation);
    }
    rescan();
}

void OperationQueueCore::rescan() {
    std::vector<std::shared_ptr<Operation>> toStart;
    {
        std::lock_guard lock(mutex);
        if (suspended) return;
        // The walk goes in the order added: with a limit of 2, one running and two ready, the
        // first ready one takes the last slot and the loop breaks at the second.
        for (const auto& operation : operations) {
            if (maxCount >= 0 && running >= maxCount) break;
            // An operation stays listed while it runs, so `started` keeps it from being started
            // twice. One that is not ready is passed over and does not hold up those behind it.
            if (started.count(operation.get()) || !operation->isReady()) continue;
            started.insert(operation.get());
            // The slot counts from here, not from when the block runs, so a rescan on another
            // thread cannot hand it out again.
            ++running;
            toStart.push_back(operation);
        }
    }
    for (auto& operation : toStart) {
        // The operation keeps the queue's state alive from the moment it starts until it finishes;
        // a start block that is dropped unrun (a reset main loop) leaves no cycle behind.
        auto run = [self = shared_from_this(), operation] {
            {
                std::lock_guard lock(operation->mutex_);
                operation->runningIn_ = self;
            }
            operation->start();
        };
        if (onMainRunLoop) {
            RunLoop::instance().perform(std::move(run));
        } else {
            WorkerPool::shared().submit(std::move(run));
        }
    }
}

void OperationQueueCore::operationFinished(const Operation& operation) {
    std::shared_ptr<Operation> removed;  // released outside the lock
    {
        std::lock_guard lock(mutex);
        auto found = std::find_if(operations.begin(), operations.end(),
                                  [&](const auto& op) { return op.get() == &operation; });
        if (found != operations.end()) {
            removed = std::move(*found);
            operations.erase(found);
        }
        // `running` falls only together with an entry of `started`, which keeps the two in step.
        if (started.erase(&operation)) --running;
        if (operations.empty()) allFinished.notify_all();
    }
    rescan();
}

OperationQueue::OperationQueue() : OperationQueue(false) {}
OperationQueue::OperationQueue(bool onMainRunLoop) : core_(std::make_shared<OperationQueueCore>(onMainRunLoop)) {}
OperationQueue::~OperationQueue() = default;

std::shared_ptr<OperationQueue> OperationQueue::mainQueue() {
    static SharedInstance<OperationQueue> holder;
    return holder.get([] { return std::shared_ptr<OperationQueue>(new OperationQueue(true)); });
}

void OperationQueue::addOperation(const std::shared_ptr<Operation>& operation) {
    if (operation) core_->add(operation);
}

std::shared_ptr<Operation> OperationQueue::addOperationWithBlock(std::function<void()> block) {
    auto operation = BlockOperation::make(std::move(block));
    core_->add(operation);
    return operation;
}

void OperationQueue::setMaxConcurrentOperationCount(int count) {
    {
        std::lock_guard lock(core_->mutex);
        // Any negative count is stored as -1, so -5 reads back as -1. Lowering the limit stops
        // nothing that runs; new starts wait until `running` is below it.
        core_->maxCount = count < 0 ? kDefaultMaxConcurrentOperationCount : count;
    }
    core_->rescan();
}

int OperationQueue::maxConcurrentOperationCount() const {
    std::lock_guard lock(core_->mutex);
    return core_->maxCount;
}

void OperationQueue::setSuspended(bool suspended) {
    {
        std::lock_guard lock(core_->mutex);
        core_->suspended = suspended;
    }
    // While suspended, `rescan()` returned without starting anything, so operations that became
    // ready meanwhile are looked for now.
    if (!suspended) core_->rescan();
}

bool OperationQueue::isSuspended() const {
    std::lock_guard lock(core_->mutex);
    return core_->suspended;
}

void OperationQueue::setName(std::string name) {
    std::lock_guard lock(core_->mutex);
    core_->name = std::move(name);
}

std::string OperationQueue::name() const {
    std::lock_guard lock(core_->mutex);
    return core_->name;
}

void OperationQueue::cancelAllOperations() {
    // `operations()` returns a copy taken under the lock; `cancel()` may rescan the queue, which
    // locks the same mutex.
    for (const auto& operation : operations()) operation->cancel();
}

std::vector<std::shared_ptr<Operation>> OperationQueue::operations() const {
    std::lock_guard lock(core_->mutex);
    return core_->operations;
}

std::size_t OperationQueue::operationCount() const {
    std::lock_guard lock(core_->mutex);
    return core_->operations.size();
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
    std::unique_lock lock(core_->mutex);
    core_->allFinished.wait(lock, [&] { return core_->operations.empty(); });
}

}  // namespace ns
