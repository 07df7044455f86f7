// The 4Wnet banner under an article end to end: its texts turn on the program's clock, and the
// printout shows only the texts a person reads at each moment; a tap on it opens its landing page,
// whose image goes to the photo library.
#include <gtest/gtest.h>

#include "platform/foundation/StringUtilities.h"
#include "platform/services/PhotoLibrary.h"
#include "tests/platform/host/ProgramTestFixture.h"

namespace banner_rotation_program_tests {
namespace {

class BannerRotationProgramTests : public ProgramTestFixture {
protected:
    // Launches and opens the first article, under which the demo's mediation serves 4Wnet (after
    // AdAgio and AdMarvel); the article's screen.
    std::string openArticleWithTheFourWnetBanner() {
        launch();
        run("tap KPL Season Pass: every match live");
        run("tap Close");
        run("row 0 0");
        return run("tap Close");
    }
    // The lines of the printout from the ad banner to the tab bar.
    static std::string banner(const std::string& screen) {
        auto begin = screen.find("ad banner\n");
        if (begin == std::string::npos) return "";
        return screen.substr(begin, screen.find("tab bar:", begin) - begin);
    }
};

TEST_F(BannerRotationProgramTests, TheArticlesBannerTurnsItsTextsOnTheClock) {
    std::string screen = banner(openArticleWithTheFourWnetBanner());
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

TEST_F(BannerRotationProgramTests, TheLandingPageSavesItsImageToThePhotoLibrary) {
    openArticleWithTheFourWnetBanner();
    std::string screen = run("tap Scarpe da calcio -30%");
    EXPECT_TRUE(ns::contains(screen, "web page \"Scarpe da calcio\"")) << screen;
    EXPECT_TRUE(ns::contains(screen, "Salva l'immagine [1]")) << screen;
    run("link 1");
    run("wait 2");
    auto saved = svc::PhotoLibrary::sharedInstance()->savedImagePaths();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_TRUE(ns::hasSuffix(saved[0], "/Media/DCIM/IMG_0001.png")) << saved[0];
}

}  // namespace
}  // namespace banner_rotation_program_tests
