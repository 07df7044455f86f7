#pragma once
// svc::CrashReporter: the crash reporter's client, as far as the screens use it: starting with the
// application's key and process-wide custom keys (strings and booleans) attached to a report.
// Nothing is ever sent: the values are kept for tests and the program to read.
// Reset with the shared instances. Thread-safe.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace svc {

class CrashReporter {
public:
    static std::shared_ptr<CrashReporter> sharedReporter();

    void startWithAPIKey(const std::string& key);
    std::optional<std::string> apiKey() const;
    void setStringValue(const std::string& value, const std::string& key);
    void setBoolValue(bool value, const std::string& key);
    // The value of a custom key, or null.
    ns::Value customValue(const std::string& key) const;

private:
    mutable std::mutex mutex_;
    std::optional<std::string> key_;
    std::map<std::string, ns::Value> values_;
};

}  // namespace svc
