#pragma once
// svc::AudioSession: the application's audio session: its category and whether it is active.
// Keeps: the category names of the platform and the refusal of an unknown one (an error, the
// category unchanged); the default category "AVAudioSessionCategorySoloAmbient".
// Left out: modes, options, routes, interruptions, volume; nothing reaches a sound device.
// Thread-safe. One shared instance (`sharedInstance`), dropped with the shared instances.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/foundation/Result.h"

namespace svc {

inline constexpr const char* kAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
inline constexpr const char* kAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
inline constexpr const char* kAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
inline constexpr const char* kAudioSessionCategoryRecord = "AVAudioSessionCategoryRecord";
inline constexpr const char* kAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";
inline constexpr const char* kAudioSessionErrorDomain = "AudioSessionErrorDomain";

class AudioSession {
public:
    static std::shared_ptr<AudioSession> sharedInstance();

    ns::Result<void> setCategory(std::string_view category);
    std::string category() const;
    ns::Result<void> setActive(bool active);
    bool isActive() const;

private:
    mutable std::mutex mutex_;
    std::string category_ = kAudioSessionCategorySoloAmbient;
    bool active_ = false;
};

}  // namespace svc
