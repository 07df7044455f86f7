#pragma once
// svc::JSONLinesFile: a record that a person can read: one JSON object per line, in a file under the
// home folder. The stand-ins that "send" something (analytics, shares) write what they would have
// sent here instead.
// Each append rewrites the file atomically (old lines plus the new ones), so a reader never sees a
// half-written line; a failed write leaves the file as it was and reports the error.
// Thread-safe: appends to the same path are serialised process-wide.
#include <string>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

namespace svc {

class JSONLinesFile {
public:
    // `relativePath` is resolved against the home folder in force at each call ("Library/x.jsonl").
    explicit JSONLinesFile(std::string relativePath) : relativePath_(std::move(relativePath)) {}

    std::string path() const;
    // Appends one line per value (each must be a JSON object or array); the folder is made when missing.
    ns::Result<void> append(const std::vector<ns::Value>& objects) const;
    // The lines that read as JSON, in order (a missing file: none).
    std::vector<ns::Value> read() const;

private:
    std::string relativePath_;
};

}  // namespace svc
