/*
 * Reads an HTML template from the app's bundle and fills in its placeholders; the two functions
 * are independent, and the caller passes the text from one to the other.
 */
#include "Classes/controllers/media/KPLHTMLMask.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"

namespace KPLHTMLMask {

std::optional<std::string> maskNamed(std::string_view name) {
    auto bundle = ns::Bundle::bundleNamed("KP&L");
    if (!bundle) return std::nullopt;
    auto path = bundle->pathForResource(name, "html");
    if (!path) return std::nullopt;
    auto data = ns::FileManager::defaultManager()->contentsAtPath(*path);
    if (!data) return std::nullopt;
    // The bytes are copied as they are, with no check of the encoding.
    return std::string(data->begin(), data->end());
}

// Each round finds the nearest placeholder from `at`, copies the text before it, adds the value
// and jumps past the placeholder. With "_T_" set to "x", "A_T_B" matches at 1, continues at 4 and
// gives "AxB".
std::string substituted(std::string_view mask, const std::vector<std::pair<std::string, std::string>>& values) {
    std::string result;
    result.reserve(mask.size());
    std::size_t at = 0;
    while (at < mask.size()) {
        const std::pair<std::string, std::string>* found = nullptr;
        std::size_t foundAt = std::string_view::npos;
        for (const auto& pair : values) {
            // An empty placeholder would match at `at` without moving it, and the loop would never
            // end.
            if (pair.first.empty()) continue;
            auto position = mask.find(pair.first, at);
            // Strictly less: on a tie the earlier pair stays, and a failed search (npos) is never
            // taken.
            if (position < foundAt) {
                foundAt = position;
                found = &pair;
            }
        }
        if (!found) break;
        result.append(mask.substr(at, foundAt - at));
        result.append(found->second);
        at = foundAt + found->first.size();
    }
    if (at < mask.size()) result.append(mask.substr(at));
    return result;
}

}  // namespace KPLHTMLMask
