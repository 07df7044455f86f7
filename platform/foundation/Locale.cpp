/*
 * Keeps one current locale for the whole process behind a mutex; while `gCurrent` is empty the
 * device locale stands in, and callers get a copy that later changes do not touch.
 */
#include "platform/foundation/Locale.h"

#include <mutex>
#include <optional>

namespace ns {
namespace {

constexpr const char* kDeviceLocale = "en_US";

std::mutex gCurrentMutex;
std::optional<Locale> gCurrent;

}  // namespace

Locale Locale::currentLocale() {
    std::lock_guard lock(gCurrentMutex);
    return gCurrent ? *gCurrent : Locale(kDeviceLocale);
}

void Locale::setCurrentLocale(Locale locale) {
    std::lock_guard lock(gCurrentMutex);
    gCurrent = std::move(locale);
}

void Locale::resetCurrentLocale() {
    std::lock_guard lock(gCurrentMutex);
    gCurrent.reset();
}

}  // namespace ns
