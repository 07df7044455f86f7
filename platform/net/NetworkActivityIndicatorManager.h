#pragma once
// net::NetworkActivityIndicatorManager: counts the HTTP client's requests in flight and says
// whether the status bar's network activity indicator shows (enabled and at least one request).
// Kept from the original: enabled off by default, the count never below 0. Differs: the screen's
// indicator is this flag (the UI layer reads it); no delay before hiding. Thread-safe; a shared
// instance (reset between tests).
#include <memory>
#include <mutex>

namespace net {

class NetworkActivityIndicatorManager {
public:
    static std::shared_ptr<NetworkActivityIndicatorManager> sharedManager();

    void setEnabled(bool enabled);
    bool isEnabled() const;
    void incrementActivityCount();
    void decrementActivityCount();
    int activityCount() const;
    bool isNetworkActivityIndicatorVisible() const;

private:
    mutable std::mutex mutex_;
    bool enabled_ = false;
    int count_ = 0;
};

}  // namespace net
