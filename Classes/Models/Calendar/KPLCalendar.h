#pragma once
// KPLCalendar: the fixtures of one tournament and season: its match days in feed order, the teams
// that play in it, and the match day nearest to a date (where the fixtures screen opens).
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Classes/Models/Calendar/KPLCalendarMatchDay.h"
#include "Classes/Models/Nation/KPLNation.h"
#include "Classes/Models/Tournament/KPLTournament.h"
#include "Classes/Models/Tournament/KPLTournamentSeason.h"

// The season, nation and tournament come from KPLTournamentSeason.
class KPLCalendar : public ns::Object, public KPLTournamentSeason {
public:
    NS_CLASS_NAME(KPLCalendar)
    using MatchDays = std::vector<std::shared_ptr<KPLCalendarMatchDay>>;
    using Teams = std::set<std::shared_ptr<KPLTeam>>;

    const MatchDays& matchDays() const { return matchDays_; }
    // Forgets the teams worked out from the previous match days.
    void setMatchDays(MatchDays matchDays);

    // The teams of the match days walked in order up to and including the first return-leg day
    // (all of them when there is none); made on first read.
    const Teams& teams() const;
    void setTeams(Teams teams) { teams_ = std::move(teams); }
    bool containsTeam(const std::shared_ptr<KPLTeam>& team) const;
    bool hasMatches() const { return !matchDays_.empty(); }
    std::shared_ptr<KPLCalendarMatchDay> matchDayAtIndex(std::size_t index) const;

    // The index (feed order) of the match day nearest to `date`: before the season (earlier than
    // every day's date) 0, the feed's first day whatever its date; after it the last day by date;
    // between two days by date the nearer (the earlier at equal distance).
    // NSNotFound without match days. Days are told apart by identity, so days without a number or
    // with a repeated one still map back to themselves.
    long nearestMatchDayIndexToDate(ns::Date date) const;
    std::shared_ptr<KPLCalendarMatchDay> nearestMatchDayToDate(ns::Date date) const;

    std::string description() const;

private:
    MatchDays matchDays_;
    mutable std::optional<Teams> teams_;
};
