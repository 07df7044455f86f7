#pragma once
// KPLLiveMatchAutoRefreshTableViewController: the base of the screens that follow live matches. To
// the loading table screen it adds a one-shot timer, armed at the end of each load at the interval
// the user chose in the device's Settings, that reloads the screen (reason 4); a firing while the
// screen is not displayed leaves the reload due at its next appearance. A load that fails with a
// network error while the device's network is down leaves the timer off: the reload comes when the
// network is back. Subclasses say whether refreshing makes sense by narrowing shouldPerformAutoRefresh.
//
// Main thread only. The timer holds the screen weakly: a screen that goes away disarms it.
#include <cstdint>
#include <memory>

#include "Classes/controllers/base/KPLLoadingTableViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"

// The user default written by the device's Settings: how often the live screens refresh.
inline constexpr const char* KPLSettingsPreferenceLiveMatchAutoRefreshFrequency =
    "KPLSettingsPreferenceLiveMatchAutoRefreshFrequency";

// The user default written by the device's Settings: keep the rows being read in place when a
// reload brings new rows (absent, or not a number or text, counts as on).
inline constexpr const char* KPLSettingsPreferenceLiveMatchSmartRefresh = "KPLSettingsPreferenceLiveMatchSmartRefresh";

enum KPLLiveMatchAutoRefreshFrequency : int {
    KPLLiveMatchAutoRefreshFrequencyOff = 0,
    KPLLiveMatchAutoRefreshFrequency60Seconds = 1,
    KPLLiveMatchAutoRefreshFrequency45Seconds = 2,
    KPLLiveMatchAutoRefreshFrequency30Seconds = 3,
};

class KPLLiveMatchAutoRefreshTableViewController : public KPLLoadingTableViewController {
public:
    NS_CLASS_NAME(KPLLiveMatchAutoRefreshTableViewController)
    using KPLLoadingTableViewController::KPLLoadingTableViewController;
    ~KPLLiveMatchAutoRefreshTableViewController() override;

    // The user default, read at each call (absent: 0).
    static std::uint64_t userSelectedAutoRefreshFrequency();
    // 60, 45 or 30 s for 1, 2, 3; -1 for anything else, 0 included.
    static double autoRefreshFrequencyInterval(std::uint64_t frequency);
    static double userSelectedAutoRefreshFrequencyInterval();
    // The smart-refresh user default, read at each call.
    static bool isSmartRefreshEnabled();

    // The base: the user asked for a refresh. Subclasses narrow it, asking the base first. A
    // setting outside 1..3 means off: a non-positive interval arms no timer.
    virtual bool shouldPerformAutoRefresh();
    // Arms the timer (unless one is armed: it keeps its interval) or disarms it.
    void setAutoRefreshEnabled(bool enabled);
    void autoRefreshTimerFired(ns::Timer& timer);

    const std::shared_ptr<ns::Timer>& autoRefreshTimer() const { return autoRefreshTimer_; }
    bool shouldAutoRefreshInViewWillAppear() const { return shouldAutoRefreshInViewWillAppear_; }
    // From the timer's firing until the reload it causes has started: tells an automatic reload
    // from one the user asked for.
    bool willAutoRefresh() const { return willAutoRefresh_; }

    // The defaults-changed observation: its handler re-evaluates shouldPerformAutoRefresh at once.
    void registerToUserDefaultsNotifications();
    void unregisterFromUserDefaultsNotifications();
    void userDefaultsChangedNotification(const ns::Notification& notification);

    // Starts the defaults-changed observation.
    void viewDidLoad() override;

    // --- Loading ---
    bool shouldLoadContentsInViewWillAppear() override;
    KPLLoadingContentsReason reasonToLoadContentsInViewWillAppear() override;
    void didCallLoadContentsInViewWillAppearForReason(KPLLoadingContentsReason reason) override;
    void didFinishLoadingContents() override;
    void didFailLoadingContentsWithError(const std::optional<ns::Error>& error) override;
    // A live screen keeps its scroll position while it loads.
    bool shouldScrollTableToTopWhileLoadingContentsForReason(KPLLoadingContentsReason) override { return false; }

private:
    std::shared_ptr<ns::Timer> autoRefreshTimer_;
    bool shouldAutoRefreshInViewWillAppear_ = false;
    bool willAutoRefresh_ = false;
    ns::ObserverToken userDefaultsObserver_;
};
