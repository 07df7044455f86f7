/*
 * Reads the date texts of two sources and answers nil when a part is missing or out of range. One
 * reader takes a full feed date, split at blanks and then at colons, and composes it in the CET
 * zone. The other takes just a clock time and sets it on the day of a base date in the current
 * calendar. Both pass their numbers through the same strict range check before any calendar work.
 */
#include "Classes/additions/NSString+News_MyAdditions.h"

#include <array>
#include <string>
#include <vector>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/StringUtilities.h"

namespace {

// A whole word of ASCII digits (at most 9, so it fits an int); nil for anything else. The reader
// refuses what it cannot read rather than taking it as 0, which would make a date in year 0 or on
// day 0 out of a damaged text.
std::optional<int> number(std::string_view word) {
    // Nine digits reach at most 999999999, so the sum below cannot overflow an int.
    if (word.empty() || word.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Both limits are included, and nil covers an unreadable word as well as a value outside them.
std::optional<int> numberInRange(std::string_view word, int low, int high) {
    auto value = number(word);
    if (!value || *value < low || *value > high) return std::nullopt;
    return value;
}

// Matches the exact English abbreviation, case included, whatever the user's language: "Mar" is at
// index 2 and gives 3, while "mar" or "March" gives nil.
std::optional<int> monthOf(std::string_view word) {
    static constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (std::size_t i = 0; i < kMonths.size(); ++i) {
        if (kMonths[i] == word) return static_cast<int>(i) + 1;
    }
    return std::nullopt;
}

}  // namespace

namespace News_MyAdditions {

std::optional<ns::Date> dateDecodedFromFeed(std::string_view text) {
    const auto words = ns::split(text, " ");
    // The words are used by position: 1 is the day, 2 the month name, 3 the year and 4 the time,
    // as in "Tue, 05 Mar 2013 18:30:00 +0100". The first and sixth words must be present but are
    // not read.
    if (words.size() < 6) return std::nullopt;
    const auto month = monthOf(words[2]);
    if (!month) return std::nullopt;
    const auto time = ns::split(words[4], ":");
    if (time.size() < 3) return std::nullopt;

    ns::DateComponents components;
    components.day = numberInRange(words[1], 1, 31);
    components.month = month;
    components.year = numberInRange(words[3], 1, 9999);
    components.hour = numberInRange(time[0], 0, 23);
    components.minute = numberInRange(time[1], 0, 59);
    components.second = numberInRange(time[2], 0, 59);
    // The month was checked above; the other fields are checked together here, so a single refused
    // part refuses the whole date.
    if (!components.day || !components.year || !components.hour || !components.minute || !components.second) {
        return std::nullopt;
    }

    ns::Calendar calendar = ns::Calendar::currentCalendar();
    auto cet = ns::TimeZone::withName("CET");
    if (!cet) return std::nullopt;
    // The zone has to be set before composing, because it decides which instant the clock time
    // stands for. The day check afterwards uses the same calendar, so it reads the day in the same
    // zone.
    calendar.setTimeZone(*cet);
    auto date = calendar.dateFromComponents(components);
    // The calendar composes leniently (31 April is 1 May); a day the month does not have is refused.
    if (!date || calendar.components(ns::kCalendarUnitDay, *date).day != components.day) return std::nullopt;
    return date;
}

std::optional<ns::Date> dateDecodedFromMobileSiteWithBaseDate(std::string_view text, ns::Date baseDate) {
    const auto parts = ns::split(text, ":");
    // Further parts are ignored, so "18:05" and "18:05:30" read the same.
    if (parts.size() < 2) return std::nullopt;
    const auto hour = numberInRange(parts[0], 0, 23);
    const auto minute = numberInRange(parts[1], 0, 59);
    if (!hour || !minute) return std::nullopt;

    const ns::Calendar calendar = ns::Calendar::currentCalendar();
    // Takes the base date apart in full so that everything except hour and minute carries over,
    // seconds included: "18:05" on a base of 09:12:40 gives 18:05:40 that day. The zone is the
    // current calendar's, not CET.
    auto components = calendar.components(ns::kCalendarUnitEra | ns::kCalendarUnitYear | ns::kCalendarUnitMonth |
                                              ns::kCalendarUnitDay | ns::kCalendarUnitHour | ns::kCalendarUnitMinute |
                                              ns::kCalendarUnitSecond | ns::kCalendarUnitCalendar |
                                              ns::kCalendarUnitTimeZone,
                                          baseDate);
    components.hour = hour;
    components.minute = minute;
    return calendar.dateFromComponents(components);
}

}  // namespace News_MyAdditions
