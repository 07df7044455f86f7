/*
 * Passes events and application state changes on to the shared analytics client. sharedInstance
 * sets up the client but does not subscribe, so sessions follow the application's state only after
 * subscribeToNotifications has been called. From then on, entering the background ends the
 * session, and returning to the foreground or becoming active starts one again. The observer
 * handles are the state kept here, and the destructor releases them.
 */
#include "Classes/services/KPLAnalytics.h"

#include "platform/foundation/SharedInstance.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/ui/Application.h"

namespace {
ns::SharedInstance<KPLAnalytics> gAnalytics;
}

std::shared_ptr<KPLAnalytics> KPLAnalytics::sharedInstance() {
    // The client's options are set inside the factory, so they are in place before a caller can
    // start a session through the new instance.
    return gAnalytics.get([] {
        auto client = svc::AnalyticsClient::sharedClient();
        client->setEventBatchingEnabled(true);
        client->setMinimumSessionDuration(kMinimumSessionDuration);
        return std::make_shared<KPLAnalytics>();
    });
}

KPLAnalytics::~KPLAnalytics() { unsubscribeFromNotifications(); }

void KPLAnalytics::subscribeToNotifications() {
    auto center = ns::NotificationCenter::defaultCenter();
    // A strong capture would let the observers keep this object alive, and the destructor that
    // releases them would not run. sharedAs needs an object already owned by a shared_ptr, so this
    // cannot move into the constructor.
    const std::weak_ptr<KPLAnalytics> weak = sharedAs<KPLAnalytics>();
    auto observe = [&](const char* name, void (KPLAnalytics::*handler)(const ns::Notification&)) {
        return center->addObserver(std::string(name), nullptr, [weak, handler](const ns::Notification& note) {
            // The lock holds the object for the length of the handler; once it is gone the
            // notification is ignored.
            if (auto self = weak.lock()) ((*self).*handler)(note);
        });
    };
    didEnterBackground_ =
        observe(ui::kApplicationDidEnterBackgroundNotification, &KPLAnalytics::applicationDidEnterBackgroundNotification);
    willEnterForeground_ = observe(ui::kApplicationWillEnterForegroundNotification,
                                   &KPLAnalytics::applicationWillEnterForegroundNotification);
    didBecomeActive_ =
        observe(ui::kApplicationDidBecomeActiveNotification, &KPLAnalytics::applicationDidBecomeActiveNotification);
}

void KPLAnalytics::unsubscribeFromNotifications() {
    didEnterBackground_.reset();
    willEnterForeground_.reset();
    didBecomeActive_.reset();
}

void KPLAnalytics::startForOpenURL(const ns::URL& url) {
    svc::AnalyticsClient::sharedClient()->startSession(kApplicationKey, kAPISecret, url);
}

void KPLAnalytics::logEvent(const std::string& name) { svc::AnalyticsClient::sharedClient()->logEvent(name); }

void KPLAnalytics::logEvent(const std::string& name, const Attributes& attributes) {
    svc::AnalyticsClient::sharedClient()->logEvent(name, attributes);
}

void KPLAnalytics::applicationDidEnterBackgroundNotification(const ns::Notification&) {
    svc::AnalyticsClient::sharedClient()->endSession();
}

void KPLAnalytics::applicationWillEnterForegroundNotification(const ns::Notification&) {
    svc::AnalyticsClient::sharedClient()->restartSession(kApplicationKey, kAPISecret);
}

// On a return from the background this follows the foreground notification, so restartSession
// comes first and startSession second; at launch only this one arrives.
void KPLAnalytics::applicationDidBecomeActiveNotification(const ns::Notification&) {
    svc::AnalyticsClient::sharedClient()->startSession(kApplicationKey, kAPISecret);
}
