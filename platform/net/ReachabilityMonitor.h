#pragma once
// net::detail::ReachabilityMonitor: the Linux backend of net::Reachability (private to platform/net).
// One thread listens to the kernel's link, address and route changes (netlink) and, when asked
// and after each change, checks every registered host: it resolves the name and tries to connect a
// UDP socket to each address (which only asks the routing table). Results go to the watchers on
// the main run loop. Each round of checks holds a ns::BackgroundActivity.
#include <memory>
#include <string>

#include "platform/net/Reachability.h"

namespace net::detail {

class ReachabilityMonitor {
public:
    static ReachabilityMonitor& shared();

    // Adds a watcher (held weakly) and checks it soon; removing stops checking it.
    void add(const std::shared_ptr<Reachability>& watcher);
    void remove(const Reachability* watcher);

    // The status of a host now (blocking: name resolution).
    static NetworkStatus evaluate(const std::string& hostName);

    ~ReachabilityMonitor();
    ReachabilityMonitor(const ReachabilityMonitor&) = delete;
    ReachabilityMonitor& operator=(const ReachabilityMonitor&) = delete;

private:
    ReachabilityMonitor();
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace net::detail
