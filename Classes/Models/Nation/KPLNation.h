#pragma once
// KPLNation: the nations for which the football database is asked for fixtures and standings, and
// the application's own nation from the build's parameters. Identifiers are the catalog's string
// constants, compared by identity; text from outside goes through `nationIdentifierForString`.
#include <string>
#include <string_view>

using KPLNationIdentifier = const char*;

extern const KPLNationIdentifier KPLNationItaly;
extern const KPLNationIdentifier KPLNationSpain;

class KPLNation {
public:
    // KPLNationSpain for the exact text "KPLNationSpain", else KPLNationItaly (null included).
    static KPLNationIdentifier nationIdentifierForString(const char* string);
    static KPLNationIdentifier nationIdentifierForString(std::string_view string);
    // The build parameter "KPLResultsNation", read at every call.
    static KPLNationIdentifier appNationIdentifier();
    // "it", "es"; the empty string for anything else.
    static std::string APIURLValueForNationIdentifier(KPLNationIdentifier nation);
};
