#pragma once
// KPLAnalytics: the application's one wrapper of the analytics client (svc::AnalyticsClient). It
// fixes the client's batching (on) and minimum session duration (2 s) once, starts, restarts and
// ends the session with the application's life cycle, starts one for a URL that opened the
// application, and forwards named events unchanged. It keeps no state of its own about sessions.
//
// Lifetime and threads: one shared instance (`sharedInstance`, dropped with the shared instances);
// main thread only. The life-cycle observations last until `unsubscribeFromNotifications` or the
// instance's destruction; subscribing again replaces them (an event is never handled twice).
#include <map>
#include <memory>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"

class KPLAnalytics : public ns::Object {
public:
    NS_CLASS_NAME(KPLAnalytics)
    using Attributes = std::map<std::string, std::string>;

    static constexpr const char* kApplicationKey = "ovalprism";
    static constexpr const char* kAPISecret = "Qe7rTn3x";
    static constexpr double kMinimumSessionDuration = 2;

    // Made on first use; that first use also configures the client's batching and minimum duration.
    static std::shared_ptr<KPLAnalytics> sharedInstance();
    ~KPLAnalytics() override;

    // Observes did-enter-background, will-enter-foreground and did-become-active of the application
    // (any sender) on the default notification center.
    void subscribeToNotifications();
    void unsubscribeFromNotifications();

    void startForOpenURL(const ns::URL& url);
    void logEvent(const std::string& name);
    void logEvent(const std::string& name, const Attributes& attributes);

    void applicationDidEnterBackgroundNotification(const ns::Notification& notification);
    void applicationWillEnterForegroundNotification(const ns::Notification& notification);
    void applicationDidBecomeActiveNotification(const ns::Notification& notification);

private:
    ns::ObserverToken didEnterBackground_;
    ns::ObserverToken willEnterForeground_;
    ns::ObserverToken didBecomeActive_;
};
