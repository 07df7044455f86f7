#pragma once
// ns::OperationQueue: runs operations, at most `maxConcurrentOperationCount` at a time (default
// -1: no limit), each once it is ready, in the order added among the ready ones. Operations run on
// the shared ns::WorkerPool; those of `mainQueue()` run one at a time on the main run loop.
//
// Kept from the original: add, add a block, concurrency limit (0 runs nothing), suspension,
// cancel all, the list and count of operations not yet finished, waiting for all, names.
// Differs: no exceptions; adding an operation that is already in a queue, executing or finished
// fails loudly. Left out: progress, quality of service, underlying queues.
//
// Contract:
// - Thread-safe. The queue holds its operations until they finish. Destroying the queue lets the
//   executing operations finish and the waiting ones start as slots free up; operations that can
//   only start later (a suspended queue, a dependency in another queue, nothing executing) are
//   dropped without running.
// - `mainQueue()` is a shared instance (reset between tests); its operations start in blocks of the
//   main run loop, so they run when the main thread runs the loop.
// - `waitUntilAllOperationsAreFinished` blocks the calling thread; on the main thread it must not
//   wait for operations that need the main run loop to finish.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/Operation.h"

namespace ns {

class OperationQueue : public Object {
public:
    NS_CLASS_NAME(NSOperationQueue)
    static constexpr int kDefaultMaxConcurrentOperationCount = -1;

    OperationQueue();
    ~OperationQueue() override;
    static std::shared_ptr<OperationQueue> mainQueue();

    void addOperation(const std::shared_ptr<Operation>& operation);
    std::shared_ptr<Operation> addOperationWithBlock(std::function<void()> block);

    void setMaxConcurrentOperationCount(int count);
    int maxConcurrentOperationCount() const;
    void setSuspended(bool suspended);
    bool isSuspended() const;
    void setName(std::string name);
    std::string name() const;

    void cancelAllOperations();
    // The operations not yet finished, queued and executing, in the order they were added.
    std::vector<std::shared_ptr<Operation>> operations() const;
    std::size_t operationCount() const;
    void waitUntilAllOperationsAreFinished();

private:
    explicit OperationQueue(bool onMainRunLoop);
    std::shared_ptr<OperationQueueCore> core_;
};

}  // namespace ns
