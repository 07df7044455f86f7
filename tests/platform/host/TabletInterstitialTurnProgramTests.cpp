// The interstitial ad over a tablet that turns, end to end: it covers the new screen as it does
// when it shows in that orientation, its "Close" stays in reach and closes it, and until then it
// keeps the front (the bar buttons behind it take no taps). The phone, whose article keeps its
// orientation, stays as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/StringUtilities.h"
#include "platform/services/AdAgioView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"
#include "tests/platform/host/ProgramTestFixture.h"
#include "tests/platform/host/TabletTurns.h"

namespace tablet_interstitial_turn_program_tests {
namespace {

constexpr const char* kRefusal = "\"AdAgio interstitial\" is in front; close it first: tap \"Close\"";

class TabletInterstitialTurnProgramTests : public ProgramTestFixture {
protected:
    // Launches the tablet held that way, as on its first launch, and opens a reader's second
    // article, which brings the interstitial of the foreground period; the screen then.
    std::string openInterstitial(const std::string& orientation) {
        if (session_) {
            // A first launch again: the channel picked and the screens left open are forgotten.
            session_->terminate();
            session_.reset();
            ns::resetSharedInstances();
            for (const auto& entry : std::filesystem::directory_iterator(homeDirectory())) std::filesystem::remove_all(entry.path());
            startServer();
        }
        launch();
        std::vector<std::string> lines;
        if (orientation == "portrait") {
            // Upright, the channels wait behind Contents and the articles behind League.
            lines = {"tap Contents", "row 1 0", "row 0 1", "tap League", "row 1 0"};
        } else {
            lines = {"rotate " + orientation, "row 1 0", "row 0 0", "row 0 1"};
        }
        std::string screen;
        for (const auto& line : lines) screen = run(line);
        return screen;
    }
    // The printout from the interstitial on (it lies over everything).
    static std::string interstitial(const std::string& screen) {
        auto at = screen.find("AdAgio interstitial\n");
        return at == std::string::npos ? "" : screen.substr(at);
    }
    // Where the interstitial showing now and its parts lie in the window ("" when none shows).
    static std::string interstitialLayout() {
        auto* window = ui::Application::sharedApplication()->keyWindow();
        if (!window) return "";
        auto text = [](cg::Rect r) {
            std::ostringstream out;
            out << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
            return out.str();
        };
        std::string layout;
        for (auto* ad : window->descendantsOfType<svc::AdAgioView>()) {
            if (!ad->isInterstitial() || !ad->isVisibleOnScreen()) continue;
            layout += "interstitial " + text(ad->frame()) + " in " + text(window->bounds()) + "\n";
            for (const auto& part : ad->subviews()) {
                auto* button = dynamic_cast<ui::Button*>(part.get());
                if (button && !button->isHidden()) layout += "  " + button->nameShown() + " " + text(button->frame()) + "\n";
            }
        }
        return layout;
    }
    // It shows with "Close" and keeps the front: what lies behind it takes no command.
    void expectInFront(const std::string& screen) {
        EXPECT_TRUE(ns::contains(interstitial(screen), "AdAgio interstitial\n  button \"Close\"\n")) << screen;
        for (const char* behind : {"tap Results", "dismiss", "back"}) {
            const std::string error = refused(behind);
            EXPECT_TRUE(ns::contains(error, kRefusal)) << behind << ": " << error;
        }
        EXPECT_FALSE(ns::contains(session_->screen(), "popover from")) << session_->screen();
    }
};

using tablet_turns::kTurns;
using tablet_turns::Turn;

class InterstitialAtATurn : public TabletInterstitialTurnProgramTests, public testing::WithParamInterface<Turn> {
protected:
    void SetUp() override {
        TabletInterstitialTurnProgramTests::SetUp();
        tablet_ = true;
    }
};

TEST_P(InterstitialAtATurn, CoversTheNewScreenKeepsTheFrontAndCloses) {
    const Turn& turn = GetParam();
    // The interstitial as it shows in each orientation.
    std::string screen = openInterstitial(turn.to);
    const std::string printedThere = interstitial(screen), laidOutThere = interstitialLayout();
    ASSERT_FALSE(printedThere.empty()) << screen;
    screen = openInterstitial(turn.from);
    const std::string printedHere = interstitial(screen), laidOutHere = interstitialLayout();
    ASSERT_FALSE(printedHere.empty()) << screen;
    expectInFront(screen);

    // Turned, it is what it is when it shows in the new orientation; turned back, as it was.
    screen = run(std::string("rotate ") + turn.to);
    EXPECT_EQ(interstitial(screen), printedThere);
    EXPECT_EQ(interstitialLayout(), laidOutThere);
    expectInFront(screen);
    screen = run(std::string("rotate ") + turn.from);
    EXPECT_EQ(interstitial(screen), printedHere);
    EXPECT_EQ(interstitialLayout(), laidOutHere);
    expectInFront(screen);

    // Turned again, its "Close" closes it, and what lay behind it answers.
    run(std::string("rotate ") + turn.to);
    screen = run("tap Close");
    EXPECT_EQ(interstitial(screen), "") << screen;
    EXPECT_EQ(interstitialLayout(), "");
    // Closed, it does not come back at the next turn.
    screen = run(std::string("rotate ") + turn.from);
    EXPECT_EQ(interstitial(screen), "") << screen;
    EXPECT_EQ(interstitialLayout(), "");
    screen = run("tap Results");
    EXPECT_TRUE(ns::contains(screen, "popover from")) << screen;
}

INSTANTIATE_TEST_SUITE_P(Turns, InterstitialAtATurn, testing::ValuesIn(kTurns),
                         [](const testing::TestParamInfo<Turn>& test) { return std::string(test.param.name); });

// The phone's article keeps its orientation: the interstitial stays as it was and closes.
TEST_F(TabletInterstitialTurnProgramTests, OnThePhoneTheInterstitialStaysAsItWas) {
    launch();
    std::string screen = run("row 0 0");
    const std::string printed = interstitial(screen), laidOut = interstitialLayout();
    ASSERT_FALSE(printed.empty()) << screen;
    screen = run("rotate landscape");
    EXPECT_EQ(interstitial(screen), printed);
    EXPECT_EQ(interstitialLayout(), laidOut);
    screen = run("tap Close");
    EXPECT_EQ(interstitial(screen), "") << screen;
}

}  // namespace
}  // namespace tablet_interstitial_turn_program_tests
