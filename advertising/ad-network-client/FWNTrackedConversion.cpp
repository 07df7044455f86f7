/*
 * Saves and restores a conversion record through a keyed archive, with encodeWithCoder and
 * initWithCoder sharing the same four keys, which must stay in step.
 */
#include "advertising/ad-network-client/FWNTrackedConversion.h"

#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

void FWNTrackedConversion::registerClass() {
    // The static initializer runs once, so repeated calls register the class a single time.
    static const bool registered = [] {
        ns::ClassRegistry::shared().registerClass<FWNTrackedConversion>();
        return true;
    }();
    (void)registered;
}

void FWNTrackedConversion::encodeWithCoder(ns::KeyedArchiver& coder) const {
    // An unset date writes no "date" entry at all.
    if (date_) coder.encodeObject(ns::Value(*date_), "date");
    coder.encodeObject(UDID_, "UDID");
    coder.encodeBool(completed_, "completed");
    coder.encodeObject(bundleIdentifier_, "bundleIdentifier");
}

bool FWNTrackedConversion::initWithCoder(ns::KeyedUnarchiver& coder) {
    date_ = coder.decodeDate("date");
    UDID_ = coder.decodeString("UDID");
    completed_ = coder.decodeBool("completed");
    bundleIdentifier_ = coder.decodeString("bundleIdentifier");
    return true;
}
