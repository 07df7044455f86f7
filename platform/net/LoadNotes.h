#pragma once
// net::LoadNotes: where a loader says why a load came to nothing though its transfer may have gone
// well (an answer the loader could not use), for whoever watches the loads: the program's `-v`
// writes each note beside the requests it logs. A note goes to the one listener set, or nowhere.
// Main thread only.
#include <functional>
#include <string>

#include "platform/foundation/URL.h"

namespace net {

class LoadNotes {
public:
    // What came to nothing (a few words), the URL loaded, and why.
    using Listener = std::function<void(const std::string& what, const ns::URL& url, const std::string& why)>;

    // Replaces the listener; nil: notes go nowhere.
    static void setListener(Listener listener);
    static void note(const std::string& what, const ns::URL& url, const std::string& why);
};

}  // namespace net
