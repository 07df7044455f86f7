/*
 * Drives a movie player without real media and checks its state, the addresses it records as
 * loaded, its notifications and its printed view. Setting an address and preparing leads to the
 * playing or the stopped state, depending on autoplay. The fixture listens from construction on,
 * so notifications are caught in the order posted. The view is shared with the view tree and can
 * outlast the player.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/services/MoviePlayerController.h"
#include "platform/ui/ScreenPrinter.h"
#include "platform/ui/View.h"
#include "testing/TestEnvironment.h"

namespace movie_player_controller_tests {
namespace {

class MoviePlayerControllerTests : public testing::TestEnvironment {
protected:
    std::vector<std::string> observed;
    // Registered without a name and filtered by prefix, so a player notification the test did not
    // expect would be listed too. It stands after the vector its callback fills, as members are
    // built in that order.
    ns::ObserverToken token = ns::NotificationCenter::defaultCenter()->addObserver(
        std::nullopt, nullptr, [this](const ns::Notification& n) {
            if (n.name.starts_with("MPMoviePlayer")) observed.push_back(n.name);
        });

    // Renders one view on a 320 by 480 screen and returns its text, which is how the tests see the
    // address and the state.
    static std::string printed(const ui::View& view) {
        ui::ScreenDescription out(cg::Rect(0, 0, 320, 480));
        view.describe(out);
        return out.text();
    }
};

TEST_F(MoviePlayerControllerTests, PreparingRecordsTheAddressAndAutoplayStartsPlaying) {
    auto player = svc::MoviePlayerController::initWithContentURL(ns::URL::withString("http://media.example/a.mp4"));
    // With autoplay off, preparing loads the address but leaves the player stopped.
    player->setShouldAutoplay(false);
    player->prepareToPlay();
    EXPECT_TRUE(player->isPreparedToPlay());
    EXPECT_EQ(player->playbackState(), svc::MoviePlaybackState::Stopped);
    player->prepareToPlay();  // already prepared: loaded once
    ASSERT_EQ(player->loadedContentURLs().size(), 1u);

    // A new address drops the prepared state; otherwise the next prepareToPlay would count as a
    // repeat and never load it.
    player->setContentURL(ns::URL::withString("http://media.example/b.mp4"));
    EXPECT_FALSE(player->isPreparedToPlay());
    player->setShouldAutoplay(true);
    player->prepareToPlay();
    EXPECT_EQ(player->playbackState(), svc::MoviePlaybackState::Playing);
    EXPECT_EQ(printed(*player->view()), "movie player <http://media.example/b.mp4> (playing)\n");
    player->stop();
    EXPECT_EQ(player->playbackState(), svc::MoviePlaybackState::Stopped);
    // Stopping keeps the record of loaded addresses, with the newest last.
    EXPECT_EQ(player->loadedContentURLs().back().absoluteString(), "http://media.example/b.mp4");
}

TEST_F(MoviePlayerControllerTests, FullScreenPostsWillAndDidOnceEachWay) {
    auto player = svc::MoviePlayerController::initWithContentURL(ns::URL::withString("http://media.example/a.mp4"));
    player->setFullscreen(true, true);
    // Already full screen, so this call posts nothing: three calls give four notifications.
    player->setFullscreen(true, true);
    player->setFullscreen(false, false);
    // No run of the queue comes first, so each pair is posted within its call, will before did.
    EXPECT_EQ(observed, (std::vector<std::string>{svc::kMoviePlayerWillEnterFullscreenNotification,
                                                  svc::kMoviePlayerDidEnterFullscreenNotification,
                                                  svc::kMoviePlayerWillExitFullscreenNotification,
                                                  svc::kMoviePlayerDidExitFullscreenNotification}));
}

TEST_F(MoviePlayerControllerTests, AViewLeftInATreeOutlivesItsPlayerSafely) {
    auto parent = std::make_shared<ui::View>(cg::Rect(0, 0, 320, 480));
    {
        auto player = svc::MoviePlayerController::initWithContentURL(ns::URL::withString("http://media.example/a.mp4"));
        player->view()->setFrame(cg::Rect(0, 0, 320, 200));
        // The parent now shares ownership of the view, while the player goes at the end of this
        // block.
        parent->addSubview(player->view());
    }
    // With its player gone the view prints neither address nor state, and must not reach back to
    // the player for them.
    EXPECT_EQ(printed(*parent->subviews().front()), "movie player\n");
}

}  // namespace
}  // namespace movie_player_controller_tests
