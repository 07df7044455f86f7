/*
 * Keeps the category and active flag of one shared audio session behind a mutex. The two are
 * independent: changing one neither checks nor alters the other.
 */
#include "platform/services/AudioSession.h"

#include <array>

#include "platform/foundation/SharedInstance.h"

namespace svc {
namespace {
ns::SharedInstance<AudioSession> gSession;
constexpr std::array<const char*, 5> kCategories{kAudioSessionCategoryAmbient, kAudioSessionCategorySoloAmbient,
                                                 kAudioSessionCategoryPlayback, kAudioSessionCategoryRecord,
                                                 kAudioSessionCategoryPlayAndRecord};
}  // namespace

std::shared_ptr<AudioSession> AudioSession::sharedInstance() { return gSession.get(); }

ns::Result<void> AudioSession::setCategory(std::string_view category) {
    // Names are compared by their text, case included, so a caller may pass its own string instead
    // of the constant.
    for (const char* known : kCategories) {
        if (category == known) {
            std::lock_guard lock(mutex_);
            // Only a known name gets this far; a refused one leaves the loop without touching the
            // stored category.
            category_ = known;
            return {};
        }
    }
    return ns::Error::withDescription(kAudioSessionErrorDomain, 1,
                                      "Unknown audio session category \"" + std::string(category) + "\".");
}

std::string AudioSession::category() const {
    std::lock_guard lock(mutex_);
    return category_;
}

ns::Result<void> AudioSession::setActive(bool active) {
    std::lock_guard lock(mutex_);
    // Setting the same state again is accepted and also reports success.
    active_ = active;
    return {};
}

bool AudioSession::isActive() const {
    std::lock_guard lock(mutex_);
    return active_;
}

}  // namespace svc
