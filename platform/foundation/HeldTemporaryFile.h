#pragma once
// ns::HeldTemporaryFile: a temporary file for bytes that come piece by piece (a download), named
// and locked as the temporary file of an atomic write is (".NAME.XXXXXX" and the mark, flock), so
// that no sweep of abandoned temporaries, in this process or another, takes it while it is being
// written. The lock lasts as long as this object; the file itself outlives it: the writer renames
// it into place or removes it, and one its process left when it died is a sweep's to take.
#include <string>

namespace ns {

class HeldTemporaryFile {
public:
    // Takes over `fd`, open on the file at `path` and locked.
    HeldTemporaryFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    HeldTemporaryFile(const HeldTemporaryFile&) = delete;
    HeldTemporaryFile& operator=(const HeldTemporaryFile&) = delete;
    // Lets go of the lock; leaves the file where it is.
    ~HeldTemporaryFile();

    const std::string& path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace ns
