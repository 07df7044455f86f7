#include "Classes/operations/KPLFeedDateReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/StringUtilities.h"
#include "testing/TestEnvironment.h"

namespace kpl_feed_date_reader_tests {
namespace {

class KPLFeedDateReaderTests : public testing::TestEnvironment {
protected:
    std::shared_ptr<ns::DateFormatter> formatter(const char* pattern, std::optional<const char*> zone) {
        auto f = std::make_shared<ns::DateFormatter>();
        f->setLocale(ns::Locale("en_US_POSIX"));
        f->setDateFormat(pattern);
        if (zone) f->setTimeZone(*ns::TimeZone::withName(*zone));
        return f;
    }
};

// The quick readers must never read a text differently from the platform formatter: either they
// leave it to the formatter (nil) or they answer what the formatter answers.
TEST_F(KPLFeedDateReaderTests, ReadsExactlyAsTheFormatterOrLeavesTheTextToIt) {
    auto offsetFormatter = formatter("yyyy-MM-dd'T'HHmmssZZ", std::nullopt);
    auto localFormatter = formatter("yyyy-MM-dd HH:mm:ss", "Europe/Rome");
    const auto rome = *ns::TimeZone::withName("Europe/Rome");

    const char* offsetTexts[] = {"2013-05-10T183000+0200",  "2013-05-10T183000-0930",     "2012-02-29T000000+0000",
                                 "2013-02-29T120000+0100",  "2013-13-01T120000+0100",     "2013-05-10T246000+0200",
                                 "2013-05-10T183000+0200 ", "2013-05-10T183000.000+0200", "2013-05-10T183000Z",
                                 "1899-12-31T235959+0000",  "2013-5-10T183000+0200",      "2013-05-10T18300a+0200"};
    for (const char* text : offsetTexts) {
        const auto quick = KPLFeedDateReader::dateWithOffset(text);
        if (quick) {
            EXPECT_EQ(quick, offsetFormatter->dateFromString(text)) << text;
        }
    }
    const char* localTexts[] = {"2013-05-12 15:22:15", "2013-01-01 00:00:00", "2013-12-31 23:59:59",
                                "2013-03-31 02:30:00", "2013-10-27 02:30:00", "2013-02-30 10:00:00",
                                "2013-05-12T15:22:15", "2013-05-12 15:22",    "2013-05-12 15:22:60"};
    for (const char* text : localTexts) {
        const auto quick = KPLFeedDateReader::localDate(text, rome);
        if (quick) {
            EXPECT_EQ(quick, localFormatter->dateFromString(text)) << text;
        }
    }

    // The usual shapes are read quickly; the days around a change of offset are left to the formatter.
    EXPECT_TRUE(KPLFeedDateReader::dateWithOffset("2013-05-10T183000+0200"));
    EXPECT_EQ(KPLFeedDateReader::dateWithOffset("2013-05-10T183000+0200"), ns::Date(389896200));
    EXPECT_TRUE(KPLFeedDateReader::localDate("2013-05-12 15:22:15", rome));
    EXPECT_FALSE(KPLFeedDateReader::localDate("2013-03-31 02:30:00", rome));
    EXPECT_FALSE(KPLFeedDateReader::localDate("2013-10-26 12:00:00", rome));

    // Many times over many years, in both formats.
    std::mt19937 random(2013);
    char text[40];
    for (int i = 0; i < 3000; ++i) {
        const int year = std::uniform_int_distribution<int>(1950, 2060)(random);
        const int month = std::uniform_int_distribution<int>(1, 12)(random);
        const int day = std::uniform_int_distribution<int>(1, 31)(random);
        const int hour = std::uniform_int_distribution<int>(0, 23)(random);
        const int minute = std::uniform_int_distribution<int>(0, 59)(random);
        const int second = std::uniform_int_distribution<int>(0, 59)(random);
        const int offset = std::uniform_int_distribution<int>(-12, 14)(random);
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d%02d%02d%c%02d%02d", year, month, day, hour, minute,
                      second, offset < 0 ? '-' : '+', offset < 0 ? -offset : offset, (i % 4) * 15);
        if (auto quick = KPLFeedDateReader::dateWithOffset(text)) {
            EXPECT_EQ(quick, offsetFormatter->dateFromString(text)) << text;
        }
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
        if (auto quick = KPLFeedDateReader::localDate(text, rome)) {
            EXPECT_EQ(quick, localFormatter->dateFromString(text)) << text;
        }
    }
}

// The reader that asks the zone once per day must read every time as the single reader does, on
// days next to a change of offset too, whichever day it read before.
TEST_F(KPLFeedDateReaderTests, ReadingManyTimesOfOneZoneAgreesWithReadingEachAlone) {
    const auto rome = *ns::TimeZone::withName("Europe/Rome");
    KPLFeedDateReader::LocalDates dates(rome);
    char text[40];
    auto check = [&](int year, int month, int day, int hour, int minute) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:07", year, month, day, hour, minute);
        EXPECT_EQ(dates.read(text), KPLFeedDateReader::localDate(text, rome)) << text;
    };
    // Every hour across the two changes of 2013, forwards, then days jumping back and forth.
    for (const auto& [month, first] : {std::pair{3, 24}, std::pair{10, 20}}) {
        for (int day = first; day < first + 12; ++day) {
            for (int hour = 0; hour < 24; ++hour) check(2013, month + (day > 31 ? 1 : 0), (day - 1) % 31 + 1, hour, 30);
        }
    }
    std::mt19937 random(18);
    for (int i = 0; i < 500; ++i) {
        check(2013, std::uniform_int_distribution<int>(1, 12)(random), std::uniform_int_distribution<int>(1, 28)(random),
              std::uniform_int_distribution<int>(0, 23)(random), std::uniform_int_distribution<int>(0, 59)(random));
    }
    // Texts of the day just read that are no valid time of it are refused like any other.
    ASSERT_TRUE(dates.read("2013-05-12 15:22:15"));
    for (const char* bad : {"2013-05-12T15:22:15", "2013-05-12 24:00:00", "2013-05-12 15:60:00", "2013-05-12 15:22:60",
                            "2013-05-12 15:2x:15", "2013-05-12 15:22:15 ", "2013-05-12 15:22", "2013-05-12 15-22-15",
                            "2013-02-30 10:00:00", "", "1899-12-31 23:59:59"}) {
        EXPECT_EQ(dates.read(bad), std::nullopt) << bad;
    }
    EXPECT_EQ(dates.read("2013-05-12 00:00:00"), KPLFeedDateReader::localDate("2013-05-12 00:00:00", rome));
    EXPECT_EQ(dates.read("2013-05-12 23:59:59"), KPLFeedDateReader::localDate("2013-05-12 23:59:59", rome));
}

}  // namespace
}  // namespace kpl_feed_date_reader_tests
