// Preloaded into kpl (LD_PRELOAD) by the end-to-end tests of a home on a file system that keeps no
// modes or owners, as FAT mounted through FUSE answers: every change of a file's mode or owner
// gives ENOSYS. Files keep the mode they were made with.
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static int unsupported(void) {
    errno = ENOSYS;
    return -1;
}

int fchmod(int fd, mode_t mode) {
    (void)fd;
    (void)mode;
    return unsupported();
}

int chmod(const char* path, mode_t mode) {
    (void)path;
    (void)mode;
    return unsupported();
}

int fchmodat(int folder, const char* path, mode_t mode, int flags) {
    (void)folder;
    (void)path;
    (void)mode;
    (void)flags;
    return unsupported();
}

int fchown(int fd, uid_t user, gid_t group) {
    (void)fd;
    (void)user;
    (void)group;
    return unsupported();
}

int chown(const char* path, uid_t user, gid_t group) {
    (void)path;
    (void)user;
    (void)group;
    return unsupported();
}

int lchown(const char* path, uid_t user, gid_t group) {
    (void)path;
    (void)user;
    (void)group;
    return unsupported();
}

int fchownat(int folder, const char* path, uid_t user, gid_t group, int flags) {
    (void)folder;
    (void)path;
    (void)user;
    (void)group;
    (void)flags;
    return unsupported();
}
