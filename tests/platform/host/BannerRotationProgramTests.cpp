// The 4Wnet banner under an article end to end: its texts turn on the program's clock, and the
// printout shows only the texts a person reads at each moment.
#include <gtest/gtest.h>

#include "platform/foundation/StringUtilities.h"
#include "tests/platform/host/ProgramTestFixture.h"

namespace {

class BannerRotationProgramTests : public ProgramTestFixture {
protected:
    // The lines of the printout from the ad banner to the tab bar.
    static std::string banner(const std::string& screen) {
        auto begin = screen.find("ad banner\n");
        if (begin == std::string::npos) return "";
        return screen.substr(begin, screen.find("tab bar:", begin) - begin);
    }
};

TEST_F(BannerRotationProgramTests, TheArticlesBannerTurnsItsTextsOnTheClock) {
    launch();
    // The demo's mediation serves AdAgio, AdMarvel, then 4Wnet for the article.
    run("tap KPL Season Pass: every match live");
    run("tap Close");
    run("row 0 0");
    std::string screen = banner(run("tap Close"));
    ASSERT_TRUE(ns::contains(screen, "4Wnet banner")) << screen;

    // Title and link first; the description waits below, out of sight.
    screen = banner(run("wait 8"));
    EXPECT_TRUE(ns::contains(screen, "label \"Scarpe da calcio -30%\"")) << screen;
    EXPECT_TRUE(ns::contains(screen, "label \"www.calcioshop.example\"")) << screen;
    EXPECT_FALSE(ns::contains(screen, "Tacchetti nuovi per la domenica")) << screen;

    // 15 s after the banner came in, the description takes their place.
    screen = banner(run("wait 8"));
    EXPECT_TRUE(ns::contains(screen, "label \"Tacchetti nuovi per la domenica\"")) << screen;
    EXPECT_FALSE(ns::contains(screen, "Scarpe da calcio -30%")) << screen;
    EXPECT_FALSE(ns::contains(screen, "www.calcioshop.example")) << screen;
}

}  // namespace
