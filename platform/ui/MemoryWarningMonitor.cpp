/*
 * Watches the process's resident size between passes of the main loop and queues a memory warning
 * when it climbs too high. start fixes a threshold and installs check as the loop's pass observer;
 * check moves the mark for the next warning up after each one and back down once memory falls;
 * stop, also run on destruction, removes the observer, which holds a bare pointer to the monitor.
 */
#include "platform/ui/MemoryWarningMonitor.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"

namespace ui {
namespace {

double realSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::optional<std::uint64_t> MemoryWarningMonitor::residentSizeOfProcess() {
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file) return std::nullopt;
    unsigned long long size = 0, resident = 0;
    const int read = std::fscanf(file, "%llu %llu", &size, &resident);
    std::fclose(file);
    if (read != 2) return std::nullopt;
    const long page = ::sysconf(_SC_PAGESIZE);
    // statm counts in pages: 1000 resident pages of 4096 bytes make 4096000 bytes.
    return static_cast<std::uint64_t>(resident) * static_cast<std::uint64_t>(page > 0 ? page : 4096);
}

MemoryWarningMonitor::MemoryWarningMonitor(ResidentSize residentSize, double interval)
    : residentSize_(std::move(residentSize)), interval_(interval) {}

MemoryWarningMonitor::~MemoryWarningMonitor() { stop(); }

void MemoryWarningMonitor::start() {
    const auto base = residentSize_ ? residentSize_() : std::nullopt;
    if (!base) return;  // nothing to watch with
    threshold_ = *base + kMargin + kSanitizerMargin;
    nextWarningAt_ = *threshold_;
    lastCheck_ = -1;
    watching_ = true;
    ns::RunLoop::main().setPassObserver([this] { check(); });
}

void MemoryWarningMonitor::stop() {
    if (!watching_) return;
    watching_ = false;
    ns::RunLoop::main().setPassObserver(nullptr);
}

void MemoryWarningMonitor::check() {
    if (!threshold_) return;
    const double now = realSeconds();
    // The negative start value lets the first check after start read at once.
    if (lastCheck_ >= 0 && now - lastCheck_ < interval_) return;
    lastCheck_ = now;
    const auto resident = residentSize_();
    if (!resident) return;
    // Half a step of slack keeps small swings around the threshold from warning repeatedly. From a
    // base of 100 MiB without the sanitizer margin, the threshold is 164 MiB and the mark resets
    // below 148 MiB.
    if (*resident < *threshold_ - kStep / 2) {
        // Memory fell well below the threshold: the next crossing warns again.
        nextWarningAt_ = *threshold_;
        return;
    }
    if (*resident < nextWarningAt_) return;
    // A warning at 170 MiB puts the next one at 202 MiB, unless memory falls far enough first.
    nextWarningAt_ = *resident + kStep;
    ++warnings_;
    // Queued rather than called here, so the application's handlers do not run inside the pass
    // observer. The block captures nothing and so does not depend on the monitor's lifetime.
    ns::RunLoop::main().perform([] {
        auto application = Application::sharedApplication();
        if (!application->isLaunched()) return;
        application->receiveMemoryWarning();
    });
}

}  // namespace ui
