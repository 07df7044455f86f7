#pragma once
// KPLFeedDateReader: quick readers of the two machine date formats of the outlet's feeds, for the
// decoders, which read a date for every article and every commentary line. Each reads only text of
// exactly its format with values in range (years 1900-2999) and answers nil for anything else; the
// decoder then asks the platform date formatter, so a date is never read differently from what the
// formatter would read. Thread-safe.
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/foundation/Date.h"
#include "platform/foundation/TimeZone.h"

namespace KPLFeedDateReader {

// "yyyy-MM-dd'T'HHmmssZZ" (the articles feed's dates once their ":" are removed):
// "2013-05-10T183000+0200", with the offset written in the text.
std::optional<ns::Date> dateWithOffset(std::string_view text);

// "yyyy-MM-dd HH:mm:ss" as a time of `zone`: "2013-05-12 15:22:15". Nil as well for a time within
// two days of a change of the zone's offset, where the formatter's rules for skipped and repeated
// hours apply.
std::optional<ns::Date> localDate(std::string_view text, const ns::TimeZone& zone);

// Reads like `localDate` in one zone, asking the zone for its offsets once per day read rather than
// twice per time (a match's times fall on one or two days), and reading only the time of a text of
// the day read last. One decoding thread at a time.
class LocalDates {
public:
    explicit LocalDates(ns::TimeZone zone) : zone_(std::move(zone)) {}
    std::optional<ns::Date> read(std::string_view text) {
        double seconds;
        if (read(text, seconds)) return ns::Date(seconds);
        return std::nullopt;
    }
    // The same as seconds from the reference date; false where `read` answers nil. The decoder's
    // form: a plain number passed back keeps the optional date from being copied through memory.
    bool read(std::string_view text, double& seconds) {
        // A text of the day read last, away from a change of offset, has only its time read: here,
        // where the decoder's call can take it in without a call of its own.
        if (offset_ && text.size() == 19 && std::memcmp(text.data(), dayText_.data(), dayText_.size()) == 0) {
            const int time = secondsOfDay(text);
            if (time >= 0) {
                seconds = static_cast<double>(*day_ * 86400 + time) - *offset_;
                return true;
            }
        }
        const std::optional<ns::Date> date = readDay(text);
        if (date) seconds = date->timeIntervalSinceReferenceDate();
        return date.has_value();
    }

private:
    // "HH:mm:ss" after the day's "yyyy-MM-dd " as seconds into the day; -1 for anything else.
    static int secondsOfDay(std::string_view text) {
        if (text[10] != ' ' || text[13] != ':' || text[16] != ':') return -1;
        int value[3];
        for (int i = 0; i < 3; ++i) {
            const char tens = text[11 + 3 * i], units = text[12 + 3 * i];
            if (tens < '0' || tens > '9' || units < '0' || units > '9') return -1;
            value[i] = (tens - '0') * 10 + (units - '0');
        }
        if (value[0] > 23 || value[1] > 59 || value[2] > 59) return -1;
        return value[0] * 3600 + value[1] * 60 + value[2];
    }
    // Any text: its day found (and the zone asked about it when it is another day), then its time.
    std::optional<ns::Date> readDay(std::string_view text);

    ns::TimeZone zone_;
    // The day last read (days from the reference date, wall clock), its "yyyy-MM-dd" text, and the
    // zone's offset over the days either side of it; nil when the offset changes there (and before
    // any day was read).
    std::optional<std::int64_t> day_;
    std::array<char, 10> dayText_ = {};
    std::optional<int> offset_;
};

// An ISO 8601 date with an offset as the outlet's XML feeds write it, colons anywhere:
// "2013-05-04T18:30:00+02:00". Every ":" is removed and the rest read as "yyyy-MM-dd'T'HHmmssZZ"
// (locale "en_US_POSIX"); nil for anything that does not fit.
std::optional<ns::Date> dateRemovingColons(std::string_view text);

}  // namespace KPLFeedDateReader
