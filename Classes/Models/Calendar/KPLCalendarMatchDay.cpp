/*
 * Looks up matches by position or by team, reporting a miss as a null pointer or NSNotFound, and
 * prints the day with one line per match.
 */
#include "Classes/Models/Calendar/KPLCalendarMatchDay.h"

std::shared_ptr<KPLCalendarMatch> KPLCalendarMatchDay::matchAtIndex(std::size_t index) const {
    return index < matches_.size() ? matches_[index] : nullptr;
}

long KPLCalendarMatchDay::matchIndexForTeam(const std::shared_ptr<KPLTeam>& team) const {
    // Leaves early so that a null team is not compared with matches that lack a team themselves.
    if (!team) return NSNotFound;
    for (std::size_t i = 0; i < matches_.size(); ++i) {
        const auto& match = matches_[i];
        if (ns::objectsEqual(match->homeTeam(), team) || ns::objectsEqual(match->awayTeam(), team)) {
            return static_cast<long>(i);
        }
    }
    return NSNotFound;
}

std::string KPLCalendarMatchDay::description() const {
    std::string text = "Match day " + std::to_string(number_);
    if (date_) text += " (" + std::to_string(static_cast<long long>(date_->timeIntervalSince1970())) + ")";
    for (const auto& match : matches_) text += "\n" + match->description();
    return text;
}
