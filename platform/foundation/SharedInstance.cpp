/*
 * Keeps one mutex-guarded, process-wide list of hooks and runs a snapshot of it on request.
 */
#include "platform/foundation/SharedInstance.h"

#include <vector>

namespace ns {
namespace {

std::mutex& hooksMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::function<void()>>& hooks() {
    static std::vector<std::function<void()>> list;
    return list;
}

}  // namespace

void registerSharedInstanceReset(std::function<void()> reset) {
    std::lock_guard lock(hooksMutex());
    hooks().push_back(std::move(reset));
}

void resetSharedInstances() {
    std::vector<std::function<void()>> copy;
    {
        std::lock_guard lock(hooksMutex());
        // The hooks run on this copy, unlocked: one that registers a further hook would otherwise
        // deadlock.
        copy = hooks();
    }
    for (auto& reset : copy) reset();
}

}  // namespace ns
