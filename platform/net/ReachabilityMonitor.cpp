/*
 * Runs one thread that sleeps in poll on two descriptors: an eventfd written by add and the
 * destructor, and a netlink socket that turns readable when the kernel reports a network change.
 * Either one leads back to the top of the loop, where a set checkRequested starts a round of
 * lookups over a snapshot of the watchers. The mutex guards the watcher list and the two flags and
 * is free during the blocking lookups, so add and remove need not wait for name resolution.
 * Results are posted to the main run loop, where updateStatus runs.
 */
#include "platform/net/ReachabilityMonitor.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/BackgroundActivity.h"
#include "platform/foundation/RunLoop.h"

namespace net::detail {

namespace {

// The contents of the messages are not needed, as any change leads to a full check. Emptying the
// queue folds a burst into one round and keeps poll from returning at once for old messages.
void drainSocket(int fd) {
    char buffer[8192];
    while (::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
    }
}

}  // namespace

struct ReachabilityMonitor::State {
    std::mutex mutex;
    std::vector<std::weak_ptr<Reachability>> watchers;
    bool stopping = false;
    bool checkRequested = false;
    int wakeFd = -1;
    int netlinkFd = -1;
    std::thread thread;

    // The eventfd stays readable until run reads it, so a wake sent between the look at the flags
    // and the poll is not lost. Callers set their flag first.
    void wake() {
        std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(wakeFd, &one, sizeof one);
    }
    void run();
    void checkAll();
};

ReachabilityMonitor& ReachabilityMonitor::shared() {
    static ReachabilityMonitor monitor;
    return monitor;
}

ReachabilityMonitor::ReachabilityMonitor() : state_(std::make_unique<State>()) {
    state_->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    state_->netlinkFd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (state_->netlinkFd >= 0) {
        sockaddr_nl address{};
        address.nl_family = AF_NETLINK;
        address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
        if (::bind(state_->netlinkFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            // Without change events the hosts are still checked when watchers start.
            ::close(state_->netlinkFd);
            state_->netlinkFd = -1;
        }
    }
    // The thread keeps a raw pointer to the state, which holds because the destructor joins it
    // before the state is freed. The descriptors are set up before this line, as the thread reads
    // them without the lock.
    state_->thread = std::thread([state = state_.get()] { state->run(); });
}

ReachabilityMonitor::~ReachabilityMonitor() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake();
    state_->thread.join();
    if (state_->netlinkFd >= 0) ::close(state_->netlinkFd);
    if (state_->wakeFd >= 0) ::close(state_->wakeFd);
}

void ReachabilityMonitor::add(const std::shared_ptr<Reachability>& watcher) {
    {
        std::lock_guard lock(state_->mutex);
        state_->watchers.push_back(watcher);
        state_->checkRequested = true;
    }
    state_->wake();
}

void ReachabilityMonitor::remove(const Reachability* watcher) {
    std::lock_guard lock(state_->mutex);
    // A watcher in its destructor can no longer be locked, so its entry goes as an expired one,
    // not by the pointer comparison.
    std::erase_if(state_->watchers, [&](const std::weak_ptr<Reachability>& w) {
        auto locked = w.lock();
        return !locked || locked.get() == watcher;
    });
}

NetworkStatus ReachabilityMonitor::evaluate(const std::string& hostName) {
    if (hostName.empty()) return NetworkStatus::NotReachable;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(hostName.c_str(), "80", &hints, &found) != 0 || !found) return NetworkStatus::NotReachable;
    NetworkStatus status = NetworkStatus::NotReachable;
    // One routable address is enough. If an IPv6 address comes first on a machine with IPv4 routes
    // alone, its connect fails and the loop goes on to the IPv4 one.
    for (addrinfo* a = found; a && status == NetworkStatus::NotReachable; a = a->ai_next) {
        int fd = ::socket(a->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        // A UDP connect only picks a route; nothing is sent.
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) status = NetworkStatus::ReachableViaWiFi;
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return status;
}

void ReachabilityMonitor::State::checkAll() {
    std::vector<std::weak_ptr<Reachability>> snapshot;
    {
        std::lock_guard lock(mutex);
        snapshot = watchers;
        // Cleared before the lookups, so a request that arrives during them stays set and brings
        // another round.
        checkRequested = false;
    }
    if (snapshot.empty()) return;
    auto activity = ns::BackgroundActivity::begin();
    for (const auto& weak : snapshot) {
        std::string host;
        if (auto watcher = weak.lock()) {
            host = watcher->hostName();
        } else {
            continue;
        }
        const NetworkStatus status = ReachabilityMonitor::evaluate(host);
        // Each block's copy of activity keeps the background activity open until the last result
        // is handled.
        ns::RunLoop::main().perform([weak, status, activity] {
            auto watcher = weak.lock();
            if (watcher && Reachability::usesSystemNetwork()) watcher->updateStatus(status);
        });
    }
}

void ReachabilityMonitor::State::run() {
    for (;;) {
        bool check = false;
        {
            std::lock_guard lock(mutex);
            if (stopping) return;
            check = checkRequested;
        }
        if (check) checkAll();
        pollfd fds[2] = {{wakeFd, POLLIN, 0}, {netlinkFd, POLLIN, 0}};
        const int count = netlinkFd >= 0 ? 2 : 1;
        if (::poll(fds, count, -1) < 0) continue;
        if (fds[0].revents & POLLIN) {
            std::uint64_t value = 0;
            // Reading resets the counter to zero; left unread, it would make every later poll
            // return at once.
            [[maybe_unused]] auto got = ::read(wakeFd, &value, sizeof value);
        }
        if (count == 2 && (fds[1].revents & POLLIN)) {
            drainSocket(netlinkFd);
            std::lock_guard lock(mutex);
            checkRequested = true;
        }
    }
}

}  // namespace net::detail
