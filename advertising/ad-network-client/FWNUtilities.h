#pragma once
// FWNUtilities: the 4Wnet client's helpers: provider names, URL escaping and form encoding, the
// machine's local addresses and the kind of network connection in use.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Value.h"

// The source of an attempt to get ads (see UI4WBannerDataManager).
using FWNAdProvider = int;
inline constexpr FWNAdProvider kFWNAdProvider4Wnet = 0;
inline constexpr FWNAdProvider kFWNAdProviderInMobi = 1;
inline constexpr FWNAdProvider kFWNAdProvider4WnetRON = 2;

// The kind of connection in use.
enum FWNNetworkConnection : int { FWNNetworkConnectionNone = 0, FWNNetworkConnectionWiFi = 1, FWNNetworkConnectionCellular = 2 };

class FWNUtilities {
public:
    // "4Wnet", "InMobi", "4Wnet RON"; nil for any other value.
    static std::optional<std::string> nameOfAdProvider(FWNAdProvider provider);
    // Percent-escaped in UTF-8: every character a URL does not allow, and "?=&+#" besides (a value
    // never ends the query or starts a fragment).
    static std::string URLEncodeString(std::string_view text);
    // Every percent escape replaced; nil when an escape is malformed or the bytes are not UTF-8.
    static std::optional<std::string> URLDecodeString(std::string_view text);
    // "key=value" pairs, both escaped by URLEncodeString, joined with "&", in the given order.
    static std::string formURLEncodedStringForDictionary(const std::vector<std::pair<std::string, std::string>>& fields);

    // {"name", "address"} for every IPv4 address of every interface, loopback included; nil when
    // there is none or the list cannot be read.
    static std::optional<ns::Value::Array> networkInterfacesInfos();
    // The first IPv4 address of the named interface that is not loopback, or nil.
    static std::optional<std::string> localAddressForNetworkInterface(std::string_view name);
    static std::optional<std::string> localWiFiAddress();
    static std::optional<std::string> localCellularAddress();
    static FWNNetworkConnection availableNetworkConnection();
};
