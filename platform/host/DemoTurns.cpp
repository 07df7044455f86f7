/*
 * Turns a matching request into a request for the next path in a rotating list and lets the feeds'
 * own routes answer that. Loading checks each entry before keeping it, and the first bad one fails
 * the whole load with an error naming its file. Answering relies on those checks, as it indexes a
 * turn's answers without testing them again. After loading, only each turn's position in its list
 * changes, and it does so under the lock.
 */
#include "platform/host/DemoTurns.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/StringUtilities.h"

namespace host {
namespace {

ns::Error turnsError(const std::string& what) {
    return ns::Error::withDescription(kHostErrorDomain, 1, "demo turns: " + what);
}

ns::Result<std::vector<DemoTurns::Turn>> readTurns(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    const std::string name = std::filesystem::path(path).filename().string();
    if (!file) return turnsError(name + " cannot be read");
    auto json = ns::JSONSerialization::JSONObjectWithData(contents.str());
    if (!json || !(*json)["turns"].isArray()) return turnsError(name + " needs a \"turns\" array");
    std::vector<DemoTurns::Turn> turns;
    for (const auto& entry : *(*json)["turns"].array()) {
        // A turn is appended only once complete, so the size here is the zero-based index of the
        // entry being read.
        const std::string where = name + " turn " + std::to_string(turns.size());
        DemoTurns::Turn turn;
        const auto* turnPath = entry["path"].string();
        if (!turnPath || !ns::hasPrefix(*turnPath, "/")) return turnsError(where + " needs a \"path\" starting with \"/\"");
        turn.path = *turnPath;
        // A query that is missing or not an object adds no constraints, so the turn then matches
        // on its path alone.
        if (const auto* query = entry["query"].dictionary()) {
            for (const auto& [key, value] : *query) {
                const auto* text = value.string();
                if (!text) return turnsError(where + ": query value of \"" + key + "\" is not a string");
                turn.query.emplace_back(key, *text);
            }
        }
        const auto* answers = entry["answers"].array();
        if (!answers || answers->empty()) return turnsError(where + " needs a non-empty \"answers\" array");
        for (const auto& answer : *answers) {
            const auto* answerPath = answer.string();
            if (!answerPath || !ns::hasPrefix(*answerPath, "/")) return turnsError(where + ": every answer is a path");
            turn.answers.push_back(*answerPath);
        }
        turns.push_back(std::move(turn));
    }
    return turns;
}

}  // namespace

ns::Result<std::shared_ptr<DemoTurns>> DemoTurns::load(const std::string& folder) {
    auto turns = std::make_shared<DemoTurns>();
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = item.path().filename().string();
        if (ns::hasPrefix(name, "turns-") && ns::hasSuffix(name, ".json")) files.push_back(item.path().string());
    }
    // Directory order is unspecified and the first matching turn wins, so sorting fixes which file
    // takes precedence: turns-a.json goes before turns-b.json.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        auto read = readTurns(file);
        if (!read) return read.error();
        for (auto& turn : *read) turns->turns_.push_back(std::move(turn));
    }
    return turns;
}

std::optional<LoopbackHTTPServer::Answer> DemoTurns::answer(const LoopbackHTTPServer::Request& request, const DemoFeeds& feeds) {
    LoopbackHTTPServer::Request turned = request;
    {
        std::lock_guard lock(mutex_);
        auto turn = std::find_if(turns_.begin(), turns_.end(), [&](const Turn& t) {
            return t.path == request.path && std::ranges::all_of(t.query, [&](const auto& constraint) {
                       return request.queryValue(constraint.first) == constraint.second;
                   });
        });
        if (turn == turns_.end()) return std::nullopt;
        turned.path = turn->answers[turn->next];
        // With two answers, next runs 0, 1, 0. The modulo stays defined because readTurns refuses
        // an empty list.
        turn->next = (turn->next + 1) % turn->answers.size();
    }
    // The route sees the new path without the parameters that chose the turn; method, headers and
    // body stay as they came. The lock is already released, so a slow feed does not hold up other
    // requests.
    turned.query.clear();
    return feeds.answer(turned);
}

}  // namespace host
