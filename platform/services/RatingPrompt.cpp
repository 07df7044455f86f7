/*
 * Stores the rating prompt's settings in one shared instance and shows no alert itself. Each
 * setting is read and written under the same mutex, one at a time, so a group of settings is not
 * changed as a unit.
 */
#include "platform/services/RatingPrompt.h"

#include "platform/foundation/Fatal.h"
#include "platform/foundation/SharedInstance.h"

namespace svc {
namespace {
ns::SharedInstance<RatingPrompt> gPrompt;
}

std::shared_ptr<RatingPrompt> RatingPrompt::sharedInstance() { return gPrompt.get(); }

// Defines a locked setter and getter for one member. The getter returns a copy, so a caller holds
// no reference to a string that another thread may be replacing.
#define KPL_RATING_PROPERTY(Type, getter, setter, member) \
    void RatingPrompt::setter(Type value) {                \
        std::lock_guard lock(mutex_);                      \
        member = std::move(value);                         \
    }                                                      \
    Type RatingPrompt::getter() const {                    \
        std::lock_guard lock(mutex_);                      \
        return member;                                     \
    }

KPL_RATING_PROPERTY(bool, usesAllAvailableLanguages, setUsesAllAvailableLanguages, allLanguages_)
KPL_RATING_PROPERTY(bool, isAlertViewResizingDisabled, setAlertViewResizingDisabled, resizingDisabled_)
KPL_RATING_PROPERTY(bool, promptsAgainForEachNewVersion, setPromptsAgainForEachNewVersion, promptAgain_)
KPL_RATING_PROPERTY(std::string, messageTitle, setMessageTitle, title_)
KPL_RATING_PROPERTY(std::string, message, setMessage, message_)
KPL_RATING_PROPERTY(std::string, cancelButtonLabel, setCancelButtonLabel, cancel_)
KPL_RATING_PROPERTY(std::string, remindButtonLabel, setRemindButtonLabel, remind_)
KPL_RATING_PROPERTY(std::string, rateButtonLabel, setRateButtonLabel, rate_)

#undef KPL_RATING_PROPERTY

void RatingPrompt::setPreviewMode(bool on) {
    // Turning preview on ends in the fatal error before the mutex is taken. Only a request to turn
    // it off is meant to go further, which is why false is stored rather than the argument.
    if (on) ns::fatal("svc::RatingPrompt", "preview mode would show the rating alert, which is not supported");
    std::lock_guard lock(mutex_);
    preview_ = false;
}

bool RatingPrompt::isPreviewMode() const {
    std::lock_guard lock(mutex_);
    return preview_;
}

}  // namespace svc
