#pragma once
// host::DemoTurns: answers of the demo server that take turns. Some servers answer the same
// request differently each time (an ad mediation server picks another network for every ad), so
// a folder of demo feeds may hold "turns-NAME.json" files beside its routes:
//
//   {"turns": [
//     {"path": "/mediation/v1/config", "query": {"unit": "banner"},
//      "answers": ["/mediation/v1/banner/adagio.json", "/mediation/v1/banner/admarvel.json"]}
//   ]}
//
// A request whose path is a turn's "path" and whose query holds every parameter of its "query"
// (exact values) is answered as a request of the turn's next path in "answers" would be by the
// routes (DemoFeeds), in order and starting again after the last. The first matching turn wins;
// other requests are left to the routes. Thread-safe: the turns' counters are behind a lock.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/host/DemoFeeds.h"
#include "platform/host/LoopbackHTTPServer.h"

namespace host {

class DemoTurns {
public:
    // Reads every "turns-NAME.json" of the folder (none: no turns).
    static ns::Result<std::shared_ptr<DemoTurns>> load(const std::string& folder);

    // The turn's answer, or nullopt when no turn takes the request.
    std::optional<LoopbackHTTPServer::Answer> answer(const LoopbackHTTPServer::Request& request, const DemoFeeds& feeds);
    std::size_t turnCount() const { return turns_.size(); }

    struct Turn {
        std::string path;
        std::vector<std::pair<std::string, std::string>> query;
        std::vector<std::string> answers;
        std::size_t next = 0;
    };

private:
    std::mutex mutex_;
    std::vector<Turn> turns_;
};

}  // namespace host
