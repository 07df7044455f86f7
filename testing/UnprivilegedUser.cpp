/*
 * Ownership changes and file-system ids both hinge on the effective user being root; for other
 * users these functions return without touching anything.
 */
#include "testing/UnprivilegedUser.h"

#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace testing {

namespace fs = std::filesystem;

bool unprivilegedRunsAsAnotherUser() { return ::geteuid() == 0; }

void handOverToUnprivilegedUser(const std::string& path) {
    if (!unprivilegedRunsAsAnotherUser()) return;
    // lchown changes a link itself, so a link in the folder cannot hand over a target outside it.
    const auto give = [](const fs::path& p) {
        EXPECT_EQ(::lchown(p.c_str(), kUnprivilegedUser, kUnprivilegedGroup), 0) << p << ": " << std::strerror(errno);
    };
    give(path);
    std::error_code error;
    fs::recursive_directory_iterator it(path, fs::directory_options::none, error);
    // The walk stops at the first error, reported below; a path that is not a directory fails
    // there too.
    for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) give(it->path());
    EXPECT_FALSE(error) << path << ": " << error.message();
}

UnprivilegedFileChecks::UnprivilegedFileChecks(const std::string& home) {
    if (!unprivilegedRunsAsAnotherUser()) return;
    // Must precede the switch, which takes away root's power to change owners.
    handOverToUnprivilegedUser(home);
    // Each call answers the previous id; the second of each shows whether the first took.
    ::setfsgid(kUnprivilegedGroup);
    ::setfsuid(kUnprivilegedUser);
    switched_ = static_cast<uid_t>(::setfsuid(kUnprivilegedUser)) == kUnprivilegedUser &&
                static_cast<gid_t>(::setfsgid(kUnprivilegedGroup)) == kUnprivilegedGroup;
    EXPECT_TRUE(switched_) << "cannot check files as user " << kUnprivilegedUser;
}

UnprivilegedFileChecks::~UnprivilegedFileChecks() {
    // The effective user stayed root throughout, so this answers as it did in the constructor.
    if (!unprivilegedRunsAsAnotherUser()) return;
    ::setfsuid(0);
    ::setfsgid(0);
}

}  // namespace testing
