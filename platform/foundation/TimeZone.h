#pragma once
// ns::TimeZone: a named time zone ("Europe/Rome", "CET", "UTC") or a fixed offset from GMT, on ICU's
// zone data. A value type, immutable and safe to share between threads.
// Keeps of the original: lookup by identifier (unknown names give nil), offsets and daylight saving
// for a date, the process-wide default zone that date formatters and calendars start from.
// Differs: the default starts as the host's zone; `setDefaultTimeZone`/`resetDefaultTimeZone` are how
// the program and tests choose the device's zone. Left out: abbreviations, localized names,
// transition queries and the change notification.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Date.h"

namespace ns {

class TimeZone {
public:
    // The zone of an identifier known to the zone database (case as written there), or nil.
    static std::optional<TimeZone> withName(std::string_view name);
    // A zone of a fixed offset (seconds east of GMT, at most 18 hours either way), named like "GMT+0200".
    static std::optional<TimeZone> withSecondsFromGMT(int seconds);
    static TimeZone utc();

    // The zone of the host machine.
    static TimeZone systemTimeZone();
    // The device's zone: the one set last, or the host's. Thread-safe.
    static TimeZone defaultTimeZone();
    static void setDefaultTimeZone(TimeZone zone);
    static void resetDefaultTimeZone();

    const std::string& name() const { return name_; }
    // Seconds east of GMT in force at the date (daylight saving included).
    int secondsFromGMT(Date date) const;
    int secondsFromGMT() const { return secondsFromGMT(Date::now()); }
    bool isDaylightSavingTime(Date date) const;

    bool operator==(const TimeZone& other) const { return name_ == other.name_; }

    struct Impl;
    const Impl& impl() const { return *impl_; }

private:
    TimeZone(std::shared_ptr<const Impl> impl, std::string name) : impl_(std::move(impl)), name_(std::move(name)) {}

    std::shared_ptr<const Impl> impl_;
    std::string name_;
};

}  // namespace ns
