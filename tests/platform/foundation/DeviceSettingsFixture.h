#pragma once
// Test helpers for the text and time tests: a fixture that pins the device's zone and locale and
// puts them back, and UTC dates built without the calendar under test.
#include <ctime>

#include <gtest/gtest.h>

#include "platform/foundation/Date.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"

namespace kpltest {

class DeviceSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ns::TimeZone::setDefaultTimeZone(*ns::TimeZone::withName("Europe/Rome"));
        ns::Locale::setCurrentLocale(ns::Locale("en_US"));
    }
    void TearDown() override {
        ns::TimeZone::resetDefaultTimeZone();
        ns::Locale::resetCurrentLocale();
    }
};

// The instant of a UTC wall-clock time.
inline ns::Date utc(int year, int month, int day, int hour = 0, int minute = 0, double second = 0) {
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    return ns::Date::withTimeIntervalSince1970(static_cast<double>(timegm(&parts)) + second);
}

}  // namespace kpltest
