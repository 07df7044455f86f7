#pragma once
// KPLAdvertisingParameters: the build's parameters as the application's custom events read them
// (position ids, the 4Wnet application name and InMobi site id). The application stands above
// advertising and its parameters class is out of reach here, so the application registers a
// provider at launch that answers a key with the value of its parameters (null when missing).
// Without a provider every key reads as null. Reset with the shared instances. Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

class KPLAdvertisingParameters {
public:
    using Provider = std::function<ns::Value(std::string_view key)>;
    static void setProvider(Provider provider);
    static ns::Value parameterForKey(std::string_view key);
    // The value as text (a number gives its digits); nullopt when missing, empty or of another kind.
    static std::optional<std::string> stringParameterForKey(std::string_view key);
};
