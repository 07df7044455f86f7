/*
 * Checks which zones of a league table each row falls in, and when two rows count as equal. The
 * first test builds tables from a row count and zone sizes, then reads every row's zones back as
 * letters, so one list shows the whole table. The second covers row equality and the row lookup
 * that rests on it.
 */
#include "Classes/Models/Classification/KPLClassification.h"

#include <gtest/gtest.h>

#include <set>

#include "testing/TestEnvironment.h"

namespace kpl_classification_tests {
namespace {

// How many rows each zone takes; zero leaves the zone out. The cases fill it by position, so the
// order of the fields matters.
struct Zones {
    int cl = 0, preliminary = 0, europa = 0, promoted = 0, demoted = 0;
};

std::shared_ptr<KPLClassification> tableOf(int rows, Zones zones) {
    auto table = std::make_shared<KPLClassification>();
    KPLClassification::Rows all;
    // Each row gets its own team and points, from 60 downwards, so a lookup by equality can find
    // only that row.
    for (int i = 0; i < rows; ++i) all.push_back(KPLClassificationRow::initWithTeam(KPLTeam::teamNamed("Club " + std::to_string(i)), 60 - i));
    table->setRows(all);
    table->setChampionsLeagueQualifiedCount(zones.cl);
    table->setPreliminaryChampionsLeagueQualifiedCount(zones.preliminary);
    table->setEuropaLeagueQualifiedCount(zones.europa);
    table->setPromotedCount(zones.promoted);
    table->setDemotedCount(zones.demoted);
    return table;
}

// The zones each row stands in: W winner, C Champions League, P preliminary, E Europa League,
// U promoted, D demoted.
std::vector<std::string> zonesOf(const KPLClassification& table) {
    std::vector<std::string> out;
    for (const auto& row : table.rows()) {
        // The checks are independent, so a row may collect several letters, in the order of these
        // lines.
        std::string z;
        if (row->isWinningInClassification(table)) z += "W";
        if (row->isQualifiedForChampionsLeagueInClassification(table)) z += "C";
        if (row->isQualifiedForPreliminaryOfChampionsLeagueInClassification(table)) z += "P";
        if (row->isQualifiedForEuropaLeagueInClassification(table)) z += "E";
        if (row->isPromotedInClassification(table)) z += "U";
        if (row->isDemotedInClassification(table)) z += "D";
        out.push_back(z);
    }
    return out;
}

class KPLClassificationTest : public testing::TestEnvironment {};

TEST_F(KPLClassificationTest, ZonesCountFromTheTopInOrderAndRelegationFromTheBottom) {
    using V = std::vector<std::string>;
    struct Case {
        const char* name;
        int rows;
        Zones zones;
        V expected;
    };
    // In the first case the top 4 rows are C, the next is P and the next 2 are E. Relegation takes
    // the last 3 of the 8, so rows 6 and 7 are both E and D.
    const Case cases[] = {
        {"every European zone", 8, {4, 1, 2, 0, 3}, V{"WC", "C", "C", "C", "P", "ED", "ED", "D"}},
        {"a preliminary without Champions League", 4, {0, 2, 0, 0, 0}, V{"WP", "P", "", ""}},
        {"Europa League right after the Champions League", 5, {1, 0, 3, 0, 0}, V{"WC", "E", "E", "E", ""}},
        {"promotion and relegation only", 7, {0, 0, 0, 2, 4}, V{"WU", "U", "", "D", "D", "D", "D"}},
        {"no zones but the winner", 3, {}, V{"W", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zonesOf(*tableOf(c.rows, c.zones)), c.expected);
    }
}

TEST_F(KPLClassificationTest, RowsAreEqualByTeamAndPoints) {
    auto alpha = KPLTeam::teamNamed("Alpha");
    auto a = KPLClassificationRow::initWithTeam(alpha, 10);
    EXPECT_TRUE(a->isEqual(*KPLClassificationRow::initWithTeam(KPLTeam::teamNamed("ALPHA"), 10)));
    // Equal rows must have equal hashes.
    EXPECT_EQ(a->hash(), KPLClassificationRow::initWithTeam(alpha, 10)->hash());
    EXPECT_FALSE(a->isEqual(*KPLClassificationRow::initWithTeam(alpha, 11)));
    auto noTeam = KPLClassificationRow::init();
    EXPECT_EQ(noTeam->points(), -1);
    EXPECT_TRUE(noTeam->isEqual(*noTeam));
    EXPECT_FALSE(noTeam->isEqual(*KPLClassificationRow::init())) << "rows without teams are equal only to themselves";

    // The second of two equal rows takes the place of the first.
    auto table = std::make_shared<KPLClassification>();
    auto copy = KPLClassificationRow::initWithTeam(alpha, 10);
    table->setRows({KPLClassificationRow::initWithTeam(KPLTeam::teamNamed("Beta"), 12), a, copy});
    // The copy was put at index 2, but the equal row at index 1 is found first.
    EXPECT_EQ(table->indexOfRow(*copy), 1);
    EXPECT_EQ(table->indexOfRow(*KPLClassificationRow::initWithTeam(alpha, 3)), -1);
    // This row is not in the table and its index is -1, which must not pass for the top place.
    EXPECT_FALSE(KPLClassificationRow::initWithTeam(alpha, 3)->isWinningInClassification(*table));
}

}  // namespace
}  // namespace kpl_classification_tests
