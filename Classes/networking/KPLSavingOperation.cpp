#include "Classes/networking/KPLSavingOperation.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchiver.h"

namespace {

std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// GCC 12 at -O1 wrongly sees the object value's other alternatives as read uninitialized when the
// temporary ns::Value is destroyed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
ns::Result<ns::Data> archiveOf(const std::shared_ptr<ns::Object>& object) {
    return ns::KeyedArchiver::archivedDataWithRootObject(ns::Value(object));
}
#pragma GCC diagnostic pop

}  // namespace

bool KPLSavingOperation::success() const {
    std::lock_guard lock(mutex_);
    return success_;
}

std::optional<ns::Error> KPLSavingOperation::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void KPLSavingOperation::main() {
    if (isCancelled() || (!object_ && !archive_) || !destinationFileURL_ || !destinationFileURL_->isFileURL()) return;
    auto archive = archive_ ? ns::Result<ns::Data>(*archive_) : archiveOf(object_);
    if (!archive.ok() || isCancelled()) return;

    auto files = ns::FileManager::defaultManager();
    const std::string path = destinationFileURL_->path();
    auto folder = files->createDirectoryAtPath(folderOf(path), true);
    if (isCancelled()) return;
    if (!folder.ok()) {
        std::lock_guard lock(mutex_);
        error_ = folder.error();
        return;
    }
    // Atomic, so that a failed write never leaves half an archive where the previous one was.
    auto written = files->writeAtomically(path, archive.value());
    if (!isCancelled() && written.ok()) {
        std::lock_guard lock(mutex_);
        success_ = true;
    }
}
