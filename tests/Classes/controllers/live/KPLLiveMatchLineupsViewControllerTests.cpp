// The line-ups screen's pages, rows and arrows on a decoded match.
#include "Classes/controllers/live/KPLLiveMatchLineupsViewController.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Classes/controllers/base/KPLNavigationController.h"
#include "Classes/operations/KPLLiveMatchUpdateOperation.h"
#include "Classes/services/KPLParameters.h"
#include "Classes/services/KPLTeam.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/Window.h"
#include "testing/SourcePaths.h"
#include "testing/TestEnvironment.h"

namespace kpl_live_match_lineups_view_controller_tests {
namespace {

// Decodes one match from a JSON file, shows it on the line-ups screen and checks the two pages,
// home and away, each with its own table. The row helpers ask the controller for cells and heights
// directly and flatten each row into one string, so a whole section is compared at once. A test
// may change the match between SetUp and show(), which builds a new screen from it. The table
// helpers read the current screen and therefore work only after show().
class KPLLiveMatchLineupsViewControllerTests : public testing::TestEnvironment {
protected:
    void SetUp() override {
        KPLParameters::setSharedInstance(std::make_shared<KPLParameters>(
            ns::Value::Dictionary{{"KPLBaseHost", "Example.NET"}, {"KPLAdvertisingSupported", ns::Value(false)}}));
        ui::Application::sharedApplication()->launch();
        std::ifstream in(::testing::fixturesDir() + "/live/match_lineups_enrichment.json", std::ios::binary);
        ASSERT_TRUE(in);
        auto operation = std::make_shared<KPLLiveMatchUpdateOperation>();
        operation->setData(ns::Data(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        // The operation is started directly, and its result is read straight afterwards, so the
        // decoding has to be finished when start() returns.
        operation->start();
        ASSERT_TRUE(operation->success());
        match = operation->liveMatch();
    }

    // Each call replaces screen and navigation, so a test can change the match and show it again;
    // tables or cells taken earlier belong to the previous screen.
    void show() {
        screen = std::make_shared<KPLLiveMatchLineupsViewController>("", "KP&L");
        screen->setLiveMatch(match);
        navigation = KPLNavigationController::initWithRootViewController(screen);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        runUntilIdle();
    }

    static std::string imageNames(const KPLLiveMatchLineupRowCell::ImageViews& views) {
        std::vector<std::string> names;
        for (const auto& view : views) {
            // Icon views without an image are skipped, so unused ones leave no stray commas, and a
            // row without icons prints as "[]".
            if (view->image()) names.push_back(ui::nameOfImage(view->image().get()));
        }
        return ns::join(names, ",");
    }
    static std::string text(const std::shared_ptr<ui::Label>& label) { return label ? label->text() : "<none>"; }

    // The row as a person reads it: number, name, icons; then, when someone came on for him, that
    // player's number, name, the time and his icons.
    std::string row(const std::shared_ptr<ui::TableView>& table, int section, int index) {
        ui::IndexPath path{section, index};
        // The cell comes from the controller and not from the table, so rows that are scrolled out
        // of view can be read too.
        auto cell = std::dynamic_pointer_cast<KPLLiveMatchLineupRowCell>(screen->tableViewCellForRowAtIndexPath(*table, path));
        if (!cell) return "<no cell>";
        std::string out = text(cell->numberLabel()) + " " + text(cell->titleLabel()) + " [" + imageNames(cell->iconImageViews()) + "]";
        // A substitute cell also passes the cast above, as it is a kind of row cell. The part
        // after the slash is added only for it, so a player who was not replaced prints without a
        // slash.
        if (auto sub = std::dynamic_pointer_cast<KPLLiveMatchLineupSubstituteRowCell>(cell)) {
            out += " / " + text(sub->substituteNumberLabel()) + " " + text(sub->substituteNameLabel()) + " " +
                   text(sub->substitutionTimeLabel()) + " [" + imageNames(sub->substituteIconImageViews()) + "]";
        }
        // A row for which the controller gives no height prints as h0, which matches neither of
        // the expected heights, 35 for a single line and 51 with a substitute.
        out += " h" + std::to_string(static_cast<int>(screen->tableViewHeightForRowAtIndexPath(*table, path).value_or(0)));
        return out;
    }
    std::vector<std::string> rows(const std::shared_ptr<ui::TableView>& table, int section) {
        std::vector<std::string> out;
        for (int i = 0; i < screen->tableViewNumberOfRowsInSection(*table, section); ++i) out.push_back(row(table, section, i));
        return out;
    }
    std::shared_ptr<ui::TableView> homeTable() { return screen->homeLineupView()->tableView(); }
    std::shared_ptr<ui::TableView> awayTable() { return screen->awayLineupView()->tableView(); }

    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(cg::Rect(0, 0, 320, 480));
    std::shared_ptr<KPLLiveMatch> match;
    std::shared_ptr<KPLLiveMatchLineupsViewController> screen;
    std::shared_ptr<KPLNavigationController> navigation;
};

using Rows = std::vector<std::string>;

TEST_F(KPLLiveMatchLineupsViewControllerTests, EachPageListsWhoPlayedWithTheirMarksThenTheBench) {
    show();
    ASSERT_TRUE(screen->homeLineupView() && screen->awayLineupView());
    EXPECT_EQ(screen->title(), "Lineups");

    // Those who came on sit in the rows of those they replaced, with the time; the player without
    // number or position heads the bench.
    EXPECT_EQ(rows(homeTable(), 0), (Rows{
                                         "1 Keeper [] h35",
                                         "2 Booked Then Off [KPLLiveMatchCommentaryEventTypeYellowCard] / 14 On For Two (60′) [] h51",
                                         "9 Scorer [KPLLiveMatchCommentaryEventTypeGoal] h35",
                                         "6 Later Missing [] / 16 On For Nobody Listed (65′) [] h51",
                                     }));
    // Section 1 is the bench. A player who came on is listed in section 0 only: 14 and 16 do not
    // turn up here again.
    EXPECT_EQ(rows(homeTable(), 1), (Rows{" No Position [] h35", "22 Unused Bench [] h35"}));
    // A red card hides the yellow one; the own goal filed under the other club marks its player.
    EXPECT_EQ(rows(awayTable(), 0), (Rows{"4 Sent Off [KPLLiveMatchCommentaryEventTypeRedCard] h35",
                                         "5 Own Goal [KPLLiveMatchCommentaryEventTypeOwnGoal] h35"}));
    EXPECT_EQ(rows(awayTable(), 1), (Rows{"18 Away Bench [] h35"}));
    EXPECT_EQ(screen->numberOfSectionsInTableView(*homeTable()), 2);
    // Sections are 0 and 1, and the home side has rows 0 to 3 in section 0. Section 2 and row 4
    // are each one past the end and must give an empty answer instead of a failure.
    EXPECT_EQ(screen->tableViewNumberOfRowsInSection(*homeTable(), 2), 0);
    EXPECT_FALSE(screen->enrichedPlayerAtIndexPath({0, 4}, *homeTable()));

    auto header = screen->lineupTableHeaderViewForTeam(match->homeTeam().get());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->teamNameLabel()->text(), "Borgo Lerici");
    EXPECT_EQ(screen->lineupTableHeaderViewForTeam(match->awayTeam().get())->teamNameLabel()->text(), "Valmonte");
    // A club that plays on neither side has no line-up to find.
    EXPECT_FALSE(screen->lineupForTeam(KPLTeam::teamNamed("Somebody Else").get()));
}

TEST_F(KPLLiveMatchLineupsViewControllerTests, OnlyTheNotifiedClubsHeaderTakesItsNewIcon) {
    show();
    // Both image views are fetched before the change, so the checks below also show that the
    // existing header is updated in place.
    auto home = screen->lineupTableHeaderViewForTeam(match->homeTeam().get())->iconImageView();
    auto away = screen->lineupTableHeaderViewForTeam(match->awayTeam().get())->iconImageView();
    auto homeBefore = home->image();
    // Two by two pixels at four bytes each make the 16 bytes.
    auto icon = std::make_shared<cg::Image>(2, 2, std::vector<std::uint8_t>(16, 255), 1.0f);
    match->awayTeam()->setIcon(icon);
    // The notification carries the club and not the image, so the icon has to be set on the club
    // before posting.
    ns::NotificationCenter::defaultCenter()->post(kKPLTeamIconUpdatedNotification, match->awayTeam());
    EXPECT_EQ(away->image(), icon);
    EXPECT_EQ(home->image(), homeBefore);
    // Another club's icon changes nothing.
    ns::NotificationCenter::defaultCenter()->post(kKPLTeamIconUpdatedNotification, KPLTeam::teamNamed("Somebody Else"));
    EXPECT_EQ(away->image(), icon);
}

TEST_F(KPLLiveMatchLineupsViewControllerTests, TheSubstituteLineIsLaidOutFromTheNumber) {
    show();
    // Row 1 is the player who was replaced by number 14, so its cell has the second line with
    // number, name and time.
    auto cell = std::dynamic_pointer_cast<KPLLiveMatchLineupSubstituteRowCell>(
        screen->tableViewCellForRowAtIndexPath(*homeTable(), {0, 1}));
    ASSERT_TRUE(cell);
    auto number = cell->substituteNumberLabel()->frame();
    auto name = cell->substituteNameLabel()->frame();
    auto time = cell->substitutionTimeLabel()->frame();
    // Each label starts 4 points after the right edge of the one before: with a number at x 10
    // that is 20 wide, the name starts at 34.
    EXPECT_FLOAT_EQ(name.origin.x, number.origin.x + number.width() + 4);
    EXPECT_FLOAT_EQ(time.origin.x, name.origin.x + name.width() + 4);
    EXPECT_FLOAT_EQ(name.origin.y, number.origin.y);
    // The equations above would also hold for a name squeezed to nothing, so its width is checked
    // separately.
    EXPECT_GT(name.width(), 0);
}

TEST_F(KPLLiveMatchLineupsViewControllerTests, AMissingLineupOrClubLeavesItsPageEmpty) {
    match->setAwayLineup(nullptr);
    show();
    EXPECT_TRUE(rows(awayTable(), 0).empty());
    EXPECT_TRUE(rows(awayTable(), 1).empty());
    // The missing away line-up must not affect the home page, which keeps its four rows.
    EXPECT_EQ(rows(homeTable(), 0).size(), 4u);

    // The home line-up is still set here. Without its club the page stays empty all the same.
    match->setHomeTeam(nullptr);
    show();
    EXPECT_TRUE(rows(homeTable(), 0).empty());
    EXPECT_TRUE(rows(homeTable(), 1).empty());
}

TEST_F(KPLLiveMatchLineupsViewControllerTests, TheArrowsFadeWithThePageTurn) {
    show();
    auto scroll = screen->scrollView();
    const cg::Float width = scroll->bounds().width();
    ASSERT_GT(width, 0);
    // The two pages lie side by side, so an offset of one width shows the away page.
    EXPECT_FLOAT_EQ(scroll->contentSize().width, 2 * width);
    struct Case {
        cg::Float offset;  // in pages
        float left, right;
    };
    // The fade is symmetric about the middle: the right arrow has 0.2 at a quarter page, the left
    // one 0.2 at three quarters, and both are invisible at half. Pulling the first page beyond its
    // edge, at -0.1, gives the same values as offset 0.
    for (const auto& c : {Case{0, 0, 0.8f}, Case{-0.1f, 0, 0.8f}, Case{0.25f, 0, 0.2f}, Case{0.5f, 0, 0},
                          Case{0.75f, 0.2f, 0}, Case{1, 0.8f, 0}}) {
        scroll->setContentOffset({c.offset * width, 0});
        // Called directly, so the values do not depend on when the scroll view reports its new
        // offset.
        screen->adjustArrowButtonsAlpha();
        EXPECT_NEAR(screen->leftArrowButton()->alpha(), c.left, 1e-4) << c.offset;
        EXPECT_NEAR(screen->rightArrowButton()->alpha(), c.right, 1e-4) << c.offset;
    }

    // The right arrow turns to the away page, which then answers a status-bar tap; the left one back.
    scroll->setContentOffset({0, 0});
    screen->rightArrowButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    // One second gives the page turn time to finish before the offset is read.
    advance(1);
    runUntilIdle();
    EXPECT_FLOAT_EQ(scroll->contentOffset().x, width);
    EXPECT_FALSE(screen->isHomeLineupTableViewProminent());
    // A status-bar tap needs a single scroll view that accepts it, so the flag has to move from
    // one table to the other with the page.
    EXPECT_TRUE(awayTable()->scrollsToTop());
    EXPECT_FALSE(homeTable()->scrollsToTop());
    screen->leftArrowButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    advance(1);
    runUntilIdle();
    EXPECT_FLOAT_EQ(scroll->contentOffset().x, 0);
    EXPECT_TRUE(homeTable()->scrollsToTop());
}

}  // namespace
}  // namespace kpl_live_match_lineups_view_controller_tests
