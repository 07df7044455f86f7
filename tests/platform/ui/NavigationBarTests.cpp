/*
 * Checks that the tint shared by all navigation bars fills in for a bar without its own, and that
 * resetting the shared instances removes it.
 */
#include "platform/ui/NavigationBar.h"

#include <gtest/gtest.h>

#include "platform/foundation/SharedInstance.h"
#include "testing/TestEnvironment.h"

namespace navigation_bar_tests {
namespace {

class NavigationBarTests : public testing::TestEnvironment {};

TEST_F(NavigationBarTests, TheAppearanceTintStandsInOnlyForBarsWithoutTheirOwn) {
    const auto red = cg::Color::rgba(1, 0, 0, 1);
    const auto blue = cg::Color::rgba(0, 0, 1, 1);
    auto plain = std::make_shared<ui::NavigationBar>();
    auto own = std::make_shared<ui::NavigationBar>();
    own->setTintColor(blue);
    EXPECT_FALSE(plain->tintColor().has_value());

    // The plain bar was made before this call, so the shared tint must be looked up on reading,
    // not copied at construction.
    ui::NavigationBar::setAppearanceTintColor(red);
    EXPECT_EQ(plain->tintColor(), red);
    EXPECT_EQ(own->tintColor(), blue);
    // Clearing a bar's own tint uncovers the shared one.
    own->setTintColor(std::nullopt);
    EXPECT_EQ(own->tintColor(), red);

    // The next test starts without it.
    ns::resetSharedInstances();
    EXPECT_FALSE(ui::NavigationBar::appearanceTintColor().has_value());
    EXPECT_FALSE(plain->tintColor().has_value());
}

}  // namespace
}  // namespace navigation_bar_tests
