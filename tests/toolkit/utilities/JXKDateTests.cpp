/*
 * Checks the JXK date helpers, which split a date into calendar components, optionally let a block
 * change them, and join them again. The same instants are run through calendars in different
 * zones, because the zone decides which day an instant belongs to.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/TimeZone.h"
#include "toolkit/utilities/JXK.h"

namespace jxk_date_tests {
namespace {

// Units left out of this mask are lost when the date is split, which is how the time of day falls
// away.
constexpr std::uint32_t kDayUnits = ns::kCalendarUnitYear | ns::kCalendarUnitMonth | ns::kCalendarUnitDay;

// The zone lookup is dereferenced unchecked, so the name must be one the system knows.
ns::Calendar calendarIn(const char* zone) {
    return ns::Calendar(*ns::TimeZone::withName(zone), ns::Locale("en_US_POSIX"));
}

// 10 May 2013, 21:30 UTC: 23:30 in Rome, still the 10th in both zones.
const ns::Date kLateEvening = ns::Date::withTimeIntervalSince1970(1368221400);
// One hour later: the 11th in Rome, the 10th in UTC.
const ns::Date kPastMidnightInRome = ns::Date::withTimeIntervalSince1970(1368225000);

TEST(JXKDate, NormalisingToTheDayDropsTheTimeInTheCalendarsZone) {
    // Rome is two hours ahead of UTC in May. 1368221400 - 1368136800 is 84600 seconds, the 23:30
    // since midnight there; against UTC midnight it is 77400 seconds, or 21:30. A missing date
    // stays missing.
    EXPECT_EQ(JXK::date(kLateEvening, calendarIn("Europe/Rome"), kDayUnits),
              ns::Date::withTimeIntervalSince1970(1368136800));  // 10 May 00:00 in Rome
    EXPECT_EQ(JXK::date(kLateEvening, calendarIn("UTC"), kDayUnits),
              ns::Date::withTimeIntervalSince1970(1368144000));  // 10 May 00:00 UTC
    EXPECT_EQ(JXK::date(std::nullopt, calendarIn("UTC"), kDayUnits), std::nullopt);
}

TEST(JXKDate, TransformLetsTheBlockChangeTheComponents) {
    const auto firstOfNextMonth = [](const ns::DateComponents& c) -> std::optional<ns::DateComponents> {
        ns::DateComponents changed = c;
        // Month 5 becomes 6 and the day becomes 1. The time was already dropped by the mask, so
        // the result is midnight. The month is dereferenced, which works because the mask asks for
        // it.
        changed.month = *c.month + 1;
        changed.day = 1;
        return changed;
    };
    EXPECT_EQ(JXK::date(kLateEvening, calendarIn("UTC"), kDayUnits, firstOfNextMonth),
              ns::Date::withTimeIntervalSince1970(1370044800));  // 1 June 2013 00:00 UTC

    // A nil answer keeps the components as they were split.
    const auto keep = [](const ns::DateComponents&) -> std::optional<ns::DateComponents> { return std::nullopt; };
    EXPECT_EQ(JXK::date(kLateEvening, calendarIn("UTC"), kDayUnits, keep),
              ns::Date::withTimeIntervalSince1970(1368144000));
}

TEST(JXKDate, SameDayDependsOnTheCalendarsZone) {
    // The second instant is 00:30 on the 11th in Rome but 22:30 on the 10th in UTC, so the same
    // pair gives opposite answers.
    EXPECT_FALSE(JXK::dateIsInTheSameDayOfDate(kLateEvening, kPastMidnightInRome, calendarIn("Europe/Rome")));
    EXPECT_TRUE(JXK::dateIsInTheSameDayOfDate(kLateEvening, kPastMidnightInRome, calendarIn("UTC")));
    // Without a calendar the comparison still works; equal instants share a day in any zone, so
    // the result does not depend on the machine. A missing date on either side gives false.
    EXPECT_TRUE(JXK::dateIsInTheSameDayOfDate(kLateEvening, kLateEvening, std::nullopt));
    EXPECT_FALSE(JXK::dateIsInTheSameDayOfDate(kLateEvening, std::nullopt, calendarIn("UTC")));
    EXPECT_FALSE(JXK::dateIsInTheSameDayOfDate(std::nullopt, kLateEvening, calendarIn("UTC")));
}

}  // namespace
}  // namespace jxk_date_tests
