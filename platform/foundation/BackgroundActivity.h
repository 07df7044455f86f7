#pragma once
// ns::BackgroundActivity: a token that marks work in flight off the main run loop (a worker-thread
// task, a network transfer). `RunLoop::runUntilIdle` does not call the loop idle while any token is
// alive, so tests can wait for background work without sleeping.
//
// Contract:
// - `auto token = ns::BackgroundActivity::begin();` counts one activity until the token (and every
//   copy of it) is destroyed or `end()`ed. Copies share the one activity, so a token can be captured
//   by a std::function; the activity ends with the last copy.
// - Hold a token only for work that finishes by itself (a thread computing, a transfer on the
//   wire). Work that waits for the test, for the main run loop or for the clock must not hold one,
//   or runUntilIdle gives up after its bounded wait.
// - A token begun with a deadline (`begin(seconds)`) holds runUntilIdle only until that many real
//   seconds have passed: work that should have ended by then (a load past its deadline) is not
//   waited for any longer.
// - Thread-safe: tokens are made, copied and destroyed on any thread.
// Not kept from the original background task API: expiration handlers and identifiers.
#include <chrono>
#include <memory>
#include <optional>

namespace ns {

class [[nodiscard]] BackgroundActivity {
public:
    static BackgroundActivity begin();
    // Held for at most `deadline` real seconds from now (0 or less: no deadline).
    static BackgroundActivity begin(double deadline);

    // An empty token: counts nothing.
    BackgroundActivity() = default;

    // Drops this copy's share; the activity ends when no copy holds it any more.
    void end() { ticket_.reset(); }
    bool isActive() const { return ticket_ != nullptr; }

    // Activities currently in flight (tokens begun and not yet ended), for diagnostics and tests.
    static int inFlight();

private:
    struct Ticket;
    using Deadline = std::optional<std::chrono::steady_clock::time_point>;
    static void began(Deadline deadline);
    static void ended(Deadline deadline);
    explicit BackgroundActivity(std::shared_ptr<Ticket> ticket) : ticket_(std::move(ticket)) {}
    std::shared_ptr<Ticket> ticket_;
};

}  // namespace ns
