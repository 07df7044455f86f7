/*
 * Plays the part of a movie player without decoding anything: it tracks the address, the playback
 * state and the full screen flag, and posts notifications when the last two change. Preparing or
 * playing records the address as loaded, once for each time it is set anew. State changes go
 * through one setter that ignores repeats, and the player's view prints the current values on
 * demand through a plain pointer back to the player.
 */
#include "platform/services/MoviePlayerController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ScreenPrinter.h"
#include "platform/ui/View.h"

namespace svc {
namespace {

const char* stateName(MoviePlaybackState state) {
    switch (state) {
        case MoviePlaybackState::Playing: return "playing";
        case MoviePlaybackState::Paused: return "paused";
        case MoviePlaybackState::Stopped: break;
    }
    return "stopped";
}

// The player's view: prints what the player holds, since no picture is decoded.
class MoviePlayerView_ : public ui::View {
public:
    explicit MoviePlayerView_(const MoviePlayerController* player) : player_(player) {}

    void detach() { player_ = nullptr; }

    // Gives one line, such as "movie player <address> (paused, full screen)"; the address is left
    // out when none is set, and only the first two words remain once the player is gone.
    void describe(ui::ScreenDescription& out) const override {
        std::string line = "movie player";
        if (!player_) {
            out.line(line);
            return;
        }
        if (player_->contentURL()) line += " <" + player_->contentURL()->absoluteString() + ">";
        line += std::string(" (") + stateName(player_->playbackState());
        if (player_->isFullscreen()) line += ", full screen";
        line += ")";
        out.line(line);
    }

private:
    const MoviePlayerController* player_;  // cleared by the player's destructor
};

}  // namespace

std::shared_ptr<MoviePlayerController> MoviePlayerController::initWithContentURL(std::optional<ns::URL> url) {
    auto player = std::make_shared<MoviePlayerController>();
    player->contentURL_ = std::move(url);
    return player;
}

MoviePlayerController::MoviePlayerController() : view_(std::make_shared<MoviePlayerView_>(this)) {}

MoviePlayerController::~MoviePlayerController() {
    // The view may outlive the player in a screen's tree: it then prints no address.
    static_cast<MoviePlayerView_*>(view_.get())->detach();
}

void MoviePlayerController::setContentURL(std::optional<ns::URL> url) {
    if (url == contentURL_) return;
    contentURL_ = std::move(url);
    // A new address has to be loaded again, so the next `prepareToPlay` or `play` adds it to
    // `loaded_`. Setting an equal address returns above and leaves playback running.
    prepared_ = false;
    setState(MoviePlaybackState::Stopped);
}

void MoviePlayerController::prepareToPlay() {
    if (!contentURL_) return;
    if (!prepared_) {
        prepared_ = true;
        loaded_.push_back(*contentURL_);
    }
    if (shouldAutoplay_) setState(MoviePlaybackState::Playing);
}

// Starts whatever `shouldAutoplay_` says, unlike `prepareToPlay`. Play, pause and play again adds
// one entry to `loaded_`, not two.
void MoviePlayerController::play() {
    if (!contentURL_) return;
    if (!prepared_) {
        prepared_ = true;
        loaded_.push_back(*contentURL_);
    }
    setState(MoviePlaybackState::Playing);
}

void MoviePlayerController::pause() {
    if (state_ == MoviePlaybackState::Playing) setState(MoviePlaybackState::Paused);
}

// Leaves `prepared_` as it is, so playing after a stop does not count as another load.
void MoviePlayerController::stop() { setState(MoviePlaybackState::Stopped); }

void MoviePlayerController::setState(MoviePlaybackState state) {
    if (state == state_) return;
    // Stored before the post, so an observer that asks the player sees the new state.
    // `shared_from_this` needs the player to be owned by a shared pointer and throws otherwise.
    state_ = state;
    ns::NotificationCenter::defaultCenter()->post(kMoviePlayerPlaybackStateDidChangeNotification, shared_from_this());
}

void MoviePlayerController::setFullscreen(bool fullscreen, bool /*animated*/) {
    if (fullscreen == fullscreen_) return;
    auto center = ns::NotificationCenter::defaultCenter();
    // Keeps the player alive across both posts, since an observer of the first may drop it. The
    // flag changes between them: during the "will" notification `isFullscreen` still gives the old
    // value.
    auto self = shared_from_this();
    center->post(fullscreen ? kMoviePlayerWillEnterFullscreenNotification : kMoviePlayerWillExitFullscreenNotification, self);
    fullscreen_ = fullscreen;
    center->post(fullscreen ? kMoviePlayerDidEnterFullscreenNotification : kMoviePlayerDidExitFullscreenNotification, self);
}

}  // namespace svc
