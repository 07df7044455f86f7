/*
 * Copies a text while replacing each start mark with a formatted date. `resolveStartDates` sets up
 * one formatter, then walks from mark to mark, and `offsetOf` turns what stands between the mark's
 * opening and its closing braces into seconds. The first malformed mark ends the work with an
 * error, so no partly resolved text is returned.
 */
#include "platform/host/DemoStartDates.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"
#include "platform/host/DemoFeeds.h"

namespace host {
namespace {

constexpr std::string_view kOpen = "{{start";
constexpr std::string_view kClose = "}}";

// The seconds of "", "-600" or "+90"; nothing for anything else.
std::optional<long> offsetOf(std::string_view sign) {
    if (sign.empty()) return 0;
    // A sign needs at least one digit after it, and a number without a sign, as in "{{start600}}",
    // is refused.
    if (sign.size() < 2 || (sign.front() != '-' && sign.front() != '+')) return std::nullopt;
    long seconds = 0;
    const char* first = sign.data() + 1;
    const char* last = sign.data() + sign.size();
    auto [end, error] = std::from_chars(first, last, seconds);
    // Refuses numbers too large for a `long` and trailing characters, as in "-60x".
    if (error != std::errc() || end != last) return std::nullopt;
    return sign.front() == '-' ? -seconds : seconds;
}

}  // namespace

ns::Result<std::string> resolveStartDates(std::string_view text, double start, const std::string& format,
                                          const std::string& zone) {
    auto timeZone = ns::TimeZone::withName(zone);
    if (!timeZone) return ns::Error::withDescription(kHostErrorDomain, 1, "unknown time zone \"" + zone + "\"");
    ns::DateFormatter formatter;
    formatter.setDateFormat(format);
    formatter.setTimeZone(*timeZone);
    formatter.setLocale(ns::Locale("en_US_POSIX"));

    std::string resolved;
    resolved.reserve(text.size());
    std::size_t from = 0;
    // For "a{{start-600}}b", `at` is 1 and `close` is 12, so the sign is "-600"; copying resumes
    // at 14, the "b".
    for (auto at = text.find(kOpen); at != std::string_view::npos; at = text.find(kOpen, from)) {
        resolved.append(text.substr(from, at - from));
        const auto close = text.find(kClose, at + kOpen.size());
        const auto sign = close == std::string_view::npos ? std::string_view()
                                                          : text.substr(at + kOpen.size(), close - at - kOpen.size());
        // A missing "}}" is tested apart from the sign, because the empty sign it leaves would
        // otherwise count as offset 0.
        const auto offset = close == std::string_view::npos ? std::nullopt : offsetOf(sign);
        if (!offset) {
            // The error quotes at most 24 characters from the mark on, since an unclosed one could
            // run to the end of the file.
            const auto shown = text.substr(at, std::min<std::size_t>(24, text.size() - at));
            return ns::Error::withDescription(kHostErrorDomain, 1, "malformed start date \"" + std::string(shown) + "\"");
        }
        resolved += formatter.stringFromDate(ns::Date(start + static_cast<double>(*offset)));
        from = close + kClose.size();
    }
    resolved.append(text.substr(from));
    return resolved;
}

}  // namespace host
