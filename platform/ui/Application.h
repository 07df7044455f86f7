#pragma once
// ui::Application: the one application object: its delegate, its state, the life-cycle events and
// their notifications, opening URLs, the status bar, the network activity indicator, the icon badge
// and background tasks.
//
// Keeps of the original: the order of the life-cycle calls (delegate first, then the notification
// of the same event), the notification names, `openURL`/`canOpenURL`, the delegate's two
// open-URL entries (the newer one asked first). Differs: nothing happens by itself; the host
// program and tests drive the events (`launch`, `enterBackground`, `enterForeground`,
// `receiveMemoryWarning`, `significantTimeChange`, `terminate`, `handleOpenURL`, `rotateTo`).
// Going to the background and terminating write the user defaults' pending changes.
// URLs the application opens go to handlers registered by scheme and are recorded; schemes
// without a handler cannot be opened. Background tasks never expire. Left out: remote and local
// notifications, shortcut items, multiple scenes. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Orientation.h"
#include "platform/ui/Responder.h"

namespace ui {

class Window;
class Application;

inline constexpr const char* kApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
inline constexpr const char* kApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
inline constexpr const char* kApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
inline constexpr const char* kApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
inline constexpr const char* kApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
inline constexpr const char* kApplicationSignificantTimeChangeNotification = "UIApplicationSignificantTimeChangeNotification";
inline constexpr const char* kApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";
inline constexpr const char* kApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
// Launch option keys.
inline constexpr const char* kApplicationLaunchOptionsURLKey = "UIApplicationLaunchOptionsURLKey";
inline constexpr const char* kApplicationLaunchOptionsSourceApplicationKey = "UIApplicationLaunchOptionsSourceApplicationKey";

enum class ApplicationState { Active = 0, Inactive = 1, Background = 2 };
// The status bar's look (the platform's values); nothing is drawn, the style is only kept.
enum class StatusBarStyle { Default = 0, BlackTranslucent = 1, BlackOpaque = 2 };

// The application delegate. Every method is optional: the defaults do nothing, the open-URL
// entries answer nullopt ("not implemented").
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool applicationDidFinishLaunchingWithOptions(Application&, const ns::Value& /*options*/) { return true; }
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationWillResignActive(Application&) {}
    virtual void applicationDidEnterBackground(Application&) {}
    virtual void applicationWillEnterForeground(Application&) {}
    virtual void applicationWillTerminate(Application&) {}
    virtual void applicationDidReceiveMemoryWarning(Application&) {}
    virtual void applicationSignificantTimeChange(Application&) {}
    // The newer entry (with source application and annotation); asked first.
    virtual std::optional<bool> applicationOpenURL(Application&, const ns::URL&, const std::string& /*sourceApplication*/,
                                                   const ns::Value& /*annotation*/) {
        return std::nullopt;
    }
    // The older entry; asked when the newer one is not implemented.
    virtual std::optional<bool> applicationHandleOpenURL(Application&, const ns::URL&) { return std::nullopt; }
    // The delegate's window, if it has one.
    virtual std::shared_ptr<Window> window() const { return nullptr; }
};

using BackgroundTaskIdentifier = unsigned long;
inline constexpr BackgroundTaskIdentifier kBackgroundTaskInvalid = 0;

class Application : public Responder {
public:
    NS_CLASS_NAME(UIApplication)

    static std::shared_ptr<Application> sharedApplication();

    const std::shared_ptr<ApplicationDelegate>& delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
    ApplicationState applicationState() const { return state_; }

    // Life cycle. `launch` asks the delegate to finish launching, posts did-finish-launching and
    // becomes active; returns the delegate's answer.
    bool launch(const ns::Value& options = {});
    void resignActive();
    void becomeActive();
    // Resigns active (when active), then enters the background.
    void enterBackground();
    // Enters the foreground, then becomes active.
    void enterForeground();
    // Tells the delegate, the observers and every live view controller, then hands what they let
    // go back to the system (malloc_trim), as the device's memory would come back.
    void receiveMemoryWarning();
    void significantTimeChange();
    void terminate();
    bool isLaunched() const { return launched_; }

    // A URL sent to the application (by another application or the system): asks the delegate's
    // newer entry, else its older one; answers NO when neither is implemented.
    bool handleOpenURL(const ns::URL& url, const std::string& sourceApplication = "", const ns::Value& annotation = {});

    // URLs the application opens. A registered handler decides; without a handler for the scheme
    // the URL cannot be opened. Every URL passed to openURL is recorded.
    using URLHandler = std::function<bool(const ns::URL&)>;
    void registerURLScheme(const std::string& scheme, URLHandler handler);
    void unregisterURLScheme(const std::string& scheme);
    bool canOpenURL(const ns::URL& url) const;
    bool openURL(const ns::URL& url);
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }

    bool isNetworkActivityIndicatorVisible() const { return networkActivityIndicatorVisible_; }
    void setNetworkActivityIndicatorVisible(bool visible) { networkActivityIndicatorVisible_ = visible; }
    long applicationIconBadgeNumber() const { return iconBadgeNumber_; }
    void setApplicationIconBadgeNumber(long number) { iconBadgeNumber_ = number; }
    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }

    InterfaceOrientation statusBarOrientation() const { return statusBarOrientation_; }
    void setStatusBarOrientation(InterfaceOrientation orientation) { statusBarOrientation_ = orientation; }
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden, bool animated = false);
    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(StatusBarStyle style, bool /*animated*/ = false) { statusBarStyle_ = style; }
    // In screen coordinates: a 20-point strip along the top of the portrait screen, or along its
    // left side in landscape; the zero rect while the status bar is hidden.
    cg::Rect statusBarFrame() const;
    // The device turns: the key window rotates when its top controller allows it. Returns whether it did.
    bool rotateTo(InterfaceOrientation orientation);

    // Windows: the key window and every window made visible.
    Window* keyWindow() const;
    std::shared_ptr<Window> sharedKeyWindow() const { return keyWindow_.lock(); }
    void setKeyWindow(const std::shared_ptr<Window>& window);

    BackgroundTaskIdentifier beginBackgroundTask(std::function<void()> expirationHandler);
    void endBackgroundTask(BackgroundTaskIdentifier identifier);
    std::size_t backgroundTaskCount() const { return backgroundTasks_.size(); }

private:
    void post(const char* name);

    std::shared_ptr<ApplicationDelegate> delegate_;
    ApplicationState state_ = ApplicationState::Inactive;
    bool launched_ = false;
    std::map<std::string, URLHandler> urlHandlers_;
    std::vector<std::string> openedURLs_;
    bool networkActivityIndicatorVisible_ = false;
    long iconBadgeNumber_ = 0;
    bool idleTimerDisabled_ = false;
    InterfaceOrientation statusBarOrientation_ = InterfaceOrientation::Portrait;
    bool statusBarHidden_ = false;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    std::weak_ptr<Window> keyWindow_;
    std::map<BackgroundTaskIdentifier, std::function<void()>> backgroundTasks_;
    BackgroundTaskIdentifier nextTask_ = 1;
};

}  // namespace ui
