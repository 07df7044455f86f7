/*
 * Turns outside text or a build parameter into one of two shared constants, and those constants
 * into country values.
 */
#include "Classes/Models/Nation/KPLNation.h"

#include "Classes/services/KPLParameters.h"

const KPLNationIdentifier KPLNationItaly = "KPLNationItaly";
const KPLNationIdentifier KPLNationSpain = "KPLNationSpain";

KPLNationIdentifier KPLNation::nationIdentifierForString(std::string_view string) {
    // The comparison is by characters, but the constant itself is returned, so callers can compare
    // pointers.
    return string == KPLNationSpain ? KPLNationSpain : KPLNationItaly;
}

KPLNationIdentifier KPLNation::nationIdentifierForString(const char* string) {
    return string ? nationIdentifierForString(std::string_view(string)) : KPLNationItaly;
}

KPLNationIdentifier KPLNation::appNationIdentifier() {
    auto value = KPLParameters::parameterForKey("KPLResultsNation");
    return value.string() ? nationIdentifierForString(std::string_view(*value.string())) : KPLNationItaly;
}

std::string KPLNation::APIURLValueForNationIdentifier(KPLNationIdentifier nation) {
    // Compares pointers: equal text at another address gives the empty string.
    if (nation == KPLNationItaly) return "it";
    if (nation == KPLNationSpain) return "es";
    return "";
}
