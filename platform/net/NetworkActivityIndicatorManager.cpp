/*
 * Keeps a count of running requests and an on/off switch under one mutex, and works out the
 * indicator's visibility from both when asked. Each increment needs a matching decrement, or the
 * indicator stays lit while enabled.
 */
#include "platform/net/NetworkActivityIndicatorManager.h"

#include "platform/foundation/SharedInstance.h"

namespace net {

namespace {
ns::SharedInstance<NetworkActivityIndicatorManager> shared;
}

std::shared_ptr<NetworkActivityIndicatorManager> NetworkActivityIndicatorManager::sharedManager() { return shared.get(); }

void NetworkActivityIndicatorManager::setEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    enabled_ = enabled;
}

bool NetworkActivityIndicatorManager::isEnabled() const {
    std::lock_guard lock(mutex_);
    return enabled_;
}

void NetworkActivityIndicatorManager::incrementActivityCount() {
    std::lock_guard lock(mutex_);
    ++count_;
}

void NetworkActivityIndicatorManager::decrementActivityCount() {
    std::lock_guard lock(mutex_);
    // A surplus decrement is dropped at 0, so it cannot swallow a later increment: decrement, then
    // increment, gives 1.
    if (count_ > 0) --count_;
}

int NetworkActivityIndicatorManager::activityCount() const {
    std::lock_guard lock(mutex_);
    return count_;
}

bool NetworkActivityIndicatorManager::isNetworkActivityIndicatorVisible() const {
    std::lock_guard lock(mutex_);
    return enabled_ && count_ > 0;
}

}  // namespace net
