#pragma once
// net::Reachability: watches whether a host can be reached and posts
// "kNetworkReachabilityChangedNotification" (object: the watcher, on the main thread) when its
// status changes while its notifier runs. The sender answers `currentReachabilityStatus`
// (0 not reachable).
//
// Two sources of status, chosen for the whole process:
// - Simulated (the default): every watcher reports the status set with `setSimulatedStatus`
//   (reachable via Wi-Fi until told otherwise); setting it posts for each running watcher whose
//   status changes. Tests and the program drive it; nothing is looked up.
// - System (`setUsesSystemNetwork(true)`, for the program): a Linux backend on a thread of its own
//   listens to the kernel's routing and address changes (netlink) and, at start and after each
//   change, resolves the host and checks that a route leads to one of its addresses (connecting
//   a UDP socket sends nothing). A host that resolves to a routable address is reachable via Wi-Fi.
//
// Kept from the original: host watchers, start/stop of the notifier, the status values, the
// notification name and sender. Differs: no WWAN detection (a routable host is Wi-Fi), no flags,
// no "connection required" states; a system watcher's status is not-reachable until its first
// check has run. Left out: watchers of an address or of the local Wi-Fi.
// Threads: watchers are made, started and stopped on the main thread; the status may be read from
// any thread.
#include <atomic>
#include <memory>
#include <string>

#include "platform/foundation/Object.h"

namespace net {

inline constexpr const char* kReachabilityChangedNotification = "kNetworkReachabilityChangedNotification";

enum class NetworkStatus { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

class Reachability final : public ns::Object {
public:
    NS_CLASS_NAME(Reachability)

    static std::shared_ptr<Reachability> reachabilityWithHostName(std::string hostName);

    explicit Reachability(std::string hostName);
    ~Reachability() override;

    const std::string& hostName() const { return hostName_; }
    // Begins posting changes; true when it runs (also when it ran already).
    bool startNotifier();
    void stopNotifier();
    bool isNotifierRunning() const { return running_; }
    NetworkStatus currentReachabilityStatus() const { return status_.load(); }
    bool isReachable() const { return currentReachabilityStatus() != NetworkStatus::NotReachable; }

    // Whether the device's network is up now, so that no change is to be awaited: the simulated
    // status; with the system backend, every running watcher reaching its host (none running: up).
    static bool isNetworkReachable();

    // The simulated status (and mode); posts for running watchers whose status changes.
    static void setSimulatedStatus(NetworkStatus status);
    static NetworkStatus simulatedStatus();
    // Switches every watcher to the system backend (true) or the simulated status (false).
    static void setUsesSystemNetwork(bool usesSystem);
    static bool usesSystemNetwork();

    // Called by the status sources on the main thread: records the status and posts on a change.
    void updateStatus(NetworkStatus status);

private:
    std::string hostName_;
    std::atomic<NetworkStatus> status_;
    bool running_ = false;
};

}  // namespace net
