#include "platform/foundation/DateFormatter.h"

#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/uchar.h>

#include "platform/foundation/ICUStringsInternal.h"
#include "platform/foundation/TimeZoneInternal.h"

namespace ns {
namespace {

icu::DateFormat::EStyle icuStyle(DateFormatter::Style style) {
    switch (style) {
        case DateFormatter::Style::None: return icu::DateFormat::kNone;
        case DateFormatter::Style::Short: return icu::DateFormat::kShort;
        case DateFormatter::Style::Medium: return icu::DateFormat::kMedium;
        case DateFormatter::Style::Long: return icu::DateFormat::kLong;
        case DateFormatter::Style::Full: return icu::DateFormat::kFull;
    }
    return icu::DateFormat::kNone;
}

// The locale's pattern for a pair of styles, with ordinary spaces where newer locale data puts
// narrow or plain no-break spaces.
icu::UnicodeString makePatternForStyles(DateFormatter::Style date, DateFormatter::Style time, const Locale& locale) {
    icu::UnicodeString pattern;
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(
        icuStyle(date), icuStyle(time), icu::Locale(locale.localeIdentifier().c_str())));
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get());
    if (!simple) return pattern;
    simple->toPattern(pattern);
    pattern.findAndReplace(icu::UnicodeString(static_cast<UChar>(0x202F)), icu::UnicodeString(u' '));
    pattern.findAndReplace(icu::UnicodeString(static_cast<UChar>(0x00A0)), icu::UnicodeString(u' '));
    return pattern;
}

// The same, made once per process for each locale and pair of styles: asking the locale data for
// it costs as much as building the formatter itself.
icu::UnicodeString patternForStyles(DateFormatter::Style date, DateFormatter::Style time, const Locale& locale) {
    if (date == DateFormatter::Style::None && time == DateFormatter::Style::None) return {};
    using Key = std::tuple<DateFormatter::Style, DateFormatter::Style, std::string>;
    static std::mutex mutex;
    static std::map<Key, icu::UnicodeString> patterns;
    Key key{date, time, locale.localeIdentifier()};
    {
        std::lock_guard lock(mutex);
        if (auto found = patterns.find(key); found != patterns.end()) return found->second;
    }
    icu::UnicodeString pattern = makePatternForStyles(date, time, locale);
    std::lock_guard lock(mutex);
    return patterns.try_emplace(std::move(key), std::move(pattern)).first->second;
}

// A wall-clock time that the zone skips (the hour the clocks go forward) fails the strict parse,
// although the text is a well-formed time: it is read shifted by the gap, as a lenient calendar
// does, instead of being lost. Texts that also fail in a zone without gaps stay nil.
std::optional<Date> wallTimeSkippedByZone(const icu::SimpleDateFormat& format, const icu::UnicodeString& input) {
    std::unique_ptr<icu::SimpleDateFormat> inUTC(format.clone());
    if (!inUTC) return std::nullopt;
    inUTC->setTimeZone(*icu::TimeZone::getGMT());
    icu::ParsePosition position(0);
    const UDate wallClock = inUTC->parse(input, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;

    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar fields(*icu::TimeZone::getGMT(), status);
    icu::GregorianCalendar zoned(format.getTimeZone(), status);
    if (U_FAILURE(status)) return std::nullopt;
    fields.setTime(wallClock, status);
    zoned.clear();
    zoned.setLenient(true);
    for (UCalendarDateFields field : {UCAL_ERA, UCAL_YEAR, UCAL_MONTH, UCAL_DATE, UCAL_HOUR_OF_DAY, UCAL_MINUTE,
                                      UCAL_SECOND, UCAL_MILLISECOND}) {
        zoned.set(field, fields.get(field, status));
    }
    const UDate millis = zoned.getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return Date::withTimeIntervalSince1970(millis / 1000.0);
}

// Whether the text has more digits in a row than any date needs. ICU's parser scales the digits of
// a fraction of a second by a power of ten as long as they are; from 35 digits on that divides by
// zero and stops the process, so such a text never reaches it. The longest run a pattern may ask for
// (every numeric field abutting, "yyyyMMddHHmmssSSS") is well under the limit.
bool hasOverlongDigitRun(const icu::UnicodeString& text) {
    constexpr int kLongestDigitRun = 32;
    int run = 0;
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
        run = u_isdigit(text.char32At(i)) ? run + 1 : 0;
        if (run > kLongestDigitRun) return true;
    }
    return false;
}

}  // namespace

struct DateFormatter::Engine {
    std::unique_ptr<icu::SimpleDateFormat> format;  // null when there is no pattern
};

DateFormatter::DateFormatter() : locale_(Locale::currentLocale()), timeZone_(TimeZone::defaultTimeZone()) {}

DateFormatter::~DateFormatter() = default;

void DateFormatter::invalidate() { engine_.reset(); }

void DateFormatter::setDateFormat(std::string pattern) {
    std::lock_guard lock(mutex_);
    pattern_ = std::move(pattern);
    dateStyle_ = timeStyle_ = Style::None;
    invalidate();
}

std::string DateFormatter::dateFormat() const {
    std::lock_guard lock(mutex_);
    if (dateStyle_ == Style::None && timeStyle_ == Style::None) return pattern_;
    return internal::fromUnicode(patternForStyles(dateStyle_, timeStyle_, locale_));
}

void DateFormatter::setDateStyle(Style style) {
    std::lock_guard lock(mutex_);
    dateStyle_ = style;
    pattern_.clear();
    invalidate();
}

void DateFormatter::setTimeStyle(Style style) {
    std::lock_guard lock(mutex_);
    timeStyle_ = style;
    pattern_.clear();
    invalidate();
}

DateFormatter::Style DateFormatter::dateStyle() const {
    std::lock_guard lock(mutex_);
    return dateStyle_;
}

DateFormatter::Style DateFormatter::timeStyle() const {
    std::lock_guard lock(mutex_);
    return timeStyle_;
}

void DateFormatter::setLocale(Locale locale) {
    std::lock_guard lock(mutex_);
    locale_ = std::move(locale);
    invalidate();
}

Locale DateFormatter::locale() const {
    std::lock_guard lock(mutex_);
    return locale_;
}

void DateFormatter::setTimeZone(TimeZone zone) {
    std::lock_guard lock(mutex_);
    timeZone_ = std::move(zone);
    invalidate();
}

TimeZone DateFormatter::timeZone() const {
    std::lock_guard lock(mutex_);
    return timeZone_;
}

DateFormatter::Engine* DateFormatter::engine() const {
    if (engine_) return engine_.get();
    auto engine = std::make_unique<Engine>();
    const icu::UnicodeString pattern = (dateStyle_ == Style::None && timeStyle_ == Style::None)
                                           ? internal::toUnicode(pattern_)
                                           : patternForStyles(dateStyle_, timeStyle_, locale_);
    if (!pattern.isEmpty()) {
        const icu::Locale locale(locale_.localeIdentifier().c_str());
        UErrorCode status = U_ZERO_ERROR;
        auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        if (U_SUCCESS(status)) {
            auto calendar = std::make_unique<icu::GregorianCalendar>(timeZone_.impl().clone(), locale, status);
            if (U_SUCCESS(status)) format->adoptCalendar(calendar.release());
            format->setTimeZone(*timeZone_.impl().zone);
            // Strict parsing: no skipped blanks or digits read across fields, literals matched whole,
            // no fallback patterns, and fields must be in range.
            format->setLenient(false);
            UErrorCode attributeStatus = U_ZERO_ERROR;
            format->setBooleanAttribute(UDAT_PARSE_ALLOW_WHITESPACE, false, attributeStatus);
            format->setBooleanAttribute(UDAT_PARSE_ALLOW_NUMERIC, false, attributeStatus);
            format->setBooleanAttribute(UDAT_PARSE_PARTIAL_LITERAL_MATCH, false, attributeStatus);
            format->setBooleanAttribute(UDAT_PARSE_MULTIPLE_PATTERNS_FOR_MATCH, false, attributeStatus);
            if (U_SUCCESS(status)) engine->format = std::move(format);
        }
    }
    engine_ = std::move(engine);
    return engine_.get();
}

std::string DateFormatter::stringFromDate(Date date) const {
    std::lock_guard lock(mutex_);
    auto* format = engine()->format.get();
    if (!format || !std::isfinite(date.timeIntervalSinceReferenceDate())) return {};
    icu::UnicodeString text;
    format->format(date.timeIntervalSince1970() * 1000.0, text);
    return internal::fromUnicode(text);
}

std::optional<Date> DateFormatter::dateFromString(std::string_view text) const {
    std::lock_guard lock(mutex_);
    auto* format = engine()->format.get();
    if (!format || text.empty()) return std::nullopt;
    const icu::UnicodeString input = internal::toUnicode(text);
    if (hasOverlongDigitRun(input)) return std::nullopt;
    icu::ParsePosition position(0);
    const UDate millis = format->parse(input, position);
    if (position.getErrorIndex() < 0 && position.getIndex() == input.length()) {
        return Date::withTimeIntervalSince1970(millis / 1000.0);
    }
    return wallTimeSkippedByZone(*format, input);
}

}  // namespace ns
