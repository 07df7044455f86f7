#pragma once
// How much memory a run of kpl that shows large pictures may hold, for the end-to-end tests of
// pictures: at most kPictureRunMemoryKiB in the optimised build, which is the bound a person's
// program keeps. In the sanitized one, whose allocator keeps what was freed in lists of each size
// it served (a picture's rows, tiles and coefficients are many sizes), a run holds several times
// as much: there the bound only catches a run that keeps growing, at three times what the same
// run on small pictures held, plus kPictureRunSanitizerMarginKiB.
#include <cstdlib>
#include <optional>
#include <string>

#include "testing/ProgramProcess.h"

namespace picture_run_memory {

constexpr long kPictureRunMemoryKiB = 150 * 1024;
constexpr long kPictureRunSanitizerMarginKiB = 100 * 1024;

// The bound of a run with large pictures, beside the peak of the same run with small ones.
constexpr long pictureRunLimitKiB(long smallRunPeakKiB) {
    return testing::kSanitizedBuild ? 3 * smallRunPeakKiB + kPictureRunSanitizerMarginKiB : kPictureRunMemoryKiB;
}

// The sanitizer keeps freed memory resident for a while (its quarantine, 256 MB by default), which
// the pictures passing through fill: while one lives, the programs started keep a small one, so
// that their peaks measure what they hold. (Nothing to the optimised build's programs.)
class SmallSanitizerQuarantine {
public:
    SmallSanitizerQuarantine() {
        const char* options = std::getenv("ASAN_OPTIONS");
        if (options) saved_ = options;
        const std::string small = "quarantine_size_mb=16";
        ::setenv("ASAN_OPTIONS", (saved_ && !saved_->empty() ? *saved_ + ":" + small : small).c_str(), 1);
    }
    ~SmallSanitizerQuarantine() {
        if (saved_) ::setenv("ASAN_OPTIONS", saved_->c_str(), 1);
        else ::unsetenv("ASAN_OPTIONS");
    }
    SmallSanitizerQuarantine(const SmallSanitizerQuarantine&) = delete;
    SmallSanitizerQuarantine& operator=(const SmallSanitizerQuarantine&) = delete;

private:
    std::optional<std::string> saved_;
};

}  // namespace picture_run_memory
