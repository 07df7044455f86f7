#pragma once
// How the screen driver words what it answers: its error for what it cannot find or reach, and
// a text as it quotes it. Internal to platform/host.
#include <string>

#include "platform/foundation/Error.h"
#include "platform/host/DemoFeeds.h"

namespace host::driver {

inline ns::Error notFound(const std::string& what) { return ns::Error::withDescription(kHostErrorDomain, 4, what); }

inline std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

}  // namespace host::driver
