#pragma once
// ns::HeldTemporaryFile: a temporary file the program is writing (".NAME.XXXXXX" and the mark),
// open and locked (flock) for as long as this object lives, so that no sweep of abandoned
// temporaries, in this process or another, takes it meanwhile. An atomic write holds its own until
// the rename; a file written piece by piece (a download) is held by its writer
// (FileManager::createHeldTemporaryFileForPath). The file outlives the object: its writer renames
// it into place or removes it, and one whose process died is a sweep's to take.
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
    // Open for writing.
    int descriptor() const { return fd_; }

private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace ns
