/*
 * Derives the team set and the match day nearest to a date from the match-day list, which itself
 * stays in feed order. teams() caches its set until the list is replaced, so the reference it
 * returns must not be kept across setMatchDays. The date search sorts a copy and maps its choice
 * back to a feed-order index, which nearestMatchDayToDate turns into the day itself.
 */
#include "Classes/Models/Calendar/KPLCalendar.h"

#include <algorithm>
#include <cmath>

void KPLCalendar::setMatchDays(MatchDays matchDays) {
    matchDays_ = std::move(matchDays);
    teams_.reset();
}

const KPLCalendar::Teams& KPLCalendar::teams() const {
    if (!teams_) {
        Teams teams;
        for (const auto& day : matchDays_) {
            for (const auto& match : day->matches()) {
                if (match->homeTeam()) teams.insert(match->homeTeam());
                if (match->awayTeam()) teams.insert(match->awayTeam());
            }
            // Tested after the day's matches are taken, so the first return-leg day still adds its
            // teams: flags false, false, true, true walk three days.
            if (day->isInSecondHalf()) break;
        }
        teams_ = std::move(teams);
    }
    return *teams_;
}

bool KPLCalendar::containsTeam(const std::shared_ptr<KPLTeam>& team) const { return team && teams().contains(team); }

std::shared_ptr<KPLCalendarMatchDay> KPLCalendar::matchDayAtIndex(std::size_t index) const {
    return index < matchDays_.size() ? matchDays_[index] : nullptr;
}

long KPLCalendar::nearestMatchDayIndexToDate(ns::Date date) const {
    if (matchDays_.empty()) return KPLCalendarMatchDay::NSNotFound;
    // A day without a date sorts first, as the earliest.
    auto dayDate = [](const std::shared_ptr<KPLCalendarMatchDay>& day) { return day->date().value_or(ns::Date::distantPast()); };
    // A copy, because the returned index must refer to the unsorted matchDays_.
    MatchDays sorted = matchDays_;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) {
        if (dayDate(a) != dayDate(b)) return dayDate(a) < dayDate(b);
        return a->number() < b->number();
    });
    // A single undated day makes the front distantPast, and then no ordinary date takes this exit.
    if (date.isEarlierThan(dayDate(sorted.front()))) return 0;
    std::shared_ptr<KPLCalendarMatchDay> chosen;
    {
        for (std::size_t i = 0; i + 1 < sorted.size() && !chosen; ++i) {
            const auto& a = sorted[i];
            const auto& b = sorted[i + 1];
            // With days at 10, 20 and 30 and date 24, the pair 10/20 is passed over; 20/30 gives
            // distances 4 and 6, so 20 is chosen.
            if (dayDate(a).isEarlierThan(date) && dayDate(b).isEarlierThan(date)) continue;
            double toA = std::fabs(date.timeIntervalSinceDate(dayDate(a)));
            double toB = std::fabs(date.timeIntervalSinceDate(dayDate(b)));
            chosen = toB < toA ? b : a;
        }
        // Reached when every day is earlier than the date, or when there is one day and so no pair
        // to compare.
        if (!chosen) chosen = sorted.back();
    }
    // By identity: a number may be missing (0) or repeated, and would open another day.
    auto found = std::find(matchDays_.begin(), matchDays_.end(), chosen);
    return found == matchDays_.end() ? KPLCalendarMatchDay::NSNotFound : static_cast<long>(found - matchDays_.begin());
}

std::shared_ptr<KPLCalendarMatchDay> KPLCalendar::nearestMatchDayToDate(ns::Date date) const {
    long index = nearestMatchDayIndexToDate(date);
    return index == KPLCalendarMatchDay::NSNotFound ? nullptr : matchDayAtIndex(static_cast<std::size_t>(index));
}

std::string KPLCalendar::description() const {
    std::string text = season().value_or("") + " " + (nation() ? nation() : "-") + " " + (tournament() ? tournament() : "-");
    text += "\n" + std::string(text.size(), '=');
    for (const auto& day : matchDays_) text += "\n" + day->description();
    return text;
}
