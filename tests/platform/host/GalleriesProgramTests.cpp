// The photo galleries end to end, in-process: the program launched on the demo feeds of the
// loopback server, driven by script commands, checked on the printed screen.
#include <gtest/gtest.h>

#include "platform/foundation/StringUtilities.h"
#include "tests/platform/host/ProgramTestFixture.h"

namespace galleries_program_tests {
namespace {

class GalleriesProgramTests : public ProgramTestFixture {};

TEST_F(GalleriesProgramTests, TheGalleriesTabListsAlbumsMarksTheNewOnesAndClearsItsBadge) {
    launch();
    // The first launch only records when the notifications were checked; the next one counts the
    // new albums on the tab.
    launch();
    std::string screen = session_->screen();
    EXPECT_TRUE(ns::contains(screen, "\"Photogalleries\" (3)")) << screen;

    screen = run("tab Photogalleries");
    EXPECT_TRUE(ns::contains(screen, "[\"Photogalleries\"]")) << screen;
    EXPECT_FALSE(ns::contains(screen, "\"Photogalleries\" (3)")) << screen;
    EXPECT_TRUE(ns::contains(screen, "row 0 0 [image 501.png] \"Real Aquila celebrate promotion\" \"Sun, 20 October 2013\"")) << screen;
    EXPECT_TRUE(ns::contains(screen, "(>) (new)\n  row 0 3 [image 504.png] \"The goals of Sporting Brenta\"")) << screen;
    // Albums updated in the last half hour carry the live badge on their thumbnail.
    EXPECT_TRUE(ns::contains(screen, "\"Training day at Borgo Calcio\" \"Sun, 20 October 2013\" \"4:40 AM\" "
                                     "[image KPLTimeCellClock.png] \"LIVE NOW\" (>) (new)")) << screen;
    EXPECT_TRUE(ns::contains(screen, "\"Olimpia Sannio unveil the new kit\" \"Sat, 19 October 2013\" \"7:40 AM\" "
                                     "[image KPLTimeCellClock.png] \"LIVE NOW\" (>)\n")) << screen;
    EXPECT_EQ(occurrences(screen, "LIVE NOW"), 2) << screen;
    EXPECT_EQ(served("/xml/photos/", "start"), (std::vector<std::string>{"0"}));

    // The second page, then the empty third one; the more row stays.
    run("more");
    EXPECT_EQ(served("/xml/photos/", "start"), (std::vector<std::string>{"0", "20"}));
    screen = run("more");
    EXPECT_EQ(served("/xml/photos/", "start"), (std::vector<std::string>{"0", "20", "27"}));
    EXPECT_TRUE(ns::contains(screen, "row 0 26 [image 527.png] \"Behind the scenes with Atletico Tirreno\"")) << screen;
    EXPECT_TRUE(ns::contains(screen, "\"More...\"")) << screen;
}

TEST_F(GalleriesProgramTests, AnAlbumOpensOnItsThumbnailsAndTheCarouselWalksItsPhotos) {
    launch();
    run("tab Photogalleries");
    std::string screen = run("row 0 0");
    EXPECT_TRUE(ns::contains(screen, "grid of 12 cells\n    cell 0\n      [image 501-1-thumb.jpg]")) << screen;
    EXPECT_TRUE(ns::contains(screen, "[image 501-12-thumb.jpg]")) << screen;
    EXPECT_TRUE(ns::contains(screen, "label \"12 photos\"")) << screen;
    EXPECT_TRUE(ns::contains(screen, "navigation bar: [Done] title \"Real Aquila celebrate promotion\"")) << screen;
    EXPECT_EQ(served("/xml/photos/", "ida"), (std::vector<std::string>{"501"}));

    // The first photo in full, with its photographer and caption; a swipe hides the bars.
    screen = run("cell 0");
    EXPECT_TRUE(ns::contains(screen, "grid of 12 cells, paging\n    cell 0\n      [image 501-1-full.jpg]\n"
                                     "      caption \"© Bruno Colombo – The teams walk out\"")) << screen;
    EXPECT_TRUE(ns::contains(screen, "title \"1 of 12\"")) << screen;
    screen = run("swipe left");
    EXPECT_TRUE(ns::contains(screen, "cell 1\n      [image 501-2-full.jpg]")) << screen;
    EXPECT_FALSE(ns::contains(screen, "navigation bar")) << screen;
    EXPECT_FALSE(ns::contains(screen, "caption")) << screen;

    // On the third photo a tap brings the bars and the caption back; back returns to the grid.
    run("swipe left");
    screen = run("cell 2");
    EXPECT_TRUE(ns::contains(screen, "cell 2\n      [image 501-3-full.jpg]\n"
                                     "      caption \"© Chiara Ricci – A save at the near post\"")) << screen;
    EXPECT_TRUE(ns::contains(screen, "title \"3 of 12\"")) << screen;
    screen = run("back");
    EXPECT_TRUE(ns::contains(screen, "grid of 12 cells\n")) << screen;
    EXPECT_TRUE(ns::contains(screen, "[Done] title \"Real Aquila celebrate promotion\"")) << screen;

    screen = run("tap Done");
    EXPECT_FALSE(ns::contains(screen, "grid of")) << screen;
    EXPECT_TRUE(ns::contains(screen, "row 0 0 [image 501.png] \"Real Aquila celebrate promotion\"")) << screen;
    // The photo list was read once.
    EXPECT_EQ(served("/xml/photos/", "ida"), (std::vector<std::string>{"501"}));
}

TEST_F(GalleriesProgramTests, AFullPhotoCutShortSaysItCouldNotBeLoadedAndLoadsOnTheNextVisit) {
    // The server announces the photo's length and closes the connection after part of it.
    host::LoopbackHTTPServer::Answer cut;
    cut.contentType = "image/jpeg";
    cut.body = std::string(20'000, 'x');
    cut.truncateAfter = 1'000;
    server_->answerPathWith("/galleries/photos/501-2-full.jpg", {}, cut);
    launch();
    run("tab Photogalleries");
    run("row 0 0");
    run("cell 0");
    std::string screen = run("swipe left");
    EXPECT_TRUE(ns::contains(screen, "cell 1\n      label \"The photo could not be loaded.\"")) << screen;
    EXPECT_FALSE(ns::contains(screen, "spinner")) << screen;

    // Back on it once the server answers again: the photo.
    server_->answerFeedsAgain();
    run("swipe right");
    screen = run("swipe left");
    EXPECT_TRUE(ns::contains(screen, "cell 1\n      [image 501-2-full.jpg]")) << screen;
    EXPECT_FALSE(ns::contains(screen, "could not be loaded")) << screen;
}

TEST_F(GalleriesProgramTests, ASwipeEitherWayHidesTheCarouselsBars) {
    launch();
    run("tab Photogalleries");
    run("row 0 0");
    std::string screen = run("cell 2");
    EXPECT_TRUE(ns::contains(screen, "title \"3 of 12\"")) << screen;
    struct Case {
        const char* swipe;
        const char* shows;
        const char* tapBack;  // the photo shown, whose tap brings the bars back
    };
    for (const Case& c : {Case{"swipe right", "cell 1\n      [image 501-2-full.jpg]", "cell 1"},
                          Case{"swipe left", "cell 2\n      [image 501-3-full.jpg]", "cell 2"}}) {
        SCOPED_TRACE(c.swipe);
        screen = run(c.swipe);
        EXPECT_TRUE(ns::contains(screen, c.shows)) << screen;
        EXPECT_FALSE(ns::contains(screen, "navigation bar")) << screen;
        EXPECT_FALSE(ns::contains(screen, "caption")) << screen;
        screen = run(c.tapBack);
        EXPECT_TRUE(ns::contains(screen, "navigation bar")) << screen;
    }
}

// A photo out of view is brought in the way paging does: the title follows and its photo loads.
TEST_F(GalleriesProgramTests, ACellOutOfViewPagesToItsPhoto) {
    launch();
    run("tab Photogalleries");
    run("row 0 0");
    run("cell 1");
    run("swipe left");
    std::string screen = run("cell 0");
    EXPECT_TRUE(ns::contains(screen, "title \"1 of 12\"")) << screen;
    EXPECT_TRUE(ns::contains(screen, "cell 0\n      [image 501-1-full.jpg]\n      caption \"© Bruno Colombo – The teams walk out\"")) << screen;
    EXPECT_FALSE(ns::contains(screen, "spinner")) << screen;
    screen = run("cell 11");
    EXPECT_TRUE(ns::contains(screen, "title \"12 of 12\"")) << screen;
    EXPECT_TRUE(ns::contains(screen, "[image 501-12-full.jpg]")) << screen;
}

TEST_F(GalleriesProgramTests, AnArticlesPhotosAndVideosOpenInTheGalleryAndItsVideoPlays) {
    launch();
    run("row 0 0");
    std::string screen = run("tap Close");  // the interstitial that comes with the first article
    EXPECT_TRUE(ns::contains(screen, "Photos and Videos 3\n  photos, 1 video > [4]")) << screen;
    EXPECT_TRUE(ns::contains(screen, "[4] <x-bottombox://medias~0>")) << screen;

    screen = run("link 4");
    EXPECT_TRUE(ns::contains(screen, "grid of 4 cells\n    cell 0\n      [image 501-1-thumb.jpg]")) << screen;
    EXPECT_TRUE(ns::contains(screen, "cell 3\n      [image t5.png] [video]")) << screen;
    EXPECT_TRUE(ns::contains(screen, "label \"3 photos, 1 video\"")) << screen;
    EXPECT_TRUE(ns::contains(
        screen, "navigation bar: [Done] title \"Borgo Calcio fans sell out the away end for the derby\"")) << screen;

    screen = run("cell 2");
    EXPECT_TRUE(ns::contains(screen, "[image 501-3-full.jpg]\n      caption \"A save at the near post\"")) << screen;
    EXPECT_TRUE(ns::contains(screen, "title \"3 of 4\"")) << screen;
    // The video's page is read for its stream, which the player is given.
    screen = run("swipe left");
    EXPECT_TRUE(ns::contains(screen, "cell 3\n      [image t5.png]\n      movie player "
                                     "<http://video.kpl-demo.example/streams/derby.mp4?itag=18&sig=demo>")) << screen;
    EXPECT_EQ(served("/watch", "v"), (std::vector<std::string>{"derby"}));

    run("cell 3");
    run("back");
    screen = run("tap Done");
    EXPECT_TRUE(ns::contains(screen, "web page \"Borgo Calcio fans sell out the away end for the derby\"")) << screen;
    EXPECT_FALSE(ns::contains(screen, "grid of")) << screen;
}

}  // namespace
}  // namespace galleries_program_tests
