// The match information screen: which facts become rows, and what the rows show.
#include <gtest/gtest.h>

#include "Classes/controllers/base/KPLNavigationController.h"
#include "Classes/controllers/live/KPLLiveMatchInfosViewController.h"
#include "Classes/services/KPLParameters.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenPrinter.h"
#include "platform/ui/Window.h"
#include "testing/TestEnvironment.h"

namespace kpl_live_match_infos_view_controller_tests {
namespace {

// Fills a live match by hand, passes it to the information screen with setLiveMatch and compares
// the resulting table values as "key=value" strings. The rows are derived in that call and not
// when they are read, so a match has to be complete before it is handed over. The last test also
// puts the screen in a window and reads the printed result, and for that the loop has to be
// drained first.
class KPLLiveMatchInfosViewControllerTests : public testing::TestEnvironment {
protected:
    void SetUp() override {
        KPLParameters::setSharedInstance(
            std::make_shared<KPLParameters>(ns::Value::Dictionary{{"KPLAdvertisingSupported", ns::Value(false)}}));
        ui::Application::sharedApplication()->launch();
    }
    static std::vector<std::string> rows(const KPLLiveMatchInfosViewController& screen) {
        std::vector<std::string> out;
        // Joining caption and text into one string lets a single vector comparison cover content,
        // order and number of rows.
        for (const auto& value : screen.tableValues()) out.push_back(value->key() + "=" + value->value());
        return out;
    }
};

TEST_F(KPLLiveMatchInfosViewControllerTests, OnlyTheFactsTheMatchHasBecomeRowsInTheirOrder) {
    struct Case {
        const char* name;
        std::optional<std::string> referee, stadium, tournament, status;
        std::vector<std::string> rows;
    };
    // Absent and empty texts are separate cases because an optional holding "" still has a value,
    // yet must not produce a row.
    const Case cases[] = {
        {"none", std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}},
        {"empty texts", "", "", "", "", {}},
        // The stadium as the feed names it, not the formatted text.
        {"only a stadium", std::nullopt, "comunale", std::nullopt, std::nullopt, {"Stadium=comunale"}},
        {"all four", "Paolo Venturi", "Comunale Arturo Ferri", "Serie A", "First half",
         {"Referee=Paolo Venturi", "Stadium=Comunale Arturo Ferri", "Tournament=Serie A", "Status=First half"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto match = KPLLiveMatch::initWithCode("1");
        match->setRefereeName(c.referee);
        match->setStadiumName(c.stadium);
        match->setTournamentName(c.tournament);
        match->setStatusDescription(c.status);
        auto screen = std::make_shared<KPLLiveMatchInfosViewController>("", "KP&L");
        screen->setLiveMatch(match);
        EXPECT_EQ(rows(*screen), c.rows);
    }
}

TEST_F(KPLLiveMatchInfosViewControllerTests, TheRowsAreBuiltOnceForAMatchObject) {
    auto match = KPLLiveMatch::initWithCode("1");
    match->setRefereeName(std::string("Paolo Venturi"));
    auto screen = std::make_shared<KPLLiveMatchInfosViewController>("", "KP&L");
    screen->setLiveMatch(match);
    // The rows exist by now. Passing the same object again does not rebuild them, so a match
    // changed in place keeps showing the Referee row alone.
    match->setTournamentName(std::string("Serie A"));
    screen->setLiveMatch(match);
    EXPECT_EQ(rows(*screen), (std::vector<std::string>{"Referee=Paolo Venturi"}));
    // The copy holds the same facts in a different object, and that is enough for a rebuild: the
    // tournament set earlier now appears.
    screen->setLiveMatch(match->copy());
    EXPECT_EQ(rows(*screen), (std::vector<std::string>{"Referee=Paolo Venturi", "Tournament=Serie A"}));
}

TEST_F(KPLLiveMatchInfosViewControllerTests, TheScreenShowsCaptionAndValueIn42PointRows) {
    auto match = KPLLiveMatch::initWithCode("1");
    match->setRefereeName(std::string("Paolo Venturi"));
    // Stadium and tournament stay unset, so Status lands in row 1, right after Referee: row
    // numbers count only the facts that are present.
    match->setStatusDescription(std::string("Second half"));
    auto screen = std::make_shared<KPLLiveMatchInfosViewController>("", "KP&L");
    screen->setLiveMatch(match);
    EXPECT_EQ(screen->title(), "Match Info");
    auto window = std::make_shared<ui::Window>(cg::Rect(0, 0, 320, 480));
    window->setRootViewController(KPLNavigationController::initWithRootViewController(screen));
    window->makeKeyAndVisible();
    runUntilIdle();
    ASSERT_TRUE(screen->tableView());
    EXPECT_EQ(screen->tableView()->rowHeight(), 42);
    const std::string out = ui::ScreenPrinter::print();
    EXPECT_NE(out.find("row 0 0 \"Referee\" \"Paolo Venturi\""), std::string::npos) << out;
    EXPECT_NE(out.find("row 0 1 \"Status\" \"Second half\""), std::string::npos) << out;
}

}  // namespace
}  // namespace kpl_live_match_infos_view_controller_tests
