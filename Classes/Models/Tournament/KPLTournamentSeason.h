#pragma once
// KPLTournamentSeason: which season of which nation's tournament a table of the football database
// belongs to; the fixtures and the standings both carry it. A plain value part, no behaviour.
#include <optional>
#include <string>

#include "Classes/Models/Nation/KPLNation.h"
#include "Classes/Models/Tournament/KPLTournament.h"

class KPLTournamentSeason {
public:
    const std::optional<std::string>& season() const { return season_; }
    void setSeason(std::optional<std::string> season) { season_ = std::move(season); }
    KPLNationIdentifier nation() const { return nation_; }
    void setNation(KPLNationIdentifier nation) { nation_ = nation; }
    KPLTournamentIdentifier tournament() const { return tournament_; }
    void setTournament(KPLTournamentIdentifier tournament) { tournament_ = tournament; }

private:
    std::optional<std::string> season_;
    KPLNationIdentifier nation_ = nullptr;
    KPLTournamentIdentifier tournament_ = nullptr;
};
