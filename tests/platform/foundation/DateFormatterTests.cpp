/*
 * Checks that a formatter turns dates into text and back by pattern, style, locale and zone, and
 * that text not matching its pattern gives no date. The fixture pins the device to Rome and en_US
 * before each test, which matters wherever a formatter is left with the settings it started from.
 * Tables of cases go through the formatter helper, with a fresh formatter for each row. The last
 * test shares one formatter between threads.
 */
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "platform/foundation/DateFormatter.h"
#include "tests/platform/foundation/DeviceSettingsFixture.h"

namespace date_formatter_tests {
namespace {

using kpltest::utc;
using ns::DateFormatter;

class DateFormatterTest : public kpltest::DeviceSettingsTest {};

// A null zone keeps the one the formatter took from the device, which the fixture has set to Rome.
// A zone that is given must be a known name, as the lookup is dereferenced unchecked.
std::shared_ptr<DateFormatter> formatter(const std::string& pattern, const char* zone = nullptr,
                                         const char* locale = "en_US_POSIX") {
    auto f = std::make_shared<DateFormatter>();
    f->setDateFormat(pattern);
    f->setLocale(ns::Locale(locale));
    if (zone) f->setTimeZone(*ns::TimeZone::withName(zone));
    return f;
}

TEST_F(DateFormatterTest, ParsesTheFeedsFormatsAndRefusesEverythingElse) {
    const std::string offsetPattern = "yyyy-MM-dd'T'HHmmssZZ";     // article and gallery feeds, colons removed
    const std::string romePattern = "yyyy-MM-dd HH:mm:ss";           // football feeds
    const std::string atomPattern = "yyyy-MM-dd'T'HH:mm:ss.SSS'Z'";  // video feed
    struct Case { std::string pattern; const char* zone; std::string text; std::optional<ns::Date> date; };
    // The offset rows need no zone because the text carries its own: 18:30 at +0200 is 16:30 UTC,
    // and at -0130 it is 20:00 UTC. Rows without an offset depend on the zone column, so 18:30 in
    // Rome is 16:30 UTC in May but 17:30 UTC in January. The skipped 02:30 is read with the winter
    // offset, giving 01:30 UTC, which clocks in Rome show as 03:30.
    const Case cases[] = {
        {offsetPattern, nullptr, "2013-05-10T183000+0200", utc(2013, 5, 10, 16, 30)},
        {offsetPattern, nullptr, "2013-05-10T183000-0130", utc(2013, 5, 10, 20, 0)},
        {offsetPattern, nullptr, "2013-05-10T183000.000+0200", std::nullopt},  // fractional seconds
        {offsetPattern, nullptr, "2013-05-10T18:30:00+02:00", std::nullopt},   // colons kept
        {offsetPattern, nullptr, "2013-05-10T183000+0200 ", std::nullopt},     // text after the match
        {offsetPattern, nullptr, "2013-02-30T120000+0000", std::nullopt},      // no such day
        {offsetPattern, nullptr, "2013-05-10T253000+0200", std::nullopt},      // no such hour
        {romePattern, "Europe/Rome", "2013-05-10 18:30:00", utc(2013, 5, 10, 16, 30)},
        {romePattern, "Europe/Rome", "2013-01-10 18:30:00", utc(2013, 1, 10, 17, 30)},
        {romePattern, "Europe/Rome", "2013-03-31 02:30:00", utc(2013, 3, 31, 1, 30)},  // skipped hour: after the gap
        {romePattern, "Europe/Rome", "2013-02-29 12:00:00", std::nullopt},
        {romePattern, "Europe/Rome", "2013-05-10 18:30", std::nullopt},
        {romePattern, "Europe/Rome", "2013-05-10", std::nullopt},
        {atomPattern, "UTC", "2013-05-10T18:30:00.250Z", utc(2013, 5, 10, 18, 30, 0.25)},
        {atomPattern, "UTC", "2013-05-10T18:30:00Z", std::nullopt},
        {atomPattern, "UTC", "2013-05-10T18:30:00.000+02:00", std::nullopt},
        // A fraction of a second of 40 digits (ICU's parser would divide by zero on it).
        {atomPattern, "UTC", "2013-05-10T18:30:00." + std::string(40, '5') + "Z", std::nullopt},
        {atomPattern, "UTC", "2013-05-10T18:30:00." + std::string(40, '0') + "Z", std::nullopt},
        {"yyyy-MM-dd'T'HH:mm:ss.SSS", "UTC", "2013-05-10T18:30:00.\uFF15" + std::string(40, '5'), std::nullopt},
        // Every numeric field abutting: the longest run of digits a date is written with.
        {"yyyyMMddHHmmssSSS", "UTC", "20130510183000250", utc(2013, 5, 10, 18, 30, 0.25)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern + " <- " + c.text);
        // Both sides are optional, so one comparison covers the right instant as well as a
        // refusal.
        EXPECT_EQ(formatter(c.pattern, c.zone)->dateFromString(c.text), c.date);
    }
}

TEST_F(DateFormatterTest, GarbageNeverParsesToADefaultDate) {
    const auto f = formatter("yyyy-MM-dd HH:mm:ss", "Europe/Rome");
    // Some of these begin like a date or hold a full one followed by a stray byte or words. A
    // match of the beginning is not enough: the whole text has to fit.
    for (const std::string text : {"", "garbage", "0", "1970", "2001-01-01", "T", "+0200", "--", "\xff\xfe",
                                   "2013-05-10 18:30:00\xff", "2013-05-10 18:30:00 and more"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(f->dateFromString(text));
    }
    EXPECT_FALSE(std::make_shared<DateFormatter>()->dateFromString("2013-05-10"));  // no pattern at all
    EXPECT_EQ(f->stringFromDate(ns::Date(std::nan(""))), "");
}

TEST_F(DateFormatterTest, FormatsPatternsInTheGivenLocaleAndZone) {
    const ns::Date date = utc(2013, 5, 10, 16, 30);
    struct Case { std::string pattern; const char* zone; const char* locale; std::string text; };
    // All rows show the same instant, 16:30 UTC. The hour changes with the zone and the names of
    // days and months with the locale, while a line break in the pattern is copied to the text.
    const Case cases[] = {
        {"EEE, d MMMM yyyy", "Europe/Rome", "en_US_POSIX", "Fri, 10 May 2013"},
        {"E d MMM yyyy, HH:mm", "Europe/Rome", "en_US", "Fri 10 May 2013, 18:30"},
        {"E d MMM yyyy, HH:mm", "UTC", "en_US", "Fri 10 May 2013, 16:30"},
        {"EEE, d MMMM yyyy", "Europe/Rome", "it_IT", "ven, 10 maggio 2013"},
        {"yyyy-MM-dd HH:mm:ss", "Europe/Rome", "en_US", "2013-05-10 18:30:00"},
        {"dd/MM\nHH:mm", "Europe/Rome", "en_US", "10/05\n18:30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(formatter(c.pattern, c.zone, c.locale)->stringFromDate(date), c.text);
    }
    // The quoted Z is plain text, not an offset, so the formatter itself must be in UTC for the
    // text to be true. The half second is written as .500 and survives the round trip exactly.
    const auto roundTrip = formatter("yyyy-MM-dd'T'HH:mm:ss.SSS'Z'", "UTC");
    EXPECT_EQ(roundTrip->dateFromString(roundTrip->stringFromDate(utc(2020, 2, 29, 23, 59, 59.5))),
              utc(2020, 2, 29, 23, 59, 59.5));
}

TEST_F(DateFormatterTest, StartsFromTheDevicesLocaleAndZoneAsTheyWereWhenMade) {
    const auto f = std::make_shared<DateFormatter>();
    f->setDateFormat("HH:mm");
    // The defaults change after the formatter is made, and it must keep Rome and en_US. Only the
    // formatter made at the end sees UTC.
    ns::TimeZone::setDefaultTimeZone(ns::TimeZone::utc());
    ns::Locale::setCurrentLocale(ns::Locale("it_IT"));
    EXPECT_EQ(f->timeZone().name(), "Europe/Rome");
    EXPECT_EQ(f->locale().localeIdentifier(), "en_US");
    EXPECT_EQ(f->stringFromDate(utc(2013, 5, 10, 16, 30)), "18:30");
    EXPECT_EQ(std::make_shared<DateFormatter>()->timeZone().name(), "UTC");
}

TEST_F(DateFormatterTest, StylesGiveTheLocalesFormatsWithOrdinarySpaces) {
    const ns::Date date = utc(2013, 5, 10, 16, 30);
    const auto f = std::make_shared<DateFormatter>();
    EXPECT_EQ(f->stringFromDate(date), "");  // neither pattern nor style

    f->setTimeStyle(DateFormatter::Style::Short);
    // The expected text has an ordinary space before PM, where ICU's locale data may use a narrow
    // no-break one.
    EXPECT_EQ(f->stringFromDate(date), "6:30 PM");
    // The text names no day, so the test checks that it parses and not which instant comes out.
    EXPECT_EQ(f->dateFromString("6:30 PM").has_value(), true);
    f->setTimeStyle(DateFormatter::Style::None);
    f->setDateStyle(DateFormatter::Style::Full);
    EXPECT_EQ(f->stringFromDate(date), "Friday, May 10, 2013");
    // The instant before the reference date heads undated news: 1 January 2001 east of UTC.
    EXPECT_EQ(f->stringFromDate(ns::Date(-1)), "Monday, January 1, 2001");
    f->setTimeStyle(DateFormatter::Style::Short);
    // The words joining date and time are left unchecked; each half just has to be there.
    const std::string both = f->stringFromDate(date);
    EXPECT_NE(both.find("Friday, May 10, 2013"), std::string::npos);
    EXPECT_NE(both.find("6:30 PM"), std::string::npos);

    // Pattern and style replace each other: setting a pattern puts the date style back to None,
    // and setting a style afterwards derives a new pattern.
    f->setDateFormat("HH:mm");
    EXPECT_EQ(f->dateStyle(), DateFormatter::Style::None);
    EXPECT_EQ(f->stringFromDate(date), "18:30");
    f->setDateStyle(DateFormatter::Style::Short);
    EXPECT_EQ(f->dateFormat(), "M/d/yy");
    // A pattern that came from a style follows the locale, so month first becomes day first
    // without setting the style again.
    f->setLocale(ns::Locale("it_IT"));
    EXPECT_EQ(f->dateFormat(), "dd/MM/yy");
}

TEST_F(DateFormatterTest, OneFormatterServesSeveralThreads) {
    const auto f = formatter("yyyy-MM-dd HH:mm:ss", "Europe/Rome");
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        // The loop counter t is copied because it goes on changing while the threads run; the rest
        // is shared by reference and outlives them thanks to the joins below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // Days stop at 28, so every month has them. The text has no offset, so an hour
                // that autumn repeats could not be read back surely. On 27 October the sums give
                // hours 2, 6, 10 and so on in UTC, never the repeated 0 and 1: i = 26 gives day
                // 27, hour 2.
                const ns::Date date = utc(2013, 1 + (t + i) % 12, 1 + i % 28, i % 24);
                if (f->dateFromString(f->stringFromDate(date)) != date) ++failures;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace date_formatter_tests
