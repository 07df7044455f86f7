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

class KPLCalendar : public ns::Object {
public:
    NS_CLASS_NAME(KPLCalendar)
    using MatchDays = std::vector<std::shared_ptr<KPLCalendarMatchDay>>;
    using Teams = std::set<std::shared_ptr<KPLTeam>>;

    const std::optional<std::string>& season() const { return season_; }
    void setSeason(std::optional<std::string> season) { season_ = std::move(season); }
    KPLNationIdentifier nation() const { return nation_; }
    void setNation(KPLNationIdentifier nation) { nation_ = nation; }
    KPLTournamentIdentifier tournament() const { return tournament_; }
    void setTournament(KPLTournamentIdentifier tournament) { tournament_ = tournament; }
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

    // The index (feed order) of the match day nearest to `date`: before the season the first day
    // by date, after it the last, between two days the nearer (the earlier at equal distance).
    // NSNotFound without match days. Days are told apart by identity, so days without a number or
    // with a repeated one still map back to themselves.
    long nearestMatchDayIndexToDate(ns::Date date) const;
    std::shared_ptr<KPLCalendarMatchDay> nearestMatchDayToDate(ns::Date date) const;

    std::string description() const;

private:
    std::optional<std::string> season_;
    KPLNationIdentifier nation_ = nullptr;
    KPLTournamentIdentifier tournament_ = nullptr;
    MatchDays matchDays_;
    mutable std::optional<Teams> teams_;
};
