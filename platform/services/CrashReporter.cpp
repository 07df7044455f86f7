/*
 * Holds an API key and a map of custom values for a shared reporter, with each access made under
 * one mutex.
 */
#include "platform/services/CrashReporter.h"

#include "platform/foundation/SharedInstance.h"

namespace svc {
namespace {
ns::SharedInstance<CrashReporter> gReporter;
}

std::shared_ptr<CrashReporter> CrashReporter::sharedReporter() { return gReporter.get(); }

void CrashReporter::startWithAPIKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    // A later start replaces the key but keeps the custom values.
    key_ = key;
}

std::optional<std::string> CrashReporter::apiKey() const {
    std::lock_guard lock(mutex_);
    return key_;
}

void CrashReporter::setStringValue(const std::string& value, const std::string& key) {
    std::lock_guard lock(mutex_);
    values_[key] = ns::Value(value);
}

void CrashReporter::setBoolValue(bool value, const std::string& key) {
    std::lock_guard lock(mutex_);
    // Strings and booleans share one map, so the last value set under a key wins, whatever its
    // type.
    values_[key] = ns::Value(value);
}

ns::Value CrashReporter::customValue(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    // Returned as a copy, so it stays valid after the lock is released.
    return it == values_.end() ? ns::Value() : it->second;
}

}  // namespace svc
