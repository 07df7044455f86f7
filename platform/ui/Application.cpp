/*
 * Moves the application between its inactive, active and background states and announces each
 * event first to the delegate, then through the notification center with the application as
 * sender. Becoming active, resigning, and entering or leaving the background check state_ first
 * and return at once when they do not apply, so a repeated call sends nothing twice. Incoming URLs
 * are put to the delegate, outgoing ones to the handler registered for their scheme. The key
 * window is held weakly; it takes over rotation and layout when there is one.
 */
#include "platform/ui/Application.h"

#include <malloc.h>

#include <algorithm>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {
namespace {
ns::SharedInstance<Application> gApplication;
}

std::shared_ptr<Application> Application::sharedApplication() { return gApplication.get(); }

void Application::post(const char* name) {
    auto self = sharedAs<Application>();
    ns::NotificationCenter::defaultCenter()->post(name, self);
}

// The delegate reads Inactive while it finishes launching. Its answer is just handed back: after a
// false the notification still goes out and the application still becomes active.
bool Application::launch(const ns::Value& options) {
    auto self = sharedAs<Application>();
    launched_ = true;
    state_ = ApplicationState::Inactive;
    bool ok = true;
    if (delegate_) ok = delegate_->applicationDidFinishLaunchingWithOptions(*this, options);
    post(kApplicationDidFinishLaunchingNotification);
    becomeActive();
    return ok;
}

void Application::becomeActive() {
    if (state_ == ApplicationState::Active) return;
    auto self = sharedAs<Application>();
    // Set before the calls below, so the delegate and the observers already read Active.
    state_ = ApplicationState::Active;
    if (delegate_) delegate_->applicationDidBecomeActive(*this);
    post(kApplicationDidBecomeActiveNotification);
}

void Application::resignActive() {
    if (state_ != ApplicationState::Active) return;
    auto self = sharedAs<Application>();
    if (delegate_) delegate_->applicationWillResignActive(*this);
    post(kApplicationWillResignActiveNotification);
    // Set last, so the delegate and the observers still read Active while they prepare to resign.
    state_ = ApplicationState::Inactive;
}

void Application::enterBackground() {
    if (state_ == ApplicationState::Background) return;
    auto self = sharedAs<Application>();
    // From Active this sends the will-resign events first; from Inactive it returns at once and
    // the background events alone follow.
    resignActive();
    state_ = ApplicationState::Background;
    if (delegate_) delegate_->applicationDidEnterBackground(*this);
    post(kApplicationDidEnterBackgroundNotification);
    // What the application saved on its way out is on disk before it may be killed.
    ns::UserDefaults::writePendingChanges();
}

void Application::enterForeground() {
    if (state_ != ApplicationState::Background) return;
    auto self = sharedAs<Application>();
    if (delegate_) delegate_->applicationWillEnterForeground(*this);
    post(kApplicationWillEnterForegroundNotification);
    state_ = ApplicationState::Inactive;
    becomeActive();
}

void Application::receiveMemoryWarning() {
    auto self = sharedAs<Application>();
    if (delegate_) delegate_->applicationDidReceiveMemoryWarning(*this);
    post(kApplicationDidReceiveMemoryWarningNotification);
    for (auto& controller : ViewController::liveControllers()) controller->didReceiveMemoryWarning();
    // What the warning let go goes back to the system, as it would on the device, whoever sent it
    // (the memory monitor, a script's memory-warning): the C library keeps freed memory in each
    // thread's arena otherwise.
    ::malloc_trim(0);
}

void Application::significantTimeChange() {
    auto self = sharedAs<Application>();
    if (delegate_) delegate_->applicationSignificantTimeChange(*this);
    post(kApplicationSignificantTimeChangeNotification);
}

void Application::terminate() {
    auto self = sharedAs<Application>();
    if (delegate_) delegate_->applicationWillTerminate(*this);
    post(kApplicationWillTerminateNotification);
    ns::UserDefaults::writePendingChanges();
}

// The if tests whether an entry answered, not what it answered: a false from the newer entry is
// final and the older one is not asked.
bool Application::handleOpenURL(const ns::URL& url, const std::string& sourceApplication, const ns::Value& annotation) {
    if (!delegate_) return false;
    auto self = sharedAs<Application>();
    if (auto answer = delegate_->applicationOpenURL(*this, url, sourceApplication, annotation)) return *answer;
    if (auto answer = delegate_->applicationHandleOpenURL(*this, url)) return *answer;
    return false;
}

void Application::registerURLScheme(const std::string& scheme, URLHandler handler) {
    urlHandlers_[scheme] = std::move(handler);
}

void Application::unregisterURLScheme(const std::string& scheme) { urlHandlers_.erase(scheme); }

// Looks for a registered scheme without asking its handler, so openURL may still return false for
// the same URL.
bool Application::canOpenURL(const ns::URL& url) const {
    return url.scheme() && urlHandlers_.count(*url.scheme()) != 0;
}

bool Application::openURL(const ns::URL& url) {
    // Recorded before any check, so URLs that then fail to open are in the list too.
    openedURLs_.push_back(url.absoluteString());
    if (!url.scheme()) return false;
    auto it = urlHandlers_.find(*url.scheme());
    if (it == urlHandlers_.end()) return false;
    // A scheme registered with an empty handler counts as opened.
    return it->second ? it->second(url) : true;
}

void Application::setStatusBarHidden(bool hidden, bool) {
    statusBarHidden_ = hidden;
    if (auto w = keyWindow_.lock()) w->setNeedsLayout();
}

// With screen bounds of 320 by 480, portrait gives (0, 0, 320, 20) and landscape (0, 0, 20, 480).
cg::Rect Application::statusBarFrame() const {
    if (statusBarHidden_) return cg::kRectZero;
    const cg::Rect screen = Screen::mainScreen().bounds();
    const bool portrait = statusBarOrientation_ == InterfaceOrientation::Portrait ||
                          statusBarOrientation_ == InterfaceOrientation::PortraitUpsideDown;
    return portrait ? cg::Rect(0, 0, screen.width(), 20) : cg::Rect(0, 0, 20, screen.height());
}

bool Application::rotateTo(InterfaceOrientation orientation) {
    auto w = keyWindow_.lock();
    if (!w) {
        statusBarOrientation_ = orientation;
        return true;
    }
    // The window decides from here on; this method leaves statusBarOrientation_ alone on this
    // path.
    return w->rotateTo(orientation);
}

// The raw pointer does not keep the window alive; sharedKeyWindow() does.
Window* Application::keyWindow() const { return keyWindow_.lock().get(); }

void Application::setKeyWindow(const std::shared_ptr<Window>& window) { keyWindow_ = window; }

BackgroundTaskIdentifier Application::beginBackgroundTask(std::function<void()> expirationHandler) {
    // Counting starts at 1, which keeps 0 free for kBackgroundTaskInvalid, and an ended task's
    // number is not handed out again.
    BackgroundTaskIdentifier id = nextTask_++;
    backgroundTasks_[id] = std::move(expirationHandler);
    return id;
}

void Application::endBackgroundTask(BackgroundTaskIdentifier identifier) { backgroundTasks_.erase(identifier); }

}  // namespace ui
