#pragma once
// svc::RatingPrompt: the app-rating prompt's settings and texts, as the application configures them
// once at start-up: use of every available language, alert resizing, prompting again for each new
// version, preview mode, and the title, message and three button labels of its alert.
// Keeps: the settings and texts, readable back. Left out: counting uses and days, deciding when to
// prompt, showing the alert and opening the store; preview mode (which would show the alert at once)
// is refused loudly. Defaults: every language on, resizing on, prompting again for each version on,
// preview off, empty texts.
// Thread-safe. One shared instance (`sharedInstance`), dropped with the shared instances.
#include <memory>
#include <mutex>
#include <string>

namespace svc {

class RatingPrompt {
public:
    static std::shared_ptr<RatingPrompt> sharedInstance();

    void setUsesAllAvailableLanguages(bool on);
    bool usesAllAvailableLanguages() const;
    void setAlertViewResizingDisabled(bool disabled);
    bool isAlertViewResizingDisabled() const;
    void setPromptsAgainForEachNewVersion(bool on);
    bool promptsAgainForEachNewVersion() const;
    // true is not supported (it would show the alert) and aborts.
    void setPreviewMode(bool on);
    bool isPreviewMode() const;

    void setMessageTitle(std::string text);
    std::string messageTitle() const;
    void setMessage(std::string text);
    std::string message() const;
    void setCancelButtonLabel(std::string text);
    std::string cancelButtonLabel() const;
    void setRemindButtonLabel(std::string text);
    std::string remindButtonLabel() const;
    void setRateButtonLabel(std::string text);
    std::string rateButtonLabel() const;

private:
    mutable std::mutex mutex_;
    bool allLanguages_ = true;
    bool resizingDisabled_ = false;
    bool promptAgain_ = true;
    bool preview_ = false;
    std::string title_, message_, cancel_, remind_, rate_;
};

}  // namespace svc
