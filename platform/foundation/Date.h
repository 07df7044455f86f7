/*
 * Wraps a single double of seconds so that instants are not mixed up with plain numbers or
 * durations. Conversions to and from 1970 shift by one constant, and the functions relative to now
 * go through now() and so follow the clock in force. The rest is constexpr arithmetic and
 * comparison on the stored value, with no check for NaN or infinity.
 */
#pragma once
// ns::Date: a point in time as seconds since 1 January 2001 00:00:00 UTC (the reference date).
// A value type; a date that may be missing is std::optional<ns::Date>. `now()` reads ns::Clock.
#include <compare>
#include <optional>

namespace ns {

enum class ComparisonResult { Ascending = -1, Same = 0, Descending = 1 };

class Date {
public:
    static constexpr double kTimeIntervalSince1970 = 978307200.0;

    constexpr Date() = default;
    constexpr explicit Date(double secondsSinceReferenceDate) : seconds_(secondsSinceReferenceDate) {}

    static Date now();
    // For example, 978307200 seconds since 1970 gives 0, the reference date itself.
    static constexpr Date withTimeIntervalSince1970(double seconds) { return Date(seconds - kTimeIntervalSince1970); }
    static Date withTimeIntervalSinceNow(double seconds) { return Date(now().seconds_ + seconds); }
    static constexpr Date distantFuture() { return Date(63113904000.0); }
    static constexpr Date distantPast() { return Date(-63114076800.0); }

    constexpr double timeIntervalSinceReferenceDate() const { return seconds_; }
    constexpr double timeIntervalSince1970() const { return seconds_ + kTimeIntervalSince1970; }
    // Positive when this date is the later one: 10 against 4 gives 6, the reverse -6.
    constexpr double timeIntervalSinceDate(Date other) const { return seconds_ - other.seconds_; }
    double timeIntervalSinceNow() const { return seconds_ - now().seconds_; }
    constexpr Date addingTimeInterval(double seconds) const { return Date(seconds_ + seconds); }

    // NaN on either side fails both tests and gives Same, while operator== reports the two as
    // unequal.
    constexpr ComparisonResult compare(Date other) const {
        if (seconds_ < other.seconds_) return ComparisonResult::Ascending;
        if (seconds_ > other.seconds_) return ComparisonResult::Descending;
        return ComparisonResult::Same;
    }
    constexpr bool isLaterThan(Date other) const { return seconds_ > other.seconds_; }
    constexpr bool isEarlierThan(Date other) const { return seconds_ < other.seconds_; }

    constexpr auto operator<=>(const Date&) const = default;
    constexpr bool operator==(const Date&) const = default;

private:
    double seconds_ = 0;
};

}  // namespace ns
