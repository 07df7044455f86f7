// Commentary lines, players and line-ups.
#include <gtest/gtest.h>

#include "Classes/Models/LiveMatch/KPLLiveMatchCommentaryEvent.h"
#include "Classes/Models/LiveMatch/KPLLiveMatchLineup.h"
#include "Classes/Models/LiveMatch/KPLLiveMatchPlayer.h"
#include "testing/TestEnvironment.h"

namespace kpl_live_match_records_tests {
namespace {

using Events = std::vector<std::shared_ptr<KPLLiveMatchCommentaryEvent>>;

// The default position -33 is one that startingPlayers leaves out, so a player made from a code
// alone is not taken for a starter.
std::shared_ptr<KPLLiveMatchPlayer> player(std::optional<std::string> code, int position = -33) {
    auto p = std::make_shared<KPLLiveMatchPlayer>();
    p->setCode(std::move(code));
    p->setPositionIndex(position);
    return p;
}

// The order of the players has meaning: the first is the actor, the second the passive player.
std::shared_ptr<KPLLiveMatchCommentaryEvent> lineNaming(const std::string& code,
                                                        std::vector<std::shared_ptr<KPLLiveMatchPlayer>> players) {
    auto event = KPLLiveMatchCommentaryEvent::initWithCode(code);
    event->setPlayers(std::move(players));
    return event;
}

class KPLLiveMatchRecordsTests : public testing::TestEnvironment {};

// Added time shows only when it is above 0, so 12 with -11 gives just the minute. A time of 0 or
// less gives no text at all, even with added time, as in 0 and 3.
TEST_F(KPLLiveMatchRecordsTests, MinuteText) {
    const struct {
        int time, added;
        std::optional<std::string> text;
    } cases[] = {
        {45, 2, "45\u2032+2"}, {90, 4, "90\u2032+4"},    {12, -11, "12\u2032"}, {45, 0, "45\u2032"},
        {0, 3, std::nullopt},  {-11, -11, std::nullopt}, {-3, 2, std::nullopt},
    };
    for (const auto& c : cases) {
        // Each row goes through the static function and through an event holding the same numbers,
        // so the two cannot drift apart.
        EXPECT_EQ(KPLLiveMatchCommentaryEvent::formattedTime(c.time, c.added), c.text) << c.time << "+" << c.added;
        auto event = std::make_shared<KPLLiveMatchCommentaryEvent>();
        event->setTime(c.time);
        event->setAdditionalTime(c.added);
        EXPECT_EQ(event->formattedTime(), c.text) << c.time << "+" << c.added;
    }
}

TEST_F(KPLLiveMatchRecordsTests, TextHeightFollowsTheText) {
    auto event = std::make_shared<KPLLiveMatchCommentaryEvent>();
    event->setText("Goal!");
    // The height of a short text serves as the measure, so the test need not know the font or its
    // size.
    const double oneLine = event->layoutTextHeight();
    EXPECT_GT(oneLine, 0);
    event->setText(std::string(40, 'x') +
                   " Tornesi crosses from the right, Rinaldi rises above two defenders and "
                   "heads the ball into the far corner, leaving the goalkeeper with no chance.");
    // The event was already asked for its height with the short text, so this fails if a height
    // worked out earlier outlives a change of text.
    EXPECT_GT(event->layoutTextHeight(), 2 * oneLine);
    EXPECT_EQ(event->layoutTextHeight(), KPLLiveMatchCommentaryEvent::layoutTextHeightForText(event->text()));
    event->setText(std::nullopt);
    EXPECT_EQ(event->layoutTextHeight(), 0);
}

TEST_F(KPLLiveMatchRecordsTests, TextRepresentationAndPlayersByPosition) {
    auto event = std::make_shared<KPLLiveMatchCommentaryEvent>();
    event->setText("Kick-off.");
    EXPECT_EQ(event->textRepresentation(), "Kick-off.");
    // Until a time is set the text stands alone; after that the minute goes in front, with a space
    // between.
    event->setTime(5);
    EXPECT_EQ(event->textRepresentation(), "5\u2032 Kick-off.");

    // Actor and passive player are read by position in the list. A place that is not filled gives
    // null, so one player alone means an actor and no passive player.
    EXPECT_FALSE(event->actorPlayer());
    auto scorer = player("p9");
    event->setPlayers({scorer});
    EXPECT_EQ(event->actorPlayer(), scorer);
    EXPECT_FALSE(event->passivePlayer());
    auto assist = player("p7");
    event->setPlayers({scorer, assist});
    EXPECT_EQ(event->passivePlayer(), assist);
}

// A key is the name of its type constant. The type None and numbers without a key, such as 7 and
// -1, give nothing, so a caller has to expect an empty result.
TEST_F(KPLLiveMatchRecordsTests, TypeKeys) {
    EXPECT_FALSE(std::make_shared<KPLLiveMatchCommentaryEvent>()->icon()) << "a line of no type has no icon";
    EXPECT_FALSE(KPLLiveMatchCommentaryEventTypeKey(KPLLiveMatchCommentaryEventTypeNone));
    EXPECT_EQ(KPLLiveMatchCommentaryEventTypeKey(KPLLiveMatchCommentaryEventTypeGoal),
              "KPLLiveMatchCommentaryEventTypeGoal");
    EXPECT_EQ(KPLLiveMatchCommentaryEventTypeKey(KPLLiveMatchCommentaryEventTypeInjury),
              "KPLLiveMatchCommentaryEventTypeInjury");
    EXPECT_FALSE(KPLLiveMatchCommentaryEventTypeKey(7));
    EXPECT_FALSE(KPLLiveMatchCommentaryEventTypeKey(-1));
}

TEST_F(KPLLiveMatchRecordsTests, SearchesByActorAndPassivePlayerCode) {
    // Two separate objects share the code "5109": searching with the second must find lines that
    // hold the first, which shows that players are matched by code and not by pointer.
    auto rinaldi = player("5109"), tornesi = player("5107"), otherRinaldiObject = player("5109");
    const Events events = {lineNaming("a", {tornesi}), lineNaming("b", {rinaldi, tornesi}), lineNaming("c", {}),
                           lineNaming("d", {rinaldi})};
    EXPECT_EQ(KPLLiveMatchCommentaryEvent::firstCommentaryEventByActorPlayer(otherRinaldiObject.get(), events)->code(),
              "b");
    // Tornesi is also in line "a", but as its actor, so the search for a passive player passes
    // over it and gives "b".
    EXPECT_EQ(KPLLiveMatchCommentaryEvent::firstCommentaryEventByPassivePlayer(tornesi.get(), events)->code(), "b");
    // Rinaldi comes first wherever he is named, so he is nobody's passive player.
    EXPECT_FALSE(KPLLiveMatchCommentaryEvent::firstCommentaryEventByPassivePlayer(rinaldi.get(), events));
    EXPECT_FALSE(KPLLiveMatchCommentaryEvent::firstCommentaryEventByActorPlayer(rinaldi.get(), {}));

    // Lines "b" and "d" have him as actor, and they come back in the order of the input.
    const auto byRinaldi = KPLLiveMatchCommentaryEvent::filteredCommentaryEvents(events, rinaldi.get());
    ASSERT_EQ(byRinaldi.size(), 2u);
    EXPECT_EQ(byRinaldi[0]->code(), "b");
    EXPECT_EQ(byRinaldi[1]->code(), "d");
    EXPECT_TRUE(KPLLiveMatchCommentaryEvent::filteredCommentaryEvents(events, player("0").get()).empty());

    EXPECT_TRUE(KPLLiveMatchCommentaryEvent::commentaryEvents(events, tornesi.get()));
    EXPECT_FALSE(KPLLiveMatchCommentaryEvent::commentaryEvents(events, player("0").get()));
    // A player without code is nobody.
    EXPECT_FALSE(KPLLiveMatchCommentaryEvent::commentaryEvents({lineNaming("x", {player(std::nullopt)})},
                                                               player(std::nullopt).get()));
}

TEST_F(KPLLiveMatchRecordsTests, ACopyOfALineHoldsCopiesOfItsPlayers) {
    auto event = KPLLiveMatchCommentaryEvent::initWithCode("az-104");
    event->setDate(ns::Date(100));
    event->setModificationDate(ns::Date(200));
    event->setText("Goal! Rinaldi heads in.");
    event->setTime(19);
    event->setAdditionalTime(1);
    event->setType(KPLLiveMatchCommentaryEventTypeGoal);
    event->setPlayers({player("5109"), player("5107")});

    auto copy = event->copy();
    EXPECT_EQ(copy->code(), "az-104");
    EXPECT_EQ(copy->date(), event->date());
    EXPECT_EQ(copy->modificationDate(), event->modificationDate());
    EXPECT_EQ(copy->text(), event->text());
    EXPECT_EQ(copy->formattedTime(), "19\u2032+1");
    EXPECT_EQ(copy->layoutTextHeight(), event->layoutTextHeight());
    EXPECT_EQ(copy->type(), KPLLiveMatchCommentaryEventTypeGoal);
    ASSERT_EQ(copy->players().size(), 2u);
    EXPECT_NE(copy->players()[0], event->players()[0]);
    EXPECT_EQ(copy->players()[0]->code(), "5109");
    // Changing the copy's player must leave the original's code alone. This is deeper than copying
    // a key event, which shares its lines with the original.
    copy->players()[0]->setCode("changed");
    EXPECT_EQ(event->players()[0]->code(), "5109");
}

TEST_F(KPLLiveMatchRecordsTests, Players) {
    auto p = std::make_shared<KPLLiveMatchPlayer>();
    EXPECT_EQ(p->number(), KPLLiveMatchPlayerUndefinedNumber);
    EXPECT_EQ(p->positionIndex(), KPLLiveMatchPlayerUndefinedPositionIndex);
    // At this point p has no code either. Two players without code do not count as the same one,
    // so this check must stay before setCode.
    EXPECT_FALSE(p->hasSameCodeOfPlayer(player(std::nullopt).get()));
    EXPECT_TRUE(player("7")->hasSameCodeOfPlayer(player("7").get()));
    EXPECT_FALSE(player("7")->hasSameCodeOfPlayer(player("8").get()));

    p->setCode("5109");
    p->setName("Osvaldo Rinaldi");
    p->setNumber(9);
    p->setPositionIndex(9);
    auto copy = p->copy();
    EXPECT_NE(copy, p);
    EXPECT_EQ(copy->code(), "5109");
    EXPECT_EQ(copy->name(), "Osvaldo Rinaldi");
    EXPECT_EQ(copy->number(), 9);
    EXPECT_EQ(copy->positionIndex(), 9);
}

// Positions 0, 11 and even -5 count as starting, and 12 does not. The player at -33 is left out
// although that is below 11, so the rule is more than an upper limit.
TEST_F(KPLLiveMatchRecordsTests, StartingPlayersAreThoseUpToPositionEleven) {
    auto lineup = std::make_shared<KPLLiveMatchLineup>();
    lineup->setPlayers({player("a", 0), player("b", 11), player("c", -5), player("d", 12), player("e", -33)});
    std::vector<std::string> codes;
    for (const auto& p : lineup->startingPlayers()) codes.push_back(*p->code());
    EXPECT_EQ(codes, (std::vector<std::string>{"a", "b", "c"}));

    // Kept until the players change; a new array is worked out again.
    lineup->players()[0]->setPositionIndex(40);
    EXPECT_EQ(lineup->startingPlayers().size(), 3u);
    // Setting an equal list is no change either. Working it out again would leave out "a", now at
    // 40, and give 2.
    lineup->setPlayers(lineup->players());
    EXPECT_EQ(lineup->startingPlayers().size(), 3u);
    // Only a different list renews the result, so positions should be final before the starters
    // are first asked for.
    lineup->setPlayers({player("z", 1)});
    ASSERT_EQ(lineup->startingPlayers().size(), 1u);
    EXPECT_EQ(lineup->startingPlayers()[0]->code(), "z");
}

TEST_F(KPLLiveMatchRecordsTests, ALineupCopyHasItsOwnPlayers) {
    auto lineup = std::make_shared<KPLLiveMatchLineup>();
    lineup->setCoachName("Franco Bellandi");
    lineup->setFormDescription("4-3-3");
    lineup->setPlayers({player("a", 1)});
    auto copy = lineup->copy();
    EXPECT_EQ(copy->coachName(), "Franco Bellandi");
    EXPECT_EQ(copy->formDescription(), "4-3-3");
    ASSERT_EQ(copy->players().size(), 1u);
    // The players are copied along with the line-up, so a change to one through the copy does not
    // reach the original.
    EXPECT_NE(copy->players()[0], lineup->players()[0]);
    EXPECT_EQ(copy->players()[0]->code(), "a");
}

}  // namespace
}  // namespace kpl_live_match_records_tests
