/*
 * Checks the decoding of a league table from XML into season, zone counts and rows. The helper
 * decode() calls start() directly instead of using a queue and reads the result as soon as it
 * returns, so the operation has to do its work within start(). A null table stands both for input
 * that is no table and for a cancelled operation. Whole tables come from fixture files, odd
 * attributes from inline text.
 */
#include "Classes/operations/KPLClassificationOperation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "testing/TestEnvironment.h"
#include "testing/SourcePaths.h"

namespace kpl_classification_operation_tests {
namespace {

// A missing file fails here and yields empty data; that decodes to null, so the caller's ASSERT_NE
// then ends the test.
ns::Data fixture(const std::string& name) {
    std::ifstream in(::testing::fixturesDir() + "/results/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return ns::Data(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ns::Data bytes(std::string_view text) { return ns::Data(text.begin(), text.end()); }

std::shared_ptr<KPLClassification> decode(ns::Data data, bool cancel = false) {
    auto operation = std::make_shared<KPLClassificationOperation>();
    operation->setXMLData(std::move(data));
    // Cancelled before start(), so the operation finds itself cancelled from its first step.
    if (cancel) operation->cancel();
    operation->start();
    return operation->classification();
}

class KPLClassificationOperationTest : public testing::TestEnvironment {};

TEST_F(KPLClassificationOperationTest, ATableDecodesItsZonesAndRows) {
    auto table = decode(fixture("classifica_promotion_penalty.xml"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->season(), "2026/2027");
    EXPECT_EQ(table->nation(), KPLNationItaly);
    EXPECT_EQ(table->tournament(), nullptr) << "only \"Serie A\" is known";
    EXPECT_EQ(table->averagePlayedMatches(), 16);
    EXPECT_EQ(table->promotedCount(), 2);
    EXPECT_EQ(table->demotedCount(), 4);
    EXPECT_EQ(table->championsLeagueQualifiedCount(), 0);
    ASSERT_EQ(table->rows().size(), 20u);
    // Refers to a row owned by the table, so table must stay alive while top is in use.
    const auto& top = *table->rows().front();
    EXPECT_EQ(top.team(), KPLTeam::teamNamed("Fenice Irpinia"));
    // The row adds up: 12 wins at three points and 3 draws make 39, and 12 + 3 + 1 gives the 16
    // matches played.
    EXPECT_EQ(top.points(), 39);
    EXPECT_EQ(top.playedMatches(), 16);
    EXPECT_EQ(top.wins(), 12);
    EXPECT_EQ(top.draws(), 3);
    EXPECT_EQ(top.losses(), 1);
    EXPECT_EQ(top.goalsScored(), 32);
    EXPECT_EQ(top.goalsSuffered(), 14);
    EXPECT_EQ(top.penalty(), 0);
    EXPECT_EQ(top.penaltyDescription(), std::nullopt);
    // Searched by team, so the test does not depend on the row's position. The iterator is checked
    // against end() before it is used.
    auto penalised = std::find_if(table->rows().begin(), table->rows().end(),
                                  [](const auto& row) { return row->team() == KPLTeam::teamNamed("Gloria Polesine"); });
    ASSERT_NE(penalised, table->rows().end());
    EXPECT_EQ((*penalised)->penalty(), 1);
    EXPECT_EQ((*penalised)->penaltyDescription(), "irregular transfer");

    auto european = decode(fixture("classifica_european_zones.xml"));
    ASSERT_NE(european, nullptr);
    EXPECT_EQ(european->tournament(), KPLTournamentSerieA);
    // The zones are counted separately: the 3 direct places do not include the 1 preliminary
    // place.
    EXPECT_EQ(european->championsLeagueQualifiedCount(), 3);
    EXPECT_EQ(european->preliminaryChampionsLeagueQualifiedCount(), 1);
    EXPECT_EQ(european->europaLeagueQualifiedCount(), 2);
    EXPECT_EQ(european->demotedCount(), 3);
}

TEST_F(KPLClassificationOperationTest, OddRows) {
    auto table = decode(bytes(R"(<classifica nazione="es" serie="Serie B" qcl="x">
        <squadra nome="Alpha" partite="3" penalizzazione="-2"/>
        <squadra punti="7"/>
        <squadra nome="Beta" punti=" +12 points"/>
      </classifica>)"));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->nation(), nullptr);
    // The attribute is "x", which has no digits and reads as 0.
    EXPECT_EQ(table->championsLeagueQualifiedCount(), 0);
    ASSERT_EQ(table->rows().size(), 3u);
    EXPECT_EQ(table->rows()[0]->points(), 0) << "missing points are 0, not -1";
    // The sign is kept as sent, while the fixture table above gives its penalty as a positive 1.
    EXPECT_EQ(table->rows()[0]->penalty(), -2);
    // A row without a name still counts as one of the three rows; just its team is null.
    EXPECT_EQ(table->rows()[1]->team(), nullptr);
    // Leading blanks and the plus sign are passed over, and reading stops at the first character
    // after the digits, so " +12 points" gives 12.
    EXPECT_EQ(table->rows()[2]->points(), 12);
}

TEST_F(KPLClassificationOperationTest, AnswersThatAreNoStandingsGiveNothing) {
    struct Case {
        const char* name;
        std::string body;
        bool cancel = false;
    };
    // The cancelled case carries a valid table with one row, so its null result is due to the
    // cancelling alone.
    const Case cases[] = {
        {"empty body", ""},
        {"not XML", "Service unavailable"},
        {"another root", "<calendario anno=\"2013\"/>"},
        {"cancelled", "<classifica><squadra nome=\"A\" punti=\"3\"/></classifica>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(bytes(c.body), c.cancel), nullptr);
    }
}

}  // namespace
}  // namespace kpl_classification_operation_tests
