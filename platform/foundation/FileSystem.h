#pragma once
// ns::FileSystem: the calls of the operating system whose answer depends on the file system a file
// lies on, behind a seam that a test may replace (leveldb's Env), so that it can stand in a file
// system without them: exFAT and other FUSE file systems answer renameat2(RENAME_NOREPLACE) with
// EINVAL and link(2) with EPERM; NFS answers flock(2) of a descriptor open only for reading with EBADF.
// Beside it, the one rule by which every writer keeps a file under a name without ever replacing
// what stands there (`renameWithoutReplacing`).
#include <string>

namespace ns {

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // renameat2(2) with RENAME_NOREPLACE: 0, or errno (EEXIST when `to` is taken; EINVAL, ENOSYS or
    // EOPNOTSUPP where the file system or the kernel has no such rename).
    virtual int renameNoReplace(const std::string& from, const std::string& to);

    // The file system the platform's file calls go through: the system's, unless a test stood
    // another in (`setCurrent`, nullptr puts the system's back). Set it only while no file is written.
    static FileSystem& current();
    static void setCurrent(FileSystem* fileSystem);

    // The calls of a lock (FileLock), whose answers differ where flock(2) is emulated by byte-range
    // locks (NFS, CIFS). openLockFile: open(2) of the lock file at `path` for reading and writing,
    // made when missing (0666 less the umask, as any new file: it holds nothing, and another user
    // sharing the home takes turns at it too), a link not followed, close-on-exec; where it may
    // only be read (another user's), opened for reading, which a local file system locks as well:
    // the descriptor, or -errno.
    virtual int openLockFile(const std::string& path);
    // flock(2) of `fd`, exclusive, without waiting: 0, or errno (EWOULDBLOCK when another holds it;
    // EBADF where flock is emulated and `fd` is not open for writing; ENOLCK, EINVAL, EOPNOTSUPP
    // where no lock can be had; EINTR, asked again by the caller).
    virtual int lockWithoutWaiting(int fd);
};

// Gives `from` (a file, a link or a folder) the name `to` in the same file system, never over
// anything that stands at `to`, not even what another writer puts there meanwhile: renameat2's
// no-replace rename, and where the file system has none, a claim of the name by an exclusive
// create (O_CREAT|O_EXCL, mkdir(2) for a folder) followed by a rename over that claim, as lock
// files are taken; never a look at the name followed by a rename, and never a hard link, which
// such file systems refuse too. Answers 0, or errno: EEXIST when the name is taken, EXDEV when
// `to` lies on another file system; `from` stays where it was on any failure.
int renameWithoutReplacing(const std::string& from, const std::string& to);

// Whether the open descriptor `fd` is the item that `path` names itself (a link not followed).
bool isNamedBy(int fd, const std::string& path);

}  // namespace ns
