#pragma once
// testing::runPrograms: runs the kpl of this build as a person runs it, each run in a process of its
// own, all runs of a table at once, so a run that hangs is ended at a deadline and fails its case
// alone. A run tells its exit status, what it printed, its peak memory and how long it took; it
// can run as an unprivileged user, so that a file made unwritable with chmod meets EACCES even when
// the tests run as root.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "testing/UnprivilegedUser.h"

namespace testing {

// Far more than a run takes (a few seconds, or a command's 10 s bound), far less than the tests' own.
inline constexpr std::chrono::seconds kProgramDeadline{60};
// Whether these tests are built with the sanitizers, whose launch alone takes several times the
// memory of an optimised one: a peak-memory bound then stands above a plain run's peak.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif

struct ProgramRun {
    std::vector<std::string> arguments;  // after "kpl"
    // When the tests run as root, the run drops to kUnprivilegedUser before the program starts (give
    // it its files with handOverToUnprivilegedUser); otherwise it runs as the tests do.
    bool unprivileged = false;

    // What became of it.
    std::string out;
    std::string err;
    int status = -1;          // the exit status; -1 when killed at the deadline or by a signal
    bool ended = false;       // by itself, before the deadline
    long peakMemoryKiB = 0;   // the largest resident set the run had (its own, not another run's)
    std::chrono::duration<double> elapsed{};  // real time from its start to its end
};

// Runs the program once per run, all at once, each ended by SIGKILL if it is still running at the
// deadline. Its standard input is empty; what it prints goes through files made in `folder`
// (one that the test removes, such as its home) and lands in the run. A run that cannot start
// fails the test and stays as it was.
void runPrograms(std::vector<ProgramRun>& runs, const std::string& folder,
                 std::chrono::seconds deadline = kProgramDeadline);

// The bytes of a regular file; "" for anything else (a FIFO the test must not wait on either).
std::string regularFileContents(const std::string& path);
// The type of what stands at the path itself (S_IFREG, S_IFLNK...: a link not followed); 0 when
// nothing does.
mode_t fileTypeAt(const std::string& path);

}  // namespace testing
