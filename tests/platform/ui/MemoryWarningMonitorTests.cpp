// The memory warnings the platform sends by itself: once memory passes the threshold set at start,
// again only after a further step of growth or after memory fell well below it and rose again.
#include <gtest/gtest.h>

#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/MemoryWarningMonitor.h"
#include "testing/TestEnvironment.h"

namespace memory_warning_monitor_tests {
namespace {

using ui::MemoryWarningMonitor;

class MemoryWarningMonitorTests : public testing::TestEnvironment {};

struct CountingDelegate : ui::ApplicationDelegate {
    int warnings = 0;
    void applicationDidReceiveMemoryWarning(ui::Application&) override { ++warnings; }
};

constexpr std::uint64_t kMiB = 1ull << 20;

TEST_F(MemoryWarningMonitorTests, WarnsPastTheThresholdAndAgainOnlyAfterAStepOrAFall) {
    auto delegate = std::make_shared<CountingDelegate>();
    auto application = ui::Application::sharedApplication();
    application->setDelegate(delegate);
    ASSERT_TRUE(application->launch());

    std::uint64_t resident = 40 * kMiB;
    MemoryWarningMonitor monitor([&resident] { return resident; }, 0);
    monitor.start();
    const std::uint64_t threshold = 40 * kMiB + MemoryWarningMonitor::kMargin + MemoryWarningMonitor::kSanitizerMargin;
    ASSERT_EQ(monitor.threshold(), threshold);

    // Each reading comes after a pass of the main loop that ran something, as the program's do.
    auto readingAt = [&](std::uint64_t size) {
        resident = size;
        ns::RunLoop::main().perform([] {});
        ns::RunLoop::main().runUntilIdle();
        return delegate->warnings;
    };
    struct Step {
        std::uint64_t resident;
        int warnings;  // so far
    };
    const std::vector<Step> steps = {
        {threshold - 1, 0},
        {threshold, 1},
        {threshold + MemoryWarningMonitor::kStep / 2, 1},  // still high, not a further step
        {threshold + MemoryWarningMonitor::kStep, 2},        // a step above the last warning
        {threshold - MemoryWarningMonitor::kStep / 4, 2},  // fell, not far enough to warn again
        {threshold + 1, 2},
        {threshold - MemoryWarningMonitor::kStep, 2},      // fell well below
        {threshold + 1, 3},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(readingAt(steps[i].resident), steps[i].warnings) << "step " << i;
    EXPECT_EQ(monitor.warningsSent(), 3);

    monitor.stop();
    EXPECT_EQ(readingAt(threshold + 10 * MemoryWarningMonitor::kStep), 3);
    application->setDelegate(nullptr);
}

TEST_F(MemoryWarningMonitorTests, ReadsTheProcesssResidentSize) {
    const auto resident = MemoryWarningMonitor::residentSizeOfProcess();
    ASSERT_TRUE(resident.has_value());
    EXPECT_GT(*resident, 1 * kMiB);
    // Sixty-four megabytes more, touched, show.
    std::vector<char> more(64 * kMiB, 1);
    EXPECT_GT(*MemoryWarningMonitor::residentSizeOfProcess(), *resident + 32 * kMiB);
    EXPECT_EQ(more[12345], 1);
}

}  // namespace
}  // namespace memory_warning_monitor_tests
