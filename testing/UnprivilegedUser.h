#pragma once
// The user the tests meet file permissions as: when they run as root, who passes every permission,
// an unprivileged one (nobody), so that a file made unwritable with chmod refuses a write with
// EACCES as it does for a person. A run of the program drops to it (ProgramRun::unprivileged); the
// test's own thread checks files as it while an UnprivilegedFileChecks lives.
#include <sys/types.h>

#include <string>

namespace testing {

// The user and group an unprivileged run takes when the tests run as root: nobody, nogroup.
inline constexpr uid_t kUnprivilegedUser = 65534;
inline constexpr gid_t kUnprivilegedGroup = 65534;

// Whether an unprivileged run runs as another user than the tests (they run as root).
bool unprivilegedRunsAsAnotherUser();
// When the tests run as root, makes `path` and everything below it (links themselves, not what
// they lead to) the unprivileged user's, so that it may read and write them as a person does in
// their own home; hand over the test's own temporary folder, which the folders above let anyone
// pass. Does nothing otherwise.
void handOverToUnprivilegedUser(const std::string& path);

// While it lives, the calling thread (only) opens, makes and renames files as the unprivileged user
// when the tests run as root (its file-system user and group, setfsuid(2), which also drops root's
// power to pass permissions); `home` is handed over to that user first. Otherwise nothing changes.
// A thread started by that thread meanwhile (a worker the pool adds) inherits that user and keeps it
// for good: what a worker does in a later test may meet EACCES, so code a test hands to workers
// must not throw on it.
class UnprivilegedFileChecks {
public:
    explicit UnprivilegedFileChecks(const std::string& home);
    ~UnprivilegedFileChecks();
    UnprivilegedFileChecks(const UnprivilegedFileChecks&) = delete;
    UnprivilegedFileChecks& operator=(const UnprivilegedFileChecks&) = delete;

private:
    bool switched_ = false;
};

}  // namespace testing
