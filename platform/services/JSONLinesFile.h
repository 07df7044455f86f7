#pragma once
// svc::JSONLinesFile: a record that a person can read: one JSON object per line, in a file under the
// home folder. The stand-ins that "send" something (analytics, shares) write what they would have
// sent here instead.
// Each append adds its lines at the end of the file in one write, without reading or rewriting what
// is there. A file given a maximum size drops its oldest lines once an append takes it past that
// size: it is rewritten atomically, keeping the newest lines that fill half of it, so the rewrite
// comes once in many appends. A line cut short (a crash during a write) is skipped by `read`, and
// the next append starts on a line of its own. A failed write reports the error.
// The file is never read whole, however long it has grown: `read` takes it a piece at a time and
// skips a line longer than kMaximumLineLength (which `append` refuses to write), and the drop of
// the oldest lines reads only the newest ones it keeps. The temporary files of rewrites that a
// killed process left beside the file go at its first append in a process.
// Thread-safe: appends to the same path are serialised process-wide.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/Value.h"

namespace svc {

class JSONLinesFile {
public:
    // The longest line written or read: far more than a record of a share or an event takes.
    static constexpr std::size_t kMaximumLineLength = 1024 * 1024;

    // `relativePath` is resolved against the home's `folder` in force at each call ("Log/x.jsonl"
    // in Library); `maximumSize` in bytes, 0 for none.
    JSONLinesFile(ns::FileManager::HomeFolder folder, std::string relativePath, std::uint64_t maximumSize = 0)
        : folder_(folder), relativePath_(std::move(relativePath)), maximumSize_(maximumSize) {}

    std::string path() const;
    std::uint64_t maximumSize() const { return maximumSize_; }
    // Appends one line per value (each must be a JSON object or array, of at most
    // kMaximumLineLength bytes as JSON, else nothing is written); the folder is made when missing,
    // a file in its place moved aside.
    ns::Result<void> append(const std::vector<ns::Value>& objects) const;
    // The lines that read as JSON, in order (a missing file: none).
    std::vector<ns::Value> read() const;

private:
    ns::Result<void> dropOldestLines(const std::string& target) const;

    ns::FileManager::HomeFolder folder_;
    std::string relativePath_;
    std::uint64_t maximumSize_ = 0;
    // The file whose abandoned temporary files went, at its first append (under the append lock).
    mutable std::string sweptPath_;
};

}  // namespace svc
