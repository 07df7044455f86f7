// The screen of one live match against canned match feeds: the first load, incremental reloads with
// their highlights, failures, the scoreboard and the rows.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/controllers/base/KPLNavigationController.h"
#include "Classes/controllers/live/KPLLiveMatchInfosViewController.h"
#include "Classes/controllers/live/KPLLiveMatchViewController.h"
#include "Classes/controllers/live/views/KPLLiveMatchCommentaryEventCell.h"
#include "Classes/controllers/live/views/KPLLiveMatchScoreboardView.h"
#include "Classes/services/KPLParameters.h"
#include "Classes/services/KPLTeam.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ScreenPrinter.h"
#include "platform/ui/Window.h"
#include "testing/FakeURLProtocol.h"
#include "testing/MainLoop.h"
#include "testing/SourcePaths.h"
#include "testing/TestEnvironment.h"

namespace kpl_live_match_view_controller_tests {
namespace {

using testing::FakeURLProtocol;

// Runs the live match screen against feeds that are answered by hand. show() puts the screen in a
// window, which starts the first load; the request then waits in FakeURLProtocol until answer() or
// answerWith() replies and drains the main loop, after which a test reads the controller or the
// printed screen. reload() likewise leaves its request waiting, so the state during loading can be
// checked before the reply. The match is shared by the test and the screen, and loads are merged
// into that same object.
std::string fixture(const std::string& name) {
    std::ifstream in(::testing::fixturesDir() + "/live/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class KPLLiveMatchViewControllerTests : public testing::TestEnvironment {
protected:
    void SetUp() override {
        KPLParameters::setSharedInstance(std::make_shared<KPLParameters>(
            ns::Value::Dictionary{{"KPLBaseHost", "Example.NET"}, {"KPLAdvertisingSupported", ns::Value(false)}}));
        // Goes in before the application launches and the first screen asks for its feed, so that
        // the request waits in the fake for a test to answer it.
        FakeURLProtocol::install();
        ui::Application::sharedApplication()->launch();
        match = KPLLiveMatch::initWithCode("88341");
        match->setHomeTeam(KPLTeam::teamNamed("Borgo Lerici"));
        match->setAwayTeam(KPLTeam::teamNamed("Valmonte"));
        match->setCommentaryLive(true);
        // As the day's list gave it.
        match->setHomeScore(1);
        // With 1 - 0 held from the start, the same score in match_initial.json is no change, while
        // the 1 - 1 of match_update_1.json is one.
        match->setAwayScore(0);
    }

    // The screen with the match, shown at the root of a navigation controller.
    void show() {
        screen = std::make_shared<KPLLiveMatchViewController>("", "KP&L");
        // The match has to be in place before the window shows the screen, as the first appearance
        // already loads it.
        screen->setLiveMatch(match);
        navigation = KPLNavigationController::initWithRootViewController(screen);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        runUntilIdle();
    }
    // Answers the oldest waiting request and lets it be decoded, merged and shown.
    std::string answer(FakeURLProtocol::Answer reply) {
        // Drained first, so that a request triggered just before by a timer or a button has
        // reached the fake.
        runUntilIdle();
        auto pending = FakeURLProtocol::pendingRequests();
        EXPECT_FALSE(pending.empty());
        // An ASSERT macro cannot be used in a function that returns a value, so the empty case is
        // left by hand after the failed expectation; front() on an empty list would be undefined.
        if (pending.empty()) return "";
        std::string url = pending.front()->request().url().absoluteString();
        pending.front()->answer(std::move(reply));
        // No load in progress means only that the reply has been delivered. The second drain lets
        // the work that follows from it run to its end.
        testing::runMainLoopUntil([] { return FakeURLProtocol::loadsInProgress() == 0; });
        runUntilIdle();
        return url;
    }
    std::string answerWith(const std::string& name) {
        return answer(FakeURLProtocol::Answer::text(fixture(name), 200, "application/json"));
    }
    // Goes through the button's own handler and stops with the request still unanswered. A test
    // can inspect the loading state here and then has to answer.
    void reload() {
        screen->reloadBarButtonItemPressed(*screen->reloadBarButtonItem());
        runUntilIdle();
    }
    std::shared_ptr<ui::TableView> table() { return screen->tableView(); }
    std::vector<std::string> highlightedCodes() {
        // The two iterators come from two separate calls, so the getter has to return a reference
        // to one container. The codes come out in the order of that container, which the expected
        // lists follow.
        return {screen->commentaryEventCodesToHighlight().begin(), screen->commentaryEventCodesToHighlight().end()};
    }
    // The printout without the team icons, whose images depend on the clubs' files.
    static std::string printed() {
        std::string out = ui::ScreenPrinter::print();
        // The search text is 8 characters long, so the image name starts at at + 8. After an erase
        // the search goes on from the same position, where the next icon may now begin.
        for (std::size_t at = out.find(" [image "); at != std::string::npos; at = out.find(" [image ", at)) {
            // Images whose name starts with these 12 characters are kept. Moving on by one is
            // needed, or find would return the same place for ever.
            if (out.compare(at + 8, 12, "KPLLiveMatch") == 0) {
                ++at;
                continue;
            }
            // Removes from the leading space up to and including the bracket: in "x [image foo] y"
            // at is 1 and the bracket is at 12, so 12 characters go and "x y" remains.
            out.erase(at, out.find(']', at) - at + 1);
        }
        return out;
    }

    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(cg::Rect(0, 0, 320, 480));
    // Kept by the tests as well as by the screen, so they can look at what a load merged into it,
    // even after the screen is gone.
    std::shared_ptr<KPLLiveMatch> match;
    std::shared_ptr<KPLLiveMatchViewController> screen;
    std::shared_ptr<KPLNavigationController> navigation;
};

TEST_F(KPLLiveMatchViewControllerTests, TheFirstAppearanceShowsTheWholeMatchWithoutHighlights) {
    show();
    EXPECT_EQ(screen->title(), "Borgo Lerici-Valmonte");
    // The request has not been answered yet, so the printout shows the loading state.
    EXPECT_TRUE(contains(printed(), "Loading..."));
    const std::string url = answerWith("match_initial.json");
    EXPECT_TRUE(contains(url, "type=live")) << url;
    // No commentary is held yet, so there is no date from which to ask for changes. The reload
    // test looks for such a date in its URL instead.
    EXPECT_FALSE(contains(url, "data_ultima")) << url;

    const std::string out = printed();
    EXPECT_TRUE(contains(out, "scoreboard \"Borgo Lerici\" \"1 - 0\" \"Valmonte\" \"23′\"")) << out;
    EXPECT_TRUE(contains(out, "home scorers \"Osvaldo Rinaldi 19′\"")) << out;
    EXPECT_TRUE(contains(out, "button \"MORE INFOS\"")) << out;
    EXPECT_FALSE(contains(out, "[highlighted]")) << out;
    EXPECT_FALSE(contains(out, "Loading...")) << out;
    EXPECT_TRUE(contains(out, "title \"Last Download\" \"2:00 PM\"")) << out;
    EXPECT_TRUE(contains(out, "footer \"Goal! Borgo Lerici 1-0 (Rinaldi) ‣ 3:18 PM\"")) << out;
    EXPECT_TRUE(contains(out, "row 0 0 \"23′\" \"Valmonte push forward looking for an equaliser.\"")) << out;
    // All lines of a first load are new, yet none may be marked: highlights are for what a later
    // load adds.
    EXPECT_TRUE(screen->commentaryEventCodesToHighlight().empty());
    EXPECT_FALSE(screen->shouldHighlightScoreboard());
    // Key events newest first; the commentary before kick-off has no footer.
    ASSERT_EQ(table()->numberOfSections(), 3);
    EXPECT_EQ(screen->keyEventAtTableSectionIndex(0)->code(), "ev-2");
    EXPECT_EQ(*screen->tableViewHeightForFooterInSection(*table(), 0), 22);
    EXPECT_EQ(*screen->tableViewHeightForFooterInSection(*table(), 2), 0);
    EXPECT_EQ(screen->tableViewViewForFooterInSection(*table(), 2), nullptr);
    EXPECT_EQ(screen->commentaryAuthorLabel()->text(), "Commented by Giulia Marchetti");
    // The scoreboard floats over the rows: the table's top inset leaves its lower part above them.
    const auto& board = screen->scoreboardView();
    // With a board 350 high the inset is 150 and the board starts at y -350, so it ends at y 0,
    // exactly where the rows begin. At rest the table shows from y -150, and the upper 200 points
    // of the board stay out of sight until the table is pulled down.
    EXPECT_EQ(table()->contentInset().top, board->frame().height() - 200);
    EXPECT_EQ(board->frame().minY(), -table()->contentInset().top - 200);
    // As a subview of the table the board scrolls together with the rows.
    EXPECT_EQ(board->superview(), table().get());
}

TEST_F(KPLLiveMatchViewControllerTests, AReloadAsksForChangesAndHighlightsOnlyTheNewLinesFor3Seconds) {
    show();
    answerWith("match_initial.json");
    reload();
    EXPECT_TRUE(contains(printed(), "title \"Loading...\"")) << printed();
    // A reload, unlike the first load, must not replace the content with a loading message; only
    // the title in the bar changes.
    EXPECT_TRUE(contains(printed(), "scoreboard")) << "the commentary stays on screen while reloading";
    const std::string url = answerWith("match_update_1.json");
    EXPECT_TRUE(contains(url, "data_cronaca=")) << url;

    // az-105 was held already and is not later than the newest line held: not new.
    EXPECT_EQ(highlightedCodes(), (std::vector<std::string>{"az-106", "az-107", "az-108"}));
    EXPECT_TRUE(screen->shouldHighlightScoreboard());
    std::string out = printed();
    EXPECT_TRUE(contains(out, "\"1 - 1\"")) << out;
    EXPECT_TRUE(contains(out, "[highlighted]")) << out;
    EXPECT_TRUE(contains(out, "away scorers \"32′ Marco Delfino\"")) << out;
    // The row is looked up by its code, because new lines shift the positions of those already
    // there.
    auto newRow = screen->tableIndexPathOfCommentaryEventCode("az-107");
    ASSERT_TRUE(newRow);
    auto cell = table()->cellForRowAtIndexPath(*newRow);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->backgroundColor(), KPLAdditions::notificationLightBackgroundColor());
    EXPECT_EQ(screen->scoreboardView()->backgroundColor(), KPLAdditions::notificationLightBackgroundColor());

    // The two steps enclose the end of the highlight: after 2.9 seconds all three lines are still
    // marked, and after 3.0 none is.
    advance(2.9);
    runUntilIdle();
    EXPECT_EQ(highlightedCodes().size(), 3u);
    advance(0.1);
    runUntilIdle();
    EXPECT_TRUE(highlightedCodes().empty());
    EXPECT_FALSE(screen->shouldHighlightScoreboard());
    EXPECT_EQ(screen->scoreboardView()->backgroundColor(), KPLAdditions::lightBackgroundColor());
    // The goal row fades back to the goal colour, the others to the light one.
    EXPECT_EQ(table()->cellForRowAtIndexPath(*newRow)->backgroundColor(), KPLLiveMatchViewController::goalCellBackgroundColor());
    EXPECT_FALSE(contains(printed(), "[highlighted]")) << printed();
}

TEST_F(KPLLiveMatchViewControllerTests, AReloadWithoutAScoreChangeLeavesTheScoreboardQuiet) {
    show();
    answerWith("match_initial.json");
    reload();
    answerWith("match_update_2.json");
    // New commentary alone is not enough to mark the scoreboard; that takes a score different from
    // the one held before.
    EXPECT_FALSE(screen->shouldHighlightScoreboard());
    EXPECT_FALSE(contains(printed(), "scoreboard \"Borgo Lerici\" \"1 - 0\" \"Valmonte\" \"41′\" [highlighted]")) << printed();
}

TEST_F(KPLLiveMatchViewControllerTests, ChangedCodesSkipWhatTheLastLoadFoundAndWhatIsNotLater) {
    show();
    answerWith("match_initial.json");
    // Builds an event from the two things the comparison needs, a code and a date.
    auto line = [](const char* code, double at) {
        auto event = KPLLiveMatchCommentaryEvent::initWithCode(code);
        event->setDate(ns::Date(at));
        return event;
    };
    const ns::Date held(1000);
    KPLLiveMatch::CommentaryEvents found{line("a", 900), line("b", 1000), line("c", 1001), line("d", 1200)};
    // Only lines strictly later than the held date count: b, at exactly 1000, is left out, while
    // c, at 1001, is in.
    auto codes = screen->changedCommentaryEventsFromLastLoadWithFoundCommentaryEvents(found, held);
    EXPECT_EQ(codes, (std::set<std::string>{"c", "d"}));
    // Without a line held before loading, every found line counts.
    codes = screen->changedCommentaryEventsFromLastLoadWithFoundCommentaryEvents(found, std::nullopt);
    EXPECT_EQ(codes, (std::set<std::string>{"a", "b", "c", "d"}));
}

TEST_F(KPLLiveMatchViewControllerTests, AFailedReloadKeepsTheCommentaryAndTheOldDownloadTime) {
    show();
    answerWith("match_initial.json");
    // Kept as a value to compare with after the failure.
    const auto firstDownload = screen->lastUpdateDate();
    // The clock moves on a minute, so a download time renewed by mistake would read 2:01 PM and be
    // noticed.
    advance(60);
    reload();
    answer(FakeURLProtocol::Answer::failure(ns::kURLErrorTimedOut));
    EXPECT_FALSE(table()->isHidden());
    EXPECT_TRUE(table()->isScrollEnabled());
    EXPECT_EQ(screen->lastUpdateDate(), firstDownload);
    const std::string out = printed();
    EXPECT_TRUE(contains(out, "title \"Last Download\" \"2:00 PM\"")) << out;
    EXPECT_TRUE(contains(out, "row 0 0")) << out;
}

TEST_F(KPLLiveMatchViewControllerTests, AnUpdateResetByTheServerIsTriedAgainAtTheNextInterval) {
    // Stored before the screen is shown, so that the interval already applies when the first load
    // is done.
    ns::UserDefaults::standardUserDefaults()->setInteger(KPLLiveMatchAutoRefreshFrequency30Seconds,
                                                       KPLSettingsPreferenceLiveMatchAutoRefreshFrequency);
    show();
    answerWith("match_initial.json");
    advance(30);
    // The device's network stays up: the server broke the connection off.
    answer(FakeURLProtocol::Answer::failure(ns::kURLErrorNetworkConnectionLost));
    // The failure must not stop the timer, as the next attempt depends on it.
    ASSERT_TRUE(screen->autoRefreshTimer());
    // The first load is followed by a failed update after 30 seconds and another attempt after 60.
    // No button is pressed, so the request answered next can only come from the timer.
    advance(30);
    const std::string url = answerWith("match_update_1.json");
    // The failed attempt lost nothing that was held, so the new one still asks only for changes.
    EXPECT_TRUE(contains(url, "data_cronaca=")) << url;
    EXPECT_TRUE(contains(printed(), "\"1 - 1\"")) << printed();
}

TEST_F(KPLLiveMatchViewControllerTests, AFailedFirstLoadShowsTheErrorInsteadOfTheTable) {
    show();
    answer(FakeURLProtocol::Answer::failure(ns::kURLErrorNotConnectedToInternet));
    EXPECT_TRUE(table()->isHidden());
    EXPECT_FALSE(screen->errorLabel()->isHidden());
    // Nothing was loaded before, so there is neither content to keep nor a time to show, in
    // contrast to a failed reload.
    EXPECT_FALSE(screen->lastUpdateDate());
    EXPECT_TRUE(contains(printed(), "title \"Last Download\" \"Never\"")) << printed();
}

TEST_F(KPLLiveMatchViewControllerTests, AMatchWithoutCommentaryShowsNoCommentaryOverTheScoreboard) {
    show();
    // The feed has teams, scores and the live flag but no "cronaca" list at all.
    answer(FakeURLProtocol::Answer::text(
        R"({"vqs": {"live": {"info": {"squadra1": {"squadra": "Borgo Lerici", "reti": "0"}, "squadra2": {"squadra": "Valmonte", "reti": "0"}}, "diretta": "1"}}})"));
    const std::string out = printed();
    EXPECT_TRUE(contains(out, "No commentary yet")) << out;
    EXPECT_TRUE(contains(out, "scoreboard \"Borgo Lerici\" \"0 - 0\" \"Valmonte\"")) << out;
    // The first load's loading label does not stay on beside the message.
    EXPECT_FALSE(contains(out, "Loading...")) << out;
    // The scoreboard is a subview of the table, so hiding the table would hide the score as well.
    // Only scrolling is turned off, since there are no rows to scroll.
    EXPECT_FALSE(table()->isHidden());
    EXPECT_FALSE(table()->isScrollEnabled());
    // An answer without commentary is still a successful download and gets its time.
    EXPECT_TRUE(screen->lastUpdateDate());
}

TEST_F(KPLLiveMatchViewControllerTests, AScoreTheFeedHasNotGivenShowsAsNone) {
    show();
    // Both teams come without "reti", the field that carries the score in the feed.
    answer(FakeURLProtocol::Answer::text(
        R"({"vqs": {"live": {"info": {"squadra1": {"squadra": "Borgo Lerici"}, "squadra2": {"squadra": "Valmonte"}}}}})"));
    // SetUp gave 1 - 0, so the missing scores do not leave the old ones standing but replace them
    // with the undefined value. The label has to turn that into an empty text instead of printing
    // the number.
    EXPECT_EQ(match->homeScore(), KPLLiveMatchUndefinedScore);
    EXPECT_EQ(screen->scoreboardView()->scoreLabel()->text(), "");
    EXPECT_FALSE(contains(printed(), "-12")) << printed();
}

TEST_F(KPLLiveMatchViewControllerTests, ScorersListGoalsAndOwnGoalsOfEachSide) {
    auto home = KPLTeam::teamNamed("Borgo Lerici");
    auto away = KPLTeam::teamNamed("Valmonte");
    // Puts events straight into the match, with no feed or screen involved, as the scorer texts
    // are computed from the match alone. A null name leaves the player in place but unnamed.
    auto add = [this](const std::shared_ptr<KPLTeam>& team, int type, const char* code, const char* name, int minute, double at) {
        auto event = KPLLiveMatchCommentaryEvent::initWithCode(code);
        event->setTeam(team);
        event->setType(type);
        event->setTime(minute);
        event->setDate(ns::Date(at));
        auto player = std::make_shared<KPLLiveMatchPlayer>();
        if (name) player->setName(std::string(name));
        event->setPlayers({player});
        match->appendCommentaryEvent(event, true, false);
    };
    const int goal = KPLLiveMatchCommentaryEventTypeGoal, own = KPLLiveMatchCommentaryEventTypeOwnGoal;
    add(home, goal, "g1", "Rinaldi", 19, 100);
    add(home, goal, "g2", nullptr, 25, 200);         // no name: left out
    add(home, goal, "g3", "Tornesi", KPLLiveMatchCommentaryEventUndefinedTime, 300);  // no minute: left out
    // Added after the goals but dated 50, before the 100 of g1, so it has to move to the front of
    // the home list. An own goal is listed on the side of the team its event names.
    add(home, own, "o1", "Mele", 12, 50);
    add(home, goal, "g4", "Bellucci", 70, 700);
    add(away, goal, "g5", "Delfino", 32, 320);
    add(away, own, "o2", "Ferrandi", 80, 800);

    // Both kinds at home: in date order.
    EXPECT_EQ(KPLLiveMatchViewController::scoreboardTextsFromLiveMatch(*match, true),
              (std::vector<std::string>{"(OG) Mele 12′", "Rinaldi 19′", "Bellucci 70′"}));
    // The away side is mirrored: the minute comes first, and the own-goal mark follows the name.
    EXPECT_EQ(KPLLiveMatchViewController::scoreboardTextsFromLiveMatch(*match, false),
              (std::vector<std::string>{"32′ Delfino", "80′ Ferrandi (OG)"}));
}

TEST_F(KPLLiveMatchViewControllerTests, ScorersKeepTheListOrderWhenOnlyOneKindIsPresent) {
    auto home = KPLTeam::teamNamed("Borgo Lerici");
    // The dates run against the order of adding, 600 before 100, so sorting would put g2 first.
    // With goals only, the list is left as it is.
    for (auto [code, minute, at] : {std::tuple{"g1", 60, 600.0}, std::tuple{"g2", 10, 100.0}}) {
        auto event = KPLLiveMatchCommentaryEvent::initWithCode(code);
        event->setTeam(home);
        event->setType(KPLLiveMatchCommentaryEventTypeGoal);
        event->setTime(minute);
        event->setDate(ns::Date(at));
        auto player = std::make_shared<KPLLiveMatchPlayer>();
        player->setName(std::string(code));
        event->setPlayers({player});
        match->appendCommentaryEvent(event, true, false);
    }
    EXPECT_EQ(KPLLiveMatchViewController::scoreboardTextsFromLiveMatch(*match, true),
              (std::vector<std::string>{"g1 60′", "g2 10′"}));
}

TEST_F(KPLLiveMatchViewControllerTests, RowsTakeTheirHeightFromTheMeasuredTextAndShowAMinuteOrASign) {
    show();
    answerWith("match_initial.json");
    auto keyEvent = screen->keyEventAtTableSectionIndex(0);
    ASSERT_TRUE(keyEvent);
    // The first line of the newest key event is the one shown in row 0 of section 0.
    auto line = keyEvent->commentaryEvents().front();
    // The row height is derived from the text height stored with the line, and the title label
    // below is given the same height, so the two cannot disagree.
    const cg::Float expected = KPLLiveMatchCommentaryEventCell::heightForTextHeight(static_cast<cg::Float>(line->layoutTextHeight()));
    EXPECT_EQ(*screen->tableViewHeightForRowAtIndexPath(*table(), {0, 0}), expected);

    // A line without minute shows its time of day; without a date either, the information sign.
    line->setTime(KPLLiveMatchCommentaryEventUndefinedTime);
    // The line was changed in place and the screen holds the same object, so asking the controller
    // for a new cell is enough to see the change.
    auto cell = std::dynamic_pointer_cast<KPLLiveMatchCommentaryEventCell>(screen->tableViewCellForRowAtIndexPath(*table(), {0, 0}));
    EXPECT_EQ(cell->timeLabel()->text(), "3:22 PM");
    line->setDate(std::nullopt);
    cell = std::dynamic_pointer_cast<KPLLiveMatchCommentaryEventCell>(screen->tableViewCellForRowAtIndexPath(*table(), {0, 0}));
    EXPECT_EQ(cell->timeLabel()->text(), "ℹ");
    EXPECT_EQ(cell->titleLabel()->frame().height(), static_cast<cg::Float>(line->layoutTextHeight()));

    // The copy menu copies the line as text; a long press on a line offers it, and only it.
    ASSERT_TRUE(table()->simulateLongPressOnRow({0, 0}));
    EXPECT_EQ(ui::MenuController::sharedMenuController()->itemTitles(), std::vector<std::string>{"Copy"});
    EXPECT_TRUE(screen->tableViewCanPerformAction(*table(), "copy:", {0, 0}));
    EXPECT_FALSE(screen->tableViewCanPerformAction(*table(), "paste:", {0, 0}));
    // The path given here differs from the row that was long-pressed, which shows that the
    // argument decides which line is copied.
    screen->tableViewPerformAction(*table(), "copy:", {1, 0});
    EXPECT_EQ(ui::Pasteboard::generalPasteboard()->string(), screen->commentaryEventAtTableIndexPath({1, 0})->textRepresentation());
    // Out of range: nothing.
    EXPECT_EQ(screen->commentaryEventAtTableIndexPath({9, 0}), nullptr);
    EXPECT_EQ(screen->commentaryEventAtTableIndexPath({0, 99}), nullptr);
    // An empty code and an unknown one both give no path, so callers have to check before using
    // the result.
    EXPECT_FALSE(screen->tableIndexPathOfCommentaryEventCode(""));
    EXPECT_FALSE(screen->tableIndexPathOfCommentaryEventCode("nope"));
}

TEST_F(KPLLiveMatchViewControllerTests, TheButtonsFollowWhatTheMatchHasAndOpenTheirScreens) {
    show();
    answerWith("match_initial.json");
    auto board = screen->scoreboardView();
    EXPECT_TRUE(board->infosButton()->isEnabled());
    EXPECT_TRUE(board->lineupsButton()->isEnabled());
    board->infosButton()->sendActionsForControlEvents(ui::kControlEventTouchUpInside);
    // Time for the new screen to be pushed before the top of the stack is read.
    advance(1);
    runUntilIdle();
    auto infos = dynamic_cast<KPLLiveMatchInfosViewController*>(navigation->topViewController());
    ASSERT_TRUE(infos);
    // The very same match object is handed on, not a copy.
    EXPECT_EQ(infos->liveMatch(), match);

    // Without line-ups, referee, stadium, tournament and status both are off.
    auto bare = KPLLiveMatch::initWithCode("1");
    screen->setLiveMatch(bare);
    // The buttons are worked out again in this call, so it follows each change made to the match
    // here.
    screen->updateScoreboardView();
    EXPECT_FALSE(board->infosButton()->isEnabled());
    EXPECT_FALSE(board->lineupsButton()->isEnabled());
    bare->setHomeLineup(match->homeLineup());
    screen->updateScoreboardView();
    EXPECT_FALSE(board->lineupsButton()->isEnabled()) << "one side without line-up";
}

TEST_F(KPLLiveMatchViewControllerTests, ATeamsNewIconReachesOnlyItsSideOfTheScoreboard) {
    show();
    answerWith("match_initial.json");
    auto board = screen->scoreboardView();
    // The home image is remembered so that the test can show it was left alone.
    auto homeBefore = board->homeTeamImageView()->image();
    auto icon = std::make_shared<cg::Image>(2, 2, std::vector<std::uint8_t>(16, 255), 1.0f);
    match->awayTeam()->setIcon(icon);
    // Only the club travels with the notification; the screen takes the image from it, so the icon
    // has to be set first.
    ns::NotificationCenter::defaultCenter()->post(kKPLTeamIconUpdatedNotification, match->awayTeam());
    EXPECT_EQ(board->awayTeamImageView()->image(), icon);
    EXPECT_EQ(board->homeTeamImageView()->image(), homeBefore);
}

TEST_F(KPLLiveMatchViewControllerTests, ARowBeingReadStaysInPlaceWhileNewRowsArriveAbove) {
    struct Case {
        const char* name;
        ns::Value smartRefresh;
        bool farDown;
        const char* expected;  // "pinned", "top" or "unchanged"
    };
    // Smart refresh is off only for false or the text "NO". An absent value, or one of a type that
    // cannot be read such as an array, counts as on. When it is on, the distance from the top
    // decides between holding the row and jumping to the new lines.
    const Case cases[] = {
        {"smart refresh absent, far down", ns::Value(), true, "pinned"},
        {"smart refresh on, near the top", ns::Value(true), false, "top"},
        {"smart refresh off", ns::Value(false), true, "unchanged"},
        {"smart refresh off as text", ns::Value("NO"), true, "unchanged"},
        {"smart refresh neither number nor text", ns::Value(ns::Value::Array{}), true, "pinned"},
    };
    // The raw strings join into one JSON text with two late lines, minutes 95 and 96, which add
    // height above the row being read.
    const std::string update =
        R"({"vqs": {"live": {"data_ultima_correzione": "2013-05-12 15:10:00", "data_ultima_modifica_cronaca": "2013-05-12 16:52:00", "diretta": "1", "cronaca": [)"
        R"({"azione": {"idazione": "az-2001", "data": "2013-05-12 16:50:00", "testo": "Full time approaching.", "minuto2": "95", "type": "0"}},)"
        R"({"azione": {"idazione": "az-2002", "data": "2013-05-12 16:51:00", "testo": "Last corner of the match.", "minuto2": "96", "type": "0"}}]}}})";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeURLProtocol::install();
        // Loads merge into the match, so each case needs a new one; otherwise the second case
        // would start with the lines added by the first.
        match = KPLLiveMatch::initWithCode("88341");
        match->setCommentaryLive(true);
        ns::UserDefaults::standardUserDefaults()->setObject(c.smartRefresh, KPLSettingsPreferenceLiveMatchSmartRefresh);
        show();
        answerWith("match_full_large.json");
        auto t = table();
        // Otherwise the offset stays where the first load left it, at the top.
        if (c.farDown) t->setContentOffset({0, 2000});
        // Offset and height are taken after scrolling and before the reload, so their difference
        // later is due to the update alone.
        const cg::Float before = t->contentOffset().y;
        const cg::Float heightBefore = t->contentSize().height;
        reload();
        answer(FakeURLProtocol::Answer::text(update, 200, "application/json"));
        const cg::Float grown = t->contentSize().height - heightBefore;
        // Without growth, "pinned" and "unchanged" would expect the same offset and the cases
        // would prove nothing.
        ASSERT_GT(grown, 0);
        const std::string expected = c.expected;
        if (expected == "pinned") {
            // If the update adds 80 points, an offset of 2000 has to become 2080 for the same row
            // to stay under the reader's eye.
            EXPECT_EQ(t->contentOffset().y, before + grown);
        } else if (expected == "top") {
            // The topmost position is not 0 but minus the inset, where the lower part of the
            // scoreboard is in view.
            EXPECT_EQ(t->contentOffset().y, -t->contentInset().top);
        } else {
            // The offset keeps its number, so the rows move down on screen by the height that was
            // added.
            EXPECT_EQ(t->contentOffset().y, before);
        }
    }
}

TEST_F(KPLLiveMatchViewControllerTests, AnAnswerForAScreenThatIsGoneIsDropped) {
    show();
    // Window, navigation controller and test each keep the screen alive, so all three have to let
    // go. The weak pointer is taken before the last of them does.
    window->setRootViewController(nullptr);
    navigation.reset();
    std::weak_ptr<KPLLiveMatchViewController> gone = screen;
    screen.reset();
    runUntilIdle();
    // The request is still waiting at this point, so this also shows that a load in progress does
    // not hold on to its screen.
    EXPECT_TRUE(gone.expired());
    answerWith("match_initial.json");
    // Only the display is dropped: the answer is still decoded and merged into the match, which
    // the test keeps alive.
    EXPECT_EQ(match->keyEvents().size(), 3u);
}

}  // namespace
}  // namespace kpl_live_match_view_controller_tests
