/*
 * Takes the current time from the clock in force, so an installed clock also governs Date::now().
 */
#include "platform/foundation/Date.h"

#include "platform/foundation/Clock.h"

namespace ns {

Date Date::now() { return Date(Clock::current().now()); }

}  // namespace ns
