/*
 * Checks what a live match does without a network: placeholder values on creation, minute and
 * stadium texts, comparisons, copies, commentary order and a round trip through a keyed archive.
 * Events reach a match by two separate paths: inside key events, which feed the enumeration and
 * the last event, and through appendCommentaryEvent, which fills lists looked up by event type and
 * team. Two small helpers build events and reduce lists to their codes; pointers are compared
 * where it matters which object was kept or shared.
 */
#include "Classes/Models/LiveMatch/KPLLiveMatch.h"

#include <gtest/gtest.h>

#include "Classes/services/KPLTeam.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "testing/TestEnvironment.h"

namespace kpl_live_match_tests {
namespace {

using Events = KPLLiveMatch::CommentaryEvents;

// Builds an event with just the fields the tests here depend on. The defaults, no type and no
// team, suit events that sit inside key events. An event meant for the lists by team and type
// needs both, since appendCommentaryEvent otherwise adds no entry.
std::shared_ptr<KPLLiveMatchCommentaryEvent> line(const std::string& code,
                                                  int type = KPLLiveMatchCommentaryEventTypeNone,
                                                  std::shared_ptr<KPLTeam> team = nullptr) {
    auto event = KPLLiveMatchCommentaryEvent::initWithCode(code);
    event->setType(type);
    event->setTeam(std::move(team));
    return event;
}

// A null list and an empty one both come out as an empty vector, so a test that must tell them
// apart checks the pointer itself. An event without a code shows up as "nil" instead of ending the
// comparison.
std::vector<std::string> codes(const Events* events) {
    std::vector<std::string> result;
    if (events) {
        for (const auto& e : *events) result.push_back(e->code().value_or("nil"));
    }
    return result;
}

// The base environment is constructed before the two team members, so the lookups by name run
// inside it. The teams serve as lookup keys for the event lists and as expected values after
// decoding.
class KPLLiveMatchTests : public testing::TestEnvironment {
protected:
    std::shared_ptr<KPLTeam> home = KPLTeam::teamNamed("Borgo Lerici");
    std::shared_ptr<KPLTeam> away = KPLTeam::teamNamed("Valmonte");
};

// Unset numbers are negative because 0 is a real minute and a real score: minute 0 has its own
// text and a score of 0 must survive archiving. Code that shows these fields has to test for -11
// or -12 first.
TEST_F(KPLLiveMatchTests, ANewMatchHoldsTheSentinels) {
    auto match = KPLLiveMatch::initWithCode("88341");
    EXPECT_EQ(match->code(), "88341");
    EXPECT_EQ(match->currentTime(), -11);
    EXPECT_EQ(match->additionalTime(), -11);
    EXPECT_EQ(match->homeScore(), -12);
    EXPECT_EQ(match->awayScore(), -12);
    // Team codes are text, so their placeholder is the string "-11". It differs from "-1", the
    // match's own code when none was given.
    EXPECT_EQ(match->homeTeamCode(), "-11");
    EXPECT_EQ(match->awayTeamCode(), "-11");
    EXPECT_EQ(match->state(), KPLLiveMatchStateUnknown);
    EXPECT_FALSE(match->isCommentaryLive());
    EXPECT_FALSE(match->formattedTime());
    // The dictionary exists from the start, though empty. A null dictionary is another state,
    // reached through clean, in which appended events are dropped.
    ASSERT_TRUE(match->relevantCommentaryEventTeamsDict());
    EXPECT_TRUE(match->relevantCommentaryEventTeamsDict()->empty());
    EXPECT_EQ(std::make_shared<KPLLiveMatch>()->code(), "-1");
    EXPECT_FALSE(match->isDownloadingUpdates());
}

TEST_F(KPLLiveMatchTests, MinuteText) {
    // The minute decides whether there is a text at all: -11 gives none, even with 3 added
    // minutes. Added time of 0 or -11 is left out, so 45 with 0 gives 45′, while 90 with 3 gives
    // 90′+3. The mark is the prime sign U+2032, not an apostrophe.
    const struct {
        int minute, added;
        std::optional<std::string> text;
    } cases[] = {
        {-11, 3, std::nullopt}, {0, -11, "0\u2032"}, {90, 3, "90\u2032+3"}, {45, 0, "45\u2032"}, {67, -11, "67\u2032"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KPLLiveMatch::formattedTimeFromCurrentTime(c.minute, c.added), c.text);
        auto match = std::make_shared<KPLLiveMatch>();
        // The member text is read once both values are set and must equal the static function's
        // result for the same pair.
        match->setAdditionalTime(c.added);
        match->setCurrentTime(c.minute);
        EXPECT_EQ(match->formattedTime(), c.text) << c.minute << "+" << c.added;
    }
}

TEST_F(KPLLiveMatchTests, StadiumText) {
    // The search for "stad" ignores case and finds it anywhere in the name. Such a name keeps its
    // wording and gets a capital first letter, so "arena del STADium" becomes "Arena del STADium"
    // with the inner capitals untouched.
    EXPECT_EQ(KPLLiveMatch::formattedStadiumName("stadio Comunale"), "Stadio Comunale");
    EXPECT_EQ(KPLLiveMatch::formattedStadiumName("arena del STADium"), "Arena del STADium");
    EXPECT_FALSE(KPLLiveMatch::formattedStadiumName(std::nullopt));
    // Without "stad" the name goes through the localized mask, which names it once.
    const auto masked = KPLLiveMatch::formattedStadiumName("comunale Arturo Ferri");
    ASSERT_TRUE(masked);
    // The mask's wording depends on the language, so no fixed text is expected. The first check
    // finds the capitalized name inside the result, the second shows that something was added to
    // it.
    EXPECT_NE(masked->find("Comunale Arturo Ferri"), std::string::npos) << *masked;
    EXPECT_NE(*masked, "Comunale Arturo Ferri");

    auto match = std::make_shared<KPLLiveMatch>();
    match->setStadiumName("stadio Marassi");
    EXPECT_EQ(match->formattedStadiumName(), "Stadio Marassi");
}

TEST_F(KPLLiveMatchTests, ComparisonsAndTheScoresCopy) {
    auto match = KPLLiveMatch::initWithCode("88341");
    match->setHomeTeam(home);
    match->setAwayTeam(away);
    match->setHomeScore(2);
    match->setAwayScore(1);
    match->setCurrentTime(50);
    match->setCommentaryLive(true);

    // The scores copy takes over the code and the two scores and is otherwise like a new match:
    // minute 50 is -11 again, the home team is absent and the live flag is off. That is enough for
    // both comparisons below to hold.
    auto scores = match->copyOnlyWithScores();
    EXPECT_EQ(scores->code(), "88341");
    EXPECT_EQ(scores->homeScore(), 2);
    EXPECT_EQ(scores->awayScore(), 1);
    EXPECT_EQ(scores->currentTime(), -11);
    EXPECT_FALSE(scores->homeTeam());
    EXPECT_FALSE(scores->isCommentaryLive());
    EXPECT_TRUE(match->hasSameScoreOfLiveMatch(scores.get()));
    EXPECT_TRUE(match->hasSameCodeOfLiveMatch(scores.get()));
    // Turns the copy's 2-1 into 2-2, so a change in one of the two scores is enough to make them
    // differ.
    scores->setAwayScore(2);
    EXPECT_FALSE(match->hasSameScoreOfLiveMatch(scores.get()));
    EXPECT_FALSE(match->hasSameCodeOfLiveMatch(KPLLiveMatch::initWithCode("1").get()));

    // A team looked up in capitals still counts as the away team, whereas "Lerici", just a part of
    // "Borgo Lerici", is a different team. A null team is accepted and gives false.
    EXPECT_TRUE(match->containsTeam(KPLTeam::teamNamed("VALMONTE").get()));
    EXPECT_FALSE(match->containsTeam(KPLTeam::teamNamed("Lerici").get()));
    EXPECT_FALSE(match->containsTeam(nullptr));
}

TEST_F(KPLLiveMatchTests, ACopyKeepsTheRecordsAndCopiesTheRelevantEvents) {
    auto match = KPLLiveMatch::initWithCode("88341");
    match->setStadiumName("stadio Marassi");
    match->setCurrentTime(45);
    match->setAdditionalTime(2);
    // An empty lineup is enough, because only its pointer is compared later.
    match->setHomeLineup(std::make_shared<KPLLiveMatchLineup>());
    match->setKeyEvents({KPLLiveMatchKeyEvent::initWithCode("ev-1")});
    match->appendCommentaryEvent(line("g1", KPLLiveMatchCommentaryEventTypeGoal, home), false, false);
    auto copy = match->copy();
    EXPECT_EQ(copy->formattedTime(), "45\u2032+2");
    EXPECT_EQ(copy->formattedStadiumName(), "Stadio Marassi");
    // Lineups and key events are shared between a match and its copy, so a change made to such an
    // object through one is seen through the other.
    EXPECT_EQ(copy->homeLineup(), match->homeLineup());
    EXPECT_EQ(copy->keyEvents()[0], match->keyEvents()[0]);
    // The copy's goal must land in a list of its own. If the two shared the list, the match would
    // read g1, g2 afterwards.
    copy->appendCommentaryEvent(line("g2", KPLLiveMatchCommentaryEventTypeGoal, home), false, false);
    EXPECT_EQ(codes(match->ascendingCommentaryEventsOfType(KPLLiveMatchCommentaryEventTypeGoal, home.get())),
              (std::vector<std::string>{"g1"}));
}

TEST_F(KPLLiveMatchTests, RelevantEventsByTeamAndType) {
    // Both goals carry the code "g", so the code list tells how many were kept, and
    // secondObjectWins tells which object stands at the front. With the check alone the later goal
    // is dropped; with trumping as well it takes the earlier one's place.
    const struct {
        const char* name;
        bool checkDuplicates, trumping;
        std::vector<std::string> codes;
        bool secondObjectWins;
    } cases[] = {
        {"without the check both stay", false, false, {"g", "g"}, false},
        {"with the check the first stays", true, false, {"g"}, false},
        {"trumping replaces in place", true, true, {"g"}, true},
    };
    for (const auto& c : cases) {
        auto match = std::make_shared<KPLLiveMatch>();
        auto first = line("g", KPLLiveMatchCommentaryEventTypeGoal, home);
        auto second = line("g", KPLLiveMatchCommentaryEventTypeGoal, home);
        match->appendCommentaryEvent(first, c.checkDuplicates, c.trumping);
        match->appendCommentaryEvent(second, c.checkDuplicates, c.trumping);
        const auto* goals = match->ascendingCommentaryEventsOfType(KPLLiveMatchCommentaryEventTypeGoal, home.get());
        EXPECT_EQ(codes(goals), c.codes) << c.name;
        // A failed EXPECT lets the test go on, so this guard keeps a missing list from being
        // dereferenced.
        if (goals) {
            EXPECT_EQ(goals->front(), c.secondObjectWins ? second : first) << c.name;
        }
    }

    auto match = std::make_shared<KPLLiveMatch>();
    // Three events that belong in no list: one of type none, one without a team and a null
    // pointer. They are skipped without leaving an empty entry for the team behind.
    match->appendCommentaryEvent(line("none", KPLLiveMatchCommentaryEventTypeNone, home), false, false);
    match->appendCommentaryEvent(line("no team", KPLLiveMatchCommentaryEventTypeGoal), false, false);
    match->appendCommentaryEvent(nullptr, false, false);
    EXPECT_TRUE(match->relevantCommentaryEventTeamsDict()->empty());
    EXPECT_FALSE(match->ascendingCommentaryEventsOfType(KPLLiveMatchCommentaryEventTypeGoal, home.get()));
    EXPECT_TRUE(match->relevantCommentaryEventTeamsDict()->empty()) << "a lookup creates nothing";

    // Another match's lists come over per team and type.
    auto other = std::make_shared<KPLLiveMatch>();
    other->setHomeTeam(home);
    other->setAwayTeam(away);
    other->appendCommentaryEvent(line("a1", KPLLiveMatchCommentaryEventTypeYellowCard, away), false, false);
    other->appendCommentaryEvent(line("h1", KPLLiveMatchCommentaryEventTypeGoal, home), false, false);
    match->appendCommentaryEvent(line("h0", KPLLiveMatchCommentaryEventTypeGoal, home), false, false);
    // The receiving match has no teams set, yet the lists of both teams arrive: a1 opens a new
    // list for the away team, and h1 goes behind h0, which was already held for the home goals.
    match->appendCommentaryEventsInLiveMatch(*other, true, true);
    EXPECT_EQ(codes(match->ascendingCommentaryEventsOfType(KPLLiveMatchCommentaryEventTypeGoal, home.get())),
              (std::vector<std::string>{"h0", "h1"}));
    EXPECT_EQ(codes(match->ascendingCommentaryEventsOfType(KPLLiveMatchCommentaryEventTypeYellowCard, away.get())),
              (std::vector<std::string>{"a1"}));

    // After `clean` there is no dictionary to add to.
    match->clean();
    match->appendCommentaryEvent(line("h2", KPLLiveMatchCommentaryEventTypeGoal, home), false, false);
    // Both results are null and not merely empty: appending does not bring the dictionary back, so
    // h2 is lost.
    EXPECT_FALSE(match->relevantCommentaryEventTeamsDict());
    EXPECT_FALSE(match->ascendingCommentaryEventsOfType(KPLLiveMatchCommentaryEventTypeGoal, home.get()));
}

TEST_F(KPLLiveMatchTests, EnumeratesTheCommentaryOldestFirst) {
    auto k1 = KPLLiveMatchKeyEvent::initWithCode("k1"), k2 = KPLLiveMatchKeyEvent::initWithCode("k2");
    // Both levels are stored newest first: k2 before k1, and c4 before c3 inside k2. The
    // enumeration walks both backwards, first k1 from its end (c1, c2), then k2 (c3, c4).
    k2->setCommentaryEvents({line("c4"), line("c3")});
    k1->setCommentaryEvents({line("c2"), line("c1")});
    auto match = std::make_shared<KPLLiveMatch>();
    match->setKeyEvents({k2, k1});

    std::vector<std::string> visited;
    match->enumerateAscendingCommentaryEventsUsingBlock(
        [&](const auto& event, bool&) { visited.push_back(*event->code()); });
    EXPECT_EQ(visited, (std::vector<std::string>{"c1", "c2", "c3", "c4"}));
    visited.clear();
    match->enumerateAscendingCommentaryEventsUsingBlock([&](const auto& event, bool& stop) {
        visited.push_back(*event->code());
        // The event that sets stop has already been visited. Stopping ends the walk over the key
        // events too, so c3 in the next one is not reached.
        stop = *event->code() == "c2";
    });
    EXPECT_EQ(visited, (std::vector<std::string>{"c1", "c2"}));
    match->enumerateAscendingCommentaryEventsUsingBlock(nullptr);

    EXPECT_EQ(match->lastCommentaryEvent()->code(), "c4");
    // The last event is the first one of the first key event. With k2 emptied the answer is null;
    // c2 in k1 does not step in.
    k2->setCommentaryEvents({});
    EXPECT_FALSE(match->lastCommentaryEvent());
    EXPECT_FALSE(std::make_shared<KPLLiveMatch>()->lastCommentaryEvent());
}

TEST_F(KPLLiveMatchTests, ArchivingKeepsTheMatchAndFindsTheTeamsAgain) {
    // This one player goes into the lineup and the goal, and the goal goes into the key event and
    // the goal list. The checks at the end need this sharing to see whether object identity
    // survives the archive.
    auto scorer = std::make_shared<KPLLiveMatchPlayer>();
    scorer->setCode("5109");
    scorer->setName("Osvaldo Rinaldi");
    scorer->setNumber(9);
    scorer->setPositionIndex(9);
    auto lineup = std::make_shared<KPLLiveMatchLineup>();
    lineup->setCoachName("Franco Bellandi");
    lineup->setFormDescription("4-3-3");
    lineup->setPlayers({scorer});

    auto goal = line("az-104", KPLLiveMatchCommentaryEventTypeGoal, home);
    goal->setText("Goal! Rinaldi heads in.");
    goal->setDate(ns::Date(389999920));
    goal->setModificationDate(ns::Date(389999930));
    goal->setTime(19);
    goal->setPlayers({scorer});
    auto keyEvent = KPLLiveMatchKeyEvent::initWithCode("ev-2");
    keyEvent->setText("Goal!");
    keyEvent->setDate(ns::Date(389999920));
    keyEvent->setCommentaryEvents({goal});

    auto match = KPLLiveMatch::initWithCode("88341");
    match->setHomeTeam(home);
    match->setAwayTeam(away);
    // The away code stays unset on purpose of the check below: a placeholder has to come back as
    // "-11", just as a real away score of 0 has to come back as 0 and not as -12.
    match->setHomeTeamCode("1207");
    match->setHomeScore(1);
    match->setAwayScore(0);
    match->setCurrentTime(23);
    match->setState(KPLLiveMatchStateFeedOne);
    match->setCommentaryLive(true);
    match->setCommentaryAuthor("Giulia Marchetti");
    match->setRefereeName("Paolo Venturi");
    match->setStadiumName("stadio Marassi");
    match->setLastCorrectionDate(ns::Date(389997600));
    match->setHomeLineup(lineup);
    match->setKeyEvents({keyEvent});
    match->appendCommentaryEvent(goal, false, false);

    auto archived = ns::KeyedArchiver::archivedDataWithRootObject(ns::Value(match));
    ASSERT_TRUE(archived.ok());
    auto decoded = ns::KeyedUnarchiver::unarchiveObjectWithData(*archived);
    ASSERT_TRUE(decoded.ok());
    auto back = std::dynamic_pointer_cast<KPLLiveMatch>(*decoded);
    ASSERT_TRUE(back);

    EXPECT_EQ(back->code(), "88341");
    // These compare pointers: the decoded match must hold the very team objects the fixture got by
    // name, not equal copies.
    EXPECT_EQ(back->homeTeam(), home);
    EXPECT_EQ(back->awayTeam(), away);
    EXPECT_EQ(back->homeTeamCode(), "1207");
    EXPECT_EQ(back->awayTeamCode(), "-11");
    EXPECT_EQ(back->homeScore(), 1);
    EXPECT_EQ(back->awayScore(), 0);
    // Additional time was never set, so its placeholder has to survive as well; a decoded value
    // above zero would add a suffix.
    EXPECT_EQ(back->formattedTime(), "23\u2032");
    EXPECT_EQ(back->state(), KPLLiveMatchStateFeedOne);
    EXPECT_TRUE(back->isCommentaryLive());
    EXPECT_EQ(back->commentaryAuthor(), "Giulia Marchetti");
    EXPECT_EQ(back->refereeName(), "Paolo Venturi");
    EXPECT_EQ(back->formattedStadiumName(), "Stadio Marassi");
    EXPECT_EQ(back->lastCorrectionDate(), ns::Date(389997600));
    EXPECT_FALSE(back->lastInfosModificationDate());
    ASSERT_TRUE(back->homeLineup());
    EXPECT_FALSE(back->awayLineup());
    EXPECT_EQ(back->homeLineup()->coachName(), "Franco Bellandi");
    ASSERT_EQ(back->homeLineup()->players().size(), 1u);
    EXPECT_EQ(back->homeLineup()->players()[0]->name(), "Osvaldo Rinaldi");
    EXPECT_EQ(back->homeLineup()->players()[0]->number(), 9);

    ASSERT_EQ(back->keyEvents().size(), 1u);
    EXPECT_EQ(back->keyEvents()[0]->text(), "Goal!");
    ASSERT_EQ(back->keyEvents()[0]->commentaryEvents().size(), 1u);
    const auto backGoal = back->keyEvents()[0]->commentaryEvents()[0];
    EXPECT_EQ(backGoal->text(), "Goal! Rinaldi heads in.");
    EXPECT_EQ(backGoal->formattedTime(), "19\u2032");
    EXPECT_EQ(backGoal->layoutTextHeight(), goal->layoutTextHeight());
    EXPECT_EQ(backGoal->modificationDate(), ns::Date(389999930));
    EXPECT_EQ(backGoal->team(), home);
    EXPECT_EQ(backGoal->type(), KPLLiveMatchCommentaryEventTypeGoal);
    ASSERT_EQ(backGoal->players().size(), 1u);
    EXPECT_EQ(backGoal->players()[0], back->homeLineup()->players()[0]) << "one object in the archive, one after it";

    const auto* goals = back->ascendingCommentaryEventsOfType(KPLLiveMatchCommentaryEventTypeGoal, home.get());
    ASSERT_TRUE(goals);
    ASSERT_EQ(goals->size(), 1u);
    // The goal in the list and the goal in the key event are still one object, so a change made by
    // one path is seen by the other.
    EXPECT_EQ((*goals)[0], backGoal);
    EXPECT_FALSE(back->isDownloadingUpdates());
}

TEST_F(KPLLiveMatchTests, AnArchivedPlayerWithoutNumberDecodesAsZero) {
    // An archive written without the integer keys (an older or damaged file) gives 0, not the sentinels.
    struct Bare : KPLLiveMatchPlayer {
        // Replaces the whole encoding, so nothing but the code reaches the archive and both
        // integers are read from absent keys. A decoded number of 0 therefore does not prove that
        // a 0 was stored.
        void encodeWithCoder(ns::KeyedArchiver& coder) const override { coder.encodeObject(ns::Value("5109"), "code"); }
    };
    auto archived = ns::KeyedArchiver::archivedDataWithRootObject(ns::Value(std::make_shared<Bare>()));
    ASSERT_TRUE(archived.ok());
    auto back = ns::KeyedUnarchiver::unarchiveObjectWithData(*archived);
    ASSERT_TRUE(back.ok());
    auto player = std::dynamic_pointer_cast<KPLLiveMatchPlayer>(*back);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->code(), "5109");
    EXPECT_EQ(player->number(), 0);
    EXPECT_EQ(player->positionIndex(), 0);
}

}  // namespace
}  // namespace kpl_live_match_tests
