#pragma once
// svc::NetworkInterfaces: the machine's network interface addresses and hardware name, as the BSD
// calls answer them (getifaddrs, uname).
// Keeps of the original: one entry per address of every interface that is up or not, loopback
// included, with the interface's name; the error of a failed listing (errno). Differs: the
// machine identifier is uname's machine field ("x86_64"), not a phone model; the listing can be
// replaced by a fixed list (`setSimulatedInterfaces`) so tests do not depend on the machine; a
// reset of the shared instances puts the real listing back. Only IPv4 addresses are reported.
// Thread-safe.
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"

namespace svc {

struct InterfaceAddress {
    std::string name;     // "en0", "lo"
    std::string address;  // IPv4 in dotted decimal
    bool isLoopback = false;
    bool operator==(const InterfaceAddress&) const = default;
};

class NetworkInterfaces {
public:
    // Every IPv4 address of every interface, in the system's order; an error (domain
    // "NSPOSIXErrorDomain", code errno) when the list cannot be read.
    static ns::Result<std::vector<InterfaceAddress>> IPv4Addresses();
    // The hardware machine identifier ("hw.machine"); empty when unknown.
    static std::string machineIdentifier();

    // Replaces the listing: a list, or an error to report; nullopt restores the real listing.
    static void setSimulatedInterfaces(std::optional<ns::Result<std::vector<InterfaceAddress>>> interfaces);
};

}  // namespace svc
