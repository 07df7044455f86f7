/*
 * Lists the machine's IPv4 addresses through getifaddrs and its hardware name through uname. A
 * replacement listing, when one is set, is answered first and the system is not asked. The
 * replacement and the mutex guarding it live together in one shared object.
 */
#include "platform/services/NetworkInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/utsname.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/foundation/SharedInstance.h"

namespace svc {

namespace {

struct SimulatedInterfaces {
    std::mutex mutex;
    std::optional<ns::Result<std::vector<InterfaceAddress>>> interfaces;
};

ns::SharedInstance<SimulatedInterfaces>& simulated() {
    static ns::SharedInstance<SimulatedInterfaces> instance;
    return instance;
}

ns::Result<std::vector<InterfaceAddress>> systemIPv4Addresses() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        // Copied at once, since a later library call may change errno.
        int code = errno;
        return ns::Error::withDescription("NSPOSIXErrorDomain", code, std::strerror(code));
    }
    std::vector<InterfaceAddress> out;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // An interface without an address has a null ifa_addr, so that test comes before the
        // family is read. Passing AF_INET is what makes the cast to sockaddr_in below valid.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !entry->ifa_name) continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* in = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) continue;
        out.push_back(InterfaceAddress{entry->ifa_name, text, (entry->ifa_flags & IFF_LOOPBACK) != 0});
    }
    freeifaddrs(list);
    return out;
}

}  // namespace

ns::Result<std::vector<InterfaceAddress>> NetworkInterfaces::IPv4Addresses() {
    {
        auto state = simulated().get();
        std::lock_guard lock(state->mutex);
        // An engaged optional wins even when it holds an error or an empty list.
        if (state->interfaces) return *state->interfaces;
    }
    return systemIPv4Addresses();
}

std::string NetworkInterfaces::machineIdentifier() {
    utsname name{};
    if (uname(&name) != 0) return {};
    return name.machine;
}

void NetworkInterfaces::setSimulatedInterfaces(std::optional<ns::Result<std::vector<InterfaceAddress>>> interfaces) {
    auto state = simulated().get();
    std::lock_guard lock(state->mutex);
    state->interfaces = std::move(interfaces);
}

}  // namespace svc
