/*
 * Overloads of one function, text, turn each model type into a string, and the larger ones are
 * built from the smaller: a match calls the overloads for line-ups, lines and teams, which in turn
 * call those for players, dates and optional strings. Each overload stands above its callers,
 * since ordinary lookup finds only what is declared before the call. A missing value is printed as
 * a word of its own, so absent and empty stay apart in a comparison.
 */
#pragma once
// A text of everything a live decoder produced (every field of the matches, line-ups, players, key
// events, commentary lines and relevant events, and the error), so that two decodings can be
// compared whole and a difference read off the first line that differs.
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "Classes/Models/LiveMatch/KPLLiveMatch.h"
#include "Classes/services/KPLTeam.h"
#include "platform/foundation/Error.h"

namespace livematchdump {

// The quotes keep an absent value apart from a present one: nullopt gives nil, an empty string
// gives "", and the string nil gives "nil" in quotes.
inline std::string text(const std::optional<std::string>& value) { return value ? "\"" + *value + "\"" : "nil"; }

inline std::string text(const std::optional<ns::Date>& value) {
    if (!value) return "nil";
    // Six decimals keep fractions of a second visible: 403963200.4 prints as 403963200.400000,
    // which fits easily. snprintf never writes past the buffer.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.6f", value->timeIntervalSinceReferenceDate());
    return buffer;
}

// Both names are printed, so two teams that look alike but normalise differently still give
// different lines.
inline std::string text(const std::shared_ptr<KPLTeam>& team) {
    return team ? "team(" + team->name() + "|" + team->normalizedName() + ")" : "nil";
}

inline std::string text(const std::shared_ptr<KPLLiveMatchPlayer>& player) {
    if (!player) return "nil";
    return "player(" + text(player->code()) + " " + text(player->name()) + " #" + std::to_string(player->number()) +
           " @" + std::to_string(player->positionIndex()) + ")";
}

// An event takes one line of the dump unless its own strings hold line breaks. Minute 45 with 2
// added prints as 45+2.
inline std::string text(const std::shared_ptr<KPLLiveMatchCommentaryEvent>& event) {
    if (!event) return "nil";
    std::string out = "line(" + text(event->code()) + " date " + text(event->date()) + " modified " +
                      text(event->modificationDate()) + " min " + std::to_string(event->time()) + "+" +
                      std::to_string(event->additionalTime()) + " " + text(event->formattedTime()) + " type " +
                      std::to_string(event->type()) + " " + text(event->team()) + " text " + text(event->text()) +
                      " players [";
    for (const auto& player : event->players()) out += text(player) + " ";
    return out + "])";
}

// Each player gets a line of its own, so a changed number points at that player and not at the
// whole line-up.
inline std::string text(const std::shared_ptr<KPLLiveMatchLineup>& lineup) {
    if (!lineup) return "nil";
    std::string out = "lineup(coach " + text(lineup->coachName()) + " form " + text(lineup->formDescription()) + "\n";
    for (const auto& player : lineup->players()) out += "    " + text(player) + "\n";
    return out + "  )";
}

inline std::string text(const KPLLiveMatch& match) {
    std::ostringstream out;
    out << "match " << text(match.code()) << "\n"
        << "  home " << text(match.homeTeam()) << " " << text(match.homeTeamCode()) << " " << match.homeScore() << "\n"
        << "  away " << text(match.awayTeam()) << " " << text(match.awayTeamCode()) << " " << match.awayScore() << "\n"
        << "  time " << match.currentTime() << "+" << match.additionalTime() << " " << text(match.formattedTime())
        << " state " << match.state() << " live " << match.isCommentaryLive() << "\n"
        << "  caption " << text(match.caption()) << " status " << text(match.statusDescription()) << "\n"
        << "  referee " << text(match.refereeName()) << " tournament " << text(match.tournamentName()) << "\n"
        << "  stadium " << text(match.stadiumName()) << " " << text(match.formattedStadiumName()) << " author "
        << text(match.commentaryAuthor()) << "\n"
        << "  dates " << text(match.date()) << " " << text(match.modificationDate()) << " "
        << text(match.lastCorrectionDate()) << " " << text(match.lastCommentaryModificationDate()) << " "
        << text(match.lastLineupsModificationDate()) << " " << text(match.lastInfosModificationDate()) << "\n"
        << "  home " << text(match.homeLineup()) << "\n"
        << "  away " << text(match.awayLineup()) << "\n";
    // A key event must not be null here, because it is read directly; a null commentary line below
    // it prints as nil.
    for (const auto& keyEvent : match.keyEvents()) {
        out << "  key(" << text(keyEvent->code()) << " date " << text(keyEvent->date()) << " text "
            << text(keyEvent->text()) << ")\n";
        for (const auto& line : keyEvent->commentaryEvents()) out << "    " << text(line) << "\n";
    }
    // An absent dictionary prints "relevant nil", while an empty one prints nothing at all, so the
    // two can be told apart.
    if (const auto& relevant = match.relevantCommentaryEventTeamsDict()) {
        for (const auto& [team, types] : *relevant) {
            for (const auto& [type, lines] : types) {
                out << "  relevant " << team << " " << type << ":";
                // Only the codes are listed, in their stored order, and each line must be
                // non-null. A type without lines still prints its heading.
                for (const auto& line : lines) out << " " << text(line->code());
                out << "\n";
            }
        }
    } else {
        out << "  relevant nil\n";
    }
    return out.str();
}

// userInfo is wrapped in a Value to borrow its debugDescription, so errors with equal domain and
// code but other details still differ.
inline std::string text(const std::optional<ns::Error>& error) {
    if (!error) return "no error";
    return "error " + error->domain() + " " + std::to_string(error->code()) + " " +
           ns::Value(error->userInfo()).debugDescription();
}

}  // namespace livematchdump
