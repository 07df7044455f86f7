/*
 * Drives navigation, tab, split view, popover and menu controllers inside a real window object and
 * checks what their screens are told, in which order, and where their views end up. Most screens
 * append their callbacks to one log owned by the fixture, and a test clears it before the step it
 * wants to compare. Animated transitions finish when the test moves the clock with advance(),
 * while unanimated ones are complete when the call returns. Device kind, system version and
 * orientation are set through shared objects, so the order of those calls and of show() matters.
 * Tests that loop over cases empty the window after each one.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/SplitViewController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "testing/TestEnvironment.h"

namespace view_controller_tests {

using namespace ui;

namespace {

// A screen that writes its callbacks into a shared log.
class Screen_ : public ViewController {
public:
    // The name doubles as the title, which is how back buttons, tabs and the More list come to
    // show it. setTitle() reads the member because the parameter has been moved from. The log is
    // borrowed and must outlive the screen.
    Screen_(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) { setTitle(name_); }
    // The overrides log without calling the base class. Tests still read isAppeared() on these
    // screens, so that state cannot depend on these hooks reaching the base.
    void viewDidLoad() override { log_->push_back(name_ + " load"); }
    void viewWillAppear(bool) override { log_->push_back(name_ + " will appear"); }
    void viewDidAppear(bool) override { log_->push_back(name_ + " did appear"); }
    void viewWillDisappear(bool) override { log_->push_back(name_ + " will disappear"); }
    void viewDidDisappear(bool) override { log_->push_back(name_ + " did disappear"); }
    void didRotateFromInterfaceOrientation(InterfaceOrientation) override { log_->push_back(name_ + " rotated"); }
    std::string name_;
    std::vector<std::string>* log_;
};

// A screen that notes the size of its view when it is told it will appear.
struct Measuring : ViewController {
    cg::Size sizeOnAppearing;
    void viewWillAppear(bool animated) override {
        ViewController::viewWillAppear(animated);
        // Taken at the moment of the call and kept, so a test can compare it with the bounds the
        // view has once the transition is over. A later appearance overwrites it.
        sizeOnAppearing = view()->bounds().size;
    }
};

class ViewControllerTests : public testing::TestEnvironment {
protected:
    // Declared before the window and therefore destroyed after it: screens that the window still
    // holds keep a pointer to this vector.
    std::vector<std::string> log;
    std::shared_ptr<Window> window = std::make_shared<Window>(cg::Rect(0, 0, 320, 480));
    std::shared_ptr<Screen_> make(const std::string& name) { return std::make_shared<Screen_>(name, &log); }
    // By the time this returns the root has loaded and appeared, with no need to advance the
    // clock. Loops call it again on a window that is already visible, which swaps the root.
    void show(const std::shared_ptr<ViewController>& root) {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
};

TEST_F(ViewControllerTests, NavigationPushAndPopRunTheAppearanceCallbacksOnTheClock) {
    auto a = make("A"), b = make("B");
    auto nav = NavigationController::initWithRootViewController(a);
    show(nav);
    // The first display is not animated, so "did appear" is already in the log.
    EXPECT_EQ(log, (std::vector<std::string>{"A load", "A will appear", "A did appear"}));
    log.clear();
    nav->pushViewController(b, true);
    // As on the device, the pushed screen's view loads before the appearance calls begin.
    EXPECT_EQ(log, (std::vector<std::string>{"B load", "A will disappear", "B will appear"}));
    // The stack changes at once; it is just the closing callbacks that wait for the clock.
    EXPECT_EQ(nav->topViewController(), b.get());
    EXPECT_EQ(b->navigationController(), nav.get());
    advance(kNavigationTransitionDuration);
    EXPECT_EQ(log.back(), "B did appear");
    // The back button carries the title of the screen underneath, not of the one on top.
    EXPECT_EQ(nav->navigationBar()->backButtonTitle(), "A");
    log.clear();
    EXPECT_TRUE(nav->navigationBar()->simulateBackTap());  // pops, animated
    advance(kNavigationTransitionDuration);
    // The pop mirrors the push, but without a load: A's view was kept while B covered it.
    EXPECT_EQ(log, (std::vector<std::string>{"B will disappear", "A will appear", "B did disappear", "A did appear"}));
    // A popped screen is detached from its container, so it can be pushed again, as happens below.
    EXPECT_EQ(b->parentViewController(), nullptr);
    EXPECT_FALSE(nav->navigationBar()->simulateBackTap());  // nothing left to pop
    // A push while a transition runs ends that transition first.
    log.clear();
    auto c = make("C");
    nav->pushViewController(b, true);
    // B is still on its way in here. Ending its transition early must give it "did appear" before
    // it starts to leave, so that its callbacks stay paired.
    nav->pushViewController(c, true);
    advance(1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "B did appear"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "B did disappear"), 1);
    // The return value holds the screens taken off the stack: B and C, but not the root that
    // stays.
    EXPECT_EQ(nav->popToRootViewControllerAnimated(false).size(), 2u);
    EXPECT_EQ(nav->visibleViewController(), a.get());
}

TEST_F(ViewControllerTests, APushedScreenHasItsPlaceInTheContainerWhenItIsToldItWillAppear) {
    // Its view is made at the screen's upright size; what it lays out on appearing must be the size
    // it shows at, whichever way the window stands.
    struct Case {
        const char* name;
        cg::Rect window;
        bool animated;
        cg::Size shown;  // under the status bar and the navigation bar
    };
    // The two bars take 64 points together, so upright 480 - 64 leaves 416, and sideways 320 - 64
    // leaves 256. The unanimated case is there because that push runs to its end within the call
    // and has to place the view before the callback too.
    for (const Case& c : {Case{"upright", {0, 0, 320, 480}, true, {320, 416}},
                          Case{"sideways", {0, 0, 480, 320}, true, {480, 256}},
                          Case{"sideways, not animated", {0, 0, 480, 320}, false, {480, 256}}}) {
        SCOPED_TRACE(c.name);
        // Resized while no root is set, so the new stack is laid out for this size from the start.
        window->setFrame(c.window);
        auto nav = NavigationController::initWithRootViewController(make("A"));
        show(nav);
        auto pushed = std::make_shared<Measuring>();
        nav->pushViewController(pushed, c.animated);
        // The first check reads the size seen during the callback and the second the size after
        // the transition; together they show that nothing is resized in between for good.
        EXPECT_EQ(pushed->sizeOnAppearing, c.shown);
        advance(kNavigationTransitionDuration);
        EXPECT_EQ(pushed->view()->bounds().size, c.shown);
        window->setRootViewController(nullptr);
    }
}

TEST_F(ViewControllerTests, ARootThatPushesWhenItLoadsLeavesOnlyThePushedScreenShown) {
    // A list that opens its saved screen as soon as its view has loaded.
    struct Restoring : Screen_ {
        using Screen_::Screen_;
        // Must be set before the view loads, because viewDidLoad() pushes it.
        std::shared_ptr<ViewController> saved;
        void viewDidLoad() override {
            Screen_::viewDidLoad();
            // Runs while the container is still installing its root, so the container is
            // re-entered in the middle of its own work. The root must already know its navigation
            // controller by then.
            navigationController()->pushViewController(saved, false);
        }
    };
    struct Case {
        const char* name;
        bool replacesAShownStack;  // else the root loads with the navigation controller's view
        std::vector<std::string> callbacks;
    };
    // R loads but gets no appearance call, because S covers it before it could show. In the second
    // case it is A that disappears, since A was what the user saw until the stack was replaced.
    for (const Case& c : {Case{"root loaded with the container", false, {"R load", "S load", "S will appear", "S did appear"}},
                          Case{"stack replaced while shown", true,
                               {"R load", "S load", "A will disappear", "S will appear", "A did disappear", "S did appear"}}}) {
        SCOPED_TRACE(c.name);
        log.clear();
        auto root = std::make_shared<Restoring>("R", &log);
        auto pushed = make("S");
        root->saved = pushed;
        auto a = make("A");
        auto nav = std::make_shared<NavigationController>();
        // Either the restoring root is in place from the start and loads during show(), or A is
        // shown first and the root arrives through setViewControllers().
        nav->setRootViewController(c.replacesAShownStack ? std::static_pointer_cast<ViewController>(a) : root);
        show(nav);
        if (c.replacesAShownStack) {
            // Drops A's own load and appearance, so that the comparison covers the replacement
            // alone.
            log.clear();
            nav->setViewControllers({root}, false);
        }
        EXPECT_EQ(log, c.callbacks);
        // The given stack held just the root; the pushed screen must survive on top of it and not
        // be overwritten when the replacement finishes.
        EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<ViewController>>{root, pushed}));
        // The root's view is not left in the container under the pushed screen's.
        std::vector<View*> shown;
        for (const auto& v : nav->view()->subviews()) shown.push_back(v.get());
        EXPECT_EQ(std::count(shown.begin(), shown.end(), pushed->view().get()), 1);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), root->view().get()), 0);
        // A was not shown in the first case, so asking for its view here loads it and adds to the
        // log. The log has been compared by then.
        EXPECT_EQ(std::count(shown.begin(), shown.end(), a->view().get()), 0);
        EXPECT_TRUE(pushed->isAppeared());
        EXPECT_FALSE(root->isAppeared());
        // Back to the root: now it shows.
        nav->popViewControllerAnimated(false);
        EXPECT_TRUE(root->isAppeared());
        EXPECT_EQ(root->view()->superview(), nav->view().get());
        window->setRootViewController(nullptr);
    }
}

TEST_F(ViewControllerTests, TabsSwitchAppearanceAndOverflowIntoMore) {
    std::vector<std::shared_ptr<ViewController>> tabs;
    for (const char* n : {"T1", "T2", "T3", "T4", "T5", "T6"}) tabs.push_back(make(n));
    auto tabBar = std::make_shared<TabBarController>();
    tabBar->setViewControllers(tabs);
    show(tabBar);
    EXPECT_EQ(tabBar->selectedIndex(), 0u);
    // Four tabs and More on the phone.
    ASSERT_EQ(tabBar->tabBar()->items().size(), 5u);
    EXPECT_EQ(tabBar->tabBar()->items()[4]->title(), "More");
    log.clear();
    EXPECT_TRUE(tabBar->simulateTapOnTab(1));
    // T2 loads when it is first selected, and only after T1 was told it will disappear. In a
    // navigation push the load comes first.
    EXPECT_EQ(log, (std::vector<std::string>{"T1 will disappear", "T2 load", "T2 will appear", "T1 did disappear",
                                             "T2 did appear"}));
    EXPECT_TRUE(tabBar->simulateTapOnTab(4));
    EXPECT_EQ(tabBar->selectedViewController(), tabBar->moreNavigationController().get());
    // The More list is none of the six controllers, so while the list itself shows there is no
    // index to report.
    EXPECT_EQ(tabBar->selectedIndex(), TabBarController::kNotFound);
    // The index counts the controllers, not the items on the bar: 5 is T6, which has no item of
    // its own and is reached through More.
    tabBar->setSelectedIndex(5);
    // A tab of the More list shows inside the list's navigation, above the list.
    EXPECT_EQ(tabBar->selectedViewController(), tabBar->moreNavigationController().get());
    EXPECT_EQ(tabBar->selectedIndex(), 5u);
    EXPECT_EQ(tabBar->moreNavigationController()->topViewController(), tabs[5].get());
    EXPECT_EQ(tabBar->tabBar()->selectedItem(), tabBar->moreNavigationController()->tabBarItem());
    // Controllers in the More list keep their own index but share the More item on the bar: T6 is
    // 5, while T4, at 3, sits on the bar itself.
    EXPECT_EQ(tabBar->indexOfViewControllerContaining(tabs[5].get()), 5u);
    EXPECT_EQ(tabBar->tabBarItemShowingViewController(tabs[5].get()), tabBar->moreNavigationController()->tabBarItem());
    EXPECT_EQ(tabBar->indexOfViewControllerContaining(tabs[3].get()), 3u);
    // A delegate can refuse a tab.
    struct Refuser : TabBarControllerDelegate {
        bool tabBarControllerShouldSelectViewController(TabBarController&, ViewController&) override { return false; }
    };
    auto refuser = std::make_shared<Refuser>();
    tabBar->setDelegate(refuser);
    // A refused tap reports false and leaves the selection where it was, at T6.
    EXPECT_FALSE(tabBar->simulateTapOnTab(0));
    EXPECT_EQ(tabBar->selectedIndex(), 5u);
}

// A navigation controller of the More list lends its screens to the list's navigation, whose bar
// then has the back button to the list; back on the list, its first screen returns to it. The
// More tab tapped again goes back to the list; the tab bar knows what the list holds.
TEST_F(ViewControllerTests, TabsOfTheMoreListShowInsideItsNavigation) {
    std::vector<std::shared_ptr<ViewController>> tabs;
    for (const char* n : {"T1", "T2", "T3", "T4"}) tabs.push_back(make(n));
    auto radio = make("Radio"), mail = make("Mail");
    auto radioNavigation = NavigationController::initWithRootViewController(radio);
    // The fifth and sixth controllers, at indices 4 and 5, have no place beside the More tab and
    // go into its list.
    tabs.push_back(radioNavigation);
    tabs.push_back(mail);
    auto tabBar = std::make_shared<TabBarController>();
    tabBar->setViewControllers(tabs);
    show(tabBar);
    ASSERT_EQ(tabBar->tabBar()->moreListItems().size(), 2u);
    // The navigation controller was given no title here; its entry shows that of its first screen.
    EXPECT_EQ(tabBar->tabBar()->moreListItems()[0]->title(), "Radio");
    EXPECT_EQ(tabBar->tabBar()->moreListItems()[1]->title(), "Mail");

    auto more = tabBar->moreNavigationController();
    ASSERT_TRUE(tabBar->simulateTapOnTab(4));
    auto list = more->viewControllers().front();
    // The list's view is itself the table. The cast and its check come before the simulated taps,
    // which go through this pointer.
    auto* table = dynamic_cast<TableView*>(list->view().get());
    ASSERT_TRUE(table);
    log.clear();
    ASSERT_TRUE(table->simulateTapOnRow({0, 0}));
    advance(kNavigationTransitionDuration);
    // The radio screen itself moves into the More stack, not its navigation controller, which
    // stays empty meanwhile. Pushing the controller would nest one navigation inside another.
    EXPECT_EQ(more->viewControllers(), (std::vector<std::shared_ptr<ViewController>>{list, radio}));
    EXPECT_TRUE(radioNavigation->viewControllers().empty());
    EXPECT_EQ(radio->navigationController(), more.get());
    EXPECT_TRUE(more->navigationBar()->showsBackButton());
    EXPECT_EQ(more->navigationBar()->backButtonTitle(), "More");
    EXPECT_TRUE(radio->isAppeared());
    // Although its screen is on loan, the radio's navigation controller still counts as the
    // selected one, at index 4.
    EXPECT_EQ(tabBar->selectedIndex(), 4u);

    // Another tab and back: the More tab still shows the radio; tapped again, the list.
    tabBar->simulateTapOnTab(0);
    EXPECT_FALSE(radio->isAppeared());
    // Coming from another tab, this tap merely selects More again and keeps its stack. The next
    // tap finds More already selected and pops to the list, animated, hence the advance.
    tabBar->simulateTapOnTab(4);
    EXPECT_TRUE(radio->isAppeared());
    tabBar->simulateTapOnTab(4);
    advance(kNavigationTransitionDuration);
    EXPECT_EQ(more->viewControllers(), (std::vector<std::shared_ptr<ViewController>>{list}));
    // The loan ends with the pop: the screen is back in its own stack and answers to its own
    // navigation controller again.
    EXPECT_EQ(radioNavigation->viewControllers(), (std::vector<std::shared_ptr<ViewController>>{radio}));
    EXPECT_EQ(radio->navigationController(), radioNavigation.get());
    EXPECT_EQ(tabBar->selectedIndex(), TabBarController::kNotFound);

    // A screen without navigation is pushed as it is, and the back button returns to the list.
    ASSERT_TRUE(table->simulateTapOnRow({0, 1}));
    advance(kNavigationTransitionDuration);
    EXPECT_EQ(more->topViewController(), mail.get());
    // Mail is the sixth controller, so the index is 5 while it is on top, and none once the back
    // button returns to the list.
    EXPECT_EQ(tabBar->selectedIndex(), 5u);
    ASSERT_TRUE(more->navigationBar()->simulateBackTap());
    advance(kNavigationTransitionDuration);
    EXPECT_EQ(more->topViewController(), list.get());
    EXPECT_EQ(tabBar->selectedIndex(), TabBarController::kNotFound);
    window->setRootViewController(nullptr);
}

TEST_F(ViewControllerTests, ModalPresentationCoversThePresenterUntilDismissed) {
    auto a = make("A"), m = make("M");
    auto nav = NavigationController::initWithRootViewController(a);
    show(nav);
    log.clear();
    bool presented = false;
    // The link between the two screens is set at once, while the completion block waits for the
    // end of the transition.
    a->presentViewController(m, true, [&] { presented = true; });
    EXPECT_EQ(a->presentedViewController(), m.get());
    EXPECT_EQ(m->presentingViewController(), a.get());
    // Asked of the navigation controller although A did the presenting: the visible screen is
    // looked up through what its top screen presents.
    EXPECT_EQ(nav->visibleViewController(), m.get());
    EXPECT_FALSE(presented);
    advance(kModalTransitionDuration);
    EXPECT_TRUE(presented);
    EXPECT_EQ(log, (std::vector<std::string>{"M load", "A will disappear", "M will appear", "A did disappear", "M did appear"}));
    // The whole container leaves the window, not just A's view inside it.
    EXPECT_EQ(nav->view()->window(), nullptr);  // covered: out of the window
    log.clear();
    m->dismissViewControllerAnimated(false);
    // Without animation all four callbacks have run when the call returns, in the same order as
    // for an animated change.
    EXPECT_EQ(log, (std::vector<std::string>{"M will disappear", "A will appear", "M did disappear", "A did appear"}));
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(nav->view()->window(), window.get());
}

TEST_F(ViewControllerTests, RotationFollowsTheSystemVersionsRules) {
    struct Policy : ViewController {
        InterfaceOrientationMask mask = kInterfaceOrientationMaskPortrait;
        // Used by the older per-orientation question alone, so it has no effect until the system
        // version is changed below.
        bool legacy = false;
        InterfaceOrientationMask supportedInterfaceOrientations() const override { return mask; }
        bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation o) const override {
            return legacy || o == InterfaceOrientation::Portrait;
        }
    };
    auto screen = std::make_shared<Policy>();
    show(screen);
    // The mask allows nothing but portrait here, so the turn is refused; the same request succeeds
    // once the mask is widened.
    EXPECT_FALSE(Application::sharedApplication()->rotateTo(InterfaceOrientation::LandscapeLeft));
    screen->mask = kInterfaceOrientationMaskAll;
    EXPECT_TRUE(Application::sharedApplication()->rotateTo(InterfaceOrientation::LandscapeLeft));
    EXPECT_EQ(window->bounds().size, (cg::Size{480, 320}));
    EXPECT_EQ(screen->interfaceOrientation(), InterfaceOrientation::LandscapeLeft);
    // System 5 asks the per-orientation question instead of the mask.
    Device::currentDevice()->setSystemVersion("5.1");
    // The mask still allows all orientations, so this refusal can come just from the
    // per-orientation answer.
    EXPECT_FALSE(Application::sharedApplication()->rotateTo(InterfaceOrientation::LandscapeRight));
    screen->legacy = true;
    EXPECT_TRUE(Application::sharedApplication()->rotateTo(InterfaceOrientation::LandscapeRight));
}

TEST_F(ViewControllerTests, TheScreenPresentedInFrontDecidesTheOrientation) {
    struct Policy : ViewController {
        InterfaceOrientationMask mask = kInterfaceOrientationMaskPortrait;
        InterfaceOrientation preferred = InterfaceOrientation::Portrait;
        // Stays true in these cases, so what separates them is the mask, the preferred orientation
        // and how the device was held.
        bool autorotates = true;
        InterfaceOrientationMask supportedInterfaceOrientations() const override { return mask; }
        InterfaceOrientation preferredInterfaceOrientationForPresentation() const override { return preferred; }
        bool shouldAutorotate() const override { return autorotates; }
    };
    struct Case {
        const char* name;
        InterfaceOrientationMask mask;  // of the presented screen
        InterfaceOrientation preferred;
        bool heldSidewaysBefore;  // the device turned to landscape before the screen opened
        InterfaceOrientation shownIn;
        InterfaceOrientation turnedTo;
        bool follows;  // whether the screen turns with the device then
    };
    // The landscape-only screen opens in its preferred orientation although the device is upright,
    // and its mask then refuses portrait. The last screen prefers portrait but opens in
    // LandscapeLeft: the device is already held that way and the mask allows it.
    const Case cases[] = {
        {"a screen that turns", kInterfaceOrientationMaskAllButUpsideDown, InterfaceOrientation::Portrait, false,
         InterfaceOrientation::Portrait, InterfaceOrientation::LandscapeRight, true},
        {"a landscape-only screen", kInterfaceOrientationMaskLandscape, InterfaceOrientation::LandscapeLeft, false,
         InterfaceOrientation::LandscapeLeft, InterfaceOrientation::Portrait, false},
        {"a screen that turns, opened with the device held sideways", kInterfaceOrientationMaskAllButUpsideDown,
         InterfaceOrientation::Portrait, true, InterfaceOrientation::LandscapeLeft, InterfaceOrientation::Portrait, true},
    };
    auto app = Application::sharedApplication();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A portrait-only tab bar; the screen is presented by the list inside one of its tabs.
        auto list = make("List");
        struct PortraitTabs : TabBarController {
            InterfaceOrientationMask supportedInterfaceOrientations() const override { return kInterfaceOrientationMaskPortrait; }
            bool shouldAutorotate() const override { return false; }
        };
        auto root = std::make_shared<PortraitTabs>();
        // The presenter sits two containers deep, so the window must look past the root's
        // portrait-only answer to the screen in front.
        root->setViewControllers({NavigationController::initWithRootViewController(list)});
        show(root);
        if (c.heldSidewaysBefore) {
            // The tabs refuse the turn, but the way the device is held is remembered; the last
            // case relies on that when its screen opens.
            EXPECT_FALSE(app->rotateTo(InterfaceOrientation::LandscapeLeft));
        }
        EXPECT_EQ(window->orientation(), InterfaceOrientation::Portrait);

        auto presented = std::make_shared<Policy>();
        presented->mask = c.mask;
        presented->preferred = c.preferred;
        list->presentViewController(presented, false);
        EXPECT_EQ(window->orientation(), c.shownIn);
        EXPECT_EQ(window->bounds().size, isPortrait(c.shownIn) ? (cg::Size{320, 480}) : (cg::Size{480, 320}));
        // A refused turn leaves the window in the orientation the screen was shown in.
        EXPECT_EQ(app->rotateTo(c.turnedTo), c.follows);
        EXPECT_EQ(window->orientation(), c.follows ? c.turnedTo : c.shownIn);

        // Back to the tabs, which turn the interface back to portrait.
        list->dismissViewControllerAnimated(false);
        EXPECT_EQ(window->orientation(), InterfaceOrientation::Portrait);
        EXPECT_EQ(window->bounds().size, (cg::Size{320, 480}));
        // With the presented screen gone the tabs decide again and refuse the turn.
        EXPECT_FALSE(app->rotateTo(InterfaceOrientation::LandscapeLeft));
        // The refused turn above still counts as how the device is held. Turning it back keeps a
        // later case from opening its screen as if held sideways.
        app->rotateTo(InterfaceOrientation::Portrait);
        window->setRootViewController(nullptr);
    }
}

TEST_F(ViewControllerTests, SplitViewHidesTheMasterInPortraitAndShowsItInItsPopover) {
    Device::currentDevice()->setUserInterfaceIdiom(UserInterfaceIdiom::Pad);
    struct Delegate : SplitViewControllerDelegate {
        std::vector<std::string> calls;
        std::shared_ptr<BarButtonItem> item;
        void splitViewControllerWillHideViewController(SplitViewController&, ViewController& master, BarButtonItem& i,
                                                       PopoverController&) override {
            calls.push_back("hide " + master.title());
            // The item arrives as a reference, so the test takes shared ownership to press it
            // after the callback. shared_from_this() returns a base type, hence the cast.
            item = std::static_pointer_cast<BarButtonItem>(i.shared_from_this());
        }
        void splitViewControllerWillShowViewController(SplitViewController&, ViewController& master, BarButtonItem&) override {
            calls.push_back("show " + master.title());
        }
    };
    auto delegate = std::make_shared<Delegate>();
    auto split = std::make_shared<SplitViewController>();
    auto master = make("Master"), detail = make("Detail");
    // Set before show(), because the master is hidden during that first layout and the delegate
    // would otherwise miss the call.
    split->setDelegate(delegate);
    split->setViewControllers({master, detail});
    window->setFrame(cg::Rect(0, 0, 768, 1024));
    show(split);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"hide Master"}));
    EXPECT_TRUE(split->isMasterHidden());
    ASSERT_TRUE(delegate->item);
    // Pressing the item opens the popover with the master in it. It is closed again before the
    // turn, so the turn starts with the master out of sight.
    delegate->item->press();
    EXPECT_TRUE(split->masterPopoverController()->isPopoverVisible());
    EXPECT_TRUE(split->masterPopoverController()->simulateTapOutside());
    EXPECT_TRUE(Application::sharedApplication()->rotateTo(InterfaceOrientation::LandscapeLeft));
    EXPECT_EQ(delegate->calls.back(), "show Master");
    EXPECT_FALSE(split->isMasterHidden());
    // Sideways the panes stand next to each other and the detail starts after the 321 points on
    // the master's side.
    EXPECT_EQ(detail->view()->frame().x(), 321);
}

TEST_F(ViewControllerTests, ATabOrPaneThatComesInHasItsPlaceWhenItIsToldItWillAppear) {
    {
        SCOPED_TRACE("a tab selected sideways");
        window->setFrame(cg::Rect(0, 0, 480, 320));
        auto tabBar = std::make_shared<TabBarController>();
        auto second = std::make_shared<Measuring>();
        tabBar->setViewControllers({make("A"), second});
        show(tabBar);
        tabBar->setSelectedIndex(1);
        // 320 - 20 - 49 leaves a height of 251 at the full width of 480.
        EXPECT_EQ(second->sizeOnAppearing, cg::Size(480, 320 - 20 - 49));  // under the status bar, above the tab bar
        EXPECT_EQ(second->view()->bounds().size, second->sizeOnAppearing);
        window->setRootViewController(nullptr);
    }
    {
        SCOPED_TRACE("a detail pane replaced on the tablet held sideways");
        Device::currentDevice()->setUserInterfaceIdiom(UserInterfaceIdiom::Pad);
        window->setFrame(cg::Rect(0, 0, 1024, 768));
        EXPECT_TRUE(Application::sharedApplication()->rotateTo(InterfaceOrientation::LandscapeLeft));
        auto split = std::make_shared<SplitViewController>();
        auto master = make("Master");
        split->setViewControllers({master, make("Detail")});
        show(split);
        // The expected width assumes that both panes are in place, so a hidden master ends the
        // test here.
        ASSERT_FALSE(split->isMasterHidden());
        auto detail = std::make_shared<Measuring>();
        // The master is passed again unchanged and just the detail is new. It gets 1024 - 321 =
        // 703 by 768 - 20 = 748.
        split->setViewControllers({master, detail});
        EXPECT_EQ(detail->sizeOnAppearing, cg::Size(1024 - 321, 768 - 20));
        EXPECT_EQ(detail->view()->bounds().size, detail->sizeOnAppearing);
    }
}

TEST_F(ViewControllerTests, PopoverDismissedByATapOutsideAsksAndTellsItsDelegate) {
    struct Delegate : PopoverControllerDelegate {
        bool allow = false;
        int dismissed = 0;
        bool popoverControllerShouldDismissPopover(PopoverController&) override { return allow; }
        void popoverControllerDidDismissPopover(PopoverController&) override { ++dismissed; }
    };
    show(make("Root"));
    auto content = make("Content");
    auto popover = PopoverController::initWithContentViewController(content);
    auto delegate = std::make_shared<Delegate>();
    popover->setDelegate(delegate);
    popover->presentPopoverFromBarButtonItem(BarButtonItem::initWithTitle("Results", BarButtonItemStyle::Bordered), 
                                             kPopoverArrowDirectionAny, true);
    EXPECT_TRUE(content->isAppeared());
    // The delegate is asked and says no, so the popover stays. The second tap, with allow set,
    // closes it and is the one that counts as a dismissal.
    EXPECT_FALSE(popover->simulateTapOutside());
    delegate->allow = true;
    EXPECT_TRUE(popover->simulateTapOutside());
    EXPECT_EQ(delegate->dismissed, 1);
    EXPECT_FALSE(content->isAppeared());
    // The same popover can be presented again after a dismissal, this time from a rectangle in the
    // window.
    popover->presentPopoverFromRect(cg::Rect(10, 10, 1, 1), window.get(), kPopoverArrowDirectionUp, false);
    popover->dismissPopoverAnimated(false);  // in code: the delegate hears nothing
    EXPECT_EQ(delegate->dismissed, 1);
}

// A popover that shows when the tablet turns stays: its bubble is placed again at its anchor with
// the room the window has then, and its content hears the turn once, as the screens do.
TEST_F(ViewControllerTests, APopoverShownAtATurnIsPlacedAgainAndItsContentTurnsWithTheScreens) {
    Device::currentDevice()->setUserInterfaceIdiom(UserInterfaceIdiom::Pad);
    window->setFrame(cg::Rect(0, 0, 768, 1024));
    auto root = make("Root");
    show(root);
    auto app = Application::sharedApplication();
    // A null target view means window coordinates, so the results can be compared with the
    // window's size whatever the bubble's views are nested in.
    auto inWindow = [](const std::shared_ptr<ViewController>& c) { return c->view()->convertRectToView(c->view()->bounds(), nullptr); };
    auto rotations = [&](const std::string& name) { return std::count(log.begin(), log.end(), name + " rotated"); };

    // From a bar's button: below the bar, as tall as the window lets it be.
    auto content = make("Content");
    auto popover = PopoverController::initWithContentViewController(content);
    popover->presentPopoverFromBarButtonItem(BarButtonItem::initWithTitle("Results", BarButtonItemStyle::Bordered),
                                             kPopoverArrowDirectionAny, false);
    // The content starts at 64 and stops 10 short of the bottom: 1024 - 74 = 950 high. Sideways
    // that is 694, and x moves by 128, half of the 256 points the window gains in width.
    EXPECT_EQ(inWindow(content), cg::Rect(224.5f, 64, 320, 1024 - 64 - 10));
    EXPECT_TRUE(app->rotateTo(InterfaceOrientation::LandscapeLeft));
    EXPECT_EQ(inWindow(content), cg::Rect(352.5f, 64, 320, 768 - 64 - 10));
    // One turn gives one entry each, for the popover's content and for the root. A count of 2
    // would mean that the turn reached the content by two ways.
    EXPECT_EQ(rotations("Content"), 1);
    EXPECT_EQ(rotations("Root"), 1);
    EXPECT_TRUE(app->rotateTo(InterfaceOrientation::Portrait));
    EXPECT_EQ(inWindow(content), cg::Rect(224.5f, 64, 320, 1024 - 64 - 10));
    EXPECT_EQ(rotations("Content"), 2);
    popover->dismissPopoverAnimated(false);

    // From a rectangle of a view: it follows the view, which the turn moves.
    auto corner = std::make_shared<View>(cg::Rect(700, 500, 40, 40));
    // Flexible left and top margins keep the distance to the right and bottom edges, so the turn
    // moves the view instead of stretching it.
    corner->setAutoresizingMask(kAutoresizingFlexibleLeftMargin | kAutoresizingFlexibleTopMargin);
    root->view()->addSubview(corner);
    popover->setPopoverContentSize(cg::Size{200, 300});
    popover->presentPopoverFromRect(corner->bounds(), corner.get(), kPopoverArrowDirectionAny, false);
    // The view's bottom edge is at 540 in the root view, which starts 20 down, so the content
    // begins at 560. It is pushed against the right edge, because 200 points centred on the view
    // would run past it.
    EXPECT_EQ(inWindow(content), cg::Rect(768 - 200, 20 + 540, 200, 300));
    EXPECT_TRUE(app->rotateTo(InterfaceOrientation::LandscapeLeft));
    // The window is 256 lower after the turn and the view moves up by as much, taking the content
    // to 304.
    EXPECT_EQ(inWindow(content), cg::Rect(1024 - 200, 20 + 540 - 256, 200, 300));
    // A view gone from the window leaves the bubble where it was.
    corner->removeFromSuperview();
    EXPECT_TRUE(app->rotateTo(InterfaceOrientation::Portrait));
    // With the anchor gone the height of 304 is kept and the bubble does not return to 560. Its x
    // is still brought back to 568, inside the narrower window.
    EXPECT_EQ(inWindow(content), cg::Rect(768 - 200, 20 + 540 - 256, 200, 300));
}

// The split view's master, shown in its popover when the tablet turns sideways, goes back to its
// pane: it hears the turn once.
TEST_F(ViewControllerTests, TheMasterShownInItsPopoverHearsATurnOnce) {
    Device::currentDevice()->setUserInterfaceIdiom(UserInterfaceIdiom::Pad);
    window->setFrame(cg::Rect(0, 0, 768, 1024));
    auto split = std::make_shared<SplitViewController>();
    auto master = make("Master");
    split->setViewControllers({master, make("Detail")});
    show(split);
    split->masterBarButtonItem()->press();
    ASSERT_TRUE(split->masterPopoverController()->isPopoverVisible());
    EXPECT_TRUE(Application::sharedApplication()->rotateTo(InterfaceOrientation::LandscapeLeft));
    EXPECT_FALSE(split->masterPopoverController()->isPopoverVisible());
    // At the turn the master is both a child of the split view and the content of the popover, and
    // must not be told once for each role.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Master rotated"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Detail rotated"), 1);
    // Closing the popover is not enough: the view has to be back in the split view's own hierarchy
    // to show in its pane.
    EXPECT_EQ(master->view()->superview(), split->view().get());
}

// An edit menu closes when the interface turns, whether its view is in sight at the turn or not:
// it neither stays over where its view stood nor comes back with the view. A turn the screen
// refuses leaves it open.
TEST_F(ViewControllerTests, AnEditMenuClosesWhenTheInterfaceTurns) {
    struct Turning : ViewController {
        bool turns = false;
        InterfaceOrientationMask supportedInterfaceOrientations() const override {
            return turns ? kInterfaceOrientationMaskAll : kInterfaceOrientationMaskPortrait;
        }
    };
    auto root = std::make_shared<Turning>();
    show(root);
    auto target = std::make_shared<View>(cg::Rect(20, 400, 280, 44));
    root->view()->addSubview(target);
    auto app = Application::sharedApplication();
    auto menu = MenuController::sharedMenuController();
    auto showMenu = [&] {
        // The ASSERT leaves just this lambda when it fails, so the test itself goes on.
        menu->showMenu({{"Copy", [] {}}}, target->bounds(), *target);
        ASSERT_TRUE(menu->isMenuVisible());
    };
    // Counted before the first menu opens, so a later count that differs reveals a menu view left
    // behind in the window.
    const std::size_t screensOnly = window->subviews().size();

    showMenu();
    EXPECT_FALSE(app->rotateTo(InterfaceOrientation::LandscapeLeft));
    // The refused turn must keep the menu's items as well as the menu.
    EXPECT_EQ(menu->itemTitles(), std::vector<std::string>{"Copy"});

    root->turns = true;
    EXPECT_TRUE(app->rotateTo(InterfaceOrientation::LandscapeLeft));
    EXPECT_FALSE(menu->isMenuVisible());
    EXPECT_EQ(window->subviews().size(), screensOnly);
    EXPECT_TRUE(app->rotateTo(InterfaceOrientation::Portrait));
    EXPECT_FALSE(menu->isMenuVisible());

    // Its view out of the window at the turn, and back after it.
    showMenu();
    // Taking the view out hides its menu, but the menu might still wait for the view to return.
    // The turn happens in between, so putting the view back must not bring the menu up again.
    target->removeFromSuperview();
    EXPECT_FALSE(menu->isMenuVisible());
    EXPECT_TRUE(app->rotateTo(InterfaceOrientation::LandscapeLeft));
    root->view()->addSubview(target);
    EXPECT_FALSE(menu->isMenuVisible());
    EXPECT_EQ(window->subviews().size(), screensOnly);
}

TEST_F(ViewControllerTests, ViewsComeFromTheNibNamedAfterTheClass) {
    Nib::registerBuilder("KP&L", "NibbedScreen", [](const std::shared_ptr<ns::Object>& owner, const ns::Value&) {
        auto root = std::make_shared<View>(cg::Rect(0, 0, 320, 460));
        // The builder hands its view to the owner under the key "view"; returning it in the list
        // below does not by itself make it the screen's view.
        std::static_pointer_cast<Responder>(owner)->setValueForKey(root, "view");
        return std::vector<std::shared_ptr<ns::Object>>{root};
    });
    struct Nibbed : ViewController {
        // This is the name the builder was registered under; the C++ name of the struct plays no
        // part in the lookup.
        NS_CLASS_NAME(NibbedScreen)
        Nibbed() : ViewController("", "KP&L") {}
    };
    auto screen = std::make_shared<Nibbed>();
    // 460 is the height set in the builder, so it shows whose view the screen got. The plain
    // controller below has no builder and must still come up with a view.
    EXPECT_EQ(screen->view()->frame().height(), 460);
    auto plain = std::make_shared<ViewController>();
    EXPECT_TRUE(plain->view());
    // The registrations are shared by the whole program, so they are removed here before other
    // tests run.
    Nib::unregisterAll();
}

}  // namespace
}  // namespace view_controller_tests
