/*
 * Turns provider numbers into names, text into URL form fields, and the machine's interface list
 * and reachability into a connection kind. The form encoder builds on URLEncodeString, and the
 * Wi-Fi and cellular lookups both go through localAddressForNetworkInterface. The interface list
 * is read afresh by each lookup; the only state kept between calls is the reachability watcher.
 */
#include "advertising/ad-network-client/FWNUtilities.h"

#include "platform/foundation/StringUtilities.h"
#include "platform/net/Reachability.h"
#include "platform/services/NetworkInterfaces.h"

std::optional<std::string> FWNUtilities::nameOfAdProvider(FWNAdProvider provider) {
    switch (provider) {
        case kFWNAdProvider4Wnet: return "4Wnet";
        case kFWNAdProviderInMobi: return "InMobi";
        case kFWNAdProvider4WnetRON: return "4Wnet RON";
        default: return std::nullopt;
    }
}

std::string FWNUtilities::URLEncodeString(std::string_view text) { return ns::addingPercentEscapes(text, "?=&+#"); }

std::optional<std::string> FWNUtilities::URLDecodeString(std::string_view text) { return ns::removingPercentEscapes(text); }

std::string FWNUtilities::formURLEncodedStringForDictionary(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [key, value] : fields) {
        // After the first pair `out` holds at least "=", so the separator is right even when that
        // pair's key and value are both empty.
        if (!out.empty()) out += '&';
        // Escaping each part before joining keeps a separator inside a value from splitting it:
        // {"q", "a&b"} and {"r", "1"} give "q=a%26b&r=1".
        out += URLEncodeString(key) + "=" + URLEncodeString(value);
    }
    return out;
}

std::optional<ns::Value::Array> FWNUtilities::networkInterfacesInfos() {
    // The one diagnostic line of the client; nothing calls this in use.
    auto addresses = svc::NetworkInterfaces::IPv4Addresses();
    if (!addresses) {
        std::fprintf(stderr, "getifaddrs: %s\n", addresses.error().localizedDescription().c_str());
        return std::nullopt;
    }
    ns::Value::Array out;
    for (const auto& entry : *addresses) {
        out.push_back(ns::Value(ns::Value::Dictionary{{"name", ns::Value(entry.name)}, {"address", ns::Value(entry.address)}}));
    }
    if (out.empty()) return std::nullopt;
    return out;
}

std::optional<std::string> FWNUtilities::localAddressForNetworkInterface(std::string_view name) {
    auto addresses = svc::NetworkInterfaces::IPv4Addresses();
    // A failed read looks the same to the caller as an interface without an address.
    if (!addresses) return std::nullopt;
    for (const auto& entry : *addresses) {
        if (entry.name == name && !entry.isLoopback) return entry.address;
    }
    return std::nullopt;
}

std::optional<std::string> FWNUtilities::localWiFiAddress() { return localAddressForNetworkInterface("en0"); }

std::optional<std::string> FWNUtilities::localCellularAddress() { return localAddressForNetworkInterface("pdp_ip0"); }

FWNNetworkConnection FWNUtilities::availableNetworkConnection() {
    // The watcher of the zero address, made once and kept (main thread only).
    static std::shared_ptr<net::Reachability> reachability = net::Reachability::reachabilityWithHostName("0.0.0.0");
    switch (reachability->currentReachabilityStatus()) {
        case net::NetworkStatus::NotReachable: return FWNNetworkConnectionNone;
        case net::NetworkStatus::ReachableViaWWAN: return FWNNetworkConnectionCellular;
        case net::NetworkStatus::ReachableViaWiFi: break;
    }
    // Reachability alone does not settle Wi-Fi: without a non-loopback IPv4 address on "en0" the
    // answer is none, not cellular.
    return localWiFiAddress() ? FWNNetworkConnectionWiFi : FWNNetworkConnectionNone;
}
