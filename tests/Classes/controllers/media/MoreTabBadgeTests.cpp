// The badge of a tab that sits in the phone's More list shows on the More tab: a screen that clears
// its badge as it appears clears the More tab's, where the person sees it.
#include <gtest/gtest.h>

#include "Classes/controllers/media/KPLMagazineViewController.h"
#include "Classes/controllers/media/KPLPhotogalleriesViewController.h"
#include "Classes/controllers/shell/KPLTabBarController.h"
#include "platform/ui/BarItems.h"
#include "tests/Classes/controllers/media/MediaScreensTestSupport.h"

namespace more_tab_badge_tests {
namespace {

using mediatest::FakeURLProtocol;

class MoreTabBadgeTests : public mediatest::MediaScreenTest {};

TEST_F(MoreTabBadgeTests, AScreenInTheMoreListClearsTheMoreTabsBadgeAsItAppears) {
    setParameters({{"KPLPhotogallerySupported", true}});
    FakeURLProtocol::respondWith([](const net::URLRequest&) -> std::optional<FakeURLProtocol::Answer> { return std::nullopt; });
    struct Case {
        const char* name;
        std::shared_ptr<ui::ViewController> screen;
    };
    const Case cases[] = {
        {"magazine", std::make_shared<KPLMagazineViewController>("", "KP&L")},
        {"galleries", std::make_shared<KPLPhotogalleriesViewController>("", "KP&L")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Six tabs: the fifth and sixth are in the More list; the screen's is the sixth.
        std::vector<std::shared_ptr<ui::ViewController>> tabs;
        for (int i = 0; i < 5; ++i) tabs.push_back(std::make_shared<ui::ViewController>());
        tabs.push_back(KPLNavigationController::initWithRootViewController(c.screen));
        auto bar = std::make_shared<KPLTabBarController>();
        bar->setViewControllers(tabs);
        window->setRootViewController(bar);
        window->makeKeyAndVisible();
        runUntilIdle();
        auto more = bar->moreNavigationController()->tabBarItem();
        more->setBadgeValue("2");
        ASSERT_EQ(bar->tabBarItemShowingViewController(c.screen.get()), more);

        bar->setSelectedIndex(5);
        runUntilIdle();
        EXPECT_EQ(more->badgeValue(), std::nullopt);
    }
}

}  // namespace
}  // namespace more_tab_badge_tests
