#include "testing/ProgramProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "testing/SourcePaths.h"

extern char** environ;

namespace testing {
namespace {

namespace fs = std::filesystem;

struct Started {
    pid_t pid = -1;
    std::string out, err;
    std::chrono::steady_clock::time_point at;
    // Where the launcher writes the run's peak resident set as it ends.
    int peak = -1;
};

// The launcher each run starts through (testing/tools/PeakMemoryLauncher.c), built beside kpl: a
// run forked from this process itself would count this process's resident set at the fork as its
// own peak.
const std::string& launcherPath() {
    static const std::string path = (fs::path(programPath()).parent_path() / "kpl-peak-memory").string();
    return path;
}

// The peak the launcher wrote on `fd` (KiB), or nothing (a launcher killed before it could say).
std::optional<long> readPeak(int fd) {
    std::string text;
    char buffer[64];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (got < 0) {
            if (errno == EINTR) continue;
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    if (text.empty() || text.back() != '\n') return std::nullopt;
    return std::strtol(text.c_str(), nullptr, 10);
}

// Starts one run; its pid, or -1 with the reason when it could not start. Everything the child
// needs is made before the fork: between the fork and the exec the child of a process with threads
// may only make system calls, and it tells the parent why it failed through a pipe closed by exec.
pid_t start(const ProgramRun& run, const std::string& out, const std::string& err, int& peak, std::string& failure) {
    int peakPipe[2] = {-1, -1};
    if (::pipe2(peakPipe, O_CLOEXEC) != 0) {
        failure = std::string("cannot make the run's pipe: ") + std::strerror(errno);
        return -1;
    }
    std::vector<std::string> arguments = run.arguments;
    arguments.insert(arguments.begin(), {launcherPath(), std::to_string(peakPipe[1]), programPath()});
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const bool dropsToUnprivileged = run.unprivileged && unprivilegedRunsAsAnotherUser();

    const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int output = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int errors = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int report[2] = {-1, -1};
    const bool opened = input >= 0 && output >= 0 && errors >= 0 && ::pipe2(report, O_CLOEXEC) == 0;
    pid_t pid = -1;
    if (!opened) {
        failure = std::string("cannot open the run's files: ") + std::strerror(errno);
    } else if ((pid = ::fork()) == 0) {
        int step = 0;
        // The launcher's end of the pipe stays open across its exec.
        const bool ready = ::fcntl(peakPipe[1], F_SETFD, 0) == 0 && (++step, ::dup2(input, 0) == 0) && (++step, ::dup2(output, 1) == 1) &&
                           (++step, ::dup2(errors, 2) == 2) &&
                           (!dropsToUnprivileged ||
                            ((++step, ::setgroups(0, nullptr) == 0) && (++step, ::setgid(kUnprivilegedGroup) == 0) &&
                             (++step, ::setuid(kUnprivilegedUser) == 0)));
        if (ready) {
            ++step;
            ::execve(argv[0], argv.data(), environ);
        }
        const int reason[2] = {step, errno};
        (void)!::write(report[1], reason, sizeof reason);
        ::_exit(127);
    } else if (pid < 0) {
        failure = std::string("cannot fork: ") + std::strerror(errno);
    }
    for (const int fd : {input, output, errors, report[1], peakPipe[1]}) {
        if (fd >= 0) ::close(fd);
    }
    if (pid > 0) {
        int reason[2] = {0, 0};
        ssize_t got;
        while ((got = ::read(report[0], reason, sizeof reason)) < 0 && errno == EINTR) {
        }
        if (got > 0) {
            static const char* const steps[] = {"", "standard input", "standard output", "standard error",
                                                "setgroups", "setgid", "setuid", "execve"};
            const int step = reason[0] >= 1 && reason[0] <= 7 ? reason[0] : 0;
            failure = std::string("the run failed at ") + steps[step] + ": " + std::strerror(reason[1]);
            ::waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
    if (report[0] >= 0) ::close(report[0]);
    if (pid > 0) {
        peak = peakPipe[0];
    } else {
        ::close(peakPipe[0]);
    }
    return pid;
}

}  // namespace

std::string regularFileContents(const std::string& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return "";
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t fileTypeAt(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

void runPrograms(std::vector<ProgramRun>& runs, const std::string& folder, std::chrono::seconds deadline) {
    static std::atomic<int> runsStarted{0};
    std::vector<Started> started(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::string name = folder + "/run-" + std::to_string(++runsStarted);
        started[i].out = name + ".out";
        started[i].err = name + ".err";
        std::string failure;
        started[i].at = std::chrono::steady_clock::now();
        started[i].pid = start(runs[i], started[i].out, started[i].err, started[i].peak, failure);
        EXPECT_GT(started[i].pid, 0) << programPath() << ": " << failure;
    }
    // One waiter a run tells when it ends; at the deadline, what still runs is killed, which ends
    // its waiter too. A waiter looks at its run's end before reaping it, so a pid is never
    // signalled after it has been reaped (and may stand for another process). The run's peak comes
    // from its launcher, which reaped it; killed at the deadline, the launcher takes the run with it.
    std::mutex mutex;
    std::condition_variable endedOne;
    std::vector<bool> killed(runs.size(), false);
    // Counted before any waiter starts: a waiter that ends at once takes its run off under the lock.
    std::size_t running = 0;
    for (const auto& run : started) running += run.pid >= 0 ? 1 : 0;
    std::vector<std::thread> waiters;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (started[i].pid < 0) continue;
        waiters.emplace_back([&, i] {
            siginfo_t info{};
            const bool waited = ::waitid(P_PID, static_cast<id_t>(started[i].pid), &info, WEXITED | WNOWAIT) == 0;
            const auto endedAt = std::chrono::steady_clock::now();
            {
                std::lock_guard lock(mutex);
                if (waited && !killed[i]) {
                    runs[i].ended = true;
                    runs[i].status = info.si_code == CLD_EXITED ? info.si_status : -1;
                }
                runs[i].elapsed = endedAt - started[i].at;
                --running;
            }
            endedOne.notify_one();
            // The run's own peak, as the launcher saw it end; the launcher's, where it was killed
            // before it could say.
            const std::optional<long> peak = readPeak(started[i].peak);
            ::close(started[i].peak);
            struct rusage usage {};
            if (::wait4(started[i].pid, nullptr, 0, &usage) == started[i].pid) runs[i].peakMemoryKiB = peak.value_or(usage.ru_maxrss);
        });
    }
    {
        std::unique_lock lock(mutex);
        if (!endedOne.wait_for(lock, deadline, [&] { return running == 0; })) {
            for (std::size_t i = 0; i < runs.size(); ++i) {
                if (started[i].pid < 0 || runs[i].ended) continue;
                killed[i] = true;
                ::kill(started[i].pid, SIGKILL);
            }
        }
    }
    for (auto& waiter : waiters) waiter.join();
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (started[i].pid < 0) continue;
        runs[i].out = regularFileContents(started[i].out);
        runs[i].err = regularFileContents(started[i].err);
    }
}

}  // namespace testing
