/*
 * Checks that time zones are found by name or by offset, and that calendars split instants into
 * date parts and compose them back. Expected instants come from utc, which goes through timegm, so
 * a calendar error cannot hide in both sides of a comparison. Calendars built here get their zone
 * and locale outright and don't depend on the machine. The test that changes the shared defaults
 * runs in a fixture that pins them to Rome and en_US and resets them afterwards.
 */
#include <climits>
#include <cmath>

#include <gtest/gtest.h>

#include "platform/foundation/Calendar.h"
#include "tests/platform/foundation/DeviceSettingsFixture.h"

namespace calendar_tests {
namespace {

using kpltest::utc;
using ns::Calendar;
using ns::DateComponents;
using ns::TimeZone;

// The result is dereferenced unchecked, so pass a name that withName knows.
TimeZone zone(const char* name) { return *TimeZone::withName(name); }

TEST(TimeZone, NamedZonesAndOffsets) {
    for (const char* name : {"Europe/Rome", "CET", "UTC", "GMT", "America/New_York"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(TimeZone::withName(name));
        EXPECT_EQ(TimeZone::withName(name)->name(), name);
    }
    // Near misses count as unknown: a translated city or a lower-case name with a space finds no
    // zone instead of the closest one.
    for (const char* name : {"", "Mars/Olympus", "Europe/Roma", "europe rome"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(TimeZone::withName(name));
    }
    const TimeZone rome = zone("Europe/Rome");
    EXPECT_EQ(rome.secondsFromGMT(utc(2013, 1, 15, 12)), 3600);
    EXPECT_EQ(rome.secondsFromGMT(utc(2013, 7, 15, 12)), 7200);
    EXPECT_TRUE(rome.isDaylightSavingTime(utc(2013, 7, 15, 12)));
    EXPECT_EQ(TimeZone::utc().secondsFromGMT(utc(2013, 7, 15)), 0);

    // Five and a half hours west is -19800 seconds, and the name is built from the offset as sign,
    // hours and minutes. An offset of 19 hours is refused.
    const auto fixed = TimeZone::withSecondsFromGMT(-(5 * 3600 + 30 * 60));
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->name(), "GMT-0530");
    EXPECT_EQ(fixed->secondsFromGMT(utc(2013, 7, 15)), -(5 * 3600 + 30 * 60));
    EXPECT_FALSE(TimeZone::withSecondsFromGMT(19 * 3600));
}

class DeviceDefaults : public kpltest::DeviceSettingsTest {};

TEST_F(DeviceDefaults, DefaultZoneAndLocaleCanBeSetAndReset) {
    EXPECT_EQ(TimeZone::defaultTimeZone().name(), "Europe/Rome");
    EXPECT_EQ(ns::Locale::currentLocale().localeIdentifier(), "en_US");
    EXPECT_EQ(Calendar::currentCalendar().timeZone().name(), "Europe/Rome");

    TimeZone::setDefaultTimeZone(TimeZone::utc());
    EXPECT_EQ(Calendar::currentCalendar().timeZone(), TimeZone::utc());
    // Resetting uncovers the system's zone, which differs between machines, so the check compares
    // the two zones and names none.
    TimeZone::resetDefaultTimeZone();
    EXPECT_EQ(TimeZone::defaultTimeZone(), TimeZone::systemTimeZone());
}

TEST(Calendar, ComponentsAreReadInTheCalendarsZoneAndOnlyForTheUnitsAsked) {
    const Calendar rome(zone("Europe/Rome"), ns::Locale("en_US_POSIX"));
    const ns::Date date = utc(2013, 5, 10, 16, 30, 15);  // a Friday, 18:30:15 in Rome
    // The zone and calendar units are left out of this mask, which is why both fields must come
    // back empty below.
    const std::uint32_t all = ns::kCalendarUnitEra | ns::kCalendarUnitYear | ns::kCalendarUnitMonth |
                              ns::kCalendarUnitDay | ns::kCalendarUnitHour | ns::kCalendarUnitMinute |
                              ns::kCalendarUnitSecond | ns::kCalendarUnitWeekday;
    const DateComponents parts = rome.components(all, date);
    EXPECT_EQ(parts.era, 1);
    EXPECT_EQ(parts.year, 2013);
    EXPECT_EQ(parts.month, 5);
    EXPECT_EQ(parts.day, 10);
    EXPECT_EQ(parts.hour, 18);
    EXPECT_EQ(parts.minute, 30);
    EXPECT_EQ(parts.second, 15);
    // Weekdays count from Sunday as 1, so Friday is 6.
    EXPECT_EQ(parts.weekday, 6);
    EXPECT_FALSE(parts.timeZone);
    EXPECT_FALSE(parts.calendar);

    const DateComponents few = rome.components(ns::kCalendarUnitYear | ns::kCalendarUnitTimeZone |
                                                   ns::kCalendarUnitCalendar, date);
    EXPECT_EQ(few.year, 2013);
    EXPECT_FALSE(few.hour);  // not asked for: nil, not 0
    EXPECT_FALSE(few.era);
    ASSERT_TRUE(few.timeZone);
    EXPECT_EQ(few.timeZone->name(), "Europe/Rome");
    ASSERT_TRUE(few.calendar);
    EXPECT_EQ(few.calendar->timeZone().name(), "Europe/Rome");

    // Just after midnight in Rome is still the previous day in UTC.
    EXPECT_EQ(rome.components(ns::kCalendarUnitDay, utc(2013, 5, 10, 22, 30)).day, 11);
}

TEST(Calendar, NormalisingToTheDayGivesTheStartOfTheDayInTheZone) {
    const Calendar rome(zone("Europe/Rome"), ns::Locale("en_US"));
    // No hour is asked for, so composing falls back to midnight. The zone and calendar units
    // travel along in the parts.
    const std::uint32_t day = ns::kCalendarUnitEra | ns::kCalendarUnitYear | ns::kCalendarUnitMonth |
                              ns::kCalendarUnitDay | ns::kCalendarUnitCalendar | ns::kCalendarUnitTimeZone;
    struct Case { ns::Date date; ns::Date start; };
    // Midnight in Rome on 10 May is 22:00 UTC the day before, at two hours ahead. On 31 March
    // midnight comes before the clocks change, so the offset is still one hour and the day starts
    // at 23:00 UTC.
    const Case cases[] = {
        {utc(2013, 5, 10, 16, 30), utc(2013, 5, 9, 22)},   // summer time
        {utc(2013, 1, 10, 23, 30), utc(2013, 1, 10, 23)},  // already the 11th in Rome
        {utc(2013, 3, 31, 12), utc(2013, 3, 30, 23)},      // the day the clocks go forward
    };
    for (const auto& c : cases) {
        const auto start = rome.dateFromComponents(rome.components(day, c.date));
        ASSERT_TRUE(start);
        EXPECT_EQ(*start, c.start);
    }
}

TEST(Calendar, ComposingHonoursTheComponentsZoneAndIsLenient) {
    // The calendar's own zone is UTC, so the two-hour shift seen once the parts carry CET can come
    // from the parts alone.
    const Calendar inUTC(TimeZone::utc(), ns::Locale("en_US"));
    DateComponents parts;
    parts.year = 2013;
    parts.month = 5;
    parts.day = 10;
    parts.hour = 18;
    parts.minute = 30;
    EXPECT_EQ(inUTC.dateFromComponents(parts), utc(2013, 5, 10, 18, 30));
    parts.timeZone = zone("CET");  // CET keeps summer time: 18:30 there is 16:30 UTC
    EXPECT_EQ(inUTC.dateFromComponents(parts), utc(2013, 5, 10, 16, 30));

    struct Case { int year, month, day; ns::Date expected; };
    // Values out of range carry over: month 13 of 2012 is January 2013, day 0 of March is the last
    // of February, and 30 February 2012, a leap year with 29 days, is 1 March.
    const Case cases[] = {
        {2012, 13, 1, utc(2013, 1, 1)},
        {2013, 3, 0, utc(2013, 2, 28)},
        {2012, 2, 30, utc(2012, 3, 1)},
    };
    for (const auto& c : cases) {
        DateComponents lenient;
        lenient.year = c.year;
        lenient.month = c.month;
        lenient.day = c.day;
        EXPECT_EQ(inUTC.dateFromComponents(lenient), c.expected);
    }
}

TEST(Calendar, MissingPartsTakeTheSmallestValues) {
    const Calendar inUTC(TimeZone::utc(), ns::Locale("en_US"));
    DateComponents onlyTime;
    onlyTime.hour = 18;
    onlyTime.minute = 30;
    const auto date = inUTC.dateFromComponents(onlyTime);
    ASSERT_TRUE(date);
    const auto parts = inUTC.components(ns::kCalendarUnitEra | ns::kCalendarUnitYear | ns::kCalendarUnitMonth |
                                            ns::kCalendarUnitDay | ns::kCalendarUnitHour, *date);
    EXPECT_EQ(parts.era, 1);
    EXPECT_EQ(parts.year, 1);
    EXPECT_EQ(parts.month, 1);
    EXPECT_EQ(parts.day, 1);
    EXPECT_EQ(parts.hour, 18);
}

TEST(Calendar, ExtremeComponentsDoNotCrash) {
    const Calendar inUTC(TimeZone::utc(), ns::Locale("en_US"));
    // The result is thrown away because the test only asks that carrying such values returns at
    // all.
    for (int extreme : {INT_MIN, INT_MAX}) {
        DateComponents parts;
        parts.year = 2013;
        parts.month = extreme;
        parts.day = extreme;
        parts.second = extreme;
        (void)inUTC.dateFromComponents(parts);
    }
    // A date that is not a number has no parts, so the fields asked for stay nil instead of
    // holding a made-up year or day.
    const DateComponents none = inUTC.components(ns::kCalendarUnitYear | ns::kCalendarUnitDay, ns::Date(std::nan("")));
    EXPECT_FALSE(none.year);
    EXPECT_FALSE(none.day);
    DateComponents minMonth;
    minMonth.month = INT_MIN;
    EXPECT_FALSE(inUTC.dateFromComponents(minMonth));
}

}  // namespace
}  // namespace calendar_tests
