/*
 * Converts between an instant and its calendar fields through an ICU Gregorian calendar that both
 * directions build afresh with makeICUCalendar. No ICU object outlives a call, so the const
 * methods share no mutable ICU state. Instants cross the ICU boundary as milliseconds since 1970
 * and leave it as ns::Date. An ICU failure comes back as nil parts or a nil date, not as an
 * exception.
 */
#include "platform/foundation/Calendar.h"

#include <cmath>
#include <limits>
#include <memory>

#include <unicode/gregocal.h>

#include "platform/foundation/TimeZoneInternal.h"

namespace ns {
namespace {

std::unique_ptr<icu::GregorianCalendar> makeICUCalendar(const TimeZone& zone, const Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    // The ICU calendar adopts the zone it is given and deletes it later, so it must get a clone
    // and never the zone's own object.
    auto calendar = std::make_unique<icu::GregorianCalendar>(zone.impl().clone(),
                                                               icu::Locale(locale.localeIdentifier().c_str()), status);
    if (U_FAILURE(status)) return nullptr;
    calendar->setLenient(true);
    return calendar;
}

}  // namespace

Calendar Calendar::currentCalendar() { return Calendar(TimeZone::defaultTimeZone(), Locale::currentLocale()); }

const std::string& Calendar::calendarIdentifier() const {
    static const std::string identifier = "gregorian";
    return identifier;
}

DateComponents Calendar::components(std::uint32_t units, Date date) const {
    DateComponents out;
    if (!std::isfinite(date.timeIntervalSinceReferenceDate())) return out;
    auto calendar = makeICUCalendar(timeZone_, locale_);
    if (!calendar) return out;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(date.timeIntervalSince1970() * 1000.0, status);
    if (U_FAILURE(status)) return out;
    // Each field is read with its own status, so a failing one leaves only its own part nil.
    auto read = [&](std::uint32_t unit, UCalendarDateFields field, int offset, std::optional<int>& into) {
        if (!(units & unit)) return;
        UErrorCode fieldStatus = U_ZERO_ERROR;
        const int value = calendar->get(field, fieldStatus);
        if (U_SUCCESS(fieldStatus)) into = value + offset;
    };
    read(kCalendarUnitEra, UCAL_ERA, 0, out.era);
    read(kCalendarUnitYear, UCAL_YEAR, 0, out.year);
    // ICU counts months from 0: January is read as 0 and stored as 1. dateFromComponents takes the
    // 1 off again.
    read(kCalendarUnitMonth, UCAL_MONTH, 1, out.month);
    read(kCalendarUnitDay, UCAL_DATE, 0, out.day);
    read(kCalendarUnitHour, UCAL_HOUR_OF_DAY, 0, out.hour);
    read(kCalendarUnitMinute, UCAL_MINUTE, 0, out.minute);
    read(kCalendarUnitSecond, UCAL_SECOND, 0, out.second);
    read(kCalendarUnitWeekday, UCAL_DAY_OF_WEEK, 0, out.weekday);
    if (units & kCalendarUnitCalendar) out.calendar = std::make_shared<const Calendar>(*this);
    if (units & kCalendarUnitTimeZone) out.timeZone = timeZone_;
    return out;
}

std::optional<Date> Calendar::dateFromComponents(const DateComponents& components) const {
    auto calendar = makeICUCalendar(components.timeZone ? *components.timeZone : timeZone_, locale_);
    if (!calendar) return std::nullopt;
    // A new ICU calendar starts at the current time; clearing it makes the result depend only on
    // the fields set below. The weekday part is not among them.
    calendar->clear();
    calendar->set(UCAL_ERA, components.era.value_or(1));
    calendar->set(UCAL_YEAR, components.year.value_or(1));
    const int month = components.month.value_or(1);
    // Subtracting 1 from the smallest int would overflow, which is undefined behaviour, so that
    // month is refused first.
    if (month == std::numeric_limits<int>::min()) return std::nullopt;
    calendar->set(UCAL_MONTH, month - 1);
    calendar->set(UCAL_DATE, components.day.value_or(1));
    calendar->set(UCAL_HOUR_OF_DAY, components.hour.value_or(0));
    calendar->set(UCAL_MINUTE, components.minute.value_or(0));
    calendar->set(UCAL_SECOND, components.second.value_or(0));
    calendar->set(UCAL_MILLISECOND, 0);
    UErrorCode status = U_ZERO_ERROR;
    const UDate millis = calendar->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return Date::withTimeIntervalSince1970(millis / 1000.0);
}

}  // namespace ns
