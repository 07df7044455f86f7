#pragma once
// ns::FileSystem: the calls of the operating system whose answer depends on the file system a file
// lies on, behind a seam that a test may replace (leveldb's Env), so that it can stand in a file
// system without them: exFAT and other FUSE file systems answer renameat2(RENAME_NOREPLACE) with
// EINVAL and link(2) with EPERM; FAT through FUSE answers fchmod and fchown with ENOSYS; the
// kernel's NFS client takes no rename flags but makes hard links, and answers flock(2) of a
// descriptor open only for reading with EBADF.
// Beside it, the one rule by which every writer keeps a file under a name without ever replacing
// what stands there (`renameWithoutReplacing`).
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/FilePermissions.h"

namespace ns {

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Each answers 0, or errno, unless it says otherwise.
    // renameat2(2) with RENAME_NOREPLACE (EEXIST when `to` is taken; EINVAL, ENOSYS or EOPNOTSUPP
    // where the file system or the kernel has no such rename).
    virtual int renameNoReplace(const std::string& from, const std::string& to);
    // rename(2): replaces what stands at `to`.
    virtual int rename(const std::string& from, const std::string& to);
    // link(2) (EEXIST when `to` is taken; EPERM, EOPNOTSUPP or ENOSYS where there are no links).
    virtual int link(const std::string& from, const std::string& to);
    // unlink(2) (EROFS on a file system mounted read-only).
    virtual int unlink(const std::string& path);
    // Makes the empty file `path` for writing where nothing stands there, never through a link
    // (open(2) with O_CREAT|O_EXCL|O_NOFOLLOW): its descriptor, or minus errno.
    virtual int createExclusively(const std::string& path, mode_t mode);
    // mkdir(2).
    virtual int makeFolder(const std::string& path, mode_t mode);
    // fchmod(2) and fchown(2) of an open file (ENOSYS, EOPNOTSUPP or EPERM where the file system
    // has no modes or owners: `isUnsupported`).
    virtual int changeMode(int fd, mode_t mode);
    virtual int changeOwner(int fd, uid_t user, gid_t group);
    // Makes the names in the folder durable (fsync(2) of the folder opened).
    virtual int syncFolder(const std::string& path);

    // The file system the platform's file calls go through: the system's, unless a test stood
    // another in (`setCurrent`, nullptr puts the system's back). Set it only while no file is written.
    static FileSystem& current();
    static void setCurrent(FileSystem* fileSystem);

    // The calls of a lock (FileLock), whose answers differ where flock(2) is emulated by byte-range
    // locks (NFS, CIFS). openLockFile: open(2) of the lock file at `path` for reading and writing,
    // made when missing, a link not followed, close-on-exec. With `permissions` (those of the file
    // the lock guards) it is made no wider than that file, and its owner gives it exactly those
    // (modeOfWrittenFile's rule, the owner reading and writing), so that whoever the file keeps out
    // can neither open nor hold its lock, while another user who may write the file may; without
    // them, 0666 less the umask. Where it may only be read (another user's), it is opened for
    // reading, which a local file system locks as well, but only for a process that may write the
    // file the lock guards (`mayHoldReadOnly`). The descriptor, or -errno.
    virtual int openLockFile(const std::string& path, const std::optional<FilePermissions>& permissions, bool mayHoldReadOnly);
    // flock(2) of `fd`, exclusive, without waiting: 0, or errno (EWOULDBLOCK when another holds it;
    // EBADF where flock is emulated and `fd` is not open for writing; ENOLCK, EINVAL, EOPNOTSUPP
    // where no lock can be had; EINTR, asked again by the caller).
    virtual int lockWithoutWaiting(int fd);
};

// The one rule by which a failure of a call that some file systems lack says that this one lacks
// it: a no-replace rename, a link, or a mode or owner change of a file this process made (EINVAL,
// ENOSYS, EOPNOTSUPP or EPERM, as exFAT, FAT through FUSE and the kernel's NFS client answer),
// so the caller goes another way, or the file keeps what its file system gives.
bool isUnsupported(int error);

// Gives `from` (a file, a link or a folder) the name `to` in the same file system, never over
// anything that stands at `to`, not even what another writer puts there meanwhile: renameat2's
// no-replace rename; where the file system has none, a hard link of a file to `to` and the removal
// of `from` (a crash between leaves two names of the file, never none); where it has neither, a
// claim of the name by an exclusive create (O_CREAT|O_EXCL, mkdir(2) for a folder) followed by a
// rename over that claim, as lock files are taken. Before that claim `beforeClaim` (when given) is
// called with `from`, which it may rename in its folder (it changes `from` to the new name) so that
// a crash between the claim and the rename leaves a file a sweep recognises; it answers errno or 0.
// Never a look at the name followed by a rename. Answers 0, or errno: EEXIST when the name is
// taken, EXDEV when `to` lies on another file system; on any failure `from` is still there, under
// the name `beforeClaim` may have given it.
int renameWithoutReplacing(const std::string& from, const std::string& to,
                           const std::function<int(std::string& from)>& beforeClaim = nullptr);

// Whether the open descriptor `fd` is the item that `path` names itself (a link not followed).
bool isNamedBy(int fd, const std::string& path);

}  // namespace ns
