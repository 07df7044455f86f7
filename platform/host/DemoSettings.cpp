/*
 * Fills in missing user defaults from the feed folder's settings files, reading them in path order
 * and leaving any key that already has a value.
 */
#include "platform/host/DemoSettings.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/foundation/UserDefaults.h"

namespace host {

void applyDemoSettings(const std::string& feedsFolder) {
    std::vector<std::string> files;
    std::error_code error;
    // With `error` passed, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(feedsFolder, error)) {
        auto name = entry.path().filename().string();
        if (ns::hasPrefix(name, "settings-") && ns::hasSuffix(name, ".json")) files.push_back(entry.path().string());
    }
    // Directory order is unspecified; sorting fixes which file wins a shared key. The first does:
    // "settings-a.json" beats "settings-b.json", because the key is already set when the second is
    // read.
    std::ranges::sort(files);
    auto defaults = ns::UserDefaults::standardUserDefaults();
    for (const auto& file : files) {
        auto contents = ns::FileManager::defaultManager()->contentsAtPath(file);
        if (!contents) continue;
        auto settings = ns::JSONSerialization::JSONObjectWithData(*contents);
        if (!settings || !settings->isDictionary()) continue;
        for (const auto& [key, value] : *settings->dictionary()) {
            if (defaults->objectForKey(key).isNull()) (void)defaults->setObject(value, key);
        }
    }
}

}  // namespace host
