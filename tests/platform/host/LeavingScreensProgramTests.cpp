// Screens left while their pictures load slowly: leaving cancels every load the screen started (its
// grid's and its carousel's too), and the command that leaves returns as soon as the screen has
// gone, without waiting for the loads it cancelled. The album's grid once went on loading its
// thumbnails for minutes after Done, and leaving an article or an album took the whole settle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/BackgroundActivity.h"
#include "platform/foundation/StringUtilities.h"
#include "tests/platform/host/ProgramTestFixture.h"

namespace leaving_screens_program_tests {
namespace {

// Far below the time the pictures take to come, far above what the commands take by themselves.
constexpr double kBound = 0.3;

class LeavingScreensProgramTests : public ProgramTestFixture {
protected:
    // Each path answered only after a minute (cut short when the server stops).
    void answerLate(const std::vector<std::string>& paths) {
        host::LoopbackHTTPServer::Answer late;
        late.contentType = "image/jpeg";
        late.body = "late";
        late.delay = 60;
        for (const auto& path : paths) server_->answerPathWith(path, {}, late);
    }
    int hitsOf(const std::vector<std::string>& paths) const {
        int count = 0;
        for (const auto& path : paths) count += hits(path);
        return count;
    }
};

TEST_F(LeavingScreensProgramTests, AScreenLeftWhileItsPicturesLoadCancelsThemAndTheCommandReturnsAtOnce) {
    std::vector<std::string> album;
    for (int photo = 1; photo <= 12; ++photo) {
        album.push_back("/galleries/photos/501-" + std::to_string(photo) + "-thumb.jpg");
        album.push_back("/galleries/photos/501-" + std::to_string(photo) + "-full.jpg");
    }
    struct Case {
        const char* name;
        std::vector<std::string> slow;    // the paths of the screen's pictures
        std::vector<const char*> before;  // the commands that open the screen, its pictures still loading
        const char* leave;
        const char* after;                // on the screen once it is left
    };
    const std::vector<Case> cases = {
        {"an album left with Done", album, {"tab Photogalleries", "row 0 0"}, "tap Done", "\"Real Aquila celebrate promotion\""},
        {"an album left with Done after one of its photos was opened", album,
         {"tab Photogalleries", "row 0 0", "cell 0", "swipe left", "cell 1", "back"}, "tap Done", "\"Real Aquila celebrate promotion\""},
        {"an article left with back", {"/images/big1.png", "/images/p1.png"}, {"tab News", "row 0 0", "tap Close"}, "back",
         "\"Borgo Calcio fans sell out the away end for the derby\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startServer();
        answerLate(c.slow);
        launch();
        session_->setSettleBound(kBound);
        for (const char* command : c.before) (void)run(command);
        ASSERT_GT(ns::BackgroundActivity::inFlight(), 0);
        (void)session_->takeWarnings();

        // Without a bound, a command waits for what is in flight as long as it progresses: a load
        // left behind by the screen would hold it until the wait gives up.
        session_->setSettleBound(std::nullopt);
        const int asked = hitsOf(c.slow);
        const std::string screen = run(c.leave);
        EXPECT_TRUE(ns::contains(screen, c.after)) << screen;
        EXPECT_TRUE(session_->takeWarnings().empty());
        EXPECT_EQ(ns::BackgroundActivity::inFlight(), 0);

        // Nothing of the screen is asked for afterwards.
        session_->setSettleBound(kBound);
        (void)run("wait 120");
        EXPECT_TRUE(session_->takeWarnings().empty());
        EXPECT_EQ(hitsOf(c.slow), asked);
        EXPECT_EQ(ns::BackgroundActivity::inFlight(), 0);
        session_->terminate();
        session_.reset();
        ns::resetSharedInstances();
    }
}

}  // namespace
}  // namespace leaving_screens_program_tests
