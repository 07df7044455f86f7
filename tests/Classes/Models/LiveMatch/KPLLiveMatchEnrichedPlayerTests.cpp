// The line-ups' players enriched with a decoded match's goals, own goals, cards and substitutions.
#include "Classes/Models/LiveMatch/KPLLiveMatchEnrichedPlayer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Classes/Models/LiveMatch/KPLLiveMatch.h"
#include "Classes/Models/LiveMatch/KPLLiveMatchLineup.h"
#include "Classes/operations/KPLLiveMatchUpdateOperation.h"
#include "testing/SourcePaths.h"
#include "testing/TestEnvironment.h"

namespace kpl_live_match_enriched_player_tests {
namespace {

using Players = KPLLiveMatchEnrichedPlayer::EnrichedPlayers;

class KPLLiveMatchEnrichedPlayerTests : public testing::TestEnvironment {
protected:
    std::shared_ptr<KPLLiveMatch> decoded(const std::string& name) {
        std::ifstream in(::testing::fixturesDir() + "/live/" + name, std::ios::binary);
        EXPECT_TRUE(in) << name;
        auto operation = std::make_shared<KPLLiveMatchUpdateOperation>();
        operation->setData(ns::Data(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        operation->start();
        EXPECT_TRUE(operation->success());
        return operation->liveMatch();
    }
    static std::vector<std::string> codes(const Players& players) {
        std::vector<std::string> out;
        for (const auto& p : players) out.push_back(p->code().value_or("?"));
        return out;
    }
    static const KPLLiveMatchEnrichedPlayer& find(const Players& players, const std::string& code) {
        for (const auto& p : players) {
            if (p->code() == code) return *p;
        }
        static const KPLLiveMatchEnrichedPlayer none;
        ADD_FAILURE() << code << " not listed";
        return none;
    }
};

TEST_F(KPLLiveMatchEnrichedPlayerTests, PlayersCarryTheirEventsAndSubstitutes) {
    auto match = decoded("match_lineups_enrichment.json");
    ASSERT_TRUE(match && match->homeLineup());
    // A later line-up no longer lists the player whom the last substitution replaced.
    auto players = match->homeLineup()->players();
    std::erase_if(players, [](const auto& p) { return p->code() == "hx"; });
    match->homeLineup()->setPlayers(players);
    Players home, away;
    KPLLiveMatchEnrichedPlayer::enrichPlayersInLiveMatch(*match, &home, &away);

    // By position, no position first; the one who came on for the second is in his row only; the
    // one who came on for a player missing from the line-up keeps his own row.
    EXPECT_EQ(codes(home), (std::vector<std::string>{"h0", "h1", "h2", "h3", "h13", "h14"}));
    const auto& replaced = find(home, "h2");
    ASSERT_TRUE(replaced.substitute());
    EXPECT_EQ(replaced.substitute()->code(), "h12");
    EXPECT_EQ(replaced.substitutionCommentaryEvent()->formattedTime(), "60′");
    EXPECT_TRUE(replaced.yellowCardCommentaryEvent());
    EXPECT_FALSE(replaced.isSubstitute());
    EXPECT_EQ(find(home, "h3").goalCommentaryEvents().size(), 1u);
    const auto& cameOn = find(home, "h13");
    EXPECT_TRUE(cameOn.hasPlayed());
    EXPECT_TRUE(cameOn.isSubstitute());
    EXPECT_FALSE(find(home, "h0").hasPlayed());
    EXPECT_FALSE(find(home, "h14").hasPlayed());

    // The own goal filed under the home club marks the away player who scored it; a red card and a
    // yellow one are both kept.
    EXPECT_EQ(codes(away), (std::vector<std::string>{"a1", "a2", "a12"}));
    EXPECT_EQ(find(away, "a2").ownGoalCommentaryEvents().size(), 1u);
    EXPECT_TRUE(find(away, "a2").goalCommentaryEvents().empty());
    EXPECT_TRUE(find(away, "a1").redCardCommentaryEvent());
    EXPECT_TRUE(find(away, "a1").yellowCardCommentaryEvent());
    EXPECT_FALSE(find(away, "a12").hasPlayed());
}

TEST_F(KPLLiveMatchEnrichedPlayerTests, ASideWithoutTeamOrLineupGivesNoRows) {
    auto match = decoded("match_lineups_enrichment.json");
    ASSERT_TRUE(match);
    match->setAwayLineup(nullptr);
    Players home;
    Players away = {KPLLiveMatchEnrichedPlayer::initWithPlayer(KPLLiveMatchPlayer())};
    KPLLiveMatchEnrichedPlayer::enrichPlayersInLiveMatch(*match, &home, &away);
    EXPECT_TRUE(away.empty());
    // Without an away club the array handed in is left as it was.
    match->setAwayTeam(nullptr);
    away = {KPLLiveMatchEnrichedPlayer::initWithPlayer(KPLLiveMatchPlayer())};
    KPLLiveMatchEnrichedPlayer::enrichPlayersInLiveMatch(*match, &home, &away);
    EXPECT_EQ(away.size(), 1u);
    EXPECT_EQ(home.size(), 6u);
}

}  // namespace
}  // namespace kpl_live_match_enriched_player_tests
