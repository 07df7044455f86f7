#pragma once
// KPLCalendarMatch: one fixture of a match day: kick-off, the two teams (shared registry objects)
// and, once played, the score; -1 stands for a score the feed has not given.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Classes/services/KPLTeam.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"

class KPLCalendarMatch : public ns::Object {
public:
    NS_CLASS_NAME(KPLCalendarMatch)

    const std::optional<ns::Date>& date() const { return date_; }
    void setDate(std::optional<ns::Date> date) { date_ = date; }
    const std::shared_ptr<KPLTeam>& homeTeam() const { return homeTeam_; }
    void setHomeTeam(std::shared_ptr<KPLTeam> team) { homeTeam_ = std::move(team); }
    const std::shared_ptr<KPLTeam>& awayTeam() const { return awayTeam_; }
    void setAwayTeam(std::shared_ptr<KPLTeam> team) { awayTeam_ = std::move(team); }
    std::int32_t homeScore() const { return homeScore_; }
    void setHomeScore(std::int32_t score) { homeScore_ = score; }
    std::int32_t awayScore() const { return awayScore_; }
    void setAwayScore(std::int32_t score) { awayScore_ = score; }
    // Both scores 0 or more.
    bool hasValidScore() const { return homeScore_ >= 0 && awayScore_ >= 0; }

    std::string description() const;

private:
    std::optional<ns::Date> date_;
    std::shared_ptr<KPLTeam> homeTeam_;
    std::shared_ptr<KPLTeam> awayTeam_;
    std::int32_t homeScore_ = -1;
    std::int32_t awayScore_ = -1;
};
