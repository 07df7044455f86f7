#pragma once
// The ICU zone behind an ns::TimeZone, for the calendar and formatter sources.
#include <memory>

#include <unicode/timezone.h>

#include "platform/foundation/TimeZone.h"

namespace ns {

struct TimeZone::Impl {
    std::unique_ptr<const icu::TimeZone> zone;

    // A copy that ICU calendars and formatters can adopt.
    icu::TimeZone* clone() const { return zone->clone(); }
};

}  // namespace ns
