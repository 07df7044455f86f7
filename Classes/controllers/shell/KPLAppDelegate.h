#pragma once
// KPLAppDelegate: the application delegate the phone's and the tablet's delegates derive from. Its
// launch starts the shared services in a fixed order (analytics, network activity indicator, crash
// reporter, window, navigation bar tint, audio session, reachability watcher, ad conversion
// tracking, sharing framework, removal of old thumbnail caches, default settings); it owns the
// window, the reachability watcher and the one in-house notification box, answers the URLs that
// open the application and follows it into the background and back.
//
// The subclasses run this launch first, then build their screens, give the window its root view
// controller and fetch the in-house notifications.
//
// Main thread only. The delegate lives as long as the application (the program keeps it); the
// app-rating prompt is configured once per process, when the first delegate is made.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/ui/Application.h"

namespace net { class Reachability; }
namespace ui { class Window; }
class KPLNotificationBox;

class KPLAppDelegate : public ns::Object, public ui::ApplicationDelegate {
public:
    NS_CLASS_NAME(KPLAppDelegate)

    // The user default that says whether the search restores its last text (its default is set at launch).
    static constexpr const char* kSearchFieldTextSavedKey = "KPLPreferenceSearchFieldTextSaved";

    KPLAppDelegate();
    ~KPLAppDelegate() override;

    // Configures the app-rating prompt, once per process (later calls do nothing).
    static void initialize();
    // The configuration itself: settings off, then the five texts of the "KP&L" strings.
    static void configureRatingPrompt();

    std::shared_ptr<ui::Window> window() const override { return window_; }
    void setWindow(std::shared_ptr<ui::Window> window) { window_ = std::move(window); }
    const std::shared_ptr<net::Reachability>& reachability() const { return reachability_; }
    void setReachability(std::shared_ptr<net::Reachability> reachability) { reachability_ = std::move(reachability); }
    // The one in-house notification box, made on first use.
    const std::shared_ptr<KPLNotificationBox>& notificationBox();
    void setNotificationBox(std::shared_ptr<KPLNotificationBox> box) { notificationBox_ = std::move(box); }

    // The launch's steps in order; answers YES whatever the options hold.
    bool applicationDidFinishLaunchingWithOptions(ui::Application& application, const ns::Value& options) override;
    // The notification box stops fetching.
    void applicationDidEnterBackground(ui::Application& application) override;
    // The offline share queue is flushed, then the in-house notifications are fetched.
    void applicationWillEnterForeground(ui::Application& application) override;
    void applicationWillTerminate(ui::Application& application) override;
    // The newer entry tells the analytics of the URL first; the older one does not.
    std::optional<bool> applicationOpenURL(ui::Application& application, const ns::URL& url,
                                           const std::string& sourceApplication, const ns::Value& annotation) override;
    std::optional<bool> applicationHandleOpenURL(ui::Application& application, const ns::URL& url) override;
    // A URL whose scheme begins with "fb" and the configured social application id is the social
    // login callback: the sharing framework's answer. Any other URL is accepted and ignored (YES).
    // Without a configured id no URL is a login callback.
    bool handleOpenURL_(const ns::URL& url);

    // "KPLPreferenceSearchFieldTextSaved" takes the parameter "KPLSearchRestorePrevious" (default NO)
    // when the user defaults hold nothing under it; a stored value is never overwritten.
    void setupDefaultSettings();
    // Starts the removal of old thumbnail caches on its own queue; does not wait for it.
    void beginSuppressingOldCaches();

    // Fetches the in-house notifications of the supported kinds since the last check; on the very
    // first launch only records the check date; with no supported kind does nothing.
    void fetchInHouseNotifications();
    // The main bundle's property list "PhotogalleriesTags" (an array of strings); nil when missing.
    static std::optional<std::vector<std::string>> photogalleriesTags();

private:
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<net::Reachability> reachability_;
    std::shared_ptr<KPLNotificationBox> notificationBox_;
};
