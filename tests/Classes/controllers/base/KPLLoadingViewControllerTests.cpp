/*
 * Checks when a loading screen loads its contents, for which reason, and what its labels show
 * meanwhile. The screen sits in the first of two tabs, so switching tabs hides it and brings it
 * back without destroying it. Two records are compared: loads holds the loads that ran, willLoads
 * the announcements sent through the notification center. They differ when a hidden screen
 * postpones a load, which is announced at once and run at the next appearance. Tests clear both
 * records after the setup steps, so the checks see only what the last event caused.
 */
#include <gtest/gtest.h>

#include "Classes/additions/NSError+KPLAdditions.h"
#include "Classes/controllers/base/KPLLoadingViewController.h"
#include "Classes/controllers/base/KPLNavigationController.h"
#include "Classes/controllers/shell/KPLTabBarController.h"
#include "Classes/services/KPLParameters.h"
#include "Classes/views/KPLNibs.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Window.h"
#include "testing/TestEnvironment.h"

namespace kpl_loading_view_controller_tests {
namespace {

// A loading screen that records its loads; its nib is the loading screen of the bundle.
class RecordingLoadingScreen : public KPLLoadingViewController {
public:
    // Matches the name under which SetUp registers the nib builder.
    NS_CLASS_NAME(RecordingLoadingScreen)
    RecordingLoadingScreen() : KPLLoadingViewController("", "KP&L") {}
    std::vector<int> loads;
    // Keeps the reason after the base method has run. No contents are fetched, so a load stays
    // open until the test reports success or failure.
    void loadContentsForReason(KPLLoadingContentsReason reason) override {
        KPLLoadingViewController::loadContentsForReason(reason);
        loads.push_back(reason);
    }
};

// A running watcher of the feed host, driven through the simulated network status.
class Watcher {
public:
    Watcher() { watcher_->startNotifier(); }
    // For status 1 the simulated network first becomes unreachable, then reachable. The run loop
    // turns after each step, so the two changes are delivered one by one and not seen as a single
    // final state.
    void post(int status) {
        // A change is posted only when the status differs: go through another status first.
        auto target = static_cast<net::NetworkStatus>(status);
        net::Reachability::setSimulatedStatus(target == net::NetworkStatus::NotReachable ? net::NetworkStatus::ReachableViaWiFi
                                                                                         : net::NetworkStatus::NotReachable);
        ns::RunLoop::main().runUntilIdle();  // the watcher posts on the main run loop
        net::Reachability::setSimulatedStatus(target);
        ns::RunLoop::main().runUntilIdle();
    }

private:
    std::shared_ptr<net::Reachability> watcher_ = net::Reachability::reachabilityWithHostName("feeds.example");
};

class KPLLoadingViewControllerTests : public testing::TestEnvironment {
protected:
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(cg::Rect(0, 0, 320, 480));
    std::shared_ptr<RecordingLoadingScreen> screen = std::make_shared<RecordingLoadingScreen>();
    std::shared_ptr<KPLTabBarController> tabs = std::make_shared<KPLTabBarController>();
    std::vector<int> willLoads;
    ns::ObserverToken token;
    std::shared_ptr<ui::Application> app = ui::Application::sharedApplication();

    void SetUp() override {
        // No ads: the screens load without waiting for a location.
        KPLParameters::setSharedInstance(std::make_shared<KPLParameters>(
            ns::Value::Dictionary{{"KPLAdvertisingSupported", ns::Value(false)}}));
        ui::Nib::registerBuilder("KP&L", "RecordingLoadingScreen", [](const std::shared_ptr<ns::Object>& owner, const ns::Value&) {
            return KPLNibs::loadingScreen(owner);
        });
        token = ns::NotificationCenter::defaultCenter()->addObserver(
            KPLLoadingViewControllerWillLoadContentsNotification, nullptr, [this](const ns::Notification& n) {
                // The reason travels in the notification's user info, so this record does not
                // depend on the screen's own override.
                willLoads.push_back(static_cast<int>(n.userInfo.at(KPLLoadingViewControllerLoadingContentsReasonKey).toInteger()));
            });
        // The second controller is a plain one: selecting its tab makes the loading screen
        // disappear and adds no loads or announcements of its own.
        tabs->setViewControllers({KPLNavigationController::initWithRootViewController(screen), std::make_shared<ui::ViewController>()});
        window->setRootViewController(tabs);
        app->launch();
    }
    void show() { window->makeKeyAndVisible(); }
    void hide() { tabs->setSelectedIndex(1); }
    void reappear() { tabs->setSelectedIndex(0); }
    // Time moves while the application is in the background, so the length of the stay is exactly
    // what the screen measures on return.
    void background(double seconds) {
        app->enterBackground();
        advance(seconds);
        app->enterForeground();
    }
};

TEST_F(KPLLoadingViewControllerTests, AScreenLoadsAtItsFirstAppearanceOnly) {
    runUntilIdle();
    EXPECT_TRUE(screen->loads.empty());  // made, never shown
    show();
    EXPECT_EQ(screen->loads, (std::vector<int>{1}));
    EXPECT_EQ(willLoads, (std::vector<int>{1}));
    EXPECT_FALSE(screen->loadingLabel()->isHidden());
    EXPECT_TRUE(screen->errorLabel()->isHidden());
    hide();
    reappear();
    EXPECT_EQ(screen->loads.size(), 1u);
}

TEST_F(KPLLoadingViewControllerTests, TheReturnFromTheBackgroundLoadsAfterTenMinutes) {
    struct Case {
        double seconds;
        bool displayed;
        std::vector<int> loadsAtOnce;
        std::vector<int> willLoadsAtOnce;
        std::vector<int> loadsAtNextAppearance;
    };
    // Ten minutes are included: 599 seconds do nothing, 600 load with reason 2. A displayed screen
    // announces and loads at once. A hidden one announces at once but loads when it next appears.
    const Case cases[] = {
        {599, true, {}, {}, {}},
        {600, true, {2}, {2}, {}},
        {599, false, {}, {}, {}},
        {600, false, {}, {2}, {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.seconds) + (c.displayed ? " displayed" : " hidden"));
        show();
        if (!c.displayed) hide();
        // Drops the first load, which show() causes in the first round. The screen lives through
        // all rounds, and each one ends with it displayed again.
        screen->loads.clear();
        willLoads.clear();
        background(c.seconds);
        EXPECT_EQ(screen->loads, c.loadsAtOnce);
        EXPECT_EQ(willLoads, c.willLoadsAtOnce);
        screen->loads.clear();
        willLoads.clear();
        if (!c.displayed) reappear();
        EXPECT_EQ(screen->loads, c.loadsAtNextAppearance);
        EXPECT_TRUE(willLoads.empty());  // a postponed load was announced when it was postponed
    }
}

TEST_F(KPLLoadingViewControllerTests, PendingLoadsRunOnceWithTheFirstReasonByPriority) {
    // Made and never shown: the first load is pending; a long background adds the foreground one.
    tabs->setSelectedIndex(1);
    show();
    screen->view();  // loaded without appearing: it hears the application's events
    background(3600);
    EXPECT_EQ(willLoads, (std::vector<int>{2}));
    reappear();
    // Two loads were pending, with reasons 1 and 2, and one ran. The first load wins and clears
    // the other.
    EXPECT_EQ(screen->loads, (std::vector<int>{1}));
    // Reason 2 was announced when the application came back, reason 1 only when the screen
    // appeared and its load ran.
    EXPECT_EQ(willLoads, (std::vector<int>{2, 1}));
    // Network after foreground: the foreground reason wins.
    screen->didFailLoadingContentsWithError(ns::Error(ns::kURLErrorDomain, ns::kURLErrorNotConnectedToInternet));
    hide();
    auto watcher = std::make_shared<Watcher>();
    // The failure left the screen watching the network, so this recovery leaves a load with reason
    // 3 pending. The background stay then adds reason 2, which takes precedence.
    watcher->post(1);
    background(600);
    screen->loads.clear();
    reappear();
    EXPECT_EQ(screen->loads, (std::vector<int>{2}));
    hide();
    reappear();
    EXPECT_EQ(screen->loads, (std::vector<int>{2}));  // nothing left pending
}

TEST_F(KPLLoadingViewControllerTests, OnlyANetworkFailureReloadsWhenTheNetworkComesBack) {
    show();
    auto watcher = std::make_shared<Watcher>();
    struct Case {
        ns::Error error;
        bool observes;
    };
    // Only the error from the URL domain can be cured by a returning network. A 404 or an empty
    // result would come back the same, so the screen does not watch for those.
    const Case cases[] = {
        {ns::Error(ns::kURLErrorDomain, ns::kURLErrorTimedOut), true},
        {ns::Error("KPLHTTPClientErrorDomain", 404), false},
        {KPLAdditions::noResultsError(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error.domain());
        screen->loads.clear();
        screen->didFailLoadingContentsWithError(c.error);
        EXPECT_EQ(screen->isObservingNetworkStatus(), c.observes);
        EXPECT_FALSE(screen->errorLabel()->isHidden());
        watcher->post(0);  // still not reachable: nothing, observing goes on
        EXPECT_TRUE(screen->loads.empty());
        EXPECT_EQ(screen->isObservingNetworkStatus(), c.observes);
        watcher->post(2);
        EXPECT_EQ(screen->loads, c.observes ? std::vector<int>{3} : std::vector<int>{});
        // Recovery ends the watching as well, so a later change of the network does not load
        // again.
        EXPECT_FALSE(screen->isObservingNetworkStatus());
        // Takes the screen out of its error state for the next case; the load this adds is cleared
        // at the top of the loop.
        screen->reloadBarButtonItemPressed(*screen->reloadBarButtonItem());
    }
    // A second failure while observing does not observe twice; a reload stops observing.
    screen->didFailLoadingContentsWithError(ns::Error(ns::kURLErrorDomain, ns::kURLErrorTimedOut));
    screen->didFailLoadingContentsWithError(ns::Error(ns::kURLErrorDomain, ns::kURLErrorTimedOut));
    EXPECT_TRUE(screen->isObservingNetworkStatus());
    screen->reloadBarButtonItem()->press();
    EXPECT_FALSE(screen->isObservingNetworkStatus());
    // Removes the reload just made, so that a load caused by the network would be the only entry.
    screen->loads.clear();
    watcher->post(1);
    EXPECT_TRUE(screen->loads.empty());
}

TEST_F(KPLLoadingViewControllerTests, ANetworkRecoveryWhileHiddenWaitsForTheNextAppearance) {
    show();
    screen->didFailLoadingContentsWithError(ns::Error(ns::kURLErrorDomain, ns::kURLErrorCannotConnectToHost));
    hide();
    screen->loads.clear();
    willLoads.clear();
    auto watcher = std::make_shared<Watcher>();
    watcher->post(1);
    // The recovery is announced while the screen is hidden; the load itself waits for the
    // appearance below.
    EXPECT_EQ(willLoads, (std::vector<int>{3}));
    EXPECT_TRUE(screen->loads.empty());
    reappear();
    EXPECT_EQ(screen->loads, (std::vector<int>{3}));
}

TEST_F(KPLLoadingViewControllerTests, LabelsShowLoadingErrorOrNeither) {
    show();
    auto loading = screen->loadingLabel();
    auto error = screen->errorLabel();
    EXPECT_EQ(loading->text(), "Loading...");
    // These two reasons show no label at all; 5 is the next page of a paged list, where the rows
    // stay visible.
    for (int reason : {0, 5}) {
        screen->showLoadedContents();
        screen->showLoadingContentsForReason(static_cast<KPLLoadingContentsReason>(reason));
        EXPECT_TRUE(loading->isHidden());
        EXPECT_TRUE(error->isHidden());
    }
    struct Case {
        std::optional<ns::Error> error;
        std::string message;
    };
    // A missing error and an empty description both fall back to "Error", so the label is never
    // shown blank.
    const Case cases[] = {
        {std::nullopt, "Error"},
        {ns::Error::withDescription("X", 1, ""), "Error"},
        {ns::Error::withDescription("X", 1, "The feed is down"), "The feed is down"},
    };
    for (const auto& c : cases) {
        // Each failure starts from a visible loading label, which proves that the error replaces
        // it.
        screen->showLoadingContentsForReason(KPLLoadingContentsReasonReload);
        screen->didFailLoadingContentsWithError(c.error);
        EXPECT_EQ(error->text(), c.message);
        EXPECT_FALSE(error->isHidden());
        EXPECT_TRUE(loading->isHidden());
    }
    screen->didFinishLoadingContents();
    EXPECT_TRUE(error->isHidden());
}

TEST_F(KPLLoadingViewControllerTests, AMemoryWarningOnSystemFiveReloadsAHiddenScreenAsNew) {
    // System 5 unloads the view of a hidden screen on a memory warning. The screen then has
    // nothing left to show and loads with reason 1, as if it were new.
    ui::Device::currentDevice()->setSystemVersion("5.1");
    show();
    hide();
    app->receiveMemoryWarning();
    screen->loads.clear();
    reappear();
    EXPECT_EQ(screen->loads, (std::vector<int>{1}));
    // From system 6 on the view survives the warning, so the same steps must cause no load.
    ui::Device::currentDevice()->setSystemVersion("6.1");
    hide();
    app->receiveMemoryWarning();
    screen->loads.clear();
    reappear();
    EXPECT_TRUE(screen->loads.empty());
}

}  // namespace
}  // namespace kpl_loading_view_controller_tests
