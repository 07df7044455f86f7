#include "Classes/operations/KPLFeedDateReader.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/StringUtilities.h"

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// Days from 1 January 1970 to 1 January 2001 (the reference date).
constexpr std::int64_t kReferenceDay = 11323;

// `count` digits at `at`, or -1 when any is not a digit.
int digits(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Days since 1 January 1970 of a Gregorian date (the proleptic calendar; exact for the years read here).
std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Seconds from the reference date of a wall-clock time read as UTC; nil when a value is out of range.
std::optional<std::int64_t> wallClockSeconds(int year, int month, int day, int hour, int minute, int second) {
    if (year < 1900 || year > 2999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        return std::nullopt;
    }
    return (daysFromCivil(year, month, day) - kReferenceDay) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

// "yyyy-MM-dd" at the start of the text.
bool readDay(std::string_view text, int& year, int& month, int& day) {
    if (text[4] != '-' || text[7] != '-') return false;
    year = digits(text, 0, 4);
    month = digits(text, 5, 2);
    day = digits(text, 8, 2);
    return year >= 0 && month >= 0 && day >= 0;
}

// "yyyy-MM-dd HH:mm:ss" as seconds from the reference date of the wall-clock time read as UTC.
std::optional<std::int64_t> localWallClockSeconds(std::string_view text) {
    // 2013-05-12 15:22:15
    if (text.size() != 19 || text[10] != ' ' || text[13] != ':' || text[16] != ':') return std::nullopt;
    int year, month, day;
    if (!readDay(text, year, month, day)) return std::nullopt;
    return wallClockSeconds(year, month, day, digits(text, 11, 2), digits(text, 14, 2), digits(text, 17, 2));
}

// The instant a wall-clock time of `zone` names; nil near a change of the zone's offset.
std::optional<ns::Date> dateOfWallClock(std::int64_t local, const ns::TimeZone& zone) {
    // The offset in force a day either side of the time: when both agree no change of offset lies
    // between them, and the wall-clock time names exactly one instant.
    const double guess = static_cast<double>(local);
    const int before = zone.secondsFromGMT(ns::Date(guess - 2 * kSecondsPerDay));
    const int after = zone.secondsFromGMT(ns::Date(guess + 2 * kSecondsPerDay));
    if (before != after) return std::nullopt;
    return ns::Date(guess - before);
}

}  // namespace

namespace KPLFeedDateReader {

std::optional<ns::Date> dateWithOffset(std::string_view text) {
    // 2013-05-10T183000+0200
    if (text.size() != 22 || text[10] != 'T' || (text[17] != '+' && text[17] != '-')) return std::nullopt;
    int year, month, day;
    if (!readDay(text, year, month, day)) return std::nullopt;
    const int hour = digits(text, 11, 2), minute = digits(text, 13, 2), second = digits(text, 15, 2);
    const int offsetHours = digits(text, 18, 2), offsetMinutes = digits(text, 20, 2);
    if (offsetHours < 0 || offsetHours > 14 || offsetMinutes < 0 || offsetMinutes > 59) return std::nullopt;
    const auto local = wallClockSeconds(year, month, day, hour, minute, second);
    if (!local) return std::nullopt;
    const std::int64_t offset = (text[17] == '-' ? -1 : 1) * (offsetHours * 3600 + offsetMinutes * 60);
    return ns::Date(static_cast<double>(*local - offset));
}

std::optional<ns::Date> localDate(std::string_view text, const ns::TimeZone& zone) {
    const auto local = localWallClockSeconds(text);
    if (!local) return std::nullopt;
    return dateOfWallClock(*local, zone);
}

std::optional<ns::Date> LocalDates::readDay(std::string_view text) {
    const auto local = localWallClockSeconds(text);
    if (!local) return std::nullopt;
    const std::int64_t day = *local >= 0 ? *local / kSecondsPerDay : -((-*local + kSecondsPerDay - 1) / kSecondsPerDay);
    if (day != day_) {
        // The offsets at the two ends of every window `dateOfWallClock` may look at for a time of
        // this day: when they agree, the offset holds over all of them.
        const double start = static_cast<double>(day * kSecondsPerDay - 2 * kSecondsPerDay);
        const double end = static_cast<double>((day + 1) * kSecondsPerDay + 2 * kSecondsPerDay);
        const int before = zone_.secondsFromGMT(ns::Date(start));
        const int after = zone_.secondsFromGMT(ns::Date(end));
        day_ = day;
        offset_ = before == after ? std::optional<int>(before) : std::nullopt;
    }
    // A text read as a valid time names its day exactly, so the same day text is the same day.
    std::memcpy(dayText_.data(), text.data(), dayText_.size());
    if (offset_) return ns::Date(static_cast<double>(*local) - *offset_);
    // Near a change of offset, read it exactly as a single date is read.
    return dateOfWallClock(*local, zone_);
}

}  // namespace KPLFeedDateReader

std::optional<ns::Date> KPLFeedDateReader::dateRemovingColons(std::string_view text) {
    // The usual date is read without building a string: its characters other than ":" are gathered
    // on the stack when they are as many as the quick format has.
    std::array<char, 22> quick;
    std::size_t length = 0;
    for (const char c : text) {
        if (c == ':') continue;
        if (length == quick.size()) {
            length = 0;
            break;
        }
        quick[length++] = c;
    }
    if (length == quick.size()) {
        if (auto date = dateWithOffset(std::string_view(quick.data(), length))) return date;
    }
    // Any other text is the formatter's to read (or refuse).
    const std::string withoutColons = ns::replacingOccurrences(text, ":", "");
    // One formatter per thread: making one costs far more than a parse. Its settings never change,
    // so it reads exactly like a fresh one.
    thread_local const std::shared_ptr<ns::DateFormatter> formatter = [] {
        auto f = std::make_shared<ns::DateFormatter>();
        f->setLocale(ns::Locale("en_US_POSIX"));
        f->setDateFormat("yyyy-MM-dd'T'HHmmssZZ");
        return f;
    }();
    return formatter->dateFromString(withoutColons);
}
