/*
 * Checks how the nation set in the parameters decides which tournaments a build knows, and how
 * nation and tournament identifiers turn into names and feed values. Each test that depends on the
 * nation first calls buildOfNation, and the lookups that follow answer for that nation. Names and
 * feed values are looked up from the constants themselves and need no such call.
 */
#include "Classes/Models/Tournament/KPLTournament.h"

#include <gtest/gtest.h>

#include "platform/foundation/SharedInstance.h"
#include "tests/Classes/MainBundleFixture.h"

namespace kpl_tournament_tests {
namespace {

class KPLTournamentTest : public kpltest::MainBundleFixture {
protected:
    // Passing nullopt leaves the nation key out altogether. The parameters are set again after the
    // reset, so that the shared state built from then on sees the new nation.
    void buildOfNation(std::optional<ns::Value> nation) {
        ns::Value::Dictionary parameters{{"KPLBaseHost", "kpl-demo.example"}};
        if (nation) parameters["KPLResultsNation"] = *nation;
        setParameters(parameters);
        ns::resetSharedInstances();
        setParameters(parameters);
    }
};

TEST_F(KPLTournamentTest, OnlyTheExactSpanishIdentifierMakesASpanishBuild) {
    struct Case {
        const char* name;
        std::optional<ns::Value> value;
        KPLNationIdentifier nation;
    };
    // Anything but the exact text "KPLNationSpain" falls back to Italy, even "es", which is the
    // value the feed uses for Spain.
    const Case cases[] = {
        {"absent", std::nullopt, KPLNationItaly},
        {"empty", ns::Value(""), KPLNationItaly},
        {"Italy", ns::Value("KPLNationItaly"), KPLNationItaly},
        {"feed value", ns::Value("es"), KPLNationItaly},
        {"not a string", ns::Value(1), KPLNationItaly},
        {"Spain", ns::Value("KPLNationSpain"), KPLNationSpain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        buildOfNation(c.value);
        EXPECT_EQ(KPLNation::appNationIdentifier(), c.nation);
    }
    EXPECT_EQ(KPLNation::nationIdentifierForString(static_cast<const char*>(nullptr)), KPLNationItaly);
    EXPECT_EQ(KPLNation::APIURLValueForNationIdentifier(KPLNationSpain), "es");
    EXPECT_EQ(KPLNation::APIURLValueForNationIdentifier(nullptr), "");
}

TEST_F(KPLTournamentTest, ABuildFindsOnlyTheTournamentsOfItsNation) {
    buildOfNation(ns::Value("KPLNationItaly"));
    EXPECT_EQ(KPLTournament::allTournamentIdentifiers().size(), 6u);
    EXPECT_EQ(KPLTournament::tournamentIdentifierForString("KPLTournamentSerieB"), KPLTournamentSerieB);
    // This group has a constant and a short name, yet an Italian build does not find it among its
    // six tournaments.
    EXPECT_EQ(KPLTournament::tournamentIdentifierForString("KPLTournamentLegaPro2C"), nullptr);
    EXPECT_EQ(KPLTournament::tournamentIdentifierForString("KPLTournamentLigaBBVA"), nullptr);
    EXPECT_EQ(KPLTournament::tournamentIdentifierForString(""), nullptr);
    EXPECT_EQ(KPLTournament::tournamentIdentifierForString(std::nullopt), nullptr);

    buildOfNation(ns::Value("KPLNationSpain"));
    ASSERT_EQ(KPLTournament::allTournamentIdentifiers().size(), 1u);
    EXPECT_EQ(KPLTournament::tournamentIdentifierForString("KPLTournamentLigaBBVA"), KPLTournamentLigaBBVA);
    EXPECT_EQ(KPLTournament::tournamentIdentifierForString("KPLTournamentSerieA"), nullptr);
}

TEST_F(KPLTournamentTest, NamesAndFeedValues) {
    EXPECT_EQ(KPLTournament::localizedShortNameOfTournamentIdentifier(KPLTournamentLegaPro2C), "Lega Pro 2nd/C");
    EXPECT_EQ(KPLTournament::localizedNameOfTournamentIdentifier(KPLTournamentLegaPro1A), "Lega Pro 1st Division Group A");
    EXPECT_EQ(KPLTournament::localizedShortNameOfTournamentIdentifier(nullptr), std::nullopt);
    EXPECT_EQ(KPLTournament::APIURLValueForTournamentIdentifier(KPLTournamentLigaBBVA), "ligaBBVA");
    EXPECT_EQ(KPLTournament::APIURLValueForTournamentIdentifier(nullptr), "");
    // Only the catalog's own constants are tournaments, not text that reads the same.
    const std::string copy = "KPLTournamentSerieA";
    // The copy has the same characters at another address, and the lookup goes by address, so it
    // finds nothing and gives the empty text.
    EXPECT_EQ(KPLTournament::APIURLValueForTournamentIdentifier(copy.c_str()), "");
}

}  // namespace
}  // namespace kpl_tournament_tests
