/*
 * Checks the app's fixed colours and the navigation bar tint, which is read from the shared
 * parameters. The tint test replaces those parameters, so it resets the shared instances before
 * and after.
 */
#include <gtest/gtest.h>

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/services/KPLParameters.h"
#include "platform/foundation/SharedInstance.h"

namespace ui_color_kpl_additions_tests {
namespace {

TEST(UIColorKPLAdditions, PaletteIsOpaque) {
    struct Case {
        // A pointer to the colour function, so one loop can call them all.
        cg::Color (*color)();
        float red, green, blue;
    };
    const Case cases[] = {
        {&KPLAdditions::darkBackgroundColor, 0.702f, 0.702f, 0.702f},
        {&KPLAdditions::lightBackgroundColor, 0.8f, 0.8f, 0.8f},
        {&KPLAdditions::notificationLightBackgroundColor, 0.86f, 0.8f, 0.8f},
        {&KPLAdditions::notificationDarkBackgroundColor, 0.762f, 0.702f, 0.702f},
        {&KPLAdditions::darkTitleColor, 0.08f, 0.08f, 0.08f},
        {&KPLAdditions::lightTitleColor, 0.2f, 0.2f, 0.2f},
        {&KPLAdditions::darkTitleShadowColor, 0.85f, 0.85f, 0.85f},
        {&KPLAdditions::lightTitleShadowColor, 0.95f, 0.95f, 0.95f},
        {&KPLAdditions::iPadPopoverNavigationBarDefaultColor, 17.0f / 255.0f, 0.1215f, 0.2392f},
    };
    for (const Case& c : cases) {
        // The tolerance absorbs float rounding; the alpha of 1 is compared too, which is what
        // proves a colour opaque.
        EXPECT_TRUE(c.color().isApproximatelyEqual(cg::Color(c.red, c.green, c.blue, 1), 0.0001f)) << c.red;
    }
}

TEST(UIColorKPLAdditions, NavigationBarTintComesFromTheParameters) {
    ns::resetSharedInstances();
    // Green is left out on purpose: a missing component counts as 0, and alpha is 1.
    KPLParameters::setSharedInstance(std::make_shared<KPLParameters>(ns::Value::Dictionary{
        {"KPLNavigationBarTintColor", ns::Value::Dictionary{{"R", 0.5}, {"B", 1}}}}));
    EXPECT_EQ(KPLAdditions::navigationBarTintColor(), cg::Color(0.5f, 0, 1, 1));

    KPLParameters::setSharedInstance(std::make_shared<KPLParameters>(ns::Value::Dictionary{}));
    // With no tint entry at all the result is clear, not opaque black.
    EXPECT_EQ(KPLAdditions::navigationBarTintColor(), cg::Color::clear());
    ns::resetSharedInstances();
}

}  // namespace
}  // namespace ui_color_kpl_additions_tests
