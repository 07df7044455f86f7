#pragma once
// How much memory a run of kpl that shows large pictures may hold, for the end-to-end tests of
// pictures: at most kPictureRunMemoryKiB in the optimised build; in the sanitized one, whose
// allocator holds several times as much and keeps what was freed for a while, what the same run on
// small pictures held, plus kPictureRunSanitizerMarginKiB.
#include "testing/ProgramProcess.h"

namespace picture_run_memory {

constexpr long kPictureRunMemoryKiB = 150 * 1024;
constexpr long kPictureRunSanitizerMarginKiB = 100 * 1024;

// The bound of a run with large pictures, beside the peak of the same run with small ones.
constexpr long pictureRunLimitKiB(long smallRunPeakKiB) {
    return testing::kSanitizedBuild ? smallRunPeakKiB + kPictureRunSanitizerMarginKiB : kPictureRunMemoryKiB;
}

}  // namespace picture_run_memory
