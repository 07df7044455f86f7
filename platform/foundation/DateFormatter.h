#pragma once
// ns::DateFormatter: turns dates into text and text into dates with the platform's pattern language
// ("yyyy-MM-dd'T'HHmmssZZ", "EEE, d MMMM yyyy") or the locale's date and time styles, on ICU.
// An object (held by std::shared_ptr by the screens and operations that keep one); its methods lock
// it, so it may be shared between threads, though each owner normally uses it on one.
// Keeps of the original: a new formatter starts with the current locale and the default time zone;
// setting a style replaces the pattern and setting a pattern replaces the styles; parsing is not
// lenient: the whole text must match the pattern (ICU still lets a blank of the pattern match any
// run of blanks, and skips blanks before a number) and every field must be in range, else nil
// (never a default date).
// Differs: a wall-clock time in the hour that the zone skips is read after the gap instead of
// giving nil; the narrow no-break space that newer locale data puts before "AM"/"PM" in the
// styles' patterns is an ordinary space, as the device's data had it.
// Left out: relative formatting, default dates, two-digit-year start, calendars other than Gregorian.
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <memory>

#include "platform/foundation/Date.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/TimeZone.h"

namespace ns {

class DateFormatter : public Object {
public:
    NS_CLASS_NAME(NSDateFormatter)

    enum class Style { None, Short, Medium, Long, Full };

    DateFormatter();
    ~DateFormatter() override;

    void setDateFormat(std::string pattern);
    std::string dateFormat() const;
    void setDateStyle(Style style);
    void setTimeStyle(Style style);
    Style dateStyle() const;
    Style timeStyle() const;

    void setLocale(Locale locale);
    Locale locale() const;
    void setTimeZone(TimeZone zone);
    TimeZone timeZone() const;

    // The date as text; empty when the formatter has neither pattern nor style, or the date is not finite.
    std::string stringFromDate(Date date) const;
    // The date the whole text denotes, or nil when it does not match.
    std::optional<Date> dateFromString(std::string_view text) const;

private:
    struct Engine;
    // Builds the ICU formatter for the current settings when they changed; called under the lock.
    Engine* engine() const;
    void invalidate();

    mutable std::mutex mutex_;
    std::string pattern_;
    Style dateStyle_ = Style::None;
    Style timeStyle_ = Style::None;
    Locale locale_;
    TimeZone timeZone_;
    mutable std::unique_ptr<Engine> engine_;
};

}  // namespace ns
