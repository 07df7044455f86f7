#include "platform/services/JSONLinesFile.h"

#include <fcntl.h>

#include <filesystem>
#include <mutex>
#include <string_view>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/RegularFile.h"

namespace svc {
namespace {

std::mutex gAppendMutex;

// How much of the file a read takes at a time.
constexpr std::size_t kReadPieceLength = 64 * 1024;

// Whether the file is missing, empty or ends with a line end (read from its last byte only).
bool endsWithLineEnd(const std::string& path, std::uint64_t size) {
    if (size == 0) return true;
    const auto last = ns::FileManager::defaultManager()->contentsAtPath(path, size - 1, 1);
    return !last || last->empty() || last->front() == '\n';
}

void addLine(std::vector<ns::Value>& values, std::string_view line) {
    if (line.empty()) return;
    if (auto value = ns::JSONSerialization::JSONObjectWithData(line); value) values.push_back(*value);
}

}  // namespace

std::string JSONLinesFile::path() const {
    return (std::filesystem::path(ns::FileManager::defaultManager()->pathOfHomeFolder(folder_)) / relativePath_).string();
}

ns::Result<void> JSONLinesFile::append(const std::vector<ns::Value>& objects) const {
    std::string lines;
    for (const ns::Value& object : objects) {
        ns::Result<std::string> text = ns::JSONSerialization::stringWithJSONObject(object);
        if (!text) return text.error();
        // Nothing is written that `read` would skip.
        if (text->size() > kMaximumLineLength) return ns::writeTooLongError(path(), "a line", text->size(), kMaximumLineLength);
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
    if (sweptPath_ != target) {
        (void)manager->endAbandonedTemporaryFilesOfPath(target);
        sweptPath_ = target;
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
    const auto attributes = manager->attributesOfItemAtPath(target);
    // The newest whole lines that fit in half the maximum size, read alone, however long the file.
    const std::uint64_t keep = maximumSize_ / 2;
    if (!attributes || attributes->size <= keep) return {};
    // With the byte before them, which tells whether they start with a whole line.
    const auto tail = manager->contentsAtPath(target, attributes->size - keep - 1, static_cast<std::size_t>(keep) + 1);
    if (!tail || tail->empty()) return {};
    std::size_t start = 1;
    while (start < tail->size() && (*tail)[start - 1] != '\n') ++start;
    return manager->writeAtomically(target, ns::Data(tail->begin() + static_cast<std::ptrdiff_t>(start), tail->end()));
}

std::vector<ns::Value> JSONLinesFile::read() const {
    std::vector<ns::Value> values;
    const auto file = ns::RegularFile::open(path(), O_RDONLY);
    std::string line;
    bool skipping = false;  // the rest of a line too long to read
    for (std::uint64_t offset = 0;;) {
        const auto piece = file.read(offset, kReadPieceLength);
        if (!piece || piece->empty()) break;
        offset += piece->size();
        std::string_view text(reinterpret_cast<const char*>(piece->data()), piece->size());
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            const std::string_view part = text.substr(0, end);
            if (!skipping && line.size() + part.size() > kMaximumLineLength) {
                skipping = true;
                line.clear();
            }
            if (!skipping) line.append(part);
            if (end == std::string_view::npos) break;
            if (!skipping) addLine(values, line);
            line.clear();
            skipping = false;
            text.remove_prefix(end + 1);
        }
    }
    if (!skipping) addLine(values, line);
    return values;
}

}  // namespace svc
