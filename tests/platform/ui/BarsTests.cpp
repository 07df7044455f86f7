// The status bar's frame and style, and a translucent navigation bar lying over the screen below it.
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "testing/TestEnvironment.h"

namespace bars_tests {
namespace {

using BarsTests = testing::TestEnvironment;

// The frame is given in the coordinates of the portrait screen, whatever the orientation. In
// landscape the strip therefore runs along a side, 20 wide and 480 high, instead of becoming 480
// by 20.
TEST_F(BarsTests, TheStatusBarIsAStripAlongTheTopOfThePortraitScreenAndNothingWhileHidden) {
    auto application = ui::Application::sharedApplication();
    struct Case {
        const char* name;
        ui::InterfaceOrientation orientation;
        bool hidden;
        cg::Rect frame;
    };
    const Case cases[] = {
        {"portrait", ui::InterfaceOrientation::Portrait, false, {0, 0, 320, 20}},
        {"upside down", ui::InterfaceOrientation::PortraitUpsideDown, false, {0, 0, 320, 20}},
        {"landscape: along the side", ui::InterfaceOrientation::LandscapeLeft, false, {0, 0, 20, 480}},
        {"hidden", ui::InterfaceOrientation::Portrait, true, cg::kRectZero},
    };
    // One application object serves all cases, so each sets both orientation and hidden state
    // rather than relying on what the previous one left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        application->setStatusBarOrientation(c.orientation);
        application->setStatusBarHidden(c.hidden);
        EXPECT_EQ(application->statusBarFrame(), c.frame);
    }
    EXPECT_EQ(application->statusBarStyle(), ui::StatusBarStyle::Default);
    application->setStatusBarStyle(ui::StatusBarStyle::BlackTranslucent, true);
    EXPECT_EQ(application->statusBarStyle(), ui::StatusBarStyle::BlackTranslucent);
}

TEST_F(BarsTests, ATranslucentNavigationBarLiesOverTheTopScreen) {
    auto window = std::make_shared<ui::Window>(cg::Rect(0, 0, 320, 480));
    auto screen = std::make_shared<ui::ViewController>();
    auto navigation = ui::NavigationController::initWithRootViewController(screen);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    // Here top is the y at which the screen's view must start: 44, the height of the bar, when it
    // is opaque, and 0 when the view runs underneath. Either the style or the flag is enough to
    // make the bar translucent.
    struct Case {
        const char* name;
        ui::BarStyle style;
        bool translucent;
        cg::Float top;
    };
    const Case cases[] = {
        {"opaque default bar", ui::BarStyle::Default, false, 44},
        {"black translucent style", ui::BarStyle::BlackTranslucent, false, 0},
        {"translucent flag", ui::BarStyle::Black, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        navigation->navigationBar()->setBarStyle(c.style);
        navigation->navigationBar()->setTranslucent(c.translucent);
        // Lays the views out again after the change of bar, so that the frames read below belong
        // to this case.
        navigation->layoutChildViews();
        EXPECT_EQ(screen->view()->frame().origin.y, c.top);
        // The window's 480 less the 20 of the status bar leaves 460. An opaque bar takes 44 more,
        // giving 416; under a translucent one the view keeps all 460.
        EXPECT_EQ(screen->view()->frame().height(), 460 - c.top);
    }
}

}  // namespace
}  // namespace bars_tests
