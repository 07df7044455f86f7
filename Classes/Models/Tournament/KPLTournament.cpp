/*
 * Maps tournament identifiers to their display names and request values, and decides which
 * identifiers a nation offers. One constant table feeds the name and request lookups, while the
 * offered list is built separately from the nation and kept in a shared instance. Outside text is
 * first matched against that offered list, which yields the constant itself; the table lookups
 * then work on this constant by pointer.
 */
#include "Classes/Models/Tournament/KPLTournament.h"

#include <array>

#include "Classes/views/KPLLocalizedString.h"
#include "platform/foundation/SharedInstance.h"

const KPLTournamentIdentifier KPLTournamentSerieA = "KPLTournamentSerieA";
const KPLTournamentIdentifier KPLTournamentSerieB = "KPLTournamentSerieB";
const KPLTournamentIdentifier KPLTournamentLegaPro1A = "KPLTournamentLegaPro1A";
const KPLTournamentIdentifier KPLTournamentLegaPro1B = "KPLTournamentLegaPro1B";
const KPLTournamentIdentifier KPLTournamentLegaPro2A = "KPLTournamentLegaPro2A";
const KPLTournamentIdentifier KPLTournamentLegaPro2B = "KPLTournamentLegaPro2B";
const KPLTournamentIdentifier KPLTournamentLegaPro2C = "KPLTournamentLegaPro2C";
const KPLTournamentIdentifier KPLTournamentLigaBBVA = "KPLTournamentLigaBBVA";

namespace {

// One row of the table. The identifier is held as the address of the constant, so a lookup must
// dereference it once before comparing. The two names are the fallbacks passed along with their
// text keys.
struct Entry {
    const KPLTournamentIdentifier* identifier;
    const char* nameKey;
    const char* name;
    const char* shortNameKey;
    const char* shortName;
    const char* feedValue;
};

// Built at the first call and kept until the program ends, so the row pointers handed out by
// entryOf stay valid. The array size is part of the type and has to change together with the rows.
const std::array<Entry, 8>& catalog() {
    static const std::array<Entry, 8> entries{{
        {&KPLTournamentSerieA, "TOURNAMENT_SERIEA", "Serie A", "TOURNAMENT_SHORT_SERIEA", "Serie A", "seriea"},
        {&KPLTournamentSerieB, "TOURNAMENT_SERIEB", "Serie B", "TOURNAMENT_SHORT_SERIEB", "Serie B", "serieb"},
        {&KPLTournamentLegaPro1A, "TOURNAMENT_LEGAPRO1A", "Lega Pro 1st Division Group A", "TOURNAMENT_SHORT_LEGAPRO1A",
         "Lega Pro 1st/A", "legapro1a"},
        {&KPLTournamentLegaPro1B, "TOURNAMENT_LEGAPRO1B", "Lega Pro 1st Division Group B", "TOURNAMENT_SHORT_LEGAPRO1B",
         "Lega Pro 1st/B", "legapro1b"},
        {&KPLTournamentLegaPro2A, "TOURNAMENT_LEGAPRO2A", "Lega Pro 2nd Division Group A", "TOURNAMENT_SHORT_LEGAPRO2A",
         "Lega Pro 2nd/A", "legapro2a"},
        {&KPLTournamentLegaPro2B, "TOURNAMENT_LEGAPRO2B", "Lega Pro 2nd Division Group B", "TOURNAMENT_SHORT_LEGAPRO2B",
         "Lega Pro 2nd/B", "legapro2b"},
        {&KPLTournamentLegaPro2C, "TOURNAMENT_LEGAPRO2C", "Lega Pro 2nd Division Group C", "TOURNAMENT_SHORT_LEGAPRO2C",
         "Lega Pro 2nd/C", "legapro2c"},
        {&KPLTournamentLigaBBVA, "TOURNAMENT_LIGABBVA", "Liga BBVA", "TOURNAMENT_SHORT_LIGABBVA", "Liga BBVA", "ligaBBVA"},
    }};
    return entries;
}

// Compares pointers, not characters: a string with the same text at another address may find no
// row. Text from a feed or a file must therefore pass through tournamentIdentifierForString first.
// Null is answered before the search.
const Entry* entryOf(KPLTournamentIdentifier tournament) {
    if (!tournament) return nullptr;
    for (const auto& entry : catalog()) {
        if (*entry.identifier == tournament) return &entry;
    }
    return nullptr;
}

}  // namespace

std::vector<KPLTournamentIdentifier> KPLTournament::allTournamentIdentifiersForNationIdentifier(KPLNationIdentifier nation) {
    // Lega Pro 2C is in neither list, so it has names and a request value in the table but is not
    // found from text.
    if (nation == KPLNationSpain) return {KPLTournamentLigaBBVA};
    return {KPLTournamentSerieA,    KPLTournamentSerieB,    KPLTournamentLegaPro1A,
            KPLTournamentLegaPro1B, KPLTournamentLegaPro2A, KPLTournamentLegaPro2B};
}

const std::vector<KPLTournamentIdentifier>& KPLTournament::allTournamentIdentifiers() {
    // A shared instance, so that tests of builds with another nation start afresh.
    static ns::SharedInstance<const std::vector<KPLTournamentIdentifier>> all;
    // The function passed in supplies the list when the shared instance holds none yet, and this
    // is the point where the application's nation is read. The returned reference points into the
    // vector that the instance holds.
    return *all.get([] {
        return std::make_shared<const std::vector<KPLTournamentIdentifier>>(
            allTournamentIdentifiersForNationIdentifier(KPLNation::appNationIdentifier()));
    });
}

std::optional<std::string> KPLTournament::localizedNameOfTournamentIdentifier(KPLTournamentIdentifier tournament) {
    const Entry* entry = entryOf(tournament);
    if (!entry) return std::nullopt;
    // The key selects the translated text; the English name from the same row goes along as the
    // default.
    return KPLLocalizedString(entry->nameKey, entry->name);
}

std::optional<std::string> KPLTournament::localizedShortNameOfTournamentIdentifier(KPLTournamentIdentifier tournament) {
    const Entry* entry = entryOf(tournament);
    if (!entry) return std::nullopt;
    return KPLLocalizedString(entry->shortNameKey, entry->shortName);
}

KPLTournamentIdentifier KPLTournament::tournamentIdentifierForString(std::optional<std::string_view> string) {
    if (!string || string->empty()) return nullptr;
    for (KPLTournamentIdentifier tournament : allTournamentIdentifiers()) {
        // Here the characters are compared, since one side is a string view, and the case must
        // match. The constant is returned rather than the caller's text, which makes later pointer
        // comparisons work. "KPLTournamentSerieA" is found where Serie A is offered; the request
        // value "seriea" is not, because only identifiers are searched.
        if (*string == tournament) return tournament;
    }
    return nullptr;
}

std::string KPLTournament::APIURLValueForTournamentIdentifier(KPLTournamentIdentifier tournament) {
    const Entry* entry = entryOf(tournament);
    return entry ? entry->feedValue : "";
}
