/*
 * Turns an object, or an archive made beforehand, into a file in three steps: archive, folder,
 * write. The outcome fields are guarded by the mutex because they are written on the queue's
 * thread and read from others; the inputs are not guarded and must be set before queueing.
 */
#include "Classes/networking/KPLSavingOperation.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchiver.h"

bool KPLSavingOperation::success() const {
    std::lock_guard lock(mutex_);
    return success_;
}

std::optional<ns::Error> KPLSavingOperation::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

void KPLSavingOperation::main() {
    // Missing input or a destination that is not a file ends the operation quietly, with success
    // false and no error.
    if (isCancelled() || (!object_ && !archive_) || !destinationFileURL_ || !destinationFileURL_->isFileURL()) return;
    auto archive = archive_ ? ns::Result<ns::Data>(*archive_) : ns::KeyedArchiver::archivedDataOfObject(object_);
    if (!archive.ok() || isCancelled()) return;

    auto files = ns::FileManager::defaultManager();
    const std::string path = destinationFileURL_->path();
    auto folder = files->createHomeDirectoryAtPath(ns::FileManager::folderOfPath(path));
    if (isCancelled()) return;
    if (!folder.ok()) {
        std::lock_guard lock(mutex_);
        error_ = folder.error();
        return;
    }
    // Atomic, so that a failed write never leaves half an archive where the previous one was.
    auto written = files->writeAtomically(path, archive.value());
    // A cancellation during the write leaves success false although the new file may already be in
    // place.
    if (!isCancelled() && written.ok()) {
        std::lock_guard lock(mutex_);
        success_ = true;
    }
}
