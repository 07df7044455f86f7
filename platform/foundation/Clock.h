#pragma once
// ns::Clock: the one source of the current time. The program runs on the system clock; tests
// install a manual clock (see RunLoop.h: ManualClock) and move it forward instead of sleeping.
// Time is seconds since 1 January 2001 00:00:00 UTC, as ns::Date keeps it.
#include <memory>

namespace ns {

class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;

    // The clock in force. Reading it is thread-safe; installing is done by the program or a test
    // before work starts. Installing nil puts the system clock back.
    static const Clock& current();
    static void install(std::shared_ptr<Clock> clock);
};

// The instant `seconds` after `time`. A positive delay always gives a later instant, also where the
// time is so large that the delay is lost in rounding (1e17 + 1 is 1e17 in a double): what is
// scheduled again from its own firing never falls due a second time at the same instant.
double instantAfter(double time, double seconds);

class SystemClock final : public Clock {
public:
    double now() const override;
};

}  // namespace ns
