/*
 * Builds small screen hierarchies in a test window and checks what the base view controller
 * reports about itself. Containers (a tab bar, a navigation stack, a modal sheet) are stacked
 * around plain screens, and the tests move between them to see when a screen counts as displayed.
 * That same notion of being displayed decides when an analytics event goes out, so one test drives
 * the application through background and foreground and reads back the calls recorded by the
 * shared analytics client. The remaining tests switch the shared device's idiom and compare
 * orientations and the logo, then measure the logo view.
 */
#include <gtest/gtest.h>

#include "Classes/controllers/base/KPLNavigationController.h"
#include "Classes/controllers/base/KPLViewController.h"
#include "Classes/controllers/shell/KPLTabBarController.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/services/CrashReporter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Window.h"
#include "testing/TestEnvironment.h"

namespace kpl_view_controller_tests {
namespace {

// A screen with an event name, so its appearances can be counted in the analytics calls. A plain
// KPLViewController serves as the unnamed neighbour that covers it.
class NamedScreen : public KPLViewController {
public:
    NS_CLASS_NAME(NamedScreen)
    std::optional<std::string> viewWillAppearAnalyticsEventName() override { return std::string("News"); }
};

class KPLViewControllerTests : public testing::TestEnvironment {
protected:
    // The events the analytics client received.
    static std::vector<std::string> events() {
        // The client records several kinds of call; only LogEvent entries are kept, in the order
        // they were made, so whole lists can be compared.
        std::vector<std::string> names;
        for (const auto& call : svc::AnalyticsClient::sharedClient()->calls()) {
            if (call.kind == svc::AnalyticsClient::Call::Kind::LogEvent) names.push_back(call.name);
        }
        return names;
    }
    // GoogleTest builds a new fixture for each test, so no test inherits another's window or root
    // controller.
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(cg::Rect(0, 0, 320, 480));
};

TEST_F(KPLViewControllerTests, IsDisplayedFollowsTabsStacksAndPresentations) {
    auto inTab = std::make_shared<KPLViewController>();
    auto pushed = std::make_shared<KPLViewController>();
    auto otherTab = std::make_shared<KPLViewController>();
    auto navigation = KPLNavigationController::initWithRootViewController(inTab);
    auto tabs = std::make_shared<KPLTabBarController>();
    tabs->setViewControllers({navigation, otherTab});
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    EXPECT_TRUE(inTab->isDisplayed());
    EXPECT_FALSE(otherTab->isDisplayed());  // a tab that is not selected
    // The selected tab does not change here, only the top of its stack, so inTab turns hidden
    // while the tab containing it stays selected.
    navigation->pushViewController(pushed, false);
    EXPECT_FALSE(inTab->isDisplayed());  // not the visible screen of its stack
    EXPECT_TRUE(pushed->isDisplayed());
    pushed->presentViewController(std::make_shared<ui::ViewController>(), false);
    EXPECT_FALSE(pushed->isDisplayed());  // under a modal sheet
    // The sheet has to go before the tab changes; otherwise the next check on pushed would be
    // false because of the sheet and prove nothing about tabs.
    pushed->dismissViewControllerAnimated(false);
    tabs->setSelectedIndex(1);
    EXPECT_FALSE(pushed->isDisplayed());
    EXPECT_TRUE(otherTab->isDisplayed());
    EXPECT_TRUE(std::make_shared<KPLViewController>()->isDisplayed());  // no container at all
}

TEST_F(KPLViewControllerTests, TheAnalyticsEventIsLoggedOncePerForegroundPeriod) {
    auto app = ui::Application::sharedApplication();
    app->launch();
    auto screen = std::make_shared<NamedScreen>();
    auto other = std::make_shared<KPLViewController>();
    auto navigation = KPLNavigationController::initWithRootViewController(screen);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    // Push and pop make the screen appear a second time within one foreground period, yet the list
    // still holds a single "News".
    navigation->pushViewController(other, false);
    navigation->popViewControllerAnimated(false);
    EXPECT_EQ(events(), (std::vector<std::string>{"News"}));
    app->enterBackground();
    app->enterForeground();  // displayed: logged at once
    EXPECT_EQ(events(), (std::vector<std::string>{"News", "News"}));
    // The screen is covered before the trip to the background, so the return logs nothing and the
    // count stays at 2. The pop then makes it appear for the first time in this period, which
    // gives 3.
    navigation->pushViewController(other, false);
    app->enterBackground();
    app->enterForeground();  // hidden: at its next appearance
    EXPECT_EQ(events().size(), 2u);
    navigation->popViewControllerAnimated(false);
    EXPECT_EQ(events().size(), 3u);
    EXPECT_EQ(svc::CrashReporter::sharedReporter()->customValue("last_screen_name"), ns::Value("NamedScreen"));
    // The start date of the background stay is still set after the application has come back to
    // the foreground.
    EXPECT_TRUE(screen->applicationBackgroundStartDate());
}

TEST_F(KPLViewControllerTests, OrientationsAndTheLogoFollowTheIdiom) {
    struct Case {
        ui::UserInterfaceIdiom idiom;
        bool logo;
        ui::InterfaceOrientationMask mask;
        bool landscape;
    };
    // Unspecified is treated like Phone: logo shown, portrait only. Pad alone drops the logo and
    // allows landscape.
    const Case cases[] = {
        {ui::UserInterfaceIdiom::Phone, true, ui::kInterfaceOrientationMaskPortrait, false},
        {ui::UserInterfaceIdiom::Unspecified, true, ui::kInterfaceOrientationMaskPortrait, false},
        {ui::UserInterfaceIdiom::Pad, false, ui::kInterfaceOrientationMaskAll, true},
    };
    for (const auto& c : cases) {
        // The idiom belongs to the shared device, so it is set before the screen and its
        // containers are created for the case.
        ui::Device::currentDevice()->setUserInterfaceIdiom(c.idiom);
        auto screen = std::make_shared<KPLViewController>();
        EXPECT_EQ(screen->showsApplicationLogo(), c.logo);
        EXPECT_EQ(screen->supportedInterfaceOrientations(), c.mask);
        EXPECT_EQ(screen->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft), c.landscape);
        EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));
        EXPECT_EQ(screen->preferredInterfaceOrientationForPresentation(), ui::InterfaceOrientation::Portrait);
        // The tab bar stays in portrait whatever its screens say; the navigation asks its top.
        auto tabs = std::make_shared<KPLTabBarController>();
        auto navigation = KPLNavigationController::initWithRootViewController(screen);
        tabs->setViewControllers({navigation});
        // On Pad the screen allows all orientations, yet the tab bar containing it still answers
        // portrait, while the navigation controller passes on the screen's own mask.
        EXPECT_EQ(tabs->supportedInterfaceOrientations(), ui::kInterfaceOrientationMaskPortrait);
        EXPECT_FALSE(tabs->shouldAutorotate());
        EXPECT_FALSE(tabs->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
        EXPECT_EQ(navigation->supportedInterfaceOrientations(), c.mask);
    }
}

TEST_F(KPLViewControllerTests, TheLogoKeepsItsNaturalSizeUnlessAWidthIsGiven) {
    auto screen = std::make_shared<KPLViewController>();
    // A width of zero or below means no width was asked for: -1 and 0 give the same frame.
    auto natural = screen->newApplicationLogoImageViewWithWidth(-1);
    EXPECT_EQ(screen->newApplicationLogoImageViewWithWidth(0)->frame(), natural->frame());
    EXPECT_EQ(screen->newApplicationLogoImageViewWithWidth(200)->frame().width(), 200);
    // Asking for 200 changes the frame's width only. The height stays natural, and the aspect-fit
    // mode keeps the picture's proportions inside the altered frame.
    EXPECT_EQ(screen->newApplicationLogoImageViewWithWidth(200)->frame().height(), natural->frame().height());
    EXPECT_EQ(natural->contentMode(), ui::ContentMode::ScaleAspectFit);
    // Asking for the view forces it to load, so the title view is checked on a loaded screen
    // without putting it in a window.
    screen->view();
    EXPECT_NE(screen->navigationItem()->titleView(), nullptr);
    EXPECT_EQ(screen->contentSizeForViewInPopover(), (cg::Size{320, 650}));
}

}  // namespace
}  // namespace kpl_view_controller_tests
