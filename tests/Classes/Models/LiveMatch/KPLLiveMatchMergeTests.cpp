// Merging a decoded match into the match shown, in full and incrementally.
#include <gtest/gtest.h>

#include "Classes/Models/LiveMatch/KPLLiveMatch.h"
#include "Classes/services/KPLTeam.h"
#include "testing/TestEnvironment.h"
#include "tests/Classes/Models/LiveMatch/LiveMatchTestSupport.h"

namespace kpl_live_match_merge_tests {
namespace {

using KeyEvents = KPLLiveMatch::KeyEvents;

// Minutes become seconds, so a line at 12 is dated 720.
std::shared_ptr<KPLLiveMatchCommentaryEvent> line(const std::string& code, double minute, std::string text = "") {
    auto event = KPLLiveMatchCommentaryEvent::initWithCode(code);
    event->setDate(ns::Date(minute * 60));
    // Without a text of its own the line says its code, which lets a test tell an untouched line
    // from one whose text was replaced.
    event->setText(text.empty() ? code : text);
    return event;
}

// The lines are stored just as given, newest first, with no grouping and no check against the key
// event's date. A test can therefore build an answer whose lines hang under any key event, such as
// "-1".
std::shared_ptr<KPLLiveMatchKeyEvent> key(const std::string& code, double minute,
                                          KPLLiveMatch::CommentaryEvents newestFirst = {}) {
    auto event = KPLLiveMatchKeyEvent::initWithCode(code);
    event->setDate(ns::Date(minute * 60));
    event->setCommentaryEvents(std::move(newestFirst));
    return event;
}

using livematchtests::player;
using livematchtests::shape;

// Players keep the order of the codes. An empty list of codes gives a line-up that has at most a
// coach, which is the case where an incremental merge must hold on to the squad.
std::shared_ptr<KPLLiveMatchLineup> lineup(std::optional<std::string> coach, std::vector<std::string> players) {
    auto l = std::make_shared<KPLLiveMatchLineup>();
    l->setCoachName(std::move(coach));
    KPLLiveMatchLineup::Players list;
    for (const auto& code : players) list.push_back(player(code));
    l->setPlayers(std::move(list));
    return l;
}

// Each call of held() builds a new match, so a test may merge into it freely. Its values are
// chosen to differ from what a new match starts with, which makes both a lost value and a wrongly
// kept one visible.
class KPLLiveMatchMergeTests : public testing::TestEnvironment {
protected:
    // The match as the list feed and a first full update left it.
    std::shared_ptr<KPLLiveMatch> held() {
        auto match = KPLLiveMatch::initWithCode("88341");
        match->setHomeTeam(KPLTeam::teamNamed("Borgo Lerici"));
        match->setAwayTeam(KPLTeam::teamNamed("Valmonte"));
        match->setRefereeName("Paolo Venturi");
        match->setStadiumName("stadio Marassi");
        match->setTournamentName("Serie A");
        // The four dates all differ, so a merge that mixed up two of them would be noticed.
        match->setDate(ns::Date(1000));
        match->setModificationDate(ns::Date(2000));
        match->setLastCorrectionDate(ns::Date(3000));
        match->setLastCommentaryModificationDate(ns::Date(3100));
        match->setCommentaryAuthor("Giulia Marchetti");
        match->setCaption("Borgo Lerici - Valmonte");
        match->setHomeTeamCode("1207");
        match->setAwayTeamCode("1311");
        match->setHomeScore(1);
        match->setAwayScore(0);
        match->setCurrentTime(23);
        match->setAdditionalTime(0);
        match->setState(KPLLiveMatchStateFeedOne);
        match->setCommentaryLive(true);
        match->setHomeLineup(lineup("Franco Bellandi", {"h1", "h2"}));
        match->setAwayLineup(lineup("Ruggero Astolfi", {"a1"}));
        // One key event with one line, "k10:c12" in the expected shapes below. Tests add to this
        // or replace it.
        match->setKeyEvents({key("k10", 10, {line("c12", 12)})});
        return match;
    }
};

// With false as second argument, a field the answer never set still overwrites the held one. Only
// the data that came from the list feed is exempt.
TEST_F(KPLLiveMatchMergeTests, AFullUpdateTakesEverythingButWhatTheListGave) {
    auto match = held();
    // The answer brings a code and a referee of its own, so the test shows them being ignored.
    // Stadium, tournament and date are left unset, which shows that an unset value does not wipe
    // them either.
    auto answer = KPLLiveMatch::initWithCode("other");
    answer->setRefereeName("Someone Else");
    answer->setCaption("New caption");
    answer->setCurrentTime(30);
    answer->setKeyEvents({key("k20", 20)});
    match->mergeLiveMatch(*answer, false);

    // Kept from the list feed.
    EXPECT_EQ(match->code(), "88341");
    EXPECT_EQ(match->refereeName(), "Paolo Venturi");
    EXPECT_EQ(match->stadiumName(), "stadio Marassi");
    EXPECT_EQ(match->tournamentName(), "Serie A");
    EXPECT_EQ(match->date(), ns::Date(1000));
    // The teams are compared as objects, so this also relies on teamNamed giving an equal result
    // when asked twice for one name.
    EXPECT_EQ(match->homeTeam(), KPLTeam::teamNamed("Borgo Lerici"));
    // Taken from the answer, nil and sentinels included.
    EXPECT_EQ(match->caption(), "New caption");
    EXPECT_FALSE(match->commentaryAuthor());
    EXPECT_FALSE(match->modificationDate());
    EXPECT_FALSE(match->lastCorrectionDate());
    EXPECT_FALSE(match->homeLineup());
    EXPECT_FALSE(match->awayLineup());
    // The answer never set this code, so "-11" is what a new match starts with. A full update
    // takes it over the held "1207"; an incremental one treats it as not given.
    EXPECT_EQ(match->homeTeamCode(), "-11");
    EXPECT_EQ(match->homeScore(), KPLLiveMatchUndefinedScore);
    // The answer sets no additional time, so nothing follows the minute.
    EXPECT_EQ(match->formattedTime(), "30\u2032");
    EXPECT_EQ(match->state(), KPLLiveMatchStateUnknown);
    EXPECT_FALSE(match->isCommentaryLive());
    // k10 and its line are gone: a full update replaces the key events and does not merge them.
    EXPECT_EQ(shape(match->keyEvents()), (std::vector<std::string>{"k20:"}));
}

// With true as second argument, a field that still has its starting value in the answer counts as
// not given, and the held value stays. Each case below fills an answer, merges it into a fresh
// held match and checks the outcome.
TEST_F(KPLLiveMatchMergeTests, AnIncrementalUpdateTakesOnlyWhatTheAnswerGives) {
    struct Case {
        const char* name;
        // Sets on an otherwise new match just the fields this update gives.
        std::function<void(KPLLiveMatch&)> answer;
        std::function<void(const KPLLiveMatch&)> check;
    };
    const std::vector<Case> cases = {
        {"nothing given changes nothing", [](KPLLiveMatch&) {},
         [](const KPLLiveMatch& m) {
             // The answer has nothing but its code, so every value checked here is the one set in
             // held().
             EXPECT_EQ(m.caption(), "Borgo Lerici - Valmonte");
             EXPECT_EQ(m.commentaryAuthor(), "Giulia Marchetti");
             EXPECT_EQ(m.lastCorrectionDate(), ns::Date(3000));
             EXPECT_EQ(m.modificationDate(), ns::Date(2000));
             EXPECT_EQ(m.homeScore(), 1);
             EXPECT_EQ(m.awayScore(), 0);
             EXPECT_EQ(m.formattedTime(), "23\u2032");
             EXPECT_EQ(m.homeTeamCode(), "1207");
             EXPECT_EQ(m.state(), KPLLiveMatchStateFeedOne);
             EXPECT_TRUE(m.isCommentaryLive());
             EXPECT_EQ(m.homeLineup()->players().size(), 2u);
             EXPECT_EQ(shape(m.keyEvents()), (std::vector<std::string>{"k10:c12"}));
         }},
        {"a score of 0 is a score",
         [](KPLLiveMatch& a) {
             // The held score is 1, so a merge that took 0 for "no score" would leave 1 here. The
             // mark for a missing score is KPLLiveMatchUndefinedScore.
             a.setHomeScore(0);
             a.setAwayScore(2);
         },
         [](const KPLLiveMatch& m) {
             EXPECT_EQ(m.homeScore(), 0);
             EXPECT_EQ(m.awayScore(), 2);
         }},
        {"dates and texts that are set",
         [](KPLLiveMatch& a) {
             // This date goes from 3100 to 4000 while the last correction date, absent from the
             // answer, stays at 3000: each date is merged by itself.
             a.setLastCommentaryModificationDate(ns::Date(4000));
             a.setStatusDescription("Half time");
             a.setCurrentTime(45);
             a.setAdditionalTime(2);
         },
         [](const KPLLiveMatch& m) {
             EXPECT_EQ(m.lastCommentaryModificationDate(), ns::Date(4000));
             EXPECT_EQ(m.lastCorrectionDate(), ns::Date(3000));
             EXPECT_EQ(m.statusDescription(), "Half time");
             EXPECT_EQ(m.formattedTime(), "45\u2032+2");
         }},
        {"no state: the commentary flag stays even when the answer says it stopped",
         [](KPLLiveMatch& a) { a.setCommentaryLive(false); },
         [](const KPLLiveMatch& m) { EXPECT_TRUE(m.isCommentaryLive()); }},
        {"a state brings the flag with it",
         [](KPLLiveMatch& a) {
             // A bool has no value for "not given", so the merge reads the flag only together with
             // a state. Here a state is given and false is taken; in the case before, false came
             // without a state and the held true stayed.
             a.setState(KPLLiveMatchStateFeedTwo);
             a.setCommentaryLive(false);
         },
         [](const KPLLiveMatch& m) {
             EXPECT_EQ(m.state(), KPLLiveMatchStateFeedTwo);
             EXPECT_FALSE(m.isCommentaryLive());
         }},
        {"a team without code keeps the code that places the lines",
         [](KPLLiveMatch& a) {
             // A code set to nil counts as not given, like one never set. The away code in the
             // same answer still changes from "1311" to "1312", so the two teams are handled
             // apart.
             a.setHomeTeamCode(std::nullopt);
             a.setAwayTeamCode("1312");
         },
         [](const KPLLiveMatch& m) {
             EXPECT_EQ(m.homeTeamCode(), "1207");
             EXPECT_EQ(m.awayTeamCode(), "1312");
         }},
        {"a line-up with players replaces the held one",
         [](KPLLiveMatch& a) { a.setHomeLineup(lineup("Franco Bellandi", {"h3"})); },
         [](const KPLLiveMatch& m) {
             // The new list takes the place of the old one: h1 and h2 are gone and not joined with
             // h3.
             ASSERT_EQ(m.homeLineup()->players().size(), 1u);
             EXPECT_EQ(m.homeLineup()->players()[0]->code(), "h3");
         }},
        {"a line-up without players keeps the squad held",
         [](KPLLiveMatch& a) {
             // Coach and squad are merged separately. The home answer has a coach and no players,
             // so the coach changes and both players stay; the away answer has neither, so both
             // parts stay.
             a.setHomeLineup(lineup("Interim Coach", {}));
             a.setAwayLineup(lineup(std::nullopt, {}));
         },
         [](const KPLLiveMatch& m) {
             EXPECT_EQ(m.homeLineup()->players().size(), 2u);
             EXPECT_EQ(m.homeLineup()->coachName(), "Interim Coach");
             EXPECT_EQ(m.awayLineup()->players().size(), 1u);
             EXPECT_EQ(m.awayLineup()->coachName(), "Ruggero Astolfi");
         }},
    };
    // Merging changes the held match, so each case starts from a new one and no case depends on
    // those before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto match = held();
        auto answer = KPLLiveMatch::initWithCode("88341");
        c.answer(*answer);
        match->mergeLiveMatch(*answer, true);
        c.check(*match);
    }
}

// The answer repeats k10 and c12 and adds k20, c21, c11 and c2. Only the new ones go in: c11 lies
// after minute 10 and joins k10, while c2 lies before it and needs the pseudo key event.
TEST_F(KPLLiveMatchMergeTests, HeldLinesAndKeyEventsWinOverRepeatedOnes) {
    auto match = held();
    // Held on to so that the checks after the merge can tell by pointer that the very same object
    // is still in the match, and not an equal one from the answer.
    auto heldLine = match->keyEvents()[0]->commentaryEvents()[0];
    auto answer = KPLLiveMatch::initWithCode("88341");
    answer->setKeyEvents({key("k20", 20, {line("c21", 21)}),
                          key("k10", 10, {line("c12", 12, "changed text"), line("c11", 11)}),
                          key("-1", 2, {line("c2", 2)})});
    match->mergeLiveMatch(*answer, true);
    EXPECT_EQ(shape(match->keyEvents()), (std::vector<std::string>{"k20:c21", "k10:c12,c11", "-1:c2"}));
    EXPECT_EQ(match->keyEvents()[1]->commentaryEvents()[0], heldLine);
    EXPECT_EQ(heldLine->text(), "c12") << "a changed line reaches the match only through a full update";
}

TEST_F(KPLLiveMatchMergeTests, AMergeLeavesEveryLineOnceUnderItsOwnKeyEvent) {
    // The match holds k10 and k30; an answer brings k20 between them. Every line must move to the
    // key event of its time, and none may stay behind in a list it was in before.
    auto match = held();
    // c25 hangs under k10 only because no key event stands between 10 and 25 yet. Once k20 arrives
    // it has to move there, while c35 and c12 stay where they are.
    match->setKeyEvents({key("k30", 30, {line("c35", 35)}), key("k10", 10, {line("c25", 25), line("c12", 12)})});
    auto answer = KPLLiveMatch::initWithCode("88341");
    answer->setKeyEvents({key("k20", 20)});
    match->mergeLiveMatch(*answer, true);
    EXPECT_EQ(shape(match->keyEvents()), (std::vector<std::string>{"k30:c35", "k20:c25", "k10:c12"}));

    // The shape reads the lists of the key events one by one. Counting through the match's own
    // walk over its lines checks that this way too meets each of the three lines once.
    int count = 0;
    match->enumerateAscendingCommentaryEventsUsingBlock([&](const auto&, bool&) { ++count; });
    EXPECT_EQ(count, 3);
}

// A key event may arrive an update earlier than its line. It must not be dropped for being empty,
// or the line would later fall under an older key event.
TEST_F(KPLLiveMatchMergeTests, AnIncrementalKeyEventWithoutItsLineIsKept) {
    auto match = held();
    auto answer = KPLLiveMatch::initWithCode("88341");
    answer->setKeyEvents({key("k40", 40)});
    match->mergeLiveMatch(*answer, true);
    EXPECT_EQ(shape(match->keyEvents()), (std::vector<std::string>{"k40:", "k10:c12"}));

    // Its line, arriving later, lands under it.
    answer = KPLLiveMatch::initWithCode("88341");
    // The "-1" key event only carries the line in the answer. A line at 40 fits k40, since equal
    // dates count, so it lands there and no pseudo key event is left in the result.
    answer->setKeyEvents({key("-1", 40, {line("c40", 40)})});
    match->mergeLiveMatch(*answer, true);
    EXPECT_EQ(shape(match->keyEvents()), (std::vector<std::string>{"k40:c40", "k10:c12"}));
}

// The held match has no pseudo key event, so the merge must bring one in. It goes to the end,
// after k10, and is dated like its line: 3 * 60 = 180 seconds.
TEST_F(KPLLiveMatchMergeTests, ANewLineOlderThanEveryKeyEventGoesUnderANewPseudoKeyEvent) {
    auto match = held();
    auto answer = KPLLiveMatch::initWithCode("88341");
    answer->setKeyEvents({key("-1", 3, {line("c3", 3)})});
    match->mergeLiveMatch(*answer, true);
    EXPECT_EQ(shape(match->keyEvents()), (std::vector<std::string>{"k10:c12", "-1:c3"}));
    EXPECT_EQ(match->keyEvents().back()->date(), ns::Date(180));
}

// The rule here is the reverse of that for lines under key events: in the lists by type and team,
// an event of the answer replaces the held one of the same code.
TEST_F(KPLLiveMatchMergeTests, IncrementalRelevantEventsReplaceThoseOfTheSameCode) {
    auto match = held();
    auto goal = line("g1", 12);
    goal->setType(KPLLiveMatchCommentaryEventTypeGoal);
    goal->setTeam(match->homeTeam());
    match->appendCommentaryEvent(goal, false, false);

    auto answer = KPLLiveMatch::initWithCode("88341");
    answer->setHomeTeam(KPLTeam::teamNamed("Borgo Lerici"));
    auto corrected = line("g1", 12, "corrected");
    corrected->setType(KPLLiveMatchCommentaryEventTypeGoal);
    // The list is asked for by type and team, so the events of the answer must carry the same team
    // as the held goal to meet it in one list.
    corrected->setTeam(match->homeTeam());
    auto second = line("g2", 30);
    second->setType(KPLLiveMatchCommentaryEventTypeGoal);
    second->setTeam(match->homeTeam());
    answer->appendCommentaryEvent(corrected, false, false);
    answer->appendCommentaryEvent(second, false, false);
    match->mergeLiveMatch(*answer, true);

    const auto* goals =
        match->ascendingCommentaryEventsOfType(KPLLiveMatchCommentaryEventTypeGoal, match->homeTeam().get());
    // The list comes as a pointer, so a null has to be ruled out before it is read.
    ASSERT_TRUE(goals);
    ASSERT_EQ(goals->size(), 2u);
    // Compared by pointer: g1 is now the answer's object and not the goal appended to the held
    // match. It keeps the first place, since 12 comes before 30.
    EXPECT_EQ((*goals)[0], corrected);
    EXPECT_EQ((*goals)[1], second);
}

}  // namespace
}  // namespace kpl_live_match_merge_tests
