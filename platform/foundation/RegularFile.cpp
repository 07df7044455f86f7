#include "platform/foundation/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

namespace ns {

RegularFile RegularFile::open(const std::string& path, int flags, mode_t mode) {
    if ((flags & O_CREAT) == 0 || (flags & O_EXCL) != 0) return openOnce(path, flags, mode);
    // open(2) with O_CREAT makes the file a link leads to, wherever that is: a link that leads
    // nowhere would have a file made outside the place the caller keeps. So an existing file is
    // opened without O_CREAT, and a missing one made with O_EXCL, which refuses any link.
    const int existing = flags & ~O_CREAT;
    for (int attempt = 0; attempt < 2; ++attempt) {
        RegularFile file = openOnce(path, existing, mode);
        if (file.isOpen() || file.standingType_ != 0 || (file.error_ != ENOENT && file.error_ != ELOOP)) return file;
        file = openOnce(path, flags | O_EXCL, mode);
        if (file.isOpen() || file.error_ != EEXIST) return file;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0) {
            file.error_ = 0;
            file.standingType_ = S_IFLNK;
            return file;
        }
        // Another writer made the file meanwhile: it is opened as it is.
    }
    return openOnce(path, existing, mode);
}

RegularFile RegularFile::openOnce(const std::string& path, int flags, mode_t mode) {
    RegularFile file;
    const auto refuse = [&file](mode_t standing) {
        file.error_ = 0;
        file.standingType_ = standing & S_IFMT;
        return std::move(file);
    };
    // Looked at first, so a FIFO or a device is not even opened: opening one may wake or end what
    // waits at its other end.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return refuse(st.st_mode);
    // Something else may have come meanwhile: without O_NONBLOCK a FIFO would hold the open until
    // someone opens its other end, forever.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0) {
        file.error_ = errno;
        // A FIFO with no reader refuses a writer; a folder, one that would write.
        if ((file.error_ == ENXIO || file.error_ == EISDIR) && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            return refuse(st.st_mode);
        }
        return file;
    }
    if (::fstat(fd, &st) != 0) {
        file.error_ = errno;
        ::close(fd);
        return file;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return refuse(st.st_mode);
    }
    // Reads and writes of a regular file never wait anyway; the flag goes for what reads the
    // descriptor later.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.fd_ = fd;
    file.size_ = static_cast<std::uint64_t>(st.st_size);
    return file;
}

std::string RegularFile::kindOfMode(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISLNK(mode)) return "a symbolic link that leads nowhere";
    return "a file";
}

bool RegularFile::isSpecialMode(mode_t mode) { return S_ISFIFO(mode) || S_ISSOCK(mode) || S_ISCHR(mode) || S_ISBLK(mode); }

RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(other.error_), standingType_(other.standingType_), size_(other.size_) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        error_ = other.error_;
        standingType_ = other.standingType_;
        size_ = other.size_;
    }
    return *this;
}

RegularFile::~RegularFile() {
    if (fd_ >= 0) ::close(fd_);
}

int RegularFile::close() {
    if (fd_ < 0) return 0;
    return ::close(std::exchange(fd_, -1)) == 0 ? 0 : errno;
}

int RegularFile::write(const std::uint8_t* bytes, std::size_t size) const {
    if (fd_ < 0) return EBADF;
    while (size > 0) {
        const ssize_t written = ::write(fd_, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

std::optional<Data> RegularFile::readToEnd() const { return readAtMost(UINT64_MAX); }

std::optional<Data> RegularFile::readAtMost(std::uint64_t length) const {
    if (fd_ < 0) return std::nullopt;
    Data data;
    data.reserve(static_cast<std::size_t>(std::min(size_, length)));
    std::uint8_t buffer[65536];
    for (std::uint64_t offset = 0; offset < length;) {
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, length - offset));
        const ssize_t n = ::pread(fd_, buffer, wanted, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        data.insert(data.end(), buffer, buffer + n);
        offset += static_cast<std::uint64_t>(n);
    }
    return data;
}

std::optional<Data> RegularFile::read(std::uint64_t offset, std::size_t length) const {
    if (fd_ < 0) return std::nullopt;
    // The file as it is now: one this process writes grows after its opening.
    struct stat st {};
    const std::uint64_t size = ::fstat(fd_, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : size_;
    Data data(offset < size ? static_cast<std::size_t>(std::min<std::uint64_t>(length, size - offset)) : 0);
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::pread(fd_, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;  // the file shrank meanwhile
        done += static_cast<std::size_t>(n);
    }
    data.resize(done);
    return data;
}

std::string RegularFile::reopeningPath() const {
    if (fd_ < 0) return "";
    std::string path = "/proc/self/fd/" + std::to_string(fd_);
    // Reopened through the link, it is the same file even once its own name is gone or taken.
    struct stat own {}, reached {};
    if (::fstat(fd_, &own) != 0 || ::stat(path.c_str(), &reached) != 0) return "";
    if (own.st_dev != reached.st_dev || own.st_ino != reached.st_ino) return "";
    return path;
}

}  // namespace ns
