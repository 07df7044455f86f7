#include "Classes/controllers/live/KPLLiveMatchAutoRefreshTableViewController.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"

KPLLiveMatchAutoRefreshTableViewController::~KPLLiveMatchAutoRefreshTableViewController() {
    unregisterFromUserDefaultsNotifications();
    setAutoRefreshEnabled(false);
}

std::uint64_t KPLLiveMatchAutoRefreshTableViewController::userSelectedAutoRefreshFrequency() {
    const std::int64_t value =
        ns::UserDefaults::standardUserDefaults()->integerForKey(KPLSettingsPreferenceLiveMatchAutoRefreshFrequency);
    return static_cast<std::uint64_t>(value);
}

double KPLLiveMatchAutoRefreshTableViewController::autoRefreshFrequencyInterval(std::uint64_t frequency) {
    switch (frequency) {
        case KPLLiveMatchAutoRefreshFrequency60Seconds:
            return 60.0;
        case KPLLiveMatchAutoRefreshFrequency45Seconds:
            return 45.0;
        case KPLLiveMatchAutoRefreshFrequency30Seconds:
            return 30.0;
        default:
            return -1.0;
    }
}

double KPLLiveMatchAutoRefreshTableViewController::userSelectedAutoRefreshFrequencyInterval() {
    return autoRefreshFrequencyInterval(userSelectedAutoRefreshFrequency());
}

bool KPLLiveMatchAutoRefreshTableViewController::isSmartRefreshEnabled() {
    const ns::Value value = ns::UserDefaults::standardUserDefaults()->objectForKey(KPLSettingsPreferenceLiveMatchSmartRefresh);
    switch (value.type()) {
        case ns::Value::Type::Bool:
        case ns::Value::Type::Integer:
        case ns::Value::Type::Real:
        case ns::Value::Type::String: return value.toBool();
        default: return true;
    }
}

bool KPLLiveMatchAutoRefreshTableViewController::shouldPerformAutoRefresh() {
    // A value outside the Settings' choices (a negative number read as a huge one included) is off.
    return userSelectedAutoRefreshFrequencyInterval() > 0;
}

void KPLLiveMatchAutoRefreshTableViewController::setAutoRefreshEnabled(bool enabled) {
    if (!enabled) {
        if (autoRefreshTimer_) autoRefreshTimer_->invalidate();
        autoRefreshTimer_.reset();
        return;
    }
    if (autoRefreshTimer_) return;
    // Read now: a setting changed while a timer is armed counts from the next arming. A setting
    // switched off since the last check arms nothing rather than a timer that fires at once.
    const double interval = userSelectedAutoRefreshFrequencyInterval();
    if (interval <= 0) return;
    auto weakSelf = weakAs<KPLLiveMatchAutoRefreshTableViewController>();
    autoRefreshTimer_ = ns::Timer::scheduledTimer(interval, false, [weakSelf](ns::Timer& timer) {
        if (auto self = weakSelf.lock()) self->autoRefreshTimerFired(timer);
    });
}

void KPLLiveMatchAutoRefreshTableViewController::autoRefreshTimerFired(ns::Timer& timer) {
    if (autoRefreshTimer_.get() == &timer) autoRefreshTimer_.reset();
    willAutoRefresh_ = true;
    willLoadContentsForReason(KPLLoadingContentsReasonReload);
    if (isDisplayed()) {
        loadContentsForReason(KPLLoadingContentsReasonReload);
        willAutoRefresh_ = false;
    } else {
        shouldAutoRefreshInViewWillAppear_ = true;
    }
}

void KPLLiveMatchAutoRefreshTableViewController::registerToUserDefaultsNotifications() {
    auto weakSelf = weakAs<KPLLiveMatchAutoRefreshTableViewController>();
    userDefaultsObserver_ = ns::NotificationCenter::defaultCenter()->addObserver(
        ns::UserDefaultsDidChangeNotification, nullptr, [weakSelf](const ns::Notification& notification) {
            if (auto self = weakSelf.lock()) self->userDefaultsChangedNotification(notification);
        });
}

void KPLLiveMatchAutoRefreshTableViewController::viewDidLoad() {
    KPLLoadingTableViewController::viewDidLoad();
    // A setting changed in the device's Settings while the screen lives acts at once.
    registerToUserDefaultsNotifications();
}

void KPLLiveMatchAutoRefreshTableViewController::unregisterFromUserDefaultsNotifications() {
    userDefaultsObserver_.reset();
}

void KPLLiveMatchAutoRefreshTableViewController::userDefaultsChangedNotification(const ns::Notification&) {
    setAutoRefreshEnabled(shouldPerformAutoRefresh());
}

bool KPLLiveMatchAutoRefreshTableViewController::shouldLoadContentsInViewWillAppear() {
    return shouldAutoRefreshInViewWillAppear_ || KPLLoadingTableViewController::shouldLoadContentsInViewWillAppear();
}

KPLLoadingContentsReason KPLLiveMatchAutoRefreshTableViewController::reasonToLoadContentsInViewWillAppear() {
    if (shouldAutoRefreshInViewWillAppear_) return KPLLoadingContentsReasonReload;
    return KPLLoadingTableViewController::reasonToLoadContentsInViewWillAppear();
}

void KPLLiveMatchAutoRefreshTableViewController::didCallLoadContentsInViewWillAppearForReason(
    KPLLoadingContentsReason reason) {
    KPLLoadingTableViewController::didCallLoadContentsInViewWillAppearForReason(reason);
    shouldAutoRefreshInViewWillAppear_ = false;
    willAutoRefresh_ = false;
}

void KPLLiveMatchAutoRefreshTableViewController::didFinishLoadingContents() {
    KPLLoadingTableViewController::didFinishLoadingContents();
    setAutoRefreshEnabled(shouldPerformAutoRefresh());
}

void KPLLiveMatchAutoRefreshTableViewController::didFailLoadingContentsWithError(
    const std::optional<ns::Error>& error) {
    KPLLoadingTableViewController::didFailLoadingContentsWithError(error);
    // After a network error the reload comes when the network is back; a device whose network is
    // up now (the server reset, cut or dripped its answer) hears no such change, so the timer is
    // armed again rather than leaving the screen stale.
    if (!isNetworkContentsLoadingError(error) || net::Reachability::isNetworkReachable()) {
        setAutoRefreshEnabled(shouldPerformAutoRefresh());
    }
}
