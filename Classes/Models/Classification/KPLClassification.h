#pragma once
// KPLClassification: the standings of one tournament and season: the rows in table order and the
// sizes of the zones at the top (Champions League, its preliminary, Europa League, promotion) and
// at the bottom (relegation).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Models/Classification/KPLClassificationRow.h"
#include "Classes/Models/Nation/KPLNation.h"
#include "Classes/Models/Tournament/KPLTournament.h"
#include "Classes/Models/Tournament/KPLTournamentSeason.h"

// The season, nation and tournament come from KPLTournamentSeason.
class KPLClassification : public ns::Object, public KPLTournamentSeason {
public:
    NS_CLASS_NAME(KPLClassification)
    using Rows = std::vector<std::shared_ptr<KPLClassificationRow>>;

    // From the "classifica" element: its attributes, then one row per "squadra" child.
    static std::shared_ptr<KPLClassification> initWithXMLNode(const xml::Node& node);
    void takeAttributesInfosFromXMLNode(const xml::Node& node);
    void takeRowsFromXMLNode(const xml::Node& node);
    // "it" is Italy; anything else no nation. "Serie A" is Serie A; anything else no tournament.
    static KPLNationIdentifier nationFromXMLRepresentation(std::string_view value);
    static KPLTournamentIdentifier tournamentFromXMLRepresentation(std::string_view value);

    const Rows& rows() const { return rows_; }
    void setRows(Rows rows) { rows_ = std::move(rows); }
    std::int32_t averagePlayedMatches() const { return averagePlayedMatches_; }
    void setAveragePlayedMatches(std::int32_t v) { averagePlayedMatches_ = v; }
    std::int32_t promotedCount() const { return promotedCount_; }
    void setPromotedCount(std::int32_t v) { promotedCount_ = v; }
    std::int32_t demotedCount() const { return demotedCount_; }
    void setDemotedCount(std::int32_t v) { demotedCount_ = v; }
    std::int32_t championsLeagueQualifiedCount() const { return championsLeagueQualifiedCount_; }
    void setChampionsLeagueQualifiedCount(std::int32_t v) { championsLeagueQualifiedCount_ = v; }
    std::int32_t preliminaryChampionsLeagueQualifiedCount() const { return preliminaryChampionsLeagueQualifiedCount_; }
    void setPreliminaryChampionsLeagueQualifiedCount(std::int32_t v) { preliminaryChampionsLeagueQualifiedCount_ = v; }
    std::int32_t europaLeagueQualifiedCount() const { return europaLeagueQualifiedCount_; }
    void setEuropaLeagueQualifiedCount(std::int32_t v) { europaLeagueQualifiedCount_ = v; }

    // The index of the first row equal to `row`; -1 when there is none.
    long indexOfRow(const KPLClassificationRow& row) const;

private:
    Rows rows_;
    std::int32_t averagePlayedMatches_ = 0;
    std::int32_t promotedCount_ = 0;
    std::int32_t demotedCount_ = 0;
    std::int32_t championsLeagueQualifiedCount_ = 0;
    std::int32_t preliminaryChampionsLeagueQualifiedCount_ = 0;
    std::int32_t europaLeagueQualifiedCount_ = 0;
};
