#pragma once
// The shared state of an ns::OperationQueue, kept alive by the operations it runs (private to
// Operation.cpp and OperationQueue.cpp). Lock order: the core's mutex, then an operation's, then
// its dependencies'; nothing takes them the other way round.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/foundation/Operation.h"

namespace ns {

struct OperationQueueCore : std::enable_shared_from_this<OperationQueueCore> {
    explicit OperationQueueCore(bool mainRunLoop) : onMainRunLoop(mainRunLoop), maxCount(mainRunLoop ? 1 : -1) {}

    void add(const std::shared_ptr<Operation>& operation);
    // Starts every waiting operation that is ready, while slots are free.
    void rescan();
    void operationFinished(const Operation& operation);

    const bool onMainRunLoop;
    mutable std::mutex mutex;
    std::condition_variable allFinished;
    std::vector<std::shared_ptr<Operation>> operations;  // not finished, in the order added
    std::unordered_set<const Operation*> started;
    int running = 0;
    int maxCount;
    bool suspended = false;
    std::string name;
};

}  // namespace ns
