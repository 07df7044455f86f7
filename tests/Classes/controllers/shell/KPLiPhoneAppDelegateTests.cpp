/*
 * Drives the phone's application delegate through launches, restarts and notification updates,
 * then reads back the tabs, the selected index and the badges. Most tests run it as
 * ShellUnderTest, whose factories return FakeScreen objects; the delegate puts the tags on them
 * that the tests compare. Parameters, user defaults, the application and the fake answers are
 * shared state, so each has to be in place before the launch that reads it.
 * ns::resetSharedInstances() stands for a new process, after which the parameters have to be
 * installed again, while the saved settings stay on disk.
 */
#include "Classes/controllers/shell/KPLiPhoneAppDelegate.h"

#include <gtest/gtest.h>

#include <set>

#include "Classes/Models/CustomMainContent/KPLCustomMainContent.h"
#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/controllers/base/KPLNavigationController.h"
#include "Classes/controllers/base/KPLWebViewController.h"
#include "Classes/controllers/shell/KPLTabBarController.h"
#include "Classes/services/KPLNotificationBox.h"
#include "Classes/services/KPLParameters.h"
#include "NotificationBoxAnswers.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/Window.h"
#include "testing/FakeURLProtocol.h"
#include "testing/TestEnvironment.h"

namespace kp_li_phone_app_delegate_tests {
namespace {

using testing::FakeURLProtocol;
using Screens = std::vector<std::shared_ptr<ui::ViewController>>;

// A screen that answers the class name of a real tab's screen.
class FakeScreen : public ui::ViewController {
public:
    FakeScreen(std::string className, std::string title) : className_(std::move(className)) { setTitle(title); }
    // The pointer leads into className_, so it is good only while the screen lives and the string
    // stays unchanged.
    const char* className() const override { return className_.c_str(); }

private:
    std::string className_;
};

// The phone's shell with stand-in screens for its tabs, so the shell's own rules are tested
// whichever screens are in the program. `missing` lists classes the program lacks.
class ShellUnderTest : public KPLiPhoneAppDelegate {
public:
    std::set<std::string> missing;
    // Empty unless a test fills it, so a plain launch() gets the standard tabs alone.
    std::vector<std::shared_ptr<KPLCustomMainContent>> contents;

    std::vector<std::shared_ptr<KPLCustomMainContent>> customMainContents() override { return contents; }

    // A null result stands for a screen class the program lacks. The delegate must leave such a
    // tab out, as the case "screens not in the program" below checks, so the factories pass the
    // null on unchanged.
    std::shared_ptr<ui::ViewController> make(const std::string& className, const std::string& title) {
        if (missing.count(className)) return nullptr;
        return std::make_shared<FakeScreen>(className, title);
    }
    std::shared_ptr<ui::ViewController> newGroupOfSectionsNewsViewController() override {
        return make("KPLGroupedSectionsNewsViewController", "News");
    }
    std::shared_ptr<ui::ViewController> newTeamChannelsNewsViewController() override {
        return make("KPLTeamChannelsNewsViewController", "Channels");
    }
    std::shared_ptr<ui::ViewController> newSearchViewController() override {
        return make("KPLSearchNewsViewController", "Search");
    }
    std::shared_ptr<ui::ViewController> newResultsViewController() override {
        return make("KPLResultsViewController", "Results");
    }
    std::shared_ptr<ui::ViewController> newPhotogalleriesViewController() override {
        return make("KPLPhotogalleriesViewController", "Photogalleries");
    }
    std::shared_ptr<ui::ViewController> newMagazineViewController() override {
        return make("KPLMagazineViewController", "Magazine");
    }
    std::shared_ptr<ui::ViewController> newRadioViewController() override { return make("KPLRadioViewController", "Radio"); }
    std::shared_ptr<ui::ViewController> newFansMailViewController() override {
        return make("KPLFansMailsViewController", "Fans' Mail");
    }
    // Known kinds all give the class name "CustomContent" and differ only in their title. An
    // unknown kind gives null, the same answer the plain delegate gives in
    // AContentOfAnotherKindMakesNoTab.
    std::shared_ptr<ui::ViewController> viewControllerForCustomMainContent(const KPLCustomMainContent& content) override {
        if (content.kind() == KPLCustomMainContentKindUnknown) return nullptr;
        return make("CustomContent", content.localizedTitle());
    }
};

class KPLiPhoneAppDelegateTests : public testing::TestEnvironment {
protected:
    // Installed before any test body runs, because a launch already sends the notification box's
    // requests.
    void SetUp() override { FakeURLProtocol::install(); }

    // The host is added with emplace, so a KPLBaseHost passed by a test would win. The default has
    // to agree with the feeds.kpl-demo.example prefixes in answerNotificationBox, or the canned
    // answers would match no request. The whole shared instance is replaced, so nothing carries
    // over from an earlier call.
    static void useParameters(ns::Value::Dictionary parameters) {
        parameters.emplace("KPLBaseHost", "kpl-demo.example");
        KPLParameters::setSharedInstance(std::make_shared<KPLParameters>(std::move(parameters)));
    }
    // The missing classes are set before launch() because the tabs are built during it. Running
    // until idle lets the box's answers arrive, so a test can read badges straight away. The check
    // is an EXPECT since gtest's ASSERT macros need a function returning void.
    std::shared_ptr<ShellUnderTest> launch(std::set<std::string> missing = {}) {
        auto shell = std::make_shared<ShellUnderTest>();
        shell->missing = std::move(missing);
        auto application = ui::Application::sharedApplication();
        application->setDelegate(shell);
        EXPECT_TRUE(application->launch());
        runUntilIdle();
        return shell;
    }
    // The tags of the tabs' first screens, and the custom tabs as 0.
    static std::vector<int> tabCodes(const KPLiPhoneAppDelegate& shell) {
        std::vector<int> codes;
        for (const auto& tab : shell.tabBarController()->viewControllers()) {
            auto* navigation = dynamic_cast<ui::NavigationController*>(tab.get());
            // Takes the first screen, not the top one, so screens pushed later do not change the
            // code. A navigation controller in the list must hold at least one screen, as front()
            // of an empty list is undefined.
            codes.push_back(navigation ? navigation->viewControllers().front()->tabBarItem()->tag() : 0);
        }
        return codes;
    }
    // Looks through a navigation controller to its top screen, while a bare controller answers for
    // itself. Wrapped standard tabs and unwrapped custom tabs can so be compared in one list of
    // names.
    static std::vector<std::string> classes(const Screens& tabs) {
        std::vector<std::string> names;
        for (const auto& tab : tabs) {
            auto* navigation = dynamic_cast<ui::NavigationController*>(tab.get());
            names.push_back(navigation ? navigation->topViewController()->className() : tab->className());
        }
        return names;
    }
    static void answerNotificationBox(int albums, int issues, int live) { shelltest::answerNotificationBox(albums, issues, live); }
    // The text "(no tab)" keeps an absent tab apart from a tab without a badge: comparing with
    // nullopt passes only if the item exists and its badge is unset.
    static std::optional<std::string> badgeOf(const std::shared_ptr<ui::TabBarItem>& item) {
        return item ? item->badgeValue() : std::optional<std::string>("(no tab)");
    }
};

// Asks the delegate for its configured screens directly, without a launch, so only the parameters
// and the missing classes decide the result.
TEST_F(KPLiPhoneAppDelegateTests, TheParametersChooseTheStandardTabsInTheirOrder) {
    struct Case {
        std::string name;
        ns::Value::Dictionary parameters;
        std::set<std::string> missing;
        std::vector<int> codes;
    };
    // With everything on, 120 and 700 come right after 100, 400 goes between 300 and 600, and 150
    // goes last. An empty fans' mail code makes no tab, while "99" makes 150. In "strings", the
    // text "NO" leaves results (300) and radio (500) on, yet the text "YES" does not bring in the
    // galleries (400). In the last case 300, 600 and 500 drop out, which leaves 100 and 150.
    const std::vector<Case> cases = {
        {"defaults", {}, {}, {100, 300, 600, 500}},
        {"everything",
         {{"KPLTeamChannelsNewsSupported", true}, {"KPLSearchInTabBar", true}, {"KPLPhotogallerySupported", true},
          {"KPLFansMailSectionCode", "99"}},
         {},
         {100, 120, 700, 300, 400, 600, 500, 150}},
        {"switched off",
         {{"KPLResultsSupported", false}, {"KPLMagazineSupported", false}, {"KPLRadioSupported", false},
          {"KPLFansMailSectionCode", ""}},
         {},
         {100}},
        // A value that is no number counts YES for the phone's results and radio tabs.
        {"strings", {{"KPLResultsSupported", "NO"}, {"KPLRadioSupported", "NO"}, {"KPLPhotogallerySupported", "YES"}},
         {}, {100, 300, 600, 500}},
        {"screens not in the program", {{"KPLFansMailSectionCode", "99"}},
         {"KPLResultsViewController", "KPLMagazineViewController", "KPLRadioViewController"}, {100, 150}},
    };
    for (const auto& c : cases) {
        // The reset comes first in each round, since parameters installed before it would not be
        // the ones the new shell reads.
        ns::resetSharedInstances();
        useParameters(c.parameters);
        auto shell = std::make_shared<ShellUnderTest>();
        shell->missing = c.missing;
        auto screens = shell->viewControllersConfiguredInParameters();
        std::vector<int> codes;
        for (const auto& screen : screens) codes.push_back(screen->tabBarItem()->tag());
        EXPECT_EQ(codes, c.codes) << c.name;
        for (const auto& wrapped : shell->navigationControllersWrappingViewControllers(screens)) {
            EXPECT_TRUE(std::dynamic_pointer_cast<KPLNavigationController>(wrapped)) << c.name;
        }
    }
}

// The magazine goes last only if there are custom tabs; with none it keeps its place among the
// standard ones. The other tabs keep their order, standard before custom.
TEST_F(KPLiPhoneAppDelegateTests, TheMagazineTabMovesBehindTheCustomTabs) {
    auto tab = [](const std::string& className) { return std::static_pointer_cast<ui::ViewController>(
                                                       std::make_shared<FakeScreen>(className, className)); };
    // Standard tabs reach the merge inside navigation controllers, so it has to look at the screen
    // within to recognise the magazine. Custom tabs are passed bare.
    auto wrapped = [&](const std::string& className) {
        return std::static_pointer_cast<ui::ViewController>(KPLNavigationController::initWithRootViewController(tab(className)));
    };
    struct Case {
        std::vector<std::string> standard;
        std::vector<std::string> custom;
        std::vector<std::string> merged;
    };
    // First case traced: the magazine is taken out of News, Results, Magazine, Radio, then Web is
    // appended and the magazine after it, giving News, Results, Radio, Web, Magazine. In the third
    // case there is no magazine to move, so the lists are simply joined.
    const std::vector<Case> cases = {
        {{"News", "KPLResultsViewController", "KPLMagazineViewController", "KPLRadioViewController"},
         {"Web"},
         {"News", "KPLResultsViewController", "KPLRadioViewController", "Web", "KPLMagazineViewController"}},
        {{"News", "KPLMagazineViewController", "KPLRadioViewController"},
         {},
         {"News", "KPLMagazineViewController", "KPLRadioViewController"}},
        {{"News", "KPLRadioViewController"}, {"Web", "Videos"}, {"News", "KPLRadioViewController", "Web", "Videos"}},
        {{"KPLMagazineViewController"}, {"Web"}, {"Web", "KPLMagazineViewController"}},
    };
    for (const auto& c : cases) {
        Screens standard, custom;
        for (const auto& name : c.standard) standard.push_back(wrapped(name));
        for (const auto& name : c.custom) custom.push_back(tab(name));
        EXPECT_EQ(classes(KPLiPhoneAppDelegate::mergeWrappedStandardViewControllers(standard, custom)), c.merged);
    }
}

TEST_F(KPLiPhoneAppDelegateTests, TheLaunchBuildsTheTabBarUnderTheWindow) {
    // Only the red part of the colour is given. The tint expected below is (1, 0, 0, 1), so absent
    // green and blue count as 0 and an absent alpha as 1.
    useParameters({{"KPLTabBarColor", ns::Value::Dictionary{{"R", 1.0}}}, {"KPLFansMailSectionCode", "99"}});
    auto shell = launch();
    ASSERT_TRUE(shell->tabBarController());
    EXPECT_EQ(shell->window()->rootViewController(), shell->tabBarController());
    EXPECT_EQ(tabCodes(*shell), (std::vector<int>{100, 300, 600, 500, 150}));
    // An empty list means the More screen offers no tabs for the user to rearrange.
    EXPECT_TRUE(shell->tabBarController()->customizableViewControllers().empty());
    EXPECT_EQ(shell->tabBarController()->selectedIndex(), 0u);
    EXPECT_EQ(shell->tabBarController()->tabBar()->tintColor(), cg::Color(1, 0, 0, 1));
    EXPECT_EQ(shell->supportedInterfaceOrientationsForWindow(), ui::kInterfaceOrientationMaskAllButUpsideDown);
    // The launch records the running version. The next launch compares it with its own to decide
    // whether a saved tab still counts.
    EXPECT_EQ(ns::UserDefaults::standardUserDefaults()->stringForKey("LastKPLVersionUsed"), "2.9.0");
}

TEST_F(KPLiPhoneAppDelegateTests, TheSelectedTabSurvivesARestart) {
    useParameters({});
    // Used for the first process only; after the reset, launch() asks for the shared application
    // again.
    auto application = ui::Application::sharedApplication();
    auto first = launch();
    // Index 2 is neither the default 0 nor the last of the four tabs, so finding it again after
    // the restart can only come from the saved choice.
    first->tabBarController()->setSelectedIndex(2);
    application->enterBackground();
    advance(600);
    application->terminate();
    // A new process: the same home folder, a new application.
    ns::resetSharedInstances();
    useParameters({});
    auto second = launch();
    EXPECT_EQ(second->tabBarController()->selectedIndex(), 2u);
}

// A saved index counts only if it lies within the tabs and was saved by the same version. Anything
// else falls back to 0 instead of being clamped to the nearest tab.
TEST_F(KPLiPhoneAppDelegateTests, ASavedTabBeyondTheTabsOrAnotherVersionSelectsTheFirstTab) {
    struct Case {
        std::string version;
        std::int64_t saved;
        std::size_t selected;
    };
    // The default parameters give four tabs, so 3 is the last valid index and 4 the first one out
    // of range. The final case saves a valid 3, so there the version alone causes the fallback.
    const std::vector<Case> cases = {
        {"2.9.0", 3, 3},
        {"2.9.0", 4, 0},   // four tabs now
        {"2.9.0", 99, 0},
        {"2.9.0", -1, 0},  // saved while the More list showed
        {"2.8.1", 3, 0},   // a new version forgets the tab
    };
    for (const auto& c : cases) {
        ns::resetSharedInstances();
        useParameters({});
        // The saved state is written after the reset and before the launch, because the launch
        // reads it. Written earlier, it would go through the defaults object of the previous case.
        auto defaults = ns::UserDefaults::standardUserDefaults();
        (void)defaults->setObject(ns::Value(c.version), "LastKPLVersionUsed");
        defaults->setInteger(c.saved, "LastUsedTab");
        (void)defaults->setObject(ns::Value(ns::Value::Array{500, 100}), "OrderedTabCodesKey");
        auto shell = launch();
        EXPECT_EQ(shell->tabBarController()->selectedIndex(), c.selected) << c.version << " " << c.saved;
        // The saved tab order follows the version rule too: it is gone after a launch over 2.8.1
        // and still there when the version matches, even if the saved index was out of range.
        EXPECT_EQ(defaults->objectForKey("OrderedTabCodesKey").isNull(), c.version != "2.9.0");
        ui::Application::sharedApplication()->terminate();
    }
}

TEST_F(KPLiPhoneAppDelegateTests, ACorruptSettingsFileOpensTheTabOfItsCopyOrTheFirstAndIsWrittenAnew) {
    useParameters({});
    auto first = launch();
    first->tabBarController()->setSelectedIndex(2);
    ui::Application::sharedApplication()->enterBackground();
    // Going to the background has written the settings by now. Both paths are kept as strings,
    // since the defaults object is replaced at each relaunch.
    const std::string path = ns::UserDefaults::standardUserDefaults()->path();
    const std::string copy = ns::UserDefaults::standardUserDefaults()->previousCopyPath();
    // The XML breaks off inside a tag, like a write cut short. It begins correctly and even names
    // the key, so reading has to fail on the whole file and not just find the key absent.
    std::string garbage = "<?xml version=\"1.0\"?><plist><dict><key>LastUsedTab</key><integ";
    // Returns nothing, which lets it use ASSERT_TRUE. It has to run after the last save and right
    // before relaunch(), because a later save would replace the garbage with good settings.
    auto damage = [&](const std::string& file) {
        ASSERT_TRUE(ns::FileManager::defaultManager()->writeAtomically(file, ns::Data(garbage.begin(), garbage.end())));
    };
    auto relaunch = [&] {
        ns::resetSharedInstances();
        useParameters({});
        return launch();
    };

    // The copy kept beside the file still knows the tab.
    damage(path);
    auto restored = relaunch();
    EXPECT_EQ(restored->tabBarController()->selectedIndex(), 2u);
    ui::Application::sharedApplication()->terminate();

    // With the copy damaged too, the first tab opens.
    damage(path);
    damage(copy);
    auto second = relaunch();
    EXPECT_EQ(second->tabBarController()->selectedIndex(), 0u);
    // Index 1 differs from the lost choice 2 and from the fallback 0, so reading 1 below proves
    // that a new write took place.
    second->tabBarController()->setSelectedIndex(1);
    ui::Application::sharedApplication()->enterBackground();
    // The file holds a readable choice again.
    ns::UserDefaults reread(path);
    // A separate object opened on the same path reads what is on disk, not what the shared
    // defaults hold in memory.
    EXPECT_EQ(reread.integerForKey("LastUsedTab"), 1);
}

TEST_F(KPLiPhoneAppDelegateTests, BadgesShowTheUnreadCountsOfTheBox) {
    useParameters({});
    // The check date and the answers are set before the launch, since the launch itself fetches
    // the notifications; no fetch is called for here. Advancing by 60 puts that fetch later than
    // the stored date.
    KPLNotificationBox::setLastCheckDate(ns::Date::now());
    answerNotificationBox(0, 2, 5);
    advance(60);
    auto shell = launch();
    // The results tab gets the live matches, the magazine tab its issues; no tab for the galleries.
    EXPECT_EQ(badgeOf(shell->tabBarItemOfViewControllerOfClass("KPLResultsViewController")), "5 Live");
    EXPECT_EQ(badgeOf(shell->tabBarItemOfViewControllerOfClass("KPLMagazineViewController")), "2");
    // Radio has a tab but no notifications of its own, so its item exists and its badge stays
    // unset.
    EXPECT_EQ(badgeOf(shell->tabBarItemOfViewControllerOfClass("KPLRadioViewController")), std::nullopt);

    // Emptied kinds show no badge at the next update.
    shell->notificationBox()->emptyNotificationsOfKind(KPLNotificationKindLiveMatch);
    shell->notificationBox()->emptyNotificationsOfKind(KPLNotificationKindMagazine);
    // The update is given all supported kinds, not just those with something unread. A kind whose
    // count fell to zero is therefore visited too, and its old badge is removed.
    shell->updateInHouseNotificationBadgesOfKinds(KPLNotificationBox::supportedNotificationKinds());
    EXPECT_EQ(badgeOf(shell->tabBarItemOfViewControllerOfClass("KPLResultsViewController")), std::nullopt);
    EXPECT_EQ(badgeOf(shell->tabBarItemOfViewControllerOfClass("KPLMagazineViewController")), std::nullopt);
}

TEST_F(KPLiPhoneAppDelegateTests, AMissingTabsBadgeNeverGoesOnTheMoreTab) {
    // Six tabs, no gallery tab: 100, 700, 300, 600, then 500 and 150 in the More list.
    useParameters({{"KPLSearchInTabBar", true}, {"KPLPhotogallerySupported", true}, {"KPLFansMailSectionCode", "99"}});
    // The parameter switches the galleries on but their class is missing, so the box can still
    // hold gallery notifications for which no tab exists.
    auto shell = launch({"KPLPhotogalleriesViewController"});
    ASSERT_EQ(tabCodes(*shell), (std::vector<int>{100, 700, 300, 600, 500, 150}));
    auto more = shell->tabBarController()->moreNavigationController()->tabBarItem();
    // A missing tab must give kTabNotFound, not an index. Any index from 4 up belongs to the More
    // list here, and the gallery count would land on the More tab.
    EXPECT_EQ(shell->indexOfTabBarViewControllerOfClass("KPLPhotogalleriesViewController"),
              KPLiPhoneAppDelegate::kTabNotFound);
    EXPECT_FALSE(shell->tabBarItemOfViewControllerOfClass("KPLPhotogalleriesViewController"));
    // Radio is at index 4. With six tabs the bar shows the first four and More, so a tab from
    // index 4 on is represented by the More tab's item.
    EXPECT_EQ(shell->tabBarItemOfViewControllerOfClass("KPLRadioViewController"), more);

    // Three new galleries: their tab does not exist, so no badge anywhere.
    KPLNotificationBox::setLastCheckDate(ns::Date::now());
    answerNotificationBox(3, 1, 2);
    advance(60);
    // The launch ran before these answers were set, so the fetch has to be started by hand.
    shell->fetchInHouseNotifications();
    runUntilIdle();
    // Checked first, so that the unset badge below is known to come from the missing tab and not
    // from an empty box.
    ASSERT_EQ(shell->notificationBox()->unreadNotificationsOfKind(KPLNotificationKindPhotos)->size(), 3u);
    EXPECT_EQ(more->badgeValue(), std::nullopt);
    // The magazine is at index 3, the last place with an item of its own, so its badge does not
    // move to More.
    EXPECT_EQ(badgeOf(shell->tabBarItemOfViewControllerOfClass("KPLMagazineViewController")), "1");
    EXPECT_EQ(badgeOf(shell->tabBarItemOfViewControllerOfClass("KPLResultsViewController")), "2 Live");
}

TEST_F(KPLiPhoneAppDelegateTests, BadgesOfTabsInTheMoreListGoOnTheMoreTab) {
    // Eight tabs: the galleries (index 4) and the magazine (index 5) sit in the More list.
    useParameters({{"KPLTeamChannelsNewsSupported", true}, {"KPLSearchInTabBar", true}, {"KPLPhotogallerySupported", true},
                   {"KPLFansMailSectionCode", "99"}});
    KPLNotificationBox::setLastCheckDate(ns::Date::now());
    answerNotificationBox(3, 2, 0);
    advance(60);
    auto shell = launch();
    // Makes sure the galleries and the magazine really lie past index 3; otherwise the check on
    // the More tab would say nothing about shared badges.
    ASSERT_EQ(tabCodes(*shell), (std::vector<int>{100, 120, 700, 300, 400, 600, 500, 150}));
    // Both badges go on the More tab; the magazine's is set last.
    EXPECT_EQ(shell->tabBarController()->moreNavigationController()->tabBarItem()->badgeValue(), "2");
    // Results is at index 3 and has its own item. No live matches means no badge at all, not "0
    // Live".
    EXPECT_EQ(badgeOf(shell->tabBarItemOfViewControllerOfClass("KPLResultsViewController")), std::nullopt);
}

TEST_F(KPLiPhoneAppDelegateTests, KindsSwitchedOffInTheBackgroundLoseTheirBadges) {
    useParameters({});
    KPLNotificationBox::setLastCheckDate(ns::Date::now());
    answerNotificationBox(0, 2, 5);
    advance(60);
    auto shell = launch();
    // The badge must be there first, or its absence at the end would prove nothing.
    ASSERT_EQ(badgeOf(shell->tabBarItemOfViewControllerOfClass("KPLMagazineViewController")), "2");
    auto application = ui::Application::sharedApplication();
    application->enterBackground();
    auto defaults = ns::UserDefaults::standardUserDefaults();
    defaults->setBool(false, "KPLPreferenceMagazineNotificationsEnabled");
    defaults->setBool(false, "KPLSettingsPreferenceLiveMatchNotificationsEnabled");
    // The settings change while the program is in the background, as they do when the user visits
    // the Settings app. Badges are read right after the return without running the loop, so they
    // must be cleared during enterForeground() itself.
    application->enterForeground();
    EXPECT_EQ(badgeOf(shell->tabBarItemOfViewControllerOfClass("KPLMagazineViewController")), std::nullopt);
    EXPECT_EQ(badgeOf(shell->tabBarItemOfViewControllerOfClass("KPLResultsViewController")), std::nullopt);
}

// Needs no launch: the tab bar controller is built by hand and given to the shell. The six tabs
// are a bare screen, a wrapped one, three others and an empty navigation controller, at indexes 0
// to 5.
TEST_F(KPLiPhoneAppDelegateTests, TabsAreFoundByTheirScreensClass) {
    auto shell = std::make_shared<ShellUnderTest>();
    auto tabs = std::make_shared<KPLTabBarController>();
    Screens screens;
    screens.push_back(std::make_shared<FakeScreen>("KPLWebViewController", "Web"));
    screens.push_back(KPLNavigationController::initWithRootViewController(
        std::make_shared<FakeScreen>("KPLMagazineViewController", "Magazine")));
    for (int i = 0; i < 3; ++i) screens.push_back(std::make_shared<FakeScreen>("Other", "Other"));
    // A navigation controller whose screens the More list shows holds none.
    screens.push_back(std::make_shared<KPLNavigationController>());
    tabs->setViewControllers(screens);
    shell->setTabBarController(tabs);
    EXPECT_EQ(shell->indexOfTabBarViewControllerOfClass("KPLWebViewController"), 0u);
    EXPECT_EQ(shell->indexOfTabBarViewControllerOfClass("KPLMagazineViewController"), 1u);
    // The result is the tab itself, here the navigation controller, and not the screen inside it.
    EXPECT_EQ(shell->tabBarViewControllerOfClass("KPLMagazineViewController"), screens[1]);
    // No tab has the radio class, so the search settles on the empty navigation controller at
    // index 5, taking it for a tab whose screens have moved to the More list. Its item is then the
    // More tab's.
    EXPECT_EQ(shell->indexOfTabBarViewControllerOfClass("KPLRadioViewController"), 5u);
    EXPECT_EQ(shell->tabBarItemOfViewControllerOfClass("KPLRadioViewController"),
              tabs->moreNavigationController()->tabBarItem());
}

TEST_F(KPLiPhoneAppDelegateTests, TheDisclaimerIsTheMainBundlesText) {
    const std::string bundle = homeDirectory() + "/Main";
    ASSERT_TRUE(ns::FileManager::defaultManager()->createDirectoryAtPath(bundle + "/en.lproj", true));
    ns::Bundle::setMainBundlePath(bundle);
    // The first bundle has a language folder but no strings file. The answer is then no text at
    // all, not the key "DISCLAIMER".
    EXPECT_EQ(KPLiPhoneAppDelegate::applicationDisclaimer(), std::nullopt);
    // A second folder is used so that nothing looked up for the first bundle can affect this
    // answer.
    const std::string bundle2 = homeDirectory() + "/Main2";
    ASSERT_TRUE(ns::FileManager::defaultManager()->createDirectoryAtPath(bundle2 + "/en.lproj", true));
    std::string strings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                          "<key>DISCLAIMER</key><string>Pictures: their owners.</string></dict></plist>";
    ASSERT_TRUE(ns::FileManager::defaultManager()->writeAtomically(bundle2 + "/en.lproj/Localizable.strings",
                                                                    ns::Data(strings.begin(), strings.end())));
    ns::Bundle::setMainBundlePath(bundle2);
    EXPECT_EQ(KPLiPhoneAppDelegate::applicationDisclaimer(), "Pictures: their owners.");
    // The main bundle path is static state that outlives this test, so it is put back to empty.
    ns::Bundle::setMainBundlePath("");
}

// Kinds are matched with their case: "Web" is unknown although "web" is valid. The content object
// is still made, so it is the delegate that has to refuse it.
TEST_F(KPLiPhoneAppDelegateTests, AContentOfAnotherKindMakesNoTab) {
    useParameters({});
    KPLiPhoneAppDelegate shell;
    auto content = KPLCustomMainContent::initWithDictionaryRepresentation({{"kind", "Web"}, {"URLString", "http://x/"}});
    ASSERT_TRUE(content);
    EXPECT_EQ(content->kind(), KPLCustomMainContentKindUnknown);
    EXPECT_FALSE(shell.viewControllerForCustomMainContent(*content));
    // The list form drops the refused content, so callers get an empty list and not one holding a
    // null.
    EXPECT_TRUE(shell.viewControllersForCustomMainContents({content}).empty());
}

TEST_F(KPLiPhoneAppDelegateTests, AWebContentsTabTakesItsAdvertisingColour) {
    useParameters({});
    KPLiPhoneAppDelegate shell;
    // Each part is divided by 255, so "0,51,102" becomes 0, 0.2 and 0.4 with alpha 1. Two parts
    // are not enough for a colour and give none.
    const std::pair<const char*, std::optional<cg::Color>> cases[] = {
        {"0,51,102", cg::Color(0, 51 / 255.f, 102 / 255.f, 1)},
        {"0,51", std::nullopt},
    };
    for (const auto& [text, colour] : cases) {
        auto content = KPLCustomMainContent::initWithDictionaryRepresentation(
            {{"kind", "web"}, {"URLString", "http://x/"}, {"backgroundColor", text}});
        ASSERT_TRUE(content);
        auto page = std::dynamic_pointer_cast<KPLWebViewController>(shell.viewControllerForCustomMainContent(*content));
        ASSERT_TRUE(page) << text;
        EXPECT_EQ(page->customAdvertisingBackgroundColor(), colour) << text;
        // Without a colour of its own the page falls back to the shared dark background, so the
        // advertising view has a colour in both cases.
        EXPECT_EQ(page->advertisingViewBackgroundColor(), colour.value_or(KPLAdditions::darkBackgroundColor())) << text;
    }
}

}  // namespace
}  // namespace kp_li_phone_app_delegate_tests
