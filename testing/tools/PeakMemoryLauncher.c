// kpl-peak-memory FD PROGRAM [ARGUMENT...]: runs PROGRAM as its one child and writes that child's
// peak resident set (KiB, as wait4 reports it) to the descriptor FD, then ends as the child ended
// (its exit status, or the signal that killed it). The end-to-end tests start kpl through it: a
// process forked from the test process would count the test process's own resident set at the
// fork (the kernel keeps the larger of the memory the child had before its exec and after), so a
// test that holds large pictures would make a small run look large. Forked from this small
// program instead, the run counts only its own. The child dies with this process (a test that
// kills it at its deadline ends the run too).
#define _GNU_SOURCE
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: kpl-peak-memory FD PROGRAM [ARGUMENT...]\n");
        return 127;
    }
    const int report = atoi(argv[1]);
    const pid_t launcher = getpid();
    const pid_t child = fork();
    if (child < 0) {
        perror("kpl-peak-memory: fork");
        return 127;
    }
    if (child == 0) {
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != launcher) _exit(127);
        close(report);
        execv(argv[2], argv + 2);
        fprintf(stderr, "kpl-peak-memory: cannot run %s: %s\n", argv[2], strerror(errno));
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    memset(&usage, 0, sizeof usage);
    while (wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR) return 127;
    }
    dprintf(report, "%ld\n", usage.ru_maxrss);
    close(report);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // The same signal ends this process, without a core of its own.
    const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL;
    const struct rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_UNBLOCK, &all, NULL);
    struct sigaction plain;
    memset(&plain, 0, sizeof plain);
    plain.sa_handler = SIG_DFL;
    sigaction(signal, &plain, NULL);
    raise(signal);
    return 128 + signal;
}
