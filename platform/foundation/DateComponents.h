#pragma once
// ns::DateComponents: the parts of a date in a calendar (era, year, month, day, hour, minute, second,
// weekday) and optionally the calendar and time zone they were read in. A value type; a part that
// was not asked for or not set is nil, never 0.
// Keeps of the original: the unit bit mask values (ns::CalendarUnit) and the meaning of each part
// (month 1-12, weekday 1 = Sunday, era 1 = AD). Differs: nil instead of a sentinel for undefined parts.
// Left out: week, quarter, nanosecond and leap-month parts.
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/foundation/TimeZone.h"

namespace ns {

class Calendar;

// The platform's calendar unit bits.
enum CalendarUnit : std::uint32_t {
    kCalendarUnitEra = 1u << 1,
    kCalendarUnitYear = 1u << 2,
    kCalendarUnitMonth = 1u << 3,
    kCalendarUnitDay = 1u << 4,
    kCalendarUnitHour = 1u << 5,
    kCalendarUnitMinute = 1u << 6,
    kCalendarUnitSecond = 1u << 7,
    kCalendarUnitWeekday = 1u << 9,
    kCalendarUnitCalendar = 1u << 20,
    kCalendarUnitTimeZone = 1u << 21,
};

struct DateComponents {
    std::optional<int> era;
    std::optional<int> year;
    std::optional<int> month;
    std::optional<int> day;
    std::optional<int> hour;
    std::optional<int> minute;
    std::optional<int> second;
    std::optional<int> weekday;
    // Filled by kCalendarUnitCalendar; composing a date ignores it (the receiving calendar decides).
    std::shared_ptr<const Calendar> calendar;
    // Filled by kCalendarUnitTimeZone; when set, composing a date reads the parts in this zone.
    std::optional<TimeZone> timeZone;
};

}  // namespace ns
