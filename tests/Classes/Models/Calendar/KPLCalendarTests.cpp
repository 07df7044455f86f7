/*
 * Checks how a calendar finds the match day closest to a date, which teams it lists, and how a
 * match day finds the match of a team. The helpers build days and calendars in memory, so each
 * test controls the order, numbers, dates and halves that the answers depend on.
 */
#include "Classes/Models/Calendar/KPLCalendar.h"

#include <gtest/gtest.h>

#include "platform/foundation/TimeZone.h"
#include "testing/TestEnvironment.h"

namespace kpl_calendar_tests {
namespace {

// Midnight UTC of a day of October 2013, plus hours.
ns::Date october(int day, double hours = 0) {
    // Day 1 adds nothing to the base, so october(4, 12) is 3.5 days after it. Negative hours go
    // back: october(1, -48) is 29 September.
    return ns::Date::withTimeIntervalSince1970(1380585600.0 + (day - 1) * 86400.0 + hours * 3600.0);
}

std::shared_ptr<KPLCalendarMatchDay> day(std::uint32_t number, std::optional<ns::Date> date, bool second = false) {
    auto d = std::make_shared<KPLCalendarMatchDay>();
    d->setNumber(number);
    d->setDate(date);
    d->setInSecondHalf(second);
    return d;
}

std::shared_ptr<KPLCalendar> calendarOf(KPLCalendar::MatchDays days) {
    auto c = std::make_shared<KPLCalendar>();
    c->setMatchDays(std::move(days));
    return c;
}

class KPLCalendarTest : public testing::TestEnvironment {};

TEST_F(KPLCalendarTest, TheNearestMatchDayIsTheCloserOneTheEarlierAtEqualDistance) {
    auto calendar = calendarOf({day(1, october(1)), day(2, october(8)), day(3, october(15))});
    struct Case {
        const char* name;
        ns::Date date;
        long index;
    };
    // At noon of the 4th, days 1 and 2 are both 3.5 days away and the earlier wins. The 12th is 4
    // days after the 8th but 3 before the 15th, so index 2.
    const Case cases[] = {
        {"on the first day", october(1), 0},
        {"3 days after against 4 before", october(4), 0},
        {"3.5 days each way", october(4, 12), 0},
        {"nearer the second", october(5), 1},
        {"nearer the third", october(12), 2},
        {"after the season", october(20), 2},
        {"before the season", october(1, -48), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(calendar->nearestMatchDayIndexToDate(c.date), c.index);
    }
    // A calendar without days answers "not found" as an index and null as a day.
    EXPECT_EQ(calendarOf({})->nearestMatchDayIndexToDate(october(1)), KPLCalendarMatchDay::NSNotFound);
    EXPECT_EQ(calendarOf({})->nearestMatchDayToDate(october(1)), nullptr);
}

TEST_F(KPLCalendarTest, TheNearestMatchDayMapsBackToItselfWhateverItsNumber) {
    struct Case {
        const char* name;
        KPLCalendar::MatchDays days;
        ns::Date date;
        long index;
    };
    // The index counts places in the list as set, not in date order: in the last case 8 October
    // stands third, so 2.
    const Case cases[] = {
        // Days without "numero" all have number 0: a lookup by number would open the first.
        {"days without numbers", {day(0, october(1)), day(0, october(8)), day(0, october(15))}, october(14), 2},
        {"a repeated number", {day(1, october(1)), day(2, october(8)), day(2, october(15))}, october(15), 2},
        {"feed out of date order", {day(3, october(15)), day(1, october(1)), day(2, october(8))}, october(8), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto calendar = calendarOf(c.days);
        EXPECT_EQ(calendar->nearestMatchDayIndexToDate(c.date), c.index);
        // This compares pointers, so another day with the same number does not pass.
        EXPECT_EQ(calendar->nearestMatchDayToDate(c.date), c.days[static_cast<std::size_t>(c.index)]);
    }
}

TEST_F(KPLCalendarTest, TeamsAreThoseOfTheFirstHalfAndTheFirstReturnDay) {
    KPLCalendar::MatchDays days;
    for (std::uint32_t n = 1; n <= 38; ++n) {
        // Days 1 to 19 are the first half and day 20 the first return day. They share one date, so
        // only the flag tells the halves apart.
        auto d = day(n, october(1), n >= 20);
        auto match = std::make_shared<KPLCalendarMatch>();
        match->setHomeTeam(KPLTeam::teamNamed("Home " + std::to_string(n)));
        // Odd days have no away team, to show that a missing team adds nothing to the list.
        match->setAwayTeam(n % 2 ? nullptr : KPLTeam::teamNamed("Away " + std::to_string(n)));
        d->setMatches({match});
        days.push_back(d);
    }
    auto calendar = calendarOf(days);
    EXPECT_TRUE(calendar->containsTeam(KPLTeam::teamNamed("Home 20")));
    EXPECT_TRUE(calendar->containsTeam(KPLTeam::teamNamed("Away 20")));
    EXPECT_FALSE(calendar->containsTeam(KPLTeam::teamNamed("Home 21")));
    EXPECT_FALSE(calendar->containsTeam(nullptr));
    // Days 1 to 20 give 20 home teams, and the even ones among them 10 away teams.
    EXPECT_EQ(calendar->teams().size(), 20u + 10u);
    // Index 20 holds day 21, now the first return day of the new list. Its home team was refused
    // above, so teams kept from the earlier calls would fail here.
    calendar->setMatchDays({days[20]});
    EXPECT_TRUE(calendar->containsTeam(KPLTeam::teamNamed("Home 21"))) << "new days, teams worked out again";
}

TEST_F(KPLCalendarTest, AMatchIndexForATeamIsItsFirstMatch) {
    auto a = KPLTeam::teamNamed("Alpha"), b = KPLTeam::teamNamed("Beta"), c = KPLTeam::teamNamed("Gamma");
    auto d = day(1, october(1));
    KPLCalendarMatchDay::Matches matches;
    // Alpha plays away in the second match and at home in the third, so index 1 shows that both
    // sides are searched and the first match wins.
    for (auto [home, away] : {std::pair{b, c}, std::pair{c, a}, std::pair{a, b}}) {
        auto match = std::make_shared<KPLCalendarMatch>();
        match->setHomeTeam(home);
        match->setAwayTeam(away);
        matches.push_back(match);
    }
    d->setMatches(matches);
    EXPECT_EQ(d->matchIndexForTeam(a), 1);
    EXPECT_EQ(d->matchIndexForTeam(KPLTeam::teamNamed("ALPHA")), 1);
    EXPECT_EQ(d->matchIndexForTeam(KPLTeam::teamNamed("Delta")), KPLCalendarMatchDay::NSNotFound);
    EXPECT_EQ(d->matchAtIndex(3), nullptr);
}

}  // namespace
}  // namespace kpl_calendar_tests
