#pragma once
// KPLSavingOperation: an operation that writes a keyed archive of an object to a file, creating
// the file's folder. It runs on the caller's operation queue and checks for cancellation between
// its steps; the caller reads `success` and `error` once it has finished.
//
// The file is written atomically (a temporary file renamed over the target), so a failed or
// interrupted write leaves the previous file as it was. `error` holds only the error of a failed
// folder creation; a failed archive or write leaves `success` false and `error` nil.
#include <memory>
#include <mutex>
#include <optional>

#include "platform/foundation/Value.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/URL.h"

class KPLSavingOperation final : public ns::Operation {
public:
    NS_CLASS_NAME(KPLSavingOperation)

    // Set before the operation is queued.
    const std::shared_ptr<ns::Object>& object() const { return object_; }
    void setObject(std::shared_ptr<ns::Object> object) { object_ = std::move(object); }
    // An archive the caller made already (on its own thread, so that an object it keeps changing is
    // never encoded while it changes); written instead of an archive of `object`.
    const std::optional<ns::Data>& archive() const { return archive_; }
    void setArchive(std::optional<ns::Data> archive) { archive_ = std::move(archive); }
    const std::optional<ns::URL>& destinationFileURL() const { return destinationFileURL_; }
    void setDestinationFileURL(std::optional<ns::URL> url) { destinationFileURL_ = std::move(url); }

    // Read once the operation has finished.
    bool success() const;
    std::optional<ns::Error> error() const;

protected:
    void main() override;

private:
    std::shared_ptr<ns::Object> object_;
    std::optional<ns::Data> archive_;
    std::optional<ns::URL> destinationFileURL_;
    mutable std::mutex mutex_;
    bool success_ = false;
    std::optional<ns::Error> error_;
};
