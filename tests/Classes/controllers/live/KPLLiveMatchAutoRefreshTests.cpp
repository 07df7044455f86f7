// The auto-refresh timer of the live screens on the manual clock.
#include <gtest/gtest.h>

#include "Classes/controllers/base/KPLNavigationController.h"
#include "Classes/controllers/live/KPLLiveMatchAutoRefreshTableViewController.h"
#include "Classes/controllers/shell/KPLTabBarController.h"
#include "Classes/services/KPLParameters.h"
#include "Classes/views/KPLNibs.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Window.h"
#include "testing/TestEnvironment.h"

namespace kpl_live_match_auto_refresh_tests {
namespace {

// A live screen whose loads end when the test says.
class RefreshingScreen : public KPLLiveMatchAutoRefreshTableViewController {
public:
    // The nib builder in SetUp is registered under this same name.
    NS_CLASS_NAME(RefreshingScreen)
    RefreshingScreen() : KPLLiveMatchAutoRefreshTableViewController("", "KP&L") {}
    // One reason per load, in order, kept as int so that a whole history can be compared with a
    // list.
    std::vector<int> loads;
    // Runs parallel to loads: entry i tells whether load i was started by the timer.
    std::vector<bool> automatic;
    // Lets a test play a subclass with nothing live to follow.
    bool refreshes = true;
    void loadContentsForReason(KPLLoadingContentsReason reason) override {
        KPLLiveMatchAutoRefreshTableViewController::loadContentsForReason(reason);
        loads.push_back(reason);
        // Read inside the load because the flag is cleared by the time the load is over; a check
        // made afterwards sees only false.
        automatic.push_back(willAutoRefresh());
    }
    bool shouldPerformAutoRefresh() override {
        // The switch can only forbid a refresh. The setting and the other conditions of the base
        // class still apply when it is true.
        return KPLLiveMatchAutoRefreshTableViewController::shouldPerformAutoRefresh() && refreshes;
    }
};

class KPLLiveMatchAutoRefreshTests : public testing::TestEnvironment {
protected:
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<RefreshingScreen> screen;
    std::shared_ptr<KPLTabBarController> tabs;
    // Reasons taken from the will-load notifications. Comparing them with loads shows a reload
    // that was announced but not yet sent.
    std::vector<int> willLoads;
    // Belongs to the fixture, like the willLoads list that the observer's callback fills through
    // this.
    ns::ObserverToken token;

    void SetUp() override {
        KPLParameters::setSharedInstance(
            std::make_shared<KPLParameters>(ns::Value::Dictionary{{"KPLAdvertisingSupported", ns::Value(false)}}));
        // Must be registered before fresh() makes the first screen, which takes its table view
        // from this builder.
        ui::Nib::registerBuilder("KP&L", "RefreshingScreen",
                                 [](const std::shared_ptr<ns::Object>& owner, const ns::Value&) {
                                     return KPLNibs::loadingTableScreen(owner, false);
                                 });
        // No sender is given, so one registration covers each screen that fresh() creates later.
        token = ns::NotificationCenter::defaultCenter()->addObserver(
            KPLLoadingViewControllerWillLoadContentsNotification, nullptr, [this](const ns::Notification& n) {
                willLoads.push_back(
                    static_cast<int>(n.userInfo.at(KPLLoadingViewControllerLoadingContentsReasonKey).toInteger()));
            });
        ui::Application::sharedApplication()->launch();
        fresh();
    }
    // A new screen in a new window (the earlier one goes away).
    void fresh() {
        // Takes the old screen out of its window first, so that it no longer takes part when the
        // next case moves the clock. The first call, from SetUp, has no window yet.
        if (window) window->setRootViewController(nullptr);
        window = std::make_shared<ui::Window>(cg::Rect(0, 0, 320, 480));
        screen = std::make_shared<RefreshingScreen>();
        tabs = std::make_shared<KPLTabBarController>();
        // The second tab is an empty controller whose only use is to give hide() somewhere to go.
        tabs->setViewControllers(
            {KPLNavigationController::initWithRootViewController(screen), std::make_shared<ui::ViewController>()});
        window->setRootViewController(tabs);
        runUntilIdle();
    }
    // Only stores the value. A test that wants the screen to notice at once also posts the change
    // notification.
    void setFrequency(const ns::Value& value) {
        ns::UserDefaults::standardUserDefaults()->setObject(value, KPLSettingsPreferenceLiveMatchAutoRefreshFrequency);
    }
    // Shows the screen and ends its first load.
    void showLoaded() {
        // fresh() leaves the window hidden, so the first load starts here, after the test has
        // chosen its setting.
        window->makeKeyAndVisible();
        runUntilIdle();
        // A failed ASSERT leaves only this helper, not the calling test, so later failures in that
        // test may follow from this one.
        ASSERT_EQ(screen->loads, std::vector<int>{KPLLoadingContentsReasonFirstLoad});
        // The end of the load is what arms the timer, so the interval counts from this call.
        screen->didFinishLoadingContents();
    }
    void hide() { tabs->setSelectedIndex(1); }
    void reappear() { tabs->setSelectedIndex(0); }
};

TEST_F(KPLLiveMatchAutoRefreshTests, TheSettingGivesTheInterval) {
    struct Case {
        const char* name;
        ns::Value value;
        double interval;
    };
    // The setting is an index: 1, 2 and 3 mean 60, 45 and 30 seconds. Zero, an absent value and
    // anything outside that range give -1, and the text "2" is converted and gives 45.
    const std::vector<Case> cases = {
        {"absent", ns::Value(), -1},   {"off", ns::Value(0), -1},    {"60 s", ns::Value(1), 60},
        {"45 s", ns::Value(2), 45},    {"30 s", ns::Value(3), 30},   {"out of range", ns::Value(4), -1},
        {"negative", ns::Value(-1), -1}, {"text", ns::Value("2"), 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setFrequency(c.value);
        EXPECT_EQ(KPLLiveMatchAutoRefreshTableViewController::userSelectedAutoRefreshFrequencyInterval(), c.interval);
    }
}

TEST_F(KPLLiveMatchAutoRefreshTests, ALoadEndedWhileShownArmsOneTimerAtTheChosenInterval) {
    struct Case {
        const char* name;
        ns::Value value;
        double interval;  // 0: never refreshes
    };
    const std::vector<Case> cases = {
        {"absent", ns::Value(), 0}, {"off", ns::Value(0), 0},     {"60 s", ns::Value(1), 60}, {"45 s", ns::Value(2), 45},
        {"30 s", ns::Value(3), 30}, {"invalid", ns::Value(7), 0}, {"negative", ns::Value(-3), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new screen, since loads and timers of the previous one would spoil the
        // counts.
        fresh();
        setFrequency(c.value);
        showLoaded();
        EXPECT_EQ(screen->autoRefreshTimer() != nullptr, c.interval > 0);
        if (c.interval <= 0) {
            // An hour is far beyond the longest interval, so a timer armed by mistake would have
            // fired.
            advance(3600);
            runUntilIdle();
            EXPECT_EQ(screen->loads.size(), 1u);
            continue;
        }
        // For 60 seconds: nothing at 59, the reload at 60.
        advance(c.interval - 1);
        runUntilIdle();
        EXPECT_EQ(screen->loads.size(), 1u);
        advance(1);
        runUntilIdle();
        EXPECT_EQ(screen->loads, (std::vector<int>{KPLLoadingContentsReasonFirstLoad, KPLLoadingContentsReasonReload}));
        EXPECT_EQ(screen->automatic, (std::vector<bool>{false, true}));
        EXPECT_FALSE(screen->willAutoRefresh());
        // The timer is gone once it has fired, and none runs while the reload is open; only the
        // end of a load arms the next.
        EXPECT_FALSE(screen->autoRefreshTimer());
        // The next interval counts from the end of the reload.
        advance(10);
        // With 60 seconds, the reload starts at 60 and ends at 70, so the third load comes at 130.
        // At 129 there are still two, which rules out counting from the previous firing.
        screen->didFinishLoadingContents();
        advance(c.interval - 1);
        runUntilIdle();
        EXPECT_EQ(screen->loads.size(), 2u);
        advance(1);
        runUntilIdle();
        EXPECT_EQ(screen->loads.size(), 3u);
    }
}

TEST_F(KPLLiveMatchAutoRefreshTests, AFiringWhileHiddenReloadsAtTheNextAppearance) {
    setFrequency(ns::Value(3));
    showLoaded();
    hide();
    runUntilIdle();
    // Drops the announcement of the first load, so that only the one caused by the timer is
    // compared.
    willLoads.clear();
    // Setting 3 means 30 seconds, and the timer keeps running while another tab is selected.
    advance(30);
    runUntilIdle();
    // Announced at once, sent when the screen comes back.
    EXPECT_EQ(willLoads, std::vector<int>{KPLLoadingContentsReasonReload});
    EXPECT_EQ(screen->loads.size(), 1u);
    EXPECT_TRUE(screen->shouldAutoRefreshInViewWillAppear());
    // Both flags stay up until the screen returns, so the delayed load is still recorded as
    // automatic.
    EXPECT_TRUE(screen->willAutoRefresh());
    reappear();
    runUntilIdle();
    EXPECT_EQ(screen->loads, (std::vector<int>{KPLLoadingContentsReasonFirstLoad, KPLLoadingContentsReasonReload}));
    EXPECT_EQ(screen->automatic, (std::vector<bool>{false, true}));
    // Cleared by the reload, so a later appearance does not repeat it.
    EXPECT_FALSE(screen->shouldAutoRefreshInViewWillAppear());
    EXPECT_FALSE(screen->willAutoRefresh());
}

TEST_F(KPLLiveMatchAutoRefreshTests, AFailedReloadRearmsUnlessTheDevicesNetworkIsDown) {
    struct Case {
        const char* name;
        std::optional<ns::Error> error;
        net::NetworkStatus network;
        bool rearmed;
    };
    const ns::Error notConnected(ns::kURLErrorDomain, ns::kURLErrorNotConnectedToInternet);
    const ns::Error reset(ns::kURLErrorDomain, ns::kURLErrorNetworkConnectionLost);
    // The timer stays off only when two things hold together: the error belongs to the URL domain
    // and the device has no network. An error from another domain, or none, rearms even with the
    // network down.
    const std::vector<Case> cases = {
        {"no connection, network down", notConnected, net::NetworkStatus::NotReachable, false},
        {"reset by the server, network down", reset, net::NetworkStatus::NotReachable, false},
        // The server failed, not the device: no change of the network would ever reload it.
        {"reset by the server, network up", reset, net::NetworkStatus::ReachableViaWiFi, true},
        {"timed out, network up", ns::Error(ns::kURLErrorDomain, ns::kURLErrorTimedOut),
         net::NetworkStatus::ReachableViaWiFi, true},
        {"undecodable answer", ns::Error("KPLTestDomain", 1), net::NetworkStatus::NotReachable, true},
        {"no error", std::nullopt, net::NetworkStatus::NotReachable, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have left the network down. It is restored before the new screen
        // exists, so that each case begins online.
        net::Reachability::setSimulatedStatus(net::NetworkStatus::ReachableViaWiFi);
        fresh();
        setFrequency(ns::Value(1));
        showLoaded();
        advance(60);
        runUntilIdle();
        ASSERT_EQ(screen->loads.size(), 2u);
        // The network changes only after the reload has begun, so the status that counts is the
        // one at the moment of failure.
        net::Reachability::setSimulatedStatus(c.network);
        screen->didFailLoadingContentsWithError(c.error);
        EXPECT_EQ(screen->autoRefreshTimer() != nullptr, c.rearmed);
    }
}

TEST_F(KPLLiveMatchAutoRefreshTests, TheSettingActsAtTheNextArmingOrAtOnceWhenItChanges) {
    setFrequency(ns::Value(1));
    showLoaded();
    // Switched off with a timer armed and no one telling: the armed timer still fires once, and
    // the end of that reload disarms.
    setFrequency(ns::Value(0));
    // The timer was armed for 60 seconds under the old setting and does not read the new one
    // before it fires.
    advance(60);
    runUntilIdle();
    EXPECT_EQ(screen->loads.size(), 2u);
    screen->didFinishLoadingContents();
    EXPECT_FALSE(screen->autoRefreshTimer());

    // The Settings' change notification arms and disarms at once.
    setFrequency(ns::Value(3));
    ns::NotificationCenter::defaultCenter()->post(ns::UserDefaultsDidChangeNotification);
    // No load ended here: the notification alone arms the timer, on a screen that is shown and
    // already loaded.
    ASSERT_TRUE(screen->autoRefreshTimer());
    setFrequency(ns::Value(0));
    ns::NotificationCenter::defaultCenter()->post(ns::UserDefaultsDidChangeNotification);
    EXPECT_FALSE(screen->autoRefreshTimer());

    // A subclass that has nothing live to follow arms nothing.
    setFrequency(ns::Value(3));
    // The setting still asks for 30 seconds, so the subclass's answer is the only reason left for
    // not arming.
    screen->refreshes = false;
    screen->didFinishLoadingContents();
    EXPECT_FALSE(screen->autoRefreshTimer());
}

TEST_F(KPLLiveMatchAutoRefreshTests, ALiveScreenNeverScrollsToTopWhenItLoads) {
    // Walks through the reasons by number, from None to More, and so relies on their values being
    // consecutive.
    for (int reason = KPLLoadingContentsReasonNone; reason <= KPLLoadingContentsReasonMore; ++reason) {
        EXPECT_FALSE(screen->shouldScrollTableToTopWhileLoadingContentsForReason(
            static_cast<KPLLoadingContentsReason>(reason)));
    }
}

TEST_F(KPLLiveMatchAutoRefreshTests, AScreenThatGoesAwayDisarms) {
    setFrequency(ns::Value(3));
    showLoaded();
    // A weak pointer, so the test itself does not keep the timer alive and can see when the last
    // owner lets go.
    std::weak_ptr<ns::Timer> timer = screen->autoRefreshTimer();
    ASSERT_FALSE(timer.expired());
    // The window, the tab bar and the fixture each keep the screen alive, directly or through a
    // container. All three must let go before it can be destroyed.
    window->setRootViewController(nullptr);
    tabs.reset();
    screen.reset();
    runUntilIdle();
    // Expiry shows that nothing holds the timer any more once its screen is gone.
    EXPECT_TRUE(timer.expired());
    // Passes the moment at which the timer would have fired, with no screen left to receive it.
    advance(30);
    runUntilIdle();
}

}  // namespace
}  // namespace kpl_live_match_auto_refresh_tests
