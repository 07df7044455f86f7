#pragma once
// ns::Calendar: the Gregorian calendar in a time zone, on ICU. Splits a date into components and
// builds a date from components. A value type; copies are independent (setting the zone of one
// leaves the others alone), and a calendar may be used from any thread.
// Keeps of the original: Gregorian only, lenient composition (month 13 is January of the next year,
// day 0 the last day of the previous month), missing parts default to the smallest value (year 1,
// January, day 1, midnight), a time zone in the components wins over the calendar's.
// Differs: `currentCalendar()` is always a new Gregorian calendar of the default zone and current
// locale. Left out: other calendar systems, ranges, date arithmetic, week rules.
#include <cstdint>
#include <optional>

#include "platform/foundation/Date.h"
#include "platform/foundation/DateComponents.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"

namespace ns {

class Calendar {
public:
    // A Gregorian calendar of the default time zone and the current locale, as of this call.
    static Calendar currentCalendar();
    Calendar(TimeZone timeZone, Locale locale) : timeZone_(std::move(timeZone)), locale_(std::move(locale)) {}

    const std::string& calendarIdentifier() const;  // "gregorian"
    const TimeZone& timeZone() const { return timeZone_; }
    void setTimeZone(TimeZone timeZone) { timeZone_ = std::move(timeZone); }
    const Locale& locale() const { return locale_; }
    void setLocale(Locale locale) { locale_ = std::move(locale); }

    // The parts named by `units` (an OR of ns::CalendarUnit) of the date in this calendar's zone;
    // the other parts stay nil, and all of them for a date that is not a finite number.
    DateComponents components(std::uint32_t units, Date date) const;
    // The date of the components, or nil when they cannot be composed (values beyond the calendar).
    std::optional<Date> dateFromComponents(const DateComponents& components) const;

private:
    TimeZone timeZone_;
    Locale locale_;
};

}  // namespace ns
