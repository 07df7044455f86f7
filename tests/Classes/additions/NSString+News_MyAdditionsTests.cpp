#include "Classes/additions/NSString+News_MyAdditions.h"

#include <gtest/gtest.h>

#include "platform/foundation/Calendar.h"
#include "testing/TestEnvironment.h"

namespace ns_string_news_my_additions_tests {
namespace {

class NewsDateReadersTests : public testing::TestEnvironment {};

// Seconds since 2001 of 10 May 2013 18:30:00 in the zone "CET", which keeps summer time: 16:30 UTC.
constexpr double k10May1830CET = 389896200;

TEST_F(NewsDateReadersTests, ReadsTheFeedDateInCET) {
    const struct {
        const char* text;
        std::optional<double> expected;
    } cases[] = {
        {"Fri, 10 May 2013 18:30:00 +0200", k10May1830CET},
        // The weekday and the zone word are not read.
        {"Mon, 10 May 2013 18:30:00 GMT", k10May1830CET},
        {"Fri, 10 May 2013 18:30:00 +0200 trailing words", k10May1830CET},
        {"Fri, 10 Mai 2013 18:30:00 +0200", std::nullopt},
        {"Fri, 10 may 2013 18:30:00 +0200", std::nullopt},
        {"Fri, 10 May 2013 18:30 +0200", std::nullopt},
        {"Fri, 10 May 2013 18:30:00", std::nullopt},
        {"", std::nullopt},
        // Words that are no numbers, or out of range, give no date rather than a date of year 0,
        // day 0 or hour 0.
        {"Fri, xx May 2013 18:30:00 +0200", std::nullopt},
        {"Fri, 10 May year 18:30:00 +0200", std::nullopt},
        {"Fri, 10 May 2013 18:3o:00 +0200", std::nullopt},
        {"Fri, 0 May 2013 18:30:00 +0200", std::nullopt},
        {"Fri, 31 Apr 2013 18:30:00 +0200", std::nullopt},
        {"Fri, 10 May 2013 25:30:00 +0200", std::nullopt},
        {"Fri, 10 May 2013 18:60:00 +0200", std::nullopt},
        {"Fri,  10 May 2013 18:30:00 +0200", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto date = News_MyAdditions::dateDecodedFromFeed(c.text);
        ASSERT_EQ(date.has_value(), c.expected.has_value()) << c.text;
        if (date) {
            EXPECT_EQ(date->timeIntervalSinceReferenceDate(), *c.expected) << c.text;
        }
    }
    // The zone is "CET" whatever the device's.
    ns::TimeZone::setDefaultTimeZone(ns::TimeZone::utc());
    EXPECT_EQ(News_MyAdditions::dateDecodedFromFeed("Fri, 10 May 2013 18:30:00 +0200"), ns::Date(k10May1830CET));
}

TEST_F(NewsDateReadersTests, ReplacesHourAndMinuteOfTheBaseDate) {
    // Base: 10 May 2013 18:30:45 in Rome (16:30:45 UTC).
    const ns::Date base(389896245);
    const struct {
        const char* text;
        std::optional<double> expected;
    } cases[] = {
        {"09:05", 389896245 - 9 * 3600 - 25 * 60},
        {"9:5", 389896245 - 9 * 3600 - 25 * 60},
        {"23:59:10", 389896245 + 5 * 3600 + 29 * 60},
        {"00:00", 389896245 - 18 * 3600 - 30 * 60},
        {"0930", std::nullopt},
        {"", std::nullopt},
        {"ab:cd", std::nullopt},
        {"24:00", std::nullopt},
        {"12:75", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto date = News_MyAdditions::dateDecodedFromMobileSiteWithBaseDate(c.text, base);
        ASSERT_EQ(date.has_value(), c.expected.has_value()) << c.text;
        if (date) {
            EXPECT_EQ(date->timeIntervalSinceReferenceDate(), *c.expected) << c.text;
        }
    }
}

}  // namespace
}  // namespace ns_string_news_my_additions_tests
