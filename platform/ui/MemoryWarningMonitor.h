#pragma once
// ui::MemoryWarningMonitor: sends the application the memory warnings that the device's system
// sends when memory runs short (ui::Application::receiveMemoryWarning, on the main queue), so that
// every cache and view that drops on a warning drops when memory really is high.
//
// Keeps of the original: the warning comes by itself, on the main thread, in a turn of its own,
// when the process holds much memory, and again only when memory grew further or fell and rose
// again. Differs: the system weighs the whole device's memory; the monitor watches the process's
// resident size alone (/proc/self/statm), against a threshold set from the size after launch
// (`start`) plus a margin, so the same program warns alike whatever its launch took (a sanitized
// build takes several times the memory of an optimised one, and keeps freed memory resident for a
// while: its margin adds that quarantine). It reads the size at most every kCheckInterval seconds of
// real time, between the main loop's passes (ns::RunLoop::setPassObserver); after a warning the
// memory that was let go is handed back to the system (ui::Application::receiveMemoryWarning), so
// the next reading sees it.
// Left out: the levels of pressure, the warnings' effect on other processes.
// Main thread only; one monitor watches the main loop at a time.
#include <cstdint>
#include <functional>
#include <optional>

namespace ui {

class MemoryWarningMonitor {
public:
    // Bytes above the resident size at start before the first warning, and the further growth
    // before the next one.
    static constexpr std::uint64_t kMargin = 64ull << 20;
    static constexpr std::uint64_t kStep = 32ull << 20;
    // Memory a sanitized build keeps resident after it was freed (the sanitizer's quarantine).
#if defined(__SANITIZE_ADDRESS__)
    static constexpr std::uint64_t kSanitizerMargin = 256ull << 20;
#else
    static constexpr std::uint64_t kSanitizerMargin = 0;
#endif
    static constexpr double kCheckInterval = 0.02;

    // The process's resident size in bytes; nullopt when it cannot be read.
    using ResidentSize = std::function<std::optional<std::uint64_t>()>;
    static std::optional<std::uint64_t> residentSizeOfProcess();

    // `residentSize` (tests give their own) defaults to residentSizeOfProcess; `interval` is the
    // least real time between two readings.
    explicit MemoryWarningMonitor(ResidentSize residentSize = residentSizeOfProcess, double interval = kCheckInterval);
    ~MemoryWarningMonitor();
    MemoryWarningMonitor(const MemoryWarningMonitor&) = delete;
    MemoryWarningMonitor& operator=(const MemoryWarningMonitor&) = delete;

    // Takes the resident size now as the base (threshold: base + kMargin + kSanitizerMargin) and
    // watches the main loop's passes until `stop` or destruction.
    void start();
    void stop();
    // Reads the size (when kCheckInterval passed since the last reading) and queues a warning
    // when it is due.
    void check();

    std::optional<std::uint64_t> threshold() const { return threshold_; }
    int warningsSent() const { return warnings_; }

private:
    ResidentSize residentSize_;
    double interval_;
    std::optional<std::uint64_t> threshold_;
    // The size that brings the next warning; back to the threshold once memory fell below it.
    std::uint64_t nextWarningAt_ = 0;
    double lastCheck_ = -1;
    int warnings_ = 0;
    bool watching_ = false;
};

}  // namespace ui
