#include "platform/host/Session.h"

#include <algorithm>
#include <sstream>

#include "platform/foundation/BackgroundActivity.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/RunLoop.h"
#include "platform/host/CommandTable.h"
#include "platform/host/DemoFeeds.h"
#include "platform/net/HTTPURLProtocol.h"
#include "platform/services/LocationManager.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ScreenPrinter.h"

namespace host {
namespace {

ns::Error sessionError(const std::string& what) { return ns::Error::withDescription(kHostErrorDomain, 5, what); }

// Settling stops after this many timer firings, so a timer that re-arms at once cannot hold it.
constexpr int kMaximumSettleSteps = 10000;
// Where the device stands, for the screens that wait for a location fix.
constexpr double kDeviceLatitude = 41.9341;
constexpr double kDeviceLongitude = 12.4547;
constexpr double kDeviceAccuracy = 65;

}  // namespace

Session::Session(ns::ManualClock& clock) : clock_(clock), driver_([this] { settle(); }) {}

Session::~Session() = default;

ns::Result<std::shared_ptr<ui::ApplicationDelegate>> Session::makeDelegate(const std::optional<std::string>& className) {
    if (className) {
        auto object = ns::ClassRegistry::shared().make(*className);
        auto delegate = std::dynamic_pointer_cast<ui::ApplicationDelegate>(object);
        if (!delegate) return sessionError("no application delegate class named " + *className);
        return delegate;
    }
    auto bundle = ns::Bundle::mainBundle();
    ns::Value nibName;
    if (ui::isPad()) nibName = bundle->objectForInfoDictionaryKey("NSMainNibFile~ipad");
    if (!nibName.string()) nibName = bundle->objectForInfoDictionaryKey("NSMainNibFile");
    if (!nibName.string() || nibName.string()->empty()) {
        return sessionError("the main bundle's Info.plist names no main interface file (NSMainNibFile)");
    }
    auto nib = ui::Nib::nibWithName(*nibName.string());
    if (!nib) return sessionError("the main interface file " + *nibName.string() + " is not in the program");
    for (const auto& object : nib->instantiateWithOwner(ui::Application::sharedApplication())) {
        if (auto delegate = std::dynamic_pointer_cast<ui::ApplicationDelegate>(object)) return delegate;
    }
    return sessionError("the main interface file " + *nibName.string() + " makes no application delegate");
}

ns::Result<void> Session::launch(std::shared_ptr<ui::ApplicationDelegate> delegate, const std::function<bool()>& shown) {
    auto bound = boundWaits();
    auto application = ui::Application::sharedApplication();
    // The device knows where it is (the demo's stadium), so screens that wait for a fix get one.
    svc::LocationManager::setDevicePosition(
        std::make_shared<svc::Location>(svc::Coordinate2D{kDeviceLatitude, kDeviceLongitude}, kDeviceAccuracy, ns::Date::now()));
    application->setDelegate(std::move(delegate));
    // As on the device, the application finishes launching in a turn of the main run loop.
    bool launched = false;
    ns::RunLoop::main().perform([&] { launched = application->launch(); });
    launched_ = true;
    if (shown) {
        // runOnce at the clock's own time runs what is queued or due, or waits for background work
        // to post, and never jumps the manual clock; false means nothing was left to run.
        auto& loop = ns::RunLoop::main();
        while (!shown() && loop.runOnce(ns::Date::now())) {
        }
    }
    settle();
    warnOfWorkInFlight();
    if (!launched) return sessionError("the application did not finish launching");
    if (!application->keyWindow()) return sessionError("the application showed no window");
    return {};
}

void Session::settle() {
    auto& loop = ns::RunLoop::main();
    const double horizon = clock_.now() + kSettleHorizon;
    // What the command set going on the clock alone (an animation, a short delay) runs to its end
    // first, without waiting for loads: a screen that goes away at the end of its animation
    // cancels its loads then, and they are not waited for.
    {
        ns::RunLoop::WaitBound noWait(0);
        advanceTimersWithin(horizon, false);
    }
    loop.runUntilIdle();
    noteWorkAtBound();
    advanceTimersWithin(horizon, true);
}

void Session::advanceTimersWithin(double horizon, bool noting) {
    auto& loop = ns::RunLoop::main();
    for (int step = 0; step < kMaximumSettleSteps; ++step) {
        auto next = loop.nextFireTime();
        if (!next || *next > horizon) break;
        clock_.advance(std::max(0.0, *next - clock_.now()));
        if (noting) noteWorkAtBound();
    }
}

void Session::noteWorkAtBound() {
    if (!ns::RunLoop::main().waitBoundReached()) return;
    inFlightAtBound_ = std::max(inFlightAtBound_, ns::BackgroundActivity::inFlight());
}

std::optional<ns::RunLoop::WaitBound> Session::boundWaits() const {
    if (!settleBound_) return std::nullopt;
    return std::optional<ns::RunLoop::WaitBound>(std::in_place, *settleBound_);
}

void Session::warnOfWorkInFlight() {
    // Work that held the settle to its bound is told of though it ended while the clock moved on.
    const int inFlight = std::max(std::exchange(inFlightAtBound_, 0), ns::BackgroundActivity::inFlight());
    if (!settleBound_ || inFlight == 0 || !ns::RunLoop::main().waitBoundReached()) return;
    const std::string what = inFlight == 1 ? "1 load or task" : std::to_string(inFlight) + " loads or tasks";
    std::ostringstream seconds;
    seconds << *settleBound_;
    warn("still busy after " + seconds.str() + " s with " + what +
         " in flight: the screen shows what has come so far; the rest goes on, and later commands see it land");
}

ns::Result<void> Session::run(const Command& command) {
    auto bound = boundWaits();
    auto result = command.spec().run(*this, command);
    if (command.spec().endsScript) return result;
    settle();
    warnOfWorkInFlight();
    for (auto& note : driver_.takeNotes()) say(note);
    return result;
}

ns::Result<void> Session::run(const std::string& line) {
    auto command = Command::parse(line);
    if (!command) return command.error();
    if (!*command) return {};
    return run(**command);
}

std::vector<std::string> Session::takeMessages() { return std::exchange(messages_, {}); }

void Session::terminate() {
    if (!launched_) return;
    launched_ = false;
    auto bound = boundWaits();
    auto application = ui::Application::sharedApplication();
    application->terminate();
    // The process ends here on the device, cutting every transfer: none is waited for, nor any
    // that the client of a cut one asks for next (a list's next thumbnail).
    net::HTTPURLProtocol::setCancelsLoads(true);
    // Pictures being saved are waited for within the bound, downloading or writing; one still
    // under way then is lost (counted and said), its download stopped while the screen that
    // started it is still there.
    settle();
    svc::PhotoLibrary::sharedInstance()->abandonSavesUnderWay();
    application->setDelegate(nullptr);
    ns::RunLoop::main().runUntilIdle();
    net::HTTPURLProtocol::setCancelsLoads(false);
}

std::string Session::screen() const { return ui::ScreenPrinter::print(); }

}  // namespace host
