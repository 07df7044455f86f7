#pragma once
// host::Session: the application under the host's hands: it makes the application delegate (from
// a class name, or from the main interface file that the main bundle's "Info.plist" names under
// "NSMainNibFile", "NSMainNibFile~ipad" on the tablet), launches it, runs commands (host::Command)
// (host::CommandTable) through a host::ScreenDriver and the application object, lets the application settle after each
// and prints the screen.
//
// Time is a ns::ManualClock: it moves only when a command lets time pass (`wait`, `background`)
// and while settling, which lets the clock reach the timers due within kSettleHorizon (animations,
// short delayed blocks) without waiting for loads, then runs the main loop until nothing is queued
// or in flight, and lets the clock reach the timers due within the same horizon again, so the
// same commands always print the same screens (a screen that leaves with an animation is gone,
// its loads cancelled, before loads are waited for). With a settle bound (the program's), a launch or a
// command waits for loads in flight no longer than that in real time, even while their answers
// keep coming: it then returns with the screen as it stands, and the loads go on for later
// commands to see them land. The end cuts every load in flight (its client gets the cancelled
// error) without waiting for it. Main thread only; one session at a time.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/ManualClock.h"
#include "platform/foundation/Result.h"
#include "platform/foundation/RunLoop.h"
#include "platform/host/Command.h"
#include "platform/host/ScreenDriver.h"

namespace ui { class ApplicationDelegate; }

namespace host {

class Session {
public:
    // Timers due within this many seconds of the end of a command run before the screen is printed.
    static constexpr double kSettleHorizon = 1.0;
    // The program's settle bound: a person waits no longer than this (real seconds) for a command.
    static constexpr double kSettleBound = 10.0;

    // `clock` must be the installed clock and outlive the session.
    explicit Session(ns::ManualClock& clock);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The delegate the program would use: the named class of ns::ClassRegistry when a name is
    // given, else the first application delegate among the main interface file's objects.
    static ns::Result<std::shared_ptr<ui::ApplicationDelegate>> makeDelegate(const std::optional<std::string>& className);

    // Gives the application its delegate, launches it and settles. Failing launches are errors.
    // With `shown`, before settling the main loop runs one turn at a time, without moving the
    // clock, and `shown` is asked between turns until it answers true or the loop is idle: a caller
    // (a benchmark) sees the moment something first shows, while time and what follows stay those
    // of a plain launch.
    ns::Result<void> launch(std::shared_ptr<ui::ApplicationDelegate> delegate, const std::function<bool()>& shown = {});
    // Runs one command (its entry of the command table) and settles. A command that ends the script
    // (`quit`) only answers, without settling: the caller ends the session, which cuts what is in
    // flight rather than waiting for it.
    ns::Result<void> run(const Command& command);
    // Runs one script line (nothing for a blank or comment line).
    ns::Result<void> run(const std::string& line);
    // Tells the application it terminates (when launched) and settles, the pictures being saved
    // included; the saves still under way then are lost (svc::PhotoLibrary::abandonSavesUnderWay).
    // Then drops the delegate.
    void terminate();

    void settle();
    // The longest real time a launch, a command (its settling included) or the end waits for
    // background work in flight, however it progresses; when it runs out with work in flight, the
    // command warns of it. nullopt (the default, for tests): as long as the work progresses.
    void setSettleBound(std::optional<double> seconds) { settleBound_ = seconds; }
    // The screen as ui::ScreenPrinter prints it.
    std::string screen() const;

    // What commands have to say besides the screen (help, what a text matched), one line each,
    // since the last take.
    void say(const std::string& line) { messages_.push_back(line); }
    std::vector<std::string> takeMessages();
    // What commands have to say on standard error though they did not fail (a rotation the screen
    // did not follow), one line each, since the last take.
    void warn(const std::string& line) { warnings_.push_back(line); }
    std::vector<std::string> takeWarnings() { return std::exchange(warnings_, {}); }

    ScreenDriver& driver() { return driver_; }
    ns::ManualClock& clock() { return clock_; }

private:
    // The settle bound in force from now to the end of the scope that holds it.
    std::optional<ns::RunLoop::WaitBound> boundWaits() const;
    // Warns when the bound ran out with work still in flight, then or by the end of the settle.
    void warnOfWorkInFlight();
    // Notes the work in flight once the bound has run out.
    void noteWorkAtBound();
    // Moves the clock to each timer due up to `horizon` in turn, noting the work in flight at the
    // bound after each when `noting`.
    void advanceTimersWithin(double horizon, bool noting);

    ns::ManualClock& clock_;
    std::optional<double> settleBound_;
    ScreenDriver driver_;
    bool launched_ = false;
    // The most background work seen in flight after the bound ran out, in this settle.
    int inFlightAtBound_ = 0;
    std::vector<std::string> messages_;
    std::vector<std::string> warnings_;
};

}  // namespace host
