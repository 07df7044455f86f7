// Preloaded into kpl (LD_PRELOAD) by the end-to-end tests of a home on NFS or CIFS, whose clients
// emulate flock(2) by a byte-range lock of the whole file (fcntl F_SETLK): an exclusive lock needs a
// descriptor open for writing (EBADF otherwise), the locks belong to the process, and closing any
// descriptor of the file drops them. A test process takes the same locks with fcntl. With
// KPL_FLOCK_REFUSED set, every flock fails with ENOLCK instead, as where no lock can be had.
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

int flock(int fd, int operation) {
    if (getenv("KPL_FLOCK_REFUSED") != NULL) {
        errno = ENOLCK;
        return -1;
    }
    struct flock range = {0};
    range.l_whence = SEEK_SET;
    switch (operation & ~LOCK_NB) {
    case LOCK_EX:
        range.l_type = F_WRLCK;
        break;
    case LOCK_SH:
        range.l_type = F_RDLCK;
        break;
    case LOCK_UN:
        range.l_type = F_UNLCK;
        break;
    default:
        errno = EINVAL;
        return -1;
    }
    if (fcntl(fd, (operation & LOCK_NB) ? F_SETLK : F_SETLKW, &range) == 0) return 0;
    if (errno == EACCES || errno == EAGAIN) errno = EWOULDBLOCK;
    return -1;
}
