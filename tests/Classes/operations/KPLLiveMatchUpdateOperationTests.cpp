/*
 * Feeds JSON answers of a live football match to the update operation and checks the match,
 * line-ups, key events and commentary lines it builds. Small helpers write the JSON text, hand it
 * over as bytes together with the players already held, start the operation and return it, so that
 * a test only reads the results. The expectations rest on the difference between a value that is
 * missing, one of the wrong kind and one that is readable. The last tests cut and alter recorded
 * answers in bulk to show that damage ends in a failed operation or a missing value.
 */
#include "Classes/operations/KPLLiveMatchUpdateOperation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "Classes/services/KPLTeam.h"
#include "platform/foundation/JSONSerialization.h"
#include "testing/TestEnvironment.h"
#include "tests/Classes/Models/LiveMatch/LiveMatchTestSupport.h"
#include "testing/SourcePaths.h"

namespace kpl_live_match_update_operation_tests {
namespace {

using Players = KPLLiveMatchUpdateOperation::Players;

// Reads a recorded answer as raw bytes; binary mode keeps the line ends as they are on disk. A
// file that can't be opened fails the test with its name, but the function goes on and returns
// empty data.
ns::Data fixture(const std::string& name) {
    std::ifstream in(::testing::fixturesDir() + "/live/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return ns::Data(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ns::Data bytes(std::string_view text) { return ns::Data(text.begin(), text.end()); }

// The setters come before start() because the operation works on what it holds at that moment.
// Callers read the results as soon as this returns, so they depend on start() finishing the whole
// decoding before it comes back. The held players default to none.
std::shared_ptr<KPLLiveMatchUpdateOperation> decode(ns::Data data, Players home = {}, Players away = {}) {
    auto operation = std::make_shared<KPLLiveMatchUpdateOperation>();
    operation->setData(std::move(data));
    operation->setCurrentHomePlayers(std::move(home));
    operation->setCurrentAwayPlayers(std::move(away));
    operation->start();
    return operation;
}

// A match answer around the given members of "live" (JSON text without the outer braces).
std::shared_ptr<KPLLiveMatchUpdateOperation> decodeLive(const std::string& members, Players home = {},
                                                        Players away = {}) {
    // The opening text leaves three braces open, for the document, "vqs" and "live", and the "}}}"
    // closes them. Empty members therefore give {"vqs": {"live": {}}}, which still counts as a
    // match. The success check doesn't stop the test, so some callers look at the match pointer
    // before they use it.
    auto operation = decode(bytes(R"({"vqs": {"live": {)" + members + "}}}"), std::move(home), std::move(away));
    EXPECT_TRUE(operation->success()) << members;
    return operation;
}

// The usual two teams, with the given extra members of "info".
std::string info(const std::string& extra = "") {
    // The home goals are a number and the away goals are text, so tests built on this cover both
    // ways the feed writes a score. Extra members land inside "info", after the teams; anything
    // that belongs beside "info" has to be appended by the caller after a comma.
    return R"("info": {"idlive": "88341",
        "squadra1": {"squadra": "Borgo Lerici", "idsquadra": "1207", "reti": 1},
        "squadra2": {"squadra": "Valmonte", "idsquadra": "1311", "reti": "0"})" +
           (extra.empty() ? "" : ", " + extra) + "}";
}

// Wraps one commentary line in its "azione" object. The date is fixed at ten minutes after the
// 15:00 kick-off, so lines made here can't be told apart by time; a test about order writes its
// own dates. Members come without a leading comma.
std::string line(const std::string& code, const std::string& members) {
    return R"({"azione": {"idazione": ")" + code + R"(", "data": "2013-05-12 15:10:00")" +
           (members.empty() ? "" : ", " + members) + "}}";
}

// A player without a code shows up as "nil", so a comparison against a list of codes fails visibly
// instead of reading an empty optional.
std::vector<std::string> codesOf(const Players& players) {
    std::vector<std::string> codes;
    for (const auto& p : players) codes.push_back(p->code().value_or("nil"));
    return codes;
}

using livematchtests::player;
using livematchtests::shape;

// Expects exactly one decoded line and hands it out. With none it records the failure and returns
// null, which lets a table-driven test skip the row and go on; with several it returns the first.
std::shared_ptr<KPLLiveMatchCommentaryEvent> onlyLine(const KPLLiveMatchUpdateOperation& operation) {
    EXPECT_EQ(operation.foundAscendingCommentaryEvents().size(), 1u);
    return operation.foundAscendingCommentaryEvents().empty() ? nullptr : operation.foundAscendingCommentaryEvents()[0];
}

class KPLLiveMatchUpdateOperationTests : public testing::TestEnvironment {};

TEST_F(KPLLiveMatchUpdateOperationTests, DecodesAWholeMatch) {
    auto operation = decode(fixture("match_initial.json"));
    ASSERT_TRUE(operation->success());
    EXPECT_FALSE(operation->error());
    const auto& match = *operation->liveMatch();

    EXPECT_EQ(match.code(), "88341");
    EXPECT_EQ(match.refereeName(), "Paolo Venturi");
    EXPECT_EQ(match.commentaryAuthor(), "Giulia Marchetti");
    EXPECT_EQ(match.caption(), "Borgo Lerici - Valmonte");
    EXPECT_EQ(match.tournamentName(), "Serie A");
    EXPECT_EQ(match.stadiumName(), "Comunale Arturo Ferri");
    EXPECT_TRUE(match.formattedStadiumName());
    // 15:00 in Rome is 13:00 UTC on 12 May 2013.
    EXPECT_EQ(match.date(), ns::Date(390056400));
    // Dates count seconds from 1 January 2001 UTC: 4514 days of 86400 seconds plus 13 hours make
    // 390056400. The correction lies 20 minutes earlier, at 14:40 in Rome.
    EXPECT_EQ(match.lastCorrectionDate(), ns::Date(390056400 - 20 * 60));
    ASSERT_TRUE(match.homeTeam());
    // The lower-case name has to find the same team as the feed's spelling, so this also pins that
    // the lookup by name ignores case.
    EXPECT_EQ(match.homeTeam(), KPLTeam::teamNamed("borgo lerici"));
    EXPECT_EQ(match.awayTeam(), KPLTeam::teamNamed("Valmonte"));
    EXPECT_EQ(match.homeTeamCode(), "1207");
    EXPECT_EQ(match.awayTeamCode(), "1311");
    EXPECT_EQ(match.homeScore(), 1);
    EXPECT_EQ(match.awayScore(), 0);
    EXPECT_EQ(match.formattedTime(), "23\u2032");
    EXPECT_EQ(match.statusDescription(), "First half");
    EXPECT_EQ(match.state(), KPLLiveMatchStateFeedOne);
    // Whether the commentary is live is read from its own member, "diretta", and not worked out
    // from the match state above.
    EXPECT_TRUE(match.isCommentaryLive());

    // The home line-up came as an array (feed order), the away one as an object (by position).
    ASSERT_TRUE(match.homeLineup());
    EXPECT_EQ(match.homeLineup()->coachName(), "Franco Bellandi");
    EXPECT_EQ(match.homeLineup()->formDescription(), "4-3-3");
    // Of the 14 players 11 start; the other three are in the line-up but must not appear among the
    // starting players.
    EXPECT_EQ(match.homeLineup()->players().size(), 14u);
    EXPECT_EQ(match.homeLineup()->startingPlayers().size(), 11u);
    EXPECT_EQ(match.homeLineup()->players()[8]->name(), "Osvaldo Rinaldi");
    // Index 8 carries shirt number 9: the list is indexed by order, from zero, and the shirt
    // number is a separate value.
    EXPECT_EQ(match.homeLineup()->players()[8]->number(), 9);
    ASSERT_TRUE(match.awayLineup());
    EXPECT_EQ(codesOf(match.awayLineup()->startingPlayers()),
              (std::vector<std::string>{"6201", "6202", "6203", "6204", "6205", "6206", "6207", "6208", "6209", "6210",
                                        "6211"}));

    // Commentary before kick-off hangs under the pseudo key event.
    EXPECT_EQ(shape(match.keyEvents()),
              (std::vector<std::string>{"ev-2:az-105,az-104", "ev-1:az-103,az-102,az-101", "-1:az-100"}));
    EXPECT_EQ(match.keyEvents()[0]->text(), "Goal! Borgo Lerici 1-0 (Rinaldi)");
    // The six lines are the same ones that hang under the key events above, 2 + 3 + 1. This list
    // runs from the oldest to the newest, while the key events run from the newest down, so its
    // front is the line under the pseudo key event "-1".
    EXPECT_EQ(operation->foundAscendingCommentaryEvents().size(), 6u);
    EXPECT_EQ(operation->foundAscendingCommentaryEvents().front()->text(),
              "Teams are coming out onto the pitch, a full house at the Comunale.");

    const auto goal = match.keyEvents()[0]->commentaryEvents()[1];
    EXPECT_EQ(goal->type(), KPLLiveMatchCommentaryEventTypeGoal);
    EXPECT_EQ(goal->team(), match.homeTeam());
    EXPECT_EQ(goal->formattedTime(), "19\u2032");
    // The codes keep the order in which the line names them, which matters because the first one,
    // 5109, is the acting player checked next.
    EXPECT_EQ(codesOf(goal->players()), (std::vector<std::string>{"5109", "5107"}));
    EXPECT_EQ(goal->actorPlayer(), match.homeLineup()->players()[8]) << "lines name the line-up's own player objects";

    // Relevant events: the home goal and the away booking.
    const auto* goals =
        match.ascendingCommentaryEventsOfType(KPLLiveMatchCommentaryEventTypeGoal, match.homeTeam().get());
    ASSERT_TRUE(goals);
    ASSERT_EQ(goals->size(), 1u);
    EXPECT_EQ((*goals)[0], goal);
    const auto* cards =
        match.ascendingCommentaryEventsOfType(KPLLiveMatchCommentaryEventTypeYellowCard, match.awayTeam().get());
    ASSERT_TRUE(cards);
    EXPECT_EQ((*cards)[0]->code(), "az-102");
    // A type and team without any line give a null pointer and not an empty list, so callers must
    // test the pointer before they read the size.
    EXPECT_FALSE(match.ascendingCommentaryEventsOfType(KPLLiveMatchCommentaryEventTypeGoal, match.awayTeam().get()));
}

TEST_F(KPLLiveMatchUpdateOperationTests, AnswersThatAreNoMatchFail) {
    const struct {
        const char* name;
        std::string body;
        // Two kinds of failure are kept apart. Text that doesn't parse as JSON, the empty body
        // included, sets an error; JSON that parses but has no object at "vqs" and then "live"
        // fails without one.
        bool hasError;
    } cases[] = {
        {"not JSON", "<html>502</html>", true},
        {"truncated JSON", R"({"vqs": {"live": {"info": )", true},
        {"empty body", "", true},
        {"a JSON array", R"([{"vqs": {}}])", false},
        {"no vqs", R"({"live": {}})", false},
        {"live is no object", R"({"vqs": {"live": [1, 2]}})", false},
        {"vqs is no object", R"({"vqs": "live"})", false},
    };
    for (const auto& c : cases) {
        auto operation = decode(bytes(c.body));
        EXPECT_FALSE(operation->success()) << c.name;
        EXPECT_FALSE(operation->liveMatch()) << c.name;
        EXPECT_EQ(operation->error().has_value(), c.hasError) << c.name;
        if (operation->error()) {
            // Parse failures share a single code, whether the body is HTML, cut short or empty.
            EXPECT_EQ(operation->error()->code(), ns::kJSONReadCorruptError) << c.name;
        }
    }
}

TEST_F(KPLLiveMatchUpdateOperationTests, ValuesOfTheMatchAreReadByKind) {
    struct Case {
        const char* name;
        std::string live;
        std::function<void(const KPLLiveMatch&)> check;
    };
    // Each row gives the members of "live" and a check on the decoded match. A row needs only the
    // members it is about, because decoding succeeds even when the rest is absent.
    const std::vector<Case> cases = {
        {"an empty live object gives a new match", "",
         [](const KPLLiveMatch& m) {
             // The match code, the team codes and the scores start from placeholder values, so an
             // empty object leaves them there and doesn't turn them into zero or empty text.
             EXPECT_EQ(m.code(), "-1");
             EXPECT_EQ(m.homeScore(), KPLLiveMatchUndefinedScore);
             EXPECT_EQ(m.homeTeamCode(), "-11");
             EXPECT_EQ(m.currentTime(), KPLLiveMatchUndefinedTime);
             EXPECT_FALSE(m.homeLineup());
             EXPECT_TRUE(m.keyEvents().empty());
         }},
        {"team without idsquadra has no code", R"("info": {"squadra1": {"squadra": "Borgo Lerici"}})",
         [](const KPLLiveMatch& m) {
             EXPECT_TRUE(m.homeTeam());
             // An object for the home team was read but had no "idsquadra", so the code is now
             // absent. The away object never came, so its code keeps the initial "-11". Code that
             // tests for a missing team code has to know both states.
             EXPECT_FALSE(m.homeTeamCode());
             EXPECT_EQ(m.awayTeamCode(), "-11");
             EXPECT_EQ(m.homeScore(), KPLLiveMatchUndefinedScore);
         }},
        {"scores as text, as junk and of another kind",
         R"("info": {"squadra1": {"reti": "2"}, "squadra2": {"reti": "x"}})",
         [](const KPLLiveMatch& m) {
             EXPECT_EQ(m.homeScore(), 2);
             // Text is converted to a number, and text without digits becomes 0. A value that is
             // neither text nor number, like the array in the next row, leaves the score
             // undefined, so 0 and undefined mean different things.
             EXPECT_EQ(m.awayScore(), 0);
         }},
        {"a score of another kind is missing", R"("info": {"squadra1": {"reti": [2]}})",
         [](const KPLLiveMatch& m) { EXPECT_EQ(m.homeScore(), KPLLiveMatchUndefinedScore); }},
        {"idstato as a number is unknown", R"("info": {"idstato": 1})",
         [](const KPLLiveMatch& m) { EXPECT_EQ(m.state(), KPLLiveMatchStateUnknown); }},
        {"idstato 2", R"("info": {"idstato": "2"})",
         [](const KPLLiveMatch& m) { EXPECT_EQ(m.state(), KPLLiveMatchStateFeedTwo); }},
        {"idstato 0", R"("info": {"idstato": "0"})",
         [](const KPLLiveMatch& m) { EXPECT_EQ(m.state(), KPLLiveMatchStateFeedZero); }},
        {"minute and added time", R"("tempo_attuale": {"descrizione": "Second half", "minuto2": "90", "recupero": 3})",
         [](const KPLLiveMatch& m) {
             // The minute comes as text and the added time as a number; both kinds are accepted
             // and joined as 90, the prime sign, a plus and 3.
             EXPECT_EQ(m.formattedTime(), "90\u2032+3");
             EXPECT_EQ(m.statusDescription(), "Second half");
         }},
        {"an unreadable date is no date", R"("data_ultima_correzione": "12/05/2013 15:00", "info": {"data_ora": 5})",
         [](const KPLLiveMatch& m) {
             // Only the feed's own form, such as "2013-05-12 15:00:00", is read. A day-first date
             // and a plain number both end as no date; neither makes the decoding fail.
             EXPECT_FALSE(m.lastCorrectionDate());
             EXPECT_FALSE(m.date());
         }},
        {"info of another kind", R"("info": ["arbitro"], "diretta": "yes")",
         [](const KPLLiveMatch& m) {
             EXPECT_FALSE(m.refereeName());
             // "diretta" stands beside "info", so an "info" of the wrong kind costs only the
             // values inside it.
             EXPECT_TRUE(m.isCommentaryLive());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto operation = decodeLive(c.live);
        // decodeLive() has already reported a failed decoding, so a missing match is passed over
        // here to let the other rows run.
        if (operation->liveMatch()) c.check(*operation->liveMatch());
    }
}

TEST_F(KPLLiveMatchUpdateOperationTests, CommentaryFlagReadsNumbersAndWords) {
    const struct {
        const char* value;
        bool live;
    } cases[] = {
        {R"("1")", true},   {"true", true},      {R"("0")", false},  {"0", false},      {"2", true},
        {R"("Yes")", true}, {R"("true")", true}, {R"("no")", false}, {R"("")", false},  {R"("  007")", true},
        {R"("-0")", false}, {"null", false},     {"[1]", false},     {R"("+3")", true},
    };
    // Numbers count as true unless they are 0. In text, leading blanks, a sign and zeros are
    // passed over: "  007" reaches the 7 and is true, while "-0" has nothing left and is false.
    // Words count by their meaning, whatever the case of "Yes". Null and an array are false, even
    // though the array holds a 1.
    for (const auto& c : cases) {
        auto operation = decodeLive(std::string(R"("diretta": )") + c.value);
        EXPECT_EQ(operation->liveMatch()->isCommentaryLive(), c.live) << c.value;
    }
}

TEST_F(KPLLiveMatchUpdateOperationTests, LineupsKeepArrayOrderAndSortObjectsByPosition) {
    // Builds one "giocatore" entry with its code and, if given, further members. Positions and
    // numbers are passed as raw JSON so that the rows can mix text and numbers.
    auto p = [](const std::string& code, const std::string& rest) {
        return R"({"giocatore": {"idgiocatore": ")" + code + "\"" + (rest.empty() ? "" : ", " + rest) + "}}";
    };
    // Both sides get players a, b and c with positions 5, 1 and 3. The home array also holds a
    // bare 7 and an object without "giocatore", which must be skipped. The away side is an object
    // whose keys x, y, z and w say nothing about the order, and its player d has no position.
    auto operation = decodeLive(
        info() + R"(, "formazione1": [)" + p("a", R"("posizione": "5")") + "," + p("b", R"("posizione": 1)") + "," +
        p("c", R"("posizione": "3", "numero": "0")") + R"(, 7, {"other": 1}], "formazione2": {"x": )" +
        p("a", R"("posizione": "5", "numero": -4)") + R"(, "y": )" + p("b", R"("posizione": 1, "numero": "23")") +
        R"(, "z": )" + p("c", R"("posizione": "3")") + R"(, "w": )" + p("d", "") + "}");
    const auto& match = *operation->liveMatch();
    ASSERT_TRUE(match.homeLineup());
    // The array order wins although the positions would give b, c, a.
    EXPECT_EQ(codesOf(match.homeLineup()->players()), (std::vector<std::string>{"a", "b", "c"}));
    ASSERT_TRUE(match.awayLineup());
    // Without a position an entry counts as -1 for the order.
    EXPECT_EQ(codesOf(match.awayLineup()->players()), (std::vector<std::string>{"d", "b", "c", "a"}));
    const auto& away = match.awayLineup()->players();
    // The -1 is only used for sorting, ahead of b with 1, c with 3 and a with 5; the player itself
    // still reports an undefined position.
    EXPECT_EQ(away[0]->positionIndex(), KPLLiveMatchPlayerUndefinedPositionIndex);
    EXPECT_EQ(away[0]->number(), KPLLiveMatchPlayerUndefinedNumber);
    EXPECT_EQ(away[1]->number(), 23);
    EXPECT_EQ(away[3]->number(), KPLLiveMatchPlayerUndefinedNumber) << "a negative number";
    // Shirt numbers have to be above zero: -4 and "0" both end as undefined, while the text "23"
    // is read as 23.
    EXPECT_EQ(match.homeLineup()->players()[2]->number(), KPLLiveMatchPlayerUndefinedNumber) << "number 0";
}

TEST_F(KPLLiveMatchUpdateOperationTests, ALineupNeedsEntriesOrATeamObject) {
    // A team object alone is enough for a line-up, which then carries the coach and formation and
    // an empty list of players. The away side has neither a team object nor entries, so it stays
    // null.
    auto coachOnly = decodeLive(R"("info": {"squadra1": {"allenatore": "Franco Bellandi", "modulo": "4-3-3"}})");
    ASSERT_TRUE(coachOnly->liveMatch()->homeLineup());
    EXPECT_EQ(coachOnly->liveMatch()->homeLineup()->coachName(), "Franco Bellandi");
    EXPECT_TRUE(coachOnly->liveMatch()->homeLineup()->players().empty());
    EXPECT_FALSE(coachOnly->liveMatch()->awayLineup());

    // The reverse case: entries without any "info" still make a line-up, only without a coach.
    auto entriesOnly = decodeLive(R"("formazione2": [{"giocatore": {"idgiocatore": "6201"}}])");
    ASSERT_TRUE(entriesOnly->liveMatch()->awayLineup());
    EXPECT_FALSE(entriesOnly->liveMatch()->awayLineup()->coachName());
    EXPECT_EQ(entriesOnly->liveMatch()->awayLineup()->players().size(), 1u);

    // A "formazione1" that is text counts as no entries, and without a team object nothing is left
    // to build a line-up from.
    auto junk = decodeLive(R"("formazione1": "none")");
    EXPECT_FALSE(junk->liveMatch()->homeLineup());
}

TEST_F(KPLLiveMatchUpdateOperationTests, ReadsACommentaryLine) {
    struct Case {
        const char* name;
        std::string members;
        std::function<void(const KPLLiveMatchCommentaryEvent&)> check;
    };
    // The numeric codes in the "type" rows are read from numbers and from text alike. A code the
    // decoder doesn't know, such as 16, gives the type None and keeps the line.
    const std::vector<Case> cases = {
        {"text trimmed and capitalized", R"("testo": "  \n  corner for Valmonte.\n")",
         [](const auto& e) { EXPECT_EQ(e.text(), "Corner for Valmonte."); }},
        {"minute as text", R"("minuto2": "44", "recupero": "")",
         [](const auto& e) {
             EXPECT_EQ(e.time(), 44);
             // An empty "recupero" means no added time, which is undefined and not 0; otherwise
             // the formatted time would have to deal with a "+0".
             EXPECT_EQ(e.additionalTime(), KPLLiveMatchCommentaryEventUndefinedTime);
             EXPECT_EQ(e.formattedTime(), "44\u2032");
         }},
        {"minute as a number with added time", R"("minuto2": 90, "recupero": 2)",
         [](const auto& e) { EXPECT_EQ(e.formattedTime(), "90\u2032+2"); }},
        {"empty minute", R"("minuto2": "")", [](const auto& e) { EXPECT_FALSE(e.formattedTime()); }},
        {"unknown type", R"("type": 16)",
         [](const auto& e) { EXPECT_EQ(e.type(), KPLLiveMatchCommentaryEventTypeNone); }},
        {"substitution type as text", R"("type": "48")",
         [](const auto& e) { EXPECT_EQ(e.type(), KPLLiveMatchCommentaryEventTypeSubstitution); }},
        {"red card", R"("type": 8)",
         [](const auto& e) { EXPECT_EQ(e.type(), KPLLiveMatchCommentaryEventTypeRedCard); }},
        {"injury", R"("type": "128")",
         [](const auto& e) { EXPECT_EQ(e.type(), KPLLiveMatchCommentaryEventTypeInjury); }},
        {"no code", "", [](const auto& e) { EXPECT_EQ(e.code(), "c"); }},
        {"modification date", R"("data_modifica": "2013-05-12 15:11:00")",
         [](const auto& e) { EXPECT_EQ(e.modificationDate(), ns::Date(390056400 + 11 * 60)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The line belongs to "live", beside "info". Since line() always supplies an "idazione",
        // the row with no members still expects the code "c".
        auto operation = decodeLive(info() + R"(, "cronaca": [)" + line("c", c.members) + "]");
        if (auto event = onlyLine(*operation)) c.check(*event);
    }
    // Here the entry is written by hand to leave "idazione" out; the code is then the placeholder
    // "-1", as for a match.
    auto noCode = decodeLive(info() + R"(, "cronaca": [{"azione": {"testo": "x"}}])");
    EXPECT_EQ(onlyLine(*noCode)->code(), "-1");
}

TEST_F(KPLLiveMatchUpdateOperationTests, LinesNameThePlayersOfTheirTeam) {
    // The first letter of each code tells the side: h1 and h2 play for the home team, a1 for the
    // away team. This makes it visible which line-up a code was looked up in.
    const std::string lineups =
        R"(, "formazione1": [{"giocatore": {"idgiocatore": "h1"}}, {"giocatore": {"idgiocatore": "h2"}}],
             "formazione2": [{"giocatore": {"idgiocatore": "a1"}}])";
    const struct {
        const char* name;
        std::string members;
        const char* team;  // "home", "away" or ""
        std::vector<std::string> players;
    } cases[] = {
        {"goal of the home team, two players in order",
         R"("type": 1, "idsquadra": "1207", "idgiocatore": "h2,h1")",
         "home",
         {"h2", "h1"}},
        {"own goal of the home team names an away player",
         R"("type": 2, "idsquadra": "1207", "idgiocatore": "a1")",
         "home",
         {"a1"}},
        {"own goal of the away team names a home player",
         R"("type": "2", "idsquadra": "1311", "idgiocatore": "h1")",
         "away",
         {"h1"}},
        {"unknown codes are left out",
         R"("type": 1, "idsquadra": "1207", "idgiocatore": "zz,h1,,h1 ")",
         "home",
         {"h1"}},
        {"a team code of neither team", R"("type": 1, "idsquadra": "999", "idgiocatore": "h1")", "", {}},
        {"a team code that is no string", R"("type": 1, "idsquadra": 1207, "idgiocatore": "h1")", "", {}},
        {"players of the other team are not looked up", R"("idsquadra": "1311", "idgiocatore": "h1")", "away", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto operation = decodeLive(info() + lineups + R"(, "cronaca": [)" + line("c", c.members) + "]");
        auto event = onlyLine(*operation);
        if (!event) continue;
        const auto& match = *operation->liveMatch();
        // An empty team text expects null, which holds for a code of neither team and for a code
        // of the wrong kind.
        const auto expectedTeam = std::string(c.team) == "home"   ? match.homeTeam()
                                  : std::string(c.team) == "away" ? match.awayTeam()
                                                                  : nullptr;
        EXPECT_EQ(event->team(), expectedTeam);
        EXPECT_EQ(codesOf(event->players()), c.players);
        // A line without team gets no relevant-events entry.
        if (!expectedTeam) {
            EXPECT_TRUE(match.relevantCommentaryEventTeamsDict()->empty());
        }
    }
}

TEST_F(KPLLiveMatchUpdateOperationTests, WithoutLineupsTheHeldPlayersNameTheLines) {
    auto held = player("5109");
    // The answer has no "formazione1", so code 5109 can only be found among the home players
    // handed in beforehand. The line's team code, 1207, is the home team, which is why the player
    // is given on that side.
    auto operation = decodeLive(
        info() + R"(, "cronaca": [)" + line("c", R"("type": 1, "idsquadra": "1207", "idgiocatore": "5109")") + "]",
        {held}, {});
    auto event = onlyLine(*operation);
    ASSERT_TRUE(event);
    ASSERT_EQ(event->players().size(), 1u);
    // Compares the pointers: the line has to refer to the player object already held, not to a new
    // one with the same code.
    EXPECT_EQ(event->players()[0], held);
}

TEST_F(KPLLiveMatchUpdateOperationTests, KeyEventsAndCommentary) {
    // The keys a to f are deliberately out of step with the dates. Entry d has no "chiave", e has
    // no "evento" and f is a number, so only a, b and c become key events.
    const std::string events = R"("eventi": {
        "b": {"evento": {"chiave": "k2", "data": "2013-05-12 15:20:00", "descrizione": "Second"}},
        "a": {"evento": {"chiave": "k1", "data": "2013-05-12 15:05:00"}},
        "c": {"evento": {"chiave": "k1", "data": "2013-05-12 15:30:00"}},
        "d": {"evento": {"data": "2013-05-12 15:40:00"}},
        "e": {"other": {}}, "f": 7})";
    // "cronaca" as an object is ordered by the lines' dates, whatever the keys.
    const std::string lines = R"("cronaca": {
        "1": {"azione": {"idazione": "l3", "data": "2013-05-12 15:35:00"}},
        "2": {"azione": {"idazione": "l1", "data": "2013-05-12 15:01:00"}},
        "3": {"azione": {"idazione": "l2", "data": "2013-05-12 15:21:00"}},
        "4": "junk"})";
    auto both = decodeLive(info(events) + ", " + lines);
    // A line goes under the latest key event that is not after it: l3 at 15:35 under the k1 of
    // 15:30, l2 at 15:21 under the k2 of 15:20. l1 at 15:01 precedes them all and falls to the
    // pseudo event "-1". The k1 of 15:05 stays in the list without lines.
    EXPECT_EQ(shape(both->liveMatch()->keyEvents()), (std::vector<std::string>{"k1:l3", "k2:l2", "k1:", "-1:l1"}))
        << "two key events may share a code";
    ASSERT_EQ(both->foundAscendingCommentaryEvents().size(), 3u);
    EXPECT_EQ(both->foundAscendingCommentaryEvents()[0]->code(), "l1");

    auto commentaryOnly = decodeLive(info() + ", " + lines);
    // With no key events at all, the pseudo event collects the three lines, newest first.
    EXPECT_EQ(shape(commentaryOnly->liveMatch()->keyEvents()), (std::vector<std::string>{"-1:l3,l2,l1"}));

    // An answer that brings key events before their lines keeps them, so an update does not drop them.
    auto eventsOnly = decodeLive(info(events));
    // No pseudo event appears here, because it is only added when there are lines to put under it.
    EXPECT_EQ(shape(eventsOnly->liveMatch()->keyEvents()), (std::vector<std::string>{"k1:", "k2:", "k1:"}));
    EXPECT_TRUE(eventsOnly->foundAscendingCommentaryEvents().empty());
    EXPECT_TRUE(eventsOnly->liveMatch()->relevantCommentaryEventTeamsDict()->empty());
}

TEST_F(KPLLiveMatchUpdateOperationTests, ACancelledOperationSetsNothing) {
    auto operation = std::make_shared<KPLLiveMatchUpdateOperation>();
    operation->setData(fixture("match_initial.json"));
    // The data is a complete match and the cancel comes before the start, so the cancel alone
    // explains the missing result. No error is set, which keeps a cancelled operation apart from
    // one that met broken JSON.
    operation->cancel();
    operation->start();
    EXPECT_FALSE(operation->success());
    EXPECT_FALSE(operation->liveMatch());
    EXPECT_TRUE(operation->foundAscendingCommentaryEvents().empty());
    EXPECT_FALSE(operation->error());
}

TEST_F(KPLLiveMatchUpdateOperationTests, EveryFixtureCutAnywhereFailsCleanly) {
    for (const char* name : {"match_initial.json", "match_update_1.json", "match_corrected_full.json"}) {
        const ns::Data full = fixture(name);
        // The fixed seed makes the cuts repeatable, so a reported cut position can be tried again.
        std::mt19937 random(88341);
        for (int round = 0; round < 150; ++round) {
            // The cut removes at least the last two bytes. Removing just one could take away no
            // more than a final line end and leave a complete document that decodes well. A cut of
            // 0 is the empty body, which is an error too.
            const std::size_t cut = std::uniform_int_distribution<std::size_t>(0, full.size() - 2)(random);
            auto operation = decode(ns::Data(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut)));
            EXPECT_FALSE(operation->success()) << name << " cut at " << cut;
            EXPECT_TRUE(operation->error()) << name << " cut at " << cut;
        }
    }
}

// Puts `replacement` in place of the value at every position of the document in turn (objects and
// arrays alike), calling `visit` with each changed document.
void forEachReplacement(const ns::Value& root, const ns::Value& replacement,
                        const std::function<void(const ns::Value&, const std::string&)>& visit) {
    // The function refers to itself through the reference capture, so it has to be a named
    // std::function. `document` stays the whole tree on each level, while `node` is the part being
    // walked.
    std::function<void(ns::Value&, ns::Value&, const std::string&)> walk = [&](ns::Value& document, ns::Value& node,
                                                                               const std::string& path) {
        if (auto* dictionary = node.dictionary()) {
            for (auto& [key, child] : *dictionary) {
                // The old value is put back before the walk goes down into it. Without that the
                // walk would enter the replacement, and the deeper positions would never be tried.
                // Assigning to an existing member adds no key, so the loop over the dictionary
                // stays valid.
                ns::Value saved = child;
                child = replacement;
                visit(document, path + "/" + key);
                child = saved;
                walk(document, child, path + "/" + key);
            }
        } else if (auto* array = node.array()) {
            for (std::size_t i = 0; i < array->size(); ++i) {
                ns::Value saved = (*array)[i];
                (*array)[i] = replacement;
                visit(document, path + "/" + std::to_string(i));
                (*array)[i] = saved;
                // Array positions appear in the path as their index, so the third entry of a list
                // ends in "/2".
                walk(document, (*array)[i], path + "/" + std::to_string(i));
            }
        }
    };
    // Works on a copy, since the walk changes the tree in place. The root itself is never
    // replaced, only what lies below it.
    ns::Value document = root;
    walk(document, document, "");
}

TEST_F(KPLLiveMatchUpdateOperationTests, AValueOfAnyOtherKindAnywhereIsTakenAsMissing) {
    auto parsed = ns::JSONSerialization::JSONObjectWithData(fixture("match_update_1.json"));
    ASSERT_TRUE(parsed.ok());
    for (const ns::Value& replacement : {ns::Value(7), ns::Value("x"), ns::Value(ns::Value::Array{}),
                                         ns::Value(ns::Value::Dictionary{}), ns::Value()}) {
        forEachReplacement(*parsed, replacement, [&](const ns::Value& document, const std::string& path) {
            // The changed tree is written back to JSON text, so the operation goes through its
            // normal parsing as well. A failed assertion here leaves only this callback, and the
            // walk goes on to the next position.
            auto text = ns::JSONSerialization::dataWithJSONObject(document);
            ASSERT_TRUE(text.ok());
            auto operation = decode(*text);
            const bool structural = path == "/vqs" || path == "/vqs/live";
            // Only "vqs" and "live" decide about success; a wrong value elsewhere is dropped and
            // the match still decodes. An empty dictionary is accepted at "live", where it means a
            // match without values, but not at "vqs", because then "live" is missing.
            EXPECT_EQ(operation->success(), !structural || (path == "/vqs/live" && replacement.isDictionary()))
                << path << " = " << replacement.debugDescription();
        });
    }
}

}  // namespace
}  // namespace kpl_live_match_update_operation_tests
