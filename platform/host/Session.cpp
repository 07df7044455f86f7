#include "platform/host/Session.h"

#include <algorithm>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/RunLoop.h"
#include "platform/host/DemoFeeds.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Nib.h"
#include "platform/ui/ScreenPrinter.h"

namespace host {
namespace {

ns::Error sessionError(const std::string& what) { return ns::Error::withDescription(kHostErrorDomain, 5, what); }

// Settling stops after this many timer firings, so a timer that re-arms at once cannot hold it.
constexpr int kMaximumSettleSteps = 10000;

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

ns::Result<void> Session::launch(std::shared_ptr<ui::ApplicationDelegate> delegate) {
    auto application = ui::Application::sharedApplication();
    application->setDelegate(std::move(delegate));
    bool launched = application->launch();
    launched_ = true;
    settle();
    if (!launched) return sessionError("the application did not finish launching");
    if (!application->keyWindow()) return sessionError("the application showed no window");
    return {};
}

void Session::settle() {
    auto& loop = ns::RunLoop::main();
    loop.runUntilIdle();
    const double horizon = clock_.now() + kSettleHorizon;
    for (int step = 0; step < kMaximumSettleSteps; ++step) {
        auto next = loop.nextFireTime();
        if (!next || *next > horizon) break;
        clock_.advance(std::max(0.0, *next - clock_.now()));
    }
}

ns::Result<void> Session::run(const Command& command) {
    auto application = ui::Application::sharedApplication();
    ns::Result<void> result;
    switch (command.kind) {
        case Command::Kind::Tab: result = driver_.tapTab(command.text); break;
        case Command::Kind::Tap: result = driver_.tap(command.text); break;
        case Command::Kind::Row: result = driver_.tapRow(command.section, command.row); break;
        case Command::Kind::More: result = driver_.tapLastRow(); break;
        case Command::Kind::Back: result = driver_.tapBack(); break;
        case Command::Kind::Link: result = driver_.tapLink(command.text); break;
        case Command::Kind::Search: result = driver_.search(command.text); break;
        case Command::Kind::Rotate:
            driver_.rotate(command.text == "landscape" ? ui::InterfaceOrientation::LandscapeLeft
                                                       : ui::InterfaceOrientation::Portrait);
            break;
        case Command::Kind::Background:
            application->enterBackground();
            settle();
            clock_.advance(command.seconds);
            break;
        case Command::Kind::Foreground:
            if (application->applicationState() != ui::ApplicationState::Background) {
                result = sessionError("the application is not in the background");
            }
            application->enterForeground();
            break;
        case Command::Kind::MemoryWarning: application->receiveMemoryWarning(); break;
        case Command::Kind::Wait: clock_.advance(command.seconds); break;
        case Command::Kind::Print:
        case Command::Kind::Quit: break;
    }
    settle();
    return result;
}

void Session::terminate() {
    if (!launched_) return;
    launched_ = false;
    auto application = ui::Application::sharedApplication();
    application->terminate();
    settle();
    application->setDelegate(nullptr);
    ns::RunLoop::main().runUntilIdle();
}

std::string Session::screen() const { return ui::ScreenPrinter::print(); }

}  // namespace host
