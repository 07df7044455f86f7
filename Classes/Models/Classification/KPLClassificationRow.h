#pragma once
// KPLClassificationRow: one team's line of the standings (points, matches, goals, penalty) and the
// zone tests that say where the line stands in its table. Two rows are equal when they have the
// same points and the same team; a row without a team is equal only to itself.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Classes/services/KPLTeam.h"
#include "platform/foundation/Object.h"

namespace xml {
class Node;
}
class KPLClassification;

class KPLClassificationRow : public ns::Object {
public:
    NS_CLASS_NAME(KPLClassificationRow)

    KPLClassificationRow() = default;
    // Every other count 0.
    static std::shared_ptr<KPLClassificationRow> initWithTeam(std::shared_ptr<KPLTeam> team, std::int32_t points);
    // A row with no team and -1 points.
    static std::shared_ptr<KPLClassificationRow> init() { return initWithTeam(nullptr, -1); }
    // From a "squadra" element; starts the team's icon download when it is due.
    static std::shared_ptr<KPLClassificationRow> initWithXMLNode(const xml::Node& node);

    const std::shared_ptr<KPLTeam>& team() const { return team_; }
    void setTeam(std::shared_ptr<KPLTeam> team) { team_ = std::move(team); }
    std::int32_t points() const { return points_; }
    void setPoints(std::int32_t v) { points_ = v; }
    std::int32_t playedMatches() const { return playedMatches_; }
    void setPlayedMatches(std::int32_t v) { playedMatches_ = v; }
    std::int32_t wins() const { return wins_; }
    void setWins(std::int32_t v) { wins_ = v; }
    std::int32_t draws() const { return draws_; }
    void setDraws(std::int32_t v) { draws_ = v; }
    std::int32_t losses() const { return losses_; }
    void setLosses(std::int32_t v) { losses_ = v; }
    std::int32_t goalsScored() const { return goalsScored_; }
    void setGoalsScored(std::int32_t v) { goalsScored_ = v; }
    std::int32_t goalsSuffered() const { return goalsSuffered_; }
    void setGoalsSuffered(std::int32_t v) { goalsSuffered_ = v; }
    std::int32_t penalty() const { return penalty_; }
    void setPenalty(std::int32_t v) { penalty_ = v; }
    const std::optional<std::string>& penaltyDescription() const { return penaltyDescription_; }
    void setPenaltyDescription(std::optional<std::string> text) { penaltyDescription_ = std::move(text); }

    bool isEqual(const ns::Object& other) const override;
    std::size_t hash() const override;

    // Zone tests; the row's place is the index of the first row of the table equal to it, and a
    // row not in the table is in no zone.
    bool isWinningInClassification(const KPLClassification& classification) const;
    bool isQualifiedForChampionsLeagueInClassification(const KPLClassification& classification) const;
    bool isQualifiedForPreliminaryOfChampionsLeagueInClassification(const KPLClassification& classification) const;
    bool isQualifiedForEuropaLeagueInClassification(const KPLClassification& classification) const;
    bool isPromotedInClassification(const KPLClassification& classification) const;
    bool isDemotedInClassification(const KPLClassification& classification) const;

private:
    std::shared_ptr<KPLTeam> team_;
    std::int32_t points_ = -1;
    std::int32_t playedMatches_ = 0;
    std::int32_t wins_ = 0;
    std::int32_t draws_ = 0;
    std::int32_t losses_ = 0;
    std::int32_t goalsScored_ = 0;
    std::int32_t goalsSuffered_ = 0;
    std::int32_t penalty_ = 0;
    std::optional<std::string> penaltyDescription_;
};
