/*
 * Keeps one process-wide map from class names to factories, with every access to the map under the
 * mutex.
 */
#include "platform/foundation/ClassRegistry.h"

namespace ns {

ClassRegistry& ClassRegistry::shared() {
    static ClassRegistry registry;
    return registry;
}

void ClassRegistry::registerFactory(std::string name, Factory factory) {
    std::lock_guard lock(mutex_);
    factories_[std::move(name)] = std::move(factory);
}

bool ClassRegistry::contains(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return factories_.find(name) != factories_.end();
}

std::shared_ptr<Object> ClassRegistry::make(std::string_view name) const {
    // The factory is copied under the lock but run after its release, so it may use the registry
    // itself without deadlocking.
    Factory factory;
    {
        std::lock_guard lock(mutex_);
        auto it = factories_.find(name);
        if (it == factories_.end()) return nullptr;
        factory = it->second;
    }
    return factory ? factory() : nullptr;
}

}  // namespace ns
