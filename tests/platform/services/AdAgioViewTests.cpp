// The AdAgio interstitial in a window that turns: shown, it covers the window again with "Close"
// in the new corner; waiting for its ad or closed, a turn leaves it where it is.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/AdAgioView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"
#include "testing/FakeURLProtocol.h"
#include "testing/TestEnvironment.h"

namespace ad_agio_view_tests {
namespace {

using testing::FakeURLProtocol;

class AdAgioViewTests : public testing::TestEnvironment {
protected:
    void SetUp() override {
        FakeURLProtocol::install();
        FakeURLProtocol::respondToPrefix(svc::kAdAgioAdServerAddress,
                                         FakeURLProtocol::Answer::text(R"({"text": "Derby tickets"})", 200, "application/json"));
    }
    // An interstitial waiting out of sight in a window of that size, as its network's event puts it.
    static std::shared_ptr<svc::AdAgioView> interstitialIn(ui::Window& window) {
        auto view = std::make_shared<svc::AdAgioView>(cg::Rect(-2 * window.bounds().height(), 0, window.bounds().width(),
                                                               window.bounds().height()),
                                                      false, true);
        window.addSubview(view);
        return view;
    }
    // The frames of the view and of its buttons that show, each with its title.
    static std::vector<std::pair<std::string, cg::Rect>> layout(const svc::AdAgioView& view) {
        std::vector<std::pair<std::string, cg::Rect>> parts{{"view", view.frame()}};
        for (const auto& part : view.subviews()) {
            auto* button = dynamic_cast<ui::Button*>(part.get());
            if (button && !button->isHidden()) parts.emplace_back(button->nameShown(), button->frame());
        }
        return parts;
    }
};

TEST_F(AdAgioViewTests, AShownInterstitialCoversTheTurnedWindowAsWhenItShowsThere) {
    auto sideways = std::make_shared<ui::Window>(cg::Rect(0, 0, 1024, 768));
    auto fresh = interstitialIn(*sideways);
    auto window = std::make_shared<ui::Window>(cg::Rect(0, 0, 768, 1024));
    auto view = interstitialIn(*window);
    runUntilIdle();
    ASSERT_EQ(fresh->frame(), sideways->bounds());
    const auto upright = layout(*view);
    ASSERT_EQ(upright.size(), 3u);

    ASSERT_TRUE(window->rotateTo(ui::InterfaceOrientation::LandscapeLeft));
    EXPECT_EQ(layout(*view), layout(*fresh));
    EXPECT_EQ(layout(*view).back(), (std::pair<std::string, cg::Rect>{"Close", cg::Rect(964, 0, 60, 30)}));
    ASSERT_TRUE(window->rotateTo(ui::InterfaceOrientation::Portrait));
    EXPECT_EQ(layout(*view), upright);
}

TEST_F(AdAgioViewTests, AnInterstitialWaitingForItsAdOrClosedStaysWhereItIsAtATurn) {
    auto window = std::make_shared<ui::Window>(cg::Rect(0, 0, 768, 1024));
    auto view = interstitialIn(*window);
    const cg::Rect outOfSight = view->frame();
    // Turned before its ad came: still out of sight, then shown over the turned window.
    ASSERT_TRUE(window->rotateTo(ui::InterfaceOrientation::LandscapeLeft));
    EXPECT_EQ(view->frame(), outOfSight);
    runUntilIdle();
    EXPECT_EQ(view->frame(), window->bounds());

    // Closed (its owner has not taken it out of the window): it stays hidden where it was.
    view->tapClose();
    ASSERT_TRUE(view->isHidden());
    ASSERT_TRUE(window->rotateTo(ui::InterfaceOrientation::Portrait));
    EXPECT_TRUE(view->isHidden());
    EXPECT_EQ(view->frame(), cg::Rect(0, 0, 1024, 768));
}

}  // namespace
}  // namespace ad_agio_view_tests
