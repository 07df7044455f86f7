#pragma once
// KPLCalendarMatchDay: one match day of a season: its number, whether it belongs to the return
// legs, its date and its matches in feed order.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Models/Calendar/KPLCalendarMatch.h"

class KPLCalendarMatchDay : public ns::Object {
public:
    NS_CLASS_NAME(KPLCalendarMatchDay)
    using Matches = std::vector<std::shared_ptr<KPLCalendarMatch>>;
    // The largest signed 32-bit integer, as the platform's "not found".
    static constexpr long NSNotFound = 0x7fffffff;

    std::uint32_t number() const { return number_; }
    void setNumber(std::uint32_t number) { number_ = number; }
    bool isInSecondHalf() const { return inSecondHalf_; }
    void setInSecondHalf(bool second) { inSecondHalf_ = second; }
    const std::optional<ns::Date>& date() const { return date_; }
    void setDate(std::optional<ns::Date> date) { date_ = date; }
    const Matches& matches() const { return matches_; }
    void setMatches(Matches matches) { matches_ = std::move(matches); }

    // Nil out of range.
    std::shared_ptr<KPLCalendarMatch> matchAtIndex(std::size_t index) const;
    // The first match the team plays in, at home or away; NSNotFound when none (or no team).
    long matchIndexForTeam(const std::shared_ptr<KPLTeam>& team) const;

    std::string description() const;

private:
    std::uint32_t number_ = 0;
    bool inSecondHalf_ = false;
    std::optional<ns::Date> date_;
    Matches matches_;
};
