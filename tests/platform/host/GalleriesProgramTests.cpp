// The photo galleries end to end, in-process: the program launched on the demo feeds of the
// loopback server, driven by script commands, checked on the printed screen.
#include <gtest/gtest.h>

#include "platform/foundation/StringUtilities.h"
#include "tests/platform/host/ProgramTestFixture.h"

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
    EXPECT_EQ(served("/xml/photos/", "start"), (std::vector<std::string>{"0"}));

    // The second page, then the empty third one; the more row stays.
    run("more");
    EXPECT_EQ(served("/xml/photos/", "start"), (std::vector<std::string>{"0", "20"}));
    screen = run("more");
    EXPECT_EQ(served("/xml/photos/", "start"), (std::vector<std::string>{"0", "20", "27"}));
    EXPECT_TRUE(ns::contains(screen, "row 0 26 [image 527.png] \"Behind the scenes with Atletico Tirreno\"")) << screen;
    EXPECT_TRUE(ns::contains(screen, "\"More...\"")) << screen;
}

}  // namespace
