// The results container with its fixtures and standings children, driven through the fake URL
// protocol: what each shows, the tournament picker, and loads cut short by the screens themselves.
#include <gtest/gtest.h>

#include "Classes/controllers/results/KPLCalendarViewController.h"
#include "Classes/controllers/results/KPLClassificationRowDetailTableViewController.h"
#include "Classes/controllers/results/KPLClassificationViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "tests/Classes/controllers/results/ResultsTestSupport.h"

namespace kpl_results_screens_tests {
namespace {

using namespace results;

// Both helpers drive the container the way a user would. A test fills `documents` before it shows
// a screen whose load should be answered at once; a missing key leaves that load pending.
class KPLResultsScreensTest : public ResultsTest {
protected:
    // Index 1 is the "Calendar" segment, and it is stored before the container is built because
    // the container takes its opening segment from the defaults. The cast gives null when another
    // child is shown, so callers assert the result before they use it.
    std::shared_ptr<KPLCalendarViewController> showCalendar() {
        ns::UserDefaults::standardUserDefaults()->setInteger(1, KPLResultsViewControllerLastSelectedSegmentIndexKey);
        showContainer();
        return std::dynamic_pointer_cast<KPLCalendarViewController>(container->shownViewController());
    }
    // Opens the picker, selects the row whose title equals `name`, and confirms with Done. A name
    // that matches no row selects nothing, so Done then confirms whatever row the picker already
    // had. The new load is only started here; the caller runs the loop to see its answer.
    void pickTournament(const std::string& name) {
        container->tournamentsBarButtonItemPressed();
        auto picker = container->tournamentsPickerView();
        for (int row = 0; row < picker->numberOfRowsInComponent(0); ++row) {
            if (container->pickerViewTitleForRow(*picker, row, 0) == name) picker->selectRow(row, 0);
        }
        container->tournamentsDoneBarButtonItemPressed();
    }
};

TEST_F(KPLResultsScreensTest, TheContainerOpensOnTheStandingsOfTheDefaultTournament) {
    documents["classifica/seriea"] = classificationXML("Club", 4, "qcl=\"1\" retro=\"1\"");
    showContainer();
    EXPECT_EQ(container->title(), "Results");
    ASSERT_EQ(container->topSegmentedControl()->numberOfSegments(), 3);
    EXPECT_EQ(container->topSegmentedControl()->titleForSegmentAtIndex(0), "Classification");
    EXPECT_EQ(container->topSegmentedControl()->titleForSegmentAtIndex(1), "Calendar");
    EXPECT_EQ(container->topSegmentedControl()->titleForSegmentAtIndex(2), "Live");
    EXPECT_EQ(container->tournament(), KPLTournamentSerieA);
    EXPECT_TRUE(std::dynamic_pointer_cast<KPLClassificationViewController>(container->shownViewController()));
    // Exactly one request shows that opening the container does not load the same standings twice.
    EXPECT_EQ(requestsOf("classifica", "seriea"), 1);
    const auto request = FakeURLProtocol::requests().back();
    // The query is compared as a whole string, so the order of its parameters counts as well as
    // their values.
    EXPECT_EQ(request.url().query(), "method=getClassificaAttuale&naz=it&rest=0&serie=seriea&thumbsize=36");
    // The first row of the canned document has 40 - 0 = 40 points, and the placeholder stands
    // where no club icon has been loaded.
    EXPECT_TRUE(shows("\"1.\" [image teamBigIcon_placeholder.png] \"Club 1\" \"40\"")) << printed();
    EXPECT_TRUE(shows("Serie A")) << "the tournaments button: " << printed();
}

TEST_F(KPLResultsScreensTest, AStoredSegmentOutOfRangeOpensTheFirst) {
    // With three segments the valid indexes are 0 to 2, so 5 lies past the end and -1 before the
    // start. Both must fall back to 0.
    for (long stored : {5L, -1L}) {
        SCOPED_TRACE(stored);
        ns::UserDefaults::standardUserDefaults()->setInteger(stored, KPLResultsViewControllerLastSelectedSegmentIndexKey);
        auto screen = std::make_shared<KPLResultsViewController>("", "KP&L");
        EXPECT_EQ(screen->lastSelectedSegmentIndex(), 0);
    }
}

TEST_F(KPLResultsScreensTest, TheFixturesOpenOnTheNearestDayAndFollowTheArrowsAndSwipes) {
    // The test clock stands on Sunday 20 October 2013.
    documents["calendario/seriea"] = calendarXML({"2013-10-06", "2013-10-13", "2013-10-19", "2013-10-27"});
    // Of the four days, the 19th is one day from the clock and the 27th is seven, so the calendar
    // opens at index 2, which the feed numbers 3.
    auto calendar = showCalendar();
    ASSERT_TRUE(calendar);
    EXPECT_EQ(FakeURLProtocol::requests().back().url().query(),
              "method=getCalendarioAttuale&naz=it&rest=0&serie=seriea&thumbsize=36");
    EXPECT_EQ(calendar->matchDayLabel()->text(), "Match Day 3");
    EXPECT_EQ(calendar->matchDayDateLabel()->text(), "Saturday, October 19, 2013");
    // In each canned day the first match carries a score and the second never does, so one page
    // shows both forms of a row.
    EXPECT_TRUE(shows("\"Alpha 3\" \"2 - 1\" \"Beta\"")) << printed();
    EXPECT_TRUE(shows("\"Gamma\" \"19/10 20:45\" \"Delta 3\"")) << "kick-off of a match without score: " << printed();

    // From index 2 the arrow leads to index 3, the last of the four days, where the right arrow
    // has to fade out.
    calendar->matchDayRightButtonPressed();
    advance(1);
    EXPECT_EQ(calendar->matchDayLabel()->text(), "Match Day 4");
    EXPECT_EQ(calendar->matchDayRightButton()->alpha(), 0) << "no next day after the last";

    auto grid = calendar->gridView();
    // The drag's second point lies 320 to the left of the start, as much as the window is wide, so
    // the grid goes back one page, from index 3 to index 2.
    grid->simulateDrag({grid->contentOffset().x - 200, 0}, cg::Point{grid->contentOffset().x - 320, 0});
    advance(1);
    runUntilIdle();
    EXPECT_EQ(calendar->shownMatchDayIndex(), 2);
    EXPECT_EQ(calendar->matchDayLabel()->text(), "Match Day 3") << "the labels follow the page after a swipe";
    calendar->matchDayLeftButtonPressed();
    advance(1);
    EXPECT_EQ(calendar->matchDayLabel()->text(), "Match Day 2");
    // Match Day 1 still precedes this one, so the left arrow stays visible.
    EXPECT_EQ(calendar->matchDayLeftButton()->alpha(), 1);
}

// The feed writes a match day as midnight in Rome. Its date reads the same on every device, while
// the kick-off times are the device's own.
TEST_F(KPLResultsScreensTest, AMatchDayKeepsItsDateInEveryZoneAndItsKickOffTimesFollowTheDevice) {
    // The first day in summer time, the second in winter time.
    documents["calendario/seriea"] = calendarXML({"2013-10-19", "2013-12-15"}, false);
    // Rome is two hours ahead of UTC on 19 October 2013, so 20:45 there is 18:45 UTC. Four hours
    // less gives 14:45 in New York, seven less 11:45 in Los Angeles, and nine more 03:45 in Tokyo,
    // already on the 20th.
    const struct {
        const char* zone;
        const char* kickOff;  // 20:45 in Rome
    } cases[] = {
        {"Europe/Rome", "19/10 20:45"},
        {"UTC", "19/10 18:45"},
        {"America/New_York", "19/10 14:45"},
        {"America/Los_Angeles", "19/10 11:45"},
        {"Asia/Tokyo", "20/10 03:45"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        // The zone is set before the screens are built, and every round builds a new container, so
        // no text written for the previous zone can satisfy the checks.
        ns::TimeZone::setDefaultTimeZone(*ns::TimeZone::withName(c.zone));
        auto calendar = showCalendar();
        ASSERT_TRUE(calendar);
        // Midnight in Rome on the 19th is 22:00 UTC on the 18th. A label written in the device's
        // zone would therefore read Friday in UTC and in both American zones.
        EXPECT_EQ(calendar->matchDayDateLabel()->text(), "Saturday, October 19, 2013");
        EXPECT_TRUE(shows("\"Gamma\" \"" + std::string(c.kickOff) + "\" \"Delta 1\"")) << printed();

        // The jumper's rows, as the picker titles them and as their views show them.
        calendar->matchDayHiddenCentralButtonPressed();
        auto picker = calendar->matchDayJumperPicker();
        // In December Rome is one hour ahead of UTC, so this day begins at 23:00 UTC on the 14th.
        // Having a day on either side of the clock change catches a date worked out with one fixed
        // offset: one hour would put the October day at 23:00 on the 18th.
        EXPECT_EQ(calendar->pickerViewTitleForRow(*picker, 1, 0), std::string("Match Day 2 (Sunday, December 15, 2013)"));
        // The null last argument offers no old view for reuse, so the row view is made from
        // scratch.
        auto row = std::dynamic_pointer_cast<KPLCalendarJumperPickerRowView>(calendar->pickerViewViewForRow(*picker, 1, 0, nullptr));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->subtitleLabel()->text(), "Sunday, December 15, 2013");
    }
}

TEST_F(KPLResultsScreensTest, TheJumperOpensOnTheShownDayAndClosesTheTournamentPicker) {
    documents["calendario/seriea"] = calendarXML({"2013-09-01", "2013-09-08", "2013-09-15"});
    auto calendar = showCalendar();
    ASSERT_TRUE(calendar);
    // All three days lie before the test clock's 20 October, so the nearest is 15 September, at
    // index 2.
    EXPECT_EQ(calendar->matchDayLabel()->text(), "Match Day 3") << "a season that is over opens on its last day";
    EXPECT_TRUE(calendar->hasJumperHintCalloutView());
    // The flag is stored as soon as the hint is up, without waiting for the user to dismiss it.
    EXPECT_TRUE(ns::UserDefaults::standardUserDefaults()->boolForKey(KPLCalendarViewControllerJumperPickerHintShownKey));

    // The two pickers exclude each other. Here the tournament picker is open first and the jumper
    // has to close it; the end of the test checks the opposite direction.
    container->setTournamentsPickerVisible(true, false);
    calendar->matchDayHiddenCentralButtonPressed();
    EXPECT_FALSE(container->isTournamentsPickerViewVisible());
    EXPECT_FALSE(calendar->isMatchDayJumperPickerHidden());
    auto picker = calendar->matchDayJumperPicker();
    // The selected row is the index of the shown day, so Match Day 3 is row 2.
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    picker->selectRow(0, 0);
    // Done takes the calendar to the selected row, index 0, and puts the jumper away.
    calendar->matchDayJumperToolbarDoneButtonPressed();
    advance(1);
    EXPECT_TRUE(calendar->isMatchDayJumperPickerHidden());
    EXPECT_EQ(calendar->matchDayLabel()->text(), "Match Day 1");

    container->tournamentsBarButtonItemPressed();
    EXPECT_TRUE(container->isTournamentsPickerViewVisible());
    // This opens the jumper again, so that the next call has something to close.
    calendar->matchDayHiddenCentralButtonPressed();
    container->setTournamentsPickerVisible(true, false);
    EXPECT_TRUE(calendar->isMatchDayJumperPickerHidden()) << "the tournament picker closes the jumper";
}

TEST_F(KPLResultsScreensTest, AOneDayCalendarHidesBothArrowsAndAnEmptyOneIsNotAvailable) {
    documents["calendario/seriea"] = calendarXML({"2013-10-20"});
    auto calendar = showCalendar();
    // The single day is the first and the last at once, so neither direction has anywhere to go.
    EXPECT_EQ(calendar->matchDayLeftButton()->alpha(), 0);
    EXPECT_EQ(calendar->matchDayRightButton()->alpha(), 0);

    // The document is well formed but holds no match day. It has to end in the "not available"
    // text, not in an empty grid.
    documents["calendario/serieb"] = "<calendario anno=\"2013\"/>";
    pickTournament("Serie B");
    runUntilIdle();
    EXPECT_TRUE(shows("Calendar is not available")) << printed();
}

TEST_F(KPLResultsScreensTest, AnotherTournamentWhileTheStandingsLoadReplacesTheLoad) {
    // Serie A stays pending; Serie B answers.
    documents["classifica/serieb"] = classificationXML("Second", 3);
    showContainer();
    auto standings = std::dynamic_pointer_cast<KPLClassificationViewController>(container->shownViewController());
    // This precondition matters: unless the first load is still under way, the pick below would
    // replace nothing.
    ASSERT_TRUE(standings && standings->isDownloading());
    pickTournament("Serie B");
    runUntilIdle();
    EXPECT_EQ(requestsOf("classifica", "serieb"), 1);
    EXPECT_TRUE(shows("\"1.\" [image teamBigIcon_placeholder.png] \"Second 1\" \"40\"")) << printed();
    EXPECT_FALSE(shows("Error")) << "the replaced request's cancellation is no error: " << printed();
    EXPECT_FALSE(standings->isDownloading());
    // The choice is stored as the tournament's identifier, not as the title shown in the picker.
    EXPECT_EQ(ns::UserDefaults::standardUserDefaults()->stringForKey(KPLCalendarAndClassificationTournamentLastSelectedKey),
              "KPLTournamentSerieB");

    // Picking the tournament already shown only closes the picker.
    pickTournament("Serie B");
    runUntilIdle();
    // The count is still 1, so the second pick asked for nothing.
    EXPECT_EQ(requestsOf("classifica", "serieb"), 1);
    EXPECT_FALSE(container->isTournamentsPickerViewVisible());
}

// A memory warning cuts the standings' download short, without an error. On screen the load runs
// again at once, so that "Loading..." never stays up without a request under it; off screen it
// waits for the next appearance.
TEST_F(KPLResultsScreensTest, AMemoryWarningCutsTheStandingsLoadShortAndItRunsAgainWhenShown) {
    showContainer();
    auto standings = std::dynamic_pointer_cast<KPLClassificationViewController>(container->shownViewController());
    ASSERT_TRUE(standings && standings->isDownloading());
    // The answer is put in place before the warning, so that the repeated request finds it. The
    // first request was made while the key was missing and stays unanswered.
    documents["classifica/seriea"] = classificationXML("Club", 2);
    standings->didReceiveMemoryWarning();
    runUntilIdle();
    // One request was cut short and one repeated it, which makes two.
    EXPECT_EQ(requestsOf("classifica", "seriea"), 2);
    EXPECT_FALSE(shows("Error")) << printed();
    EXPECT_TRUE(shows("\"1.\" [image teamBigIcon_placeholder.png] \"Club 1\" \"40\"")) << printed();

    // Off screen, under a pushed screen.
    documents.erase("classifica/seriea");
    container->reloadButtonPressed();
    runUntilIdle();
    ASSERT_TRUE(standings->isDownloading());
    // The pushed screen takes the standings off screen while their load goes on. That is the
    // difference from the first half of the test.
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    runUntilIdle();
    standings->didReceiveMemoryWarning();
    runUntilIdle();
    EXPECT_FALSE(standings->isDownloading());
    // The count stays at three: off screen, the warning stops the load and starts no other.
    EXPECT_EQ(requestsOf("classifica", "seriea"), 3);
    EXPECT_TRUE(standings->viewWillAppearFlags().firstLoad) << "the load waits for the next appearance";
    documents["classifica/seriea"] = classificationXML("Club", 2);
    // Popping makes the standings appear again, and the first-load flag kept above leads to the
    // fourth request.
    navigation->popViewControllerAnimated(false);
    runUntilIdle();
    EXPECT_EQ(requestsOf("classifica", "seriea"), 4);
    EXPECT_TRUE(shows("\"1.\" [image teamBigIcon_placeholder.png] \"Club 1\" \"40\"")) << printed();
}

TEST_F(KPLResultsScreensTest, FixturesCutShortByTheBackgroundLoadAgainOnReturn) {
    // No document is set, so the first request is still pending when the application leaves.
    auto calendar = showCalendar();
    ASSERT_TRUE(calendar);
    EXPECT_EQ(requestsOf("calendario", "seriea"), 1);
    auto application = ui::Application::sharedApplication();
    application->enterBackground();
    runUntilIdle();
    EXPECT_FALSE(shows("Error")) << printed();
    // The answer has to be there before the return to the foreground, because that is when the
    // repeated request is made.
    documents["calendario/seriea"] = calendarXML({"2013-10-20"});
    application->enterForeground();
    runUntilIdle();
    EXPECT_EQ(requestsOf("calendario", "seriea"), 2) << "the interrupted load runs again";
    EXPECT_EQ(calendar->matchDayLabel()->text(), "Match Day 1");
    // The label may be missing altogether or be present and hidden; both pass.
    EXPECT_FALSE(calendar->loadingLabel() && !calendar->loadingLabel()->isHidden()) << "no spinner left behind";
}

TEST_F(KPLResultsScreensTest, RowsAreColouredByTheirZone) {
    using Color = cg::Color;
    using VC = KPLClassificationViewController;
    // Builds a table of `rows` teams with falling points, 50, 49 and so on, sets the size of each
    // zone, and returns the colour of each row from the top. `colorOfRow` is called on the class,
    // so neither a view nor a download is needed.
    auto colours = [](int rows, int cl, int pcl, int uefa, int promo, int retro) {
        auto table = std::make_shared<KPLClassification>();
        KPLClassification::Rows all;
        for (int i = 0; i < rows; ++i) all.push_back(KPLClassificationRow::initWithTeam(KPLTeam::teamNamed("T" + std::to_string(i)), 50 - i));
        table->setRows(all);
        table->setChampionsLeagueQualifiedCount(cl);
        table->setPreliminaryChampionsLeagueQualifiedCount(pcl);
        table->setEuropaLeagueQualifiedCount(uefa);
        table->setPromotedCount(promo);
        table->setDemotedCount(retro);
        std::vector<Color> out;
        for (const auto& row : table->rows()) out.push_back(VC::colorOfRow(*row, *table));
        return out;
    };
    // The Champions League count of 3 covers indexes 0 to 2, but the winner's colour takes index
    // 0. Index 3 is the preliminary place, 4 and 5 the Europa League, and the 3 demoted rows begin
    // at 20 - 3 = 17.
    auto top = colours(20, 3, 1, 2, 0, 3);
    const std::vector<std::pair<int, Color>> expected = {
        {0, VC::winnerColor()}, {1, VC::championsLeagueQualifiedColor()}, {2, VC::championsLeagueQualifiedColor()},
        {3, VC::preliminaryOfChampionsLeagueQualifiedColor()}, {4, VC::europaLeagueQualifiedColor()},
        {5, VC::europaLeagueQualifiedColor()}, {6, VC::baseColor()}, {16, VC::baseColor()}, {17, VC::demotedColor()},
        {19, VC::demotedColor()}};
    for (const auto& [row, colour] : expected) EXPECT_EQ(top[static_cast<std::size_t>(row)], colour) << "row " << row + 1;
    // Of the 2 promoted places the winner's colour takes the first, so the promoted colour begins
    // at index 1. The 4 demoted rows begin at 20 - 4 = 16, which leaves 15 as the last plain row.
    auto second = colours(20, 0, 0, 0, 2, 4);
    EXPECT_EQ(second[0], VC::winnerColor());
    EXPECT_EQ(second[1], VC::promotedColor());
    EXPECT_EQ(VC::promotedColor(), VC::championsLeagueQualifiedColor());
    EXPECT_EQ(second[15], VC::baseColor());
    EXPECT_EQ(second[16], VC::demotedColor());
}

TEST_F(KPLResultsScreensTest, TheRowDetailShowsTheFiguresAndWalksTheTable) {
    documents["classifica/seriea"] = classificationXML("Club", 3);
    showContainer();
    auto standings = std::dynamic_pointer_cast<KPLClassificationViewController>(container->shownViewController());
    // Row 1 counts from zero, so this is the second club, with 40 - 1 = 39 points. It is also the
    // one row of the canned document that carries a penalty.
    standings->tableView()->simulateTapOnRow({0, 1});
    runUntilIdle();
    advance(1);
    // This is a plain pointer that owns nothing. It stays valid because the detail remains on the
    // navigation stack until the test ends.
    auto* detail = dynamic_cast<KPLClassificationRowDetailTableViewController*>(navigation->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->position(), 2);
    EXPECT_TRUE(shows("header [image teamBigIcon_placeholder.png] \"Club 2\"")) << printed();
    EXPECT_TRUE(shows("\"Position\" \"2\" \"Points\" \"39\" \"Played\" \"10\"")) << printed();
    EXPECT_TRUE(shows("\"+3\"")) << "12 scored, 9 suffered: " << printed();
    EXPECT_TRUE(shows("Penalty: 3 points.")) << printed();
    // The feed writes "late wages"; the detail shows it with a capital.
    EXPECT_TRUE(shows("Late wages")) << printed();

    detail->pageUpDownViewDidSelectSegment(*detail->pageUpDown(), JXPageUpDownViewSegmentDown);
    runUntilIdle();
    EXPECT_EQ(detail->position(), 3);
    EXPECT_EQ(detail->classificationRow()->team(), KPLTeam::teamNamed("Club 3"));
    // Club 3 is the last of three rows, so there is no way down and one way up.
    EXPECT_EQ(detail->pageUpDownViewShouldEnableSegment(*detail->pageUpDown(), JXPageUpDownViewSegmentDown), false);
    EXPECT_EQ(detail->pageUpDownViewShouldEnableSegment(*detail->pageUpDown(), JXPageUpDownViewSegmentUp), true);

    // The standings reload behind the detail: the rows it walked are gone.
    standings->willLoadContentsForReason(KPLLoadingContentsReasonReload);
    EXPECT_EQ(detail->pageUpDownViewShouldEnableSegment(*detail->pageUpDown(), JXPageUpDownViewSegmentUp), false);
    EXPECT_EQ(detail->classificationRow()->team(), KPLTeam::teamNamed("Club 3")) << "its row stays";

    // A club's icon that comes while the detail shows: only its own club's reaches the header.
    auto otherIcon = std::make_shared<cg::Image>(2, 2, std::vector<std::uint8_t>(16, 0), 1.0f);
    KPLTeam::teamNamed("Club 2")->setIcon(otherIcon);
    ns::NotificationCenter::defaultCenter()->post(kKPLTeamIconUpdatedNotification, KPLTeam::teamNamed("Club 2"));
    EXPECT_NE(detail->iconImageView()->image(), otherIcon);
    auto icon = std::make_shared<cg::Image>(2, 2, std::vector<std::uint8_t>(16, 255), 1.0f);
    // The icon is set before the notification is posted, since the notification names the team and
    // the detail has to find the new image on it.
    KPLTeam::teamNamed("Club 3")->setIcon(icon);
    ns::NotificationCenter::defaultCenter()->post(kKPLTeamIconUpdatedNotification, KPLTeam::teamNamed("Club 3"));
    EXPECT_EQ(detail->iconImageView()->image(), icon);
}

TEST_F(KPLResultsScreensTest, FiguresAndPenaltiesAreWrittenAsTheTableReadsThem) {
    using Detail = KPLClassificationRowDetailTableViewController;
    // With the sign asked for, zero also gets a plus.
    EXPECT_EQ(Detail::textOfValue(0, true), "+0");
    EXPECT_EQ(Detail::textOfValue(-4, true), "-4");
    EXPECT_EQ(Detail::textOfValue(4, true), "+4");
    // The value -2325 is written as a dash whether or not a sign is asked for, so it must never
    // reach the screen as a number.
    EXPECT_EQ(Detail::textOfValue(-2325, false), "-");
    EXPECT_EQ(Detail::textOfValue(-2325, true), "-");
    // One point takes the singular. Zero and negative values give an empty text, so no penalty
    // line is written for them.
    EXPECT_EQ(Detail::penaltyText(1), "Penalty: 1 point.");
    EXPECT_EQ(Detail::penaltyText(3), "Penalty: 3 points.");
    EXPECT_EQ(Detail::penaltyText(0), "");
    EXPECT_EQ(Detail::penaltyText(-2), "");
}

}  // namespace
}  // namespace kpl_results_screens_tests
