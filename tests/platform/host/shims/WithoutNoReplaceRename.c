// Preloaded into kpl (LD_PRELOAD) by the end-to-end tests of a home on a file system that has
// neither a no-replace rename nor hard links, as exFAT and other FUSE file systems answer: renameat2
// with RENAME_NOREPLACE (any flag) gives EINVAL, link and linkat give EPERM. Plain renames work.
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int renameat2(int oldFolder, const char* oldPath, int newFolder, const char* newPath, unsigned int flags) {
    if (flags != 0) {
        errno = EINVAL;
        return -1;
    }
    return renameat(oldFolder, oldPath, newFolder, newPath);
}

int link(const char* oldPath, const char* newPath) {
    (void)oldPath;
    (void)newPath;
    errno = EPERM;
    return -1;
}

int linkat(int oldFolder, const char* oldPath, int newFolder, const char* newPath, int flags) {
    (void)oldFolder;
    (void)oldPath;
    (void)newFolder;
    (void)newPath;
    (void)flags;
    errno = EPERM;
    return -1;
}
