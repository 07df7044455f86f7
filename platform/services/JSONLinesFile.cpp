#include "platform/services/JSONLinesFile.h"

#include <filesystem>
#include <mutex>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/JSONSerialization.h"

namespace svc {
namespace {

std::mutex gAppendMutex;

// Whether the file is missing, empty or ends with a line end (read from its last byte only).
bool endsWithLineEnd(const std::string& path, std::uint64_t size) {
    if (size == 0) return true;
    const auto last = ns::FileManager::defaultManager()->contentsAtPath(path, size - 1, 1);
    return !last || last->empty() || last->front() == '\n';
}

}  // namespace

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
    if (auto made = manager->createHomeDirectoryAtPath(std::filesystem::path(target).parent_path().string()); !made) {
        return made.error();
    }
    std::error_code error;
    std::uint64_t size = std::filesystem::file_size(target, error);
    if (error) size = 0;
    // A line cut short by a crash (or a hand edit) is ended, so the new lines stay whole.
    if (!endsWithLineEnd(target, size)) lines.insert(lines.begin(), '\n');
    if (auto appended = manager->appendDataToFileAtPath(target, ns::Data(lines.begin(), lines.end())); !appended) return appended;
    if (maximumSize_ > 0 && size + lines.size() > maximumSize_) return dropOldestLines(target);
    return {};
}

ns::Result<void> JSONLinesFile::dropOldestLines(const std::string& target) const {
    const auto manager = ns::FileManager::defaultManager();
    const auto contents = manager->contentsAtPath(target);
    if (!contents) return {};
    // The newest whole lines that fit in half the maximum size.
    const std::size_t keep = static_cast<std::size_t>(maximumSize_ / 2);
    std::size_t start = contents->size() > keep ? contents->size() - keep : 0;
    if (start > 0) {
        while (start < contents->size() && (*contents)[start - 1] != '\n') ++start;
    }
    return manager->writeAtomically(target, ns::Data(contents->begin() + static_cast<std::ptrdiff_t>(start), contents->end()));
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
