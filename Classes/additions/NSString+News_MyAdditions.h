#pragma once
// Date readers of the news model, on strings. Thread-safe; nothing in the application calls them.
#include <optional>
#include <string_view>

#include "platform/foundation/Date.h"

namespace News_MyAdditions {

// Reads "Fri, 10 May 2013 18:30:00 +0200": six blank-separated words, of which the day, the English
// three-letter month ("Jan" ... "Dec", exactly), the year and the time "HH:mm:ss" are read, in the
// current calendar set to the time zone "CET" (the weekday and the zone word are not read).
// Nil when a word is missing, the month is unknown, a number is not a number or out of range
// (day 1-31 of a day the month has, hour 0-23, minute and second 0-59).
std::optional<ns::Date> dateDecodedFromFeed(std::string_view text);

// Reads "HH:mm" and answers the base date with its hour and minute replaced (current calendar and
// time zone, the rest of the date kept). Nil when the text has no ":" or the hour or minute is not
// a number in range (0-23, 0-59).
std::optional<ns::Date> dateDecodedFromMobileSiteWithBaseDate(std::string_view text, ns::Date baseDate);

}  // namespace News_MyAdditions
