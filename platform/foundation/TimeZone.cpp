/*
 * Builds time zone values on top of ICU. Each factory puts an ICU zone into an `Impl` and pairs it
 * with a name, and lookups by identifier turn ICU's "unknown" answer into nil. The default zone is
 * a process-wide optional behind one mutex, filled from the host's zone when first asked for or
 * after a reset.
 */
#include "platform/foundation/TimeZone.h"

#include <cstdio>
#include <mutex>

#include <unicode/simpletz.h>

#include "platform/foundation/ICUStringsInternal.h"
#include "platform/foundation/TimeZoneInternal.h"

namespace ns {
namespace {

std::mutex gDefaultMutex;
std::optional<TimeZone> gDefault;

}  // namespace

std::optional<TimeZone> TimeZone::withName(std::string_view name) {
    if (name.empty()) return std::nullopt;
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(internal::toUnicode(name)));
    // ICU answers an unknown identifier with its "unknown" zone instead of failing.
    if (!zone || *zone == icu::TimeZone::getUnknown()) return std::nullopt;
    auto impl = std::make_shared<Impl>();
    impl->zone = std::move(zone);
    return TimeZone(std::move(impl), std::string(name));
}

std::optional<TimeZone> TimeZone::withSecondsFromGMT(int seconds) {
    // The bound also keeps `seconds * 1000` below far inside a 32-bit integer: 64800 s is 64800000
    // ms.
    if (seconds < -18 * 3600 || seconds > 18 * 3600) return std::nullopt;
    // The name holds whole minutes of the absolute value, the sign being written apart: -5400
    // gives 90 minutes and "GMT-0130".
    const int minutes = (seconds < 0 ? -seconds : seconds) / 60;
    char name[16];
    std::snprintf(name, sizeof name, "GMT%c%02d%02d", seconds < 0 ? '-' : '+', minutes / 60, minutes % 60);
    auto impl = std::make_shared<Impl>();
    impl->zone.reset(new icu::SimpleTimeZone(seconds * 1000, internal::toUnicode(name)));
    return TimeZone(std::move(impl), name);
}

TimeZone TimeZone::utc() {
    static const TimeZone zone = *withName("UTC");
    return zone;
}

TimeZone TimeZone::systemTimeZone() {
    std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
    if (host && *host != icu::TimeZone::getUnknown()) {
        icu::UnicodeString id;
        host->getID(id);
        // Going through `withName` gives the host's zone the same checks as one asked for by name;
        // if it fails, UTC stands in.
        if (auto zone = withName(internal::fromUnicode(id))) return *zone;
    }
    return utc();
}

TimeZone TimeZone::defaultTimeZone() {
    std::lock_guard lock(gDefaultMutex);
    // `systemTimeZone` runs under the lock, so neither it nor what it calls may take
    // `gDefaultMutex`.
    if (!gDefault) gDefault = systemTimeZone();
    return *gDefault;
}

void TimeZone::setDefaultTimeZone(TimeZone zone) {
    std::lock_guard lock(gDefaultMutex);
    gDefault = std::move(zone);
}

void TimeZone::resetDefaultTimeZone() {
    std::lock_guard lock(gDefaultMutex);
    gDefault.reset();
}

int TimeZone::secondsFromGMT(Date date) const {
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    // ICU counts in milliseconds; `false` says that the date is in UTC, not local wall time.
    impl_->zone->getOffset(date.timeIntervalSince1970() * 1000.0, false, raw, dst, status);
    return U_SUCCESS(status) ? (raw + dst) / 1000 : 0;
}

bool TimeZone::isDaylightSavingTime(Date date) const {
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    impl_->zone->getOffset(date.timeIntervalSince1970() * 1000.0, false, raw, dst, status);
    return U_SUCCESS(status) && dst != 0;
}

}  // namespace ns
