#pragma once
// svc::MoviePlayerController: the movie player a screen embeds to play a movie or an audio stream
// from an address: its view, its controls style, preparing, playing, stopping and full screen.
//
// Keeps: the content address and its source type, autoplay (a prepared player with autoplay on
// starts playing), the playback states stopped / playing / paused, `prepareToPlay` and
// `isPreparedToPlay`, the embedded view that a screen places and resizes, full screen entered and
// left with the four notifications (will/did enter, will/did exit, object: the player) and the
// playback-state notification on each change of state; a new address makes the player unprepared
// and stopped.
// Differs: nothing is loaded or decoded: every address the player was prepared with is recorded
// (`loadedContentURLs`), and the view prints as "movie player <address> (state)" so a person sees
// what would play. Left out: durations, seeking, the timeline, errors of the media itself, the end
// of playback (a movie never finishes by itself), picture of the movie.
// Main thread only; notifications are posted on the posting call, synchronously.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"

namespace ui { class View; }

namespace svc {

inline constexpr const char* kMoviePlayerWillEnterFullscreenNotification = "MPMoviePlayerWillEnterFullscreenNotification";
inline constexpr const char* kMoviePlayerDidEnterFullscreenNotification = "MPMoviePlayerDidEnterFullscreenNotification";
inline constexpr const char* kMoviePlayerWillExitFullscreenNotification = "MPMoviePlayerWillExitFullscreenNotification";
inline constexpr const char* kMoviePlayerDidExitFullscreenNotification = "MPMoviePlayerDidExitFullscreenNotification";
inline constexpr const char* kMoviePlayerPlaybackStateDidChangeNotification = "MPMoviePlayerPlaybackStateDidChangeNotification";

enum class MovieControlStyle { None = 0, Embedded = 1, Fullscreen = 2 };
enum class MovieSourceType { Unknown = 0, File = 1, Streaming = 2 };
enum class MoviePlaybackState { Stopped = 0, Playing = 1, Paused = 2 };

class MoviePlayerController : public ns::Object {
public:
    NS_CLASS_NAME(MPMoviePlayerController)

    static std::shared_ptr<MoviePlayerController> initWithContentURL(std::optional<ns::URL> url);
    // Use initWithContentURL; public only for std::make_shared.
    MoviePlayerController();
    ~MoviePlayerController() override;

    const std::optional<ns::URL>& contentURL() const { return contentURL_; }
    // A different address stops the player and makes it unprepared.
    void setContentURL(std::optional<ns::URL> url);
    MovieSourceType movieSourceType() const { return sourceType_; }
    void setMovieSourceType(MovieSourceType type) { sourceType_ = type; }
    bool shouldAutoplay() const { return shouldAutoplay_; }
    void setShouldAutoplay(bool autoplay) { shouldAutoplay_ = autoplay; }
    MovieControlStyle controlStyle() const { return controlStyle_; }
    void setControlStyle(MovieControlStyle style) { controlStyle_ = style; }

    // The player's view; made with the player, kept for its life.
    const std::shared_ptr<ui::View>& view() const { return view_; }

    // Records the address as loaded and makes the player prepared; with autoplay on it plays.
    // Without an address nothing happens.
    void prepareToPlay();
    bool isPreparedToPlay() const { return prepared_; }
    // Prepares when needed, then plays.
    void play();
    void pause();
    void stop();
    MoviePlaybackState playbackState() const { return state_; }

    bool isFullscreen() const { return fullscreen_; }
    void setFullscreen(bool fullscreen, bool animated);

    // Every address this player was prepared with, in order.
    const std::vector<ns::URL>& loadedContentURLs() const { return loaded_; }

private:
    void setState(MoviePlaybackState state);

    std::optional<ns::URL> contentURL_;
    MovieSourceType sourceType_ = MovieSourceType::Unknown;
    bool shouldAutoplay_ = true;
    MovieControlStyle controlStyle_ = MovieControlStyle::Fullscreen;
    std::shared_ptr<ui::View> view_;
    bool prepared_ = false;
    MoviePlaybackState state_ = MoviePlaybackState::Stopped;
    bool fullscreen_ = false;
    std::vector<ns::URL> loaded_;
};

}  // namespace svc
