#include "platform/services/JSONLinesFile.h"

#include <filesystem>
#include <mutex>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/JSONSerialization.h"

namespace svc {
namespace {
std::mutex gAppendMutex;
}

std::string JSONLinesFile::path() const {
    return (std::filesystem::path(ns::FileManager::defaultManager()->homeDirectory()) / relativePath_).string();
}

ns::Result<void> JSONLinesFile::append(const std::vector<ns::Value>& objects) const {
    std::string lines;
    for (const ns::Value& object : objects) {
        ns::Result<std::string> text = ns::JSONSerialization::stringWithJSONObject(object);
        if (!text) return text.error();
        lines += *text;
        lines += '\n';
    }
    if (lines.empty()) return {};

    std::lock_guard lock(gAppendMutex);
    const auto manager = ns::FileManager::defaultManager();
    const std::string target = path();
    if (auto made = manager->createDirectoryAtPath(std::filesystem::path(target).parent_path().string(), true); !made) {
        return made.error();
    }
    ns::Data contents = manager->contentsAtPath(target).value_or(ns::Data{});
    // A previous crash cannot leave a partial line (writes are atomic), but a file edited by hand might.
    if (!contents.empty() && contents.back() != '\n') contents.push_back('\n');
    contents.insert(contents.end(), lines.begin(), lines.end());
    return manager->writeAtomically(target, contents);
}

std::vector<ns::Value> JSONLinesFile::read() const {
    std::vector<ns::Value> values;
    const auto contents = ns::FileManager::defaultManager()->contentsAtPath(path());
    if (!contents) return values;
    std::string_view text(reinterpret_cast<const char*>(contents->data()), contents->size());
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (!line.empty()) {
            if (auto value = ns::JSONSerialization::JSONObjectWithData(line); value) values.push_back(*value);
        }
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return values;
}

}  // namespace svc
