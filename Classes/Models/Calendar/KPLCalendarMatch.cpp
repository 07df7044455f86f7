/*
 * Builds a fixture's one-line text, with "?" for a missing team and negative scores left out:
 * "Home 2 - Away 1" when no date is set.
 */
#include "Classes/Models/Calendar/KPLCalendarMatch.h"

#include "platform/foundation/DateFormatter.h"

std::string KPLCalendarMatch::description() const {
    std::string text = homeTeam_ ? homeTeam_->name() : "?";
    if (homeScore_ >= 0) text += " " + std::to_string(homeScore_);
    text += " - ";
    text += awayTeam_ ? awayTeam_->name() : "?";
    if (awayScore_ >= 0) text += " " + std::to_string(awayScore_);
    if (date_) text += " (" + std::to_string(static_cast<long long>(date_->timeIntervalSince1970())) + ")";
    return text;
}
