#pragma once
// KPLTournament: the tournaments of the football database, which of them each nation offers, their
// names and their values in requests. Identifiers are the catalog's string constants, compared by
// identity; text from outside goes through `tournamentIdentifierForString`, which finds only the
// tournaments the application's nation offers.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/Models/Nation/KPLNation.h"

using KPLTournamentIdentifier = const char*;

extern const KPLTournamentIdentifier KPLTournamentSerieA;
extern const KPLTournamentIdentifier KPLTournamentSerieB;
extern const KPLTournamentIdentifier KPLTournamentLegaPro1A;
extern const KPLTournamentIdentifier KPLTournamentLegaPro1B;
extern const KPLTournamentIdentifier KPLTournamentLegaPro2A;
extern const KPLTournamentIdentifier KPLTournamentLegaPro2B;
extern const KPLTournamentIdentifier KPLTournamentLegaPro2C;
extern const KPLTournamentIdentifier KPLTournamentLigaBBVA;

class KPLTournament {
public:
    // Spain offers Liga BBVA; any other nation (null included) the six Italian tournaments.
    static std::vector<KPLTournamentIdentifier> allTournamentIdentifiersForNationIdentifier(KPLNationIdentifier nation);
    // Those of the application's nation, worked out at the first call and kept.
    static const std::vector<KPLTournamentIdentifier>& allTournamentIdentifiers();
    // The "KP&L" texts; nil for anything that is not a tournament.
    static std::optional<std::string> localizedNameOfTournamentIdentifier(KPLTournamentIdentifier tournament);
    static std::optional<std::string> localizedShortNameOfTournamentIdentifier(KPLTournamentIdentifier tournament);
    // Null for null or empty text, and for a tournament the application's nation does not offer.
    static KPLTournamentIdentifier tournamentIdentifierForString(std::optional<std::string_view> string);
    // "seriea", "ligaBBVA", ...; the empty string for anything else.
    static std::string APIURLValueForTournamentIdentifier(KPLTournamentIdentifier tournament);
};
