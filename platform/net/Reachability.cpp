/*
 * Holds the process-wide mode, the simulated status and a weak list of watchers behind one mutex,
 * and turns status changes into notifications. In simulated mode setSimulatedStatus writes to the
 * watchers directly; in system mode startNotifier hands a watcher to ReachabilityMonitor, which
 * reports back through updateStatus. Both paths compare old and new status with an atomic exchange
 * and post when a running watcher's status really changed. Choose the mode before starting
 * notifiers, since startNotifier reads it to pick the source.
 */
#include "platform/net/Reachability.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/foundation/Fatal.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/net/ReachabilityMonitor.h"

namespace net {

namespace {

struct Mode {
    std::mutex mutex;
    NetworkStatus simulated = NetworkStatus::ReachableViaWiFi;
    bool system = false;
    std::vector<std::weak_ptr<Reachability>> watchers;  // every watcher alive

    Mode() {
        // Tests start simulated and reachable.
        ns::registerSharedInstanceReset([this] {
            std::lock_guard lock(mutex);
            simulated = NetworkStatus::ReachableViaWiFi;
            system = false;
        });
    }
};

Mode& mode() {
    static Mode instance;
    return instance;
}

void requireMainThread(const char* what) {
    if (!ns::RunLoop::isMainThread()) ns::fatal("net::Reachability", what);
}

}  // namespace

namespace {

// Called from the factory and again from startNotifier, so a watcher constructed directly is
// listed too; the search keeps it from being listed twice. Expired entries are pruned here, which
// keeps dead watchers from piling up.
void remember(const std::shared_ptr<Reachability>& watcher) {
    Mode& m = mode();
    std::lock_guard lock(m.mutex);
    std::erase_if(m.watchers, [](const auto& w) { return w.expired(); });
    for (const auto& w : m.watchers) {
        if (w.lock() == watcher) return;
    }
    m.watchers.push_back(watcher);
}

}  // namespace

std::shared_ptr<Reachability> Reachability::reachabilityWithHostName(std::string hostName) {
    auto watcher = std::make_shared<Reachability>(std::move(hostName));
    remember(watcher);
    return watcher;
}

// usesSystemNetwork and simulatedStatus each lock the mode's mutex, which is not recursive, so a
// watcher must not be constructed while that mutex is held.
Reachability::Reachability(std::string hostName)
    : hostName_(std::move(hostName)),
      status_(usesSystemNetwork() ? NetworkStatus::NotReachable : simulatedStatus()) {}

Reachability::~Reachability() {
    if (running_) detail::ReachabilityMonitor::shared().remove(this);
}

bool Reachability::startNotifier() {
    requireMainThread("startNotifier off the main thread");
    if (running_) return true;
    running_ = true;
    remember(sharedAs<Reachability>());
    if (usesSystemNetwork()) {
        detail::ReachabilityMonitor::shared().add(sharedAs<Reachability>());
    } else {
        status_ = simulatedStatus();
    }
    return true;
}

void Reachability::stopNotifier() {
    requireMainThread("stopNotifier off the main thread");
    if (!running_) return;
    running_ = false;
    if (usesSystemNetwork()) detail::ReachabilityMonitor::shared().remove(this);
}

void Reachability::updateStatus(NetworkStatus status) {
    // The status is stored even when the notifier is stopped; just the post is held back.
    if (status_.exchange(status) == status || !running_) return;
    ns::NotificationCenter::defaultCenter()->post(kReachabilityChangedNotification, sharedAs<Reachability>());
}

void Reachability::setSimulatedStatus(NetworkStatus status) {
    std::vector<std::shared_ptr<Reachability>> watchers;
    {
        Mode& m = mode();
        std::lock_guard lock(m.mutex);
        m.simulated = status;
        if (m.system) return;
        for (const auto& weak : m.watchers) {
            if (auto watcher = weak.lock()) watchers.push_back(std::move(watcher));
        }
    }
    for (const auto& watcher : watchers) {
        // The status reads the new value at once; the notification follows on the main run loop.
        if (watcher->status_.exchange(status) == status) continue;
        // running_ is checked when the block runs, so a watcher stopped or released in between
        // posts nothing. Two quick changes, there and back, queue two posts, and both then find
        // the final status.
        ns::RunLoop::main().perform([weak = std::weak_ptr<Reachability>(watcher)] {
            auto w = weak.lock();
            if (w && w->running_) ns::NotificationCenter::defaultCenter()->post(kReachabilityChangedNotification, w);
        });
    }
}

NetworkStatus Reachability::simulatedStatus() {
    Mode& m = mode();
    std::lock_guard lock(m.mutex);
    return m.simulated;
}

// A stopped watcher does not count: with one running and reachable and one stopped and not
// reachable, the answer in system mode is true. A new system watcher that runs but awaits its
// first check still holds NotReachable and makes it false.
bool Reachability::isNetworkReachable() {
    std::vector<std::shared_ptr<Reachability>> watchers;
    {
        Mode& m = mode();
        std::lock_guard lock(m.mutex);
        if (!m.system) return m.simulated != NetworkStatus::NotReachable;
        for (const auto& weak : m.watchers) {
            if (auto watcher = weak.lock()) watchers.push_back(std::move(watcher));
        }
    }
    // Released outside the lock: the last reference to a watcher may go here.
    return std::ranges::all_of(watchers, [](const auto& w) { return !w->isNotifierRunning() || w->isReachable(); });
}

void Reachability::setUsesSystemNetwork(bool usesSystem) {
    Mode& m = mode();
    std::lock_guard lock(m.mutex);
    m.system = usesSystem;
}

bool Reachability::usesSystemNetwork() {
    Mode& m = mode();
    std::lock_guard lock(m.mutex);
    return m.system;
}

}  // namespace net
