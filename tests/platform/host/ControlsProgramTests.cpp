// Every control a person can touch, and the screens that hold the front, end to end: the program
// launched on the demo feeds of the loopback server, driven by script commands, checked on the
// printed screen and on the commands' errors.
#include <gtest/gtest.h>

#include "platform/foundation/StringUtilities.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/platform/host/ProgramTestFixture.h"

namespace controls_program_tests {
namespace {

class ControlsProgramTests : public ProgramTestFixture {
protected:
    // Runs a line that must fail; its error's text.
    std::string refused(const std::string& line) {
        auto command = host::Command::parse(line);
        EXPECT_TRUE(command && *command) << line;
        auto result = session_->run(**command);
        EXPECT_FALSE(result) << line << " should have failed:\n" << session_->screen();
        return result ? "" : result.error().localizedDescription();
    }
};

// The first article of the list, past the interstitial that comes with it; its banner is then the
// 4Wnet one (the list's banner took its turn at the networks before).
TEST_F(ControlsProgramTests, TheLandingPageAndTheInterstitialHoldTheFrontUntilClosed) {
    launch();
    run("tap KPL Season Pass: every match live");
    run("tap Close");
    std::string screen = run("row 0 0");
    ASSERT_TRUE(ns::contains(screen, "AdAgio interstitial")) << screen;
    // Nothing behind the interstitial answers, and the error says what closes it.
    for (const std::string line : {"row 0 0", "tab Results", "tap Down", "link 2", "back"}) {
        std::string error = refused(line);
        EXPECT_TRUE(ns::contains(error, "\"AdAgio interstitial\" is in front; close it first: tap ")) << line << ": " << error;
        EXPECT_TRUE(ns::contains(error, "\"Close\"")) << line << ": " << error;
    }
    screen = run("tap Close");
    EXPECT_FALSE(ns::contains(screen, "AdAgio interstitial")) << screen;

    // The banner opens its landing page over the whole window, closed only by its own button.
    ASSERT_TRUE(ns::contains(screen, "4Wnet banner")) << screen;
    EXPECT_FALSE(ns::contains(screen, "    button\n")) << "the banner's tap area prints nothing: " << screen;
    screen = run("tap Scarpe da calcio -30%");
    EXPECT_TRUE(ns::contains(screen, "web page \"Scarpe da calcio\"")) << screen;
    EXPECT_TRUE(ns::contains(screen, "toolbar: [button \"Close\"]")) << screen;
    for (const std::string line : {"tab News", "row 0 0", "back", "tap Scarpe da calcio -30%", "tap Down"}) {
        std::string error = refused(line);
        EXPECT_TRUE(ns::contains(error, "the ad's landing page is in front; close it first: tap \"Close\"")) << line << ": " << error;
    }
    screen = session_->screen();
    EXPECT_EQ(occurrences(screen, "web page \"Scarpe da calcio\""), 1) << "one landing page only: " << screen;
    screen = run("tap Close");
    EXPECT_FALSE(ns::contains(screen, "Scarpe da calcio\" <")) << screen;
    screen = run("back");
    EXPECT_TRUE(ns::contains(screen, "row 0 0 \"")) << screen;
    EXPECT_TRUE(ns::contains(screen, "tab bar: [\"News\"]")) << screen;
}

// The article's share sheet holds the front; its cancel button or `dismiss` closes it.
TEST_F(ControlsProgramTests, AnActionSheetHoldsTheFrontUntilAnsweredOrDismissed) {
    launch();
    run("row 0 0");
    run("tap Close");  // the interstitial
    std::string screen = run("link 1");
    ASSERT_TRUE(ns::contains(screen, "action sheet")) << screen;
    std::string error = refused("row 0 0");
    EXPECT_TRUE(ns::contains(error, "action sheet")) << error;
    EXPECT_TRUE(ns::contains(error, "is in front; close it first: tap ")) << error;
    EXPECT_TRUE(ns::contains(error, ", or dismiss")) << error;
    EXPECT_TRUE(ns::contains(refused("tap Down"), "action sheet"));
    screen = run("dismiss");
    EXPECT_FALSE(ns::contains(screen, "action sheet")) << screen;
    EXPECT_TRUE(ns::contains(refused("dismiss"), "no action sheet on the screen"));
    run("back");
    EXPECT_TRUE(ns::contains(run("row 0 1"), "web page \"Nicola Bruni ruled out for three weeks\""));
}

// Buttons and segments that show only a picture go by its name.
TEST_F(ControlsProgramTests, PictureOnlyControlsAreTappedByTheirPicturesName) {
    launch();
    run("tab Results");
    run("tap Live");
    run("row 0 0");
    std::string screen = run("tap LINEUPS");
    ASSERT_TRUE(ns::contains(screen, "header \"Vigor Lucca\"")) << screen;
    screen = run("tap forwardToolbarArrow");
    EXPECT_TRUE(ns::contains(screen, "header \"Real Aquila\"")) << screen;
    EXPECT_FALSE(ns::contains(screen, "header \"Vigor Lucca\"")) << screen;

    // The channels' crest (the club's icon, a placeholder for a club without one) opens the clubs'
    // picker again, and another club is picked.
    screen = run("tab Channels");
    run("tap Cagliari");
    screen = run("tap Done");
    ASSERT_TRUE(ns::contains(screen, "[segments: [image teamBigIcon_placeholder.png]]")) << screen;
    screen = run("tap teamBigIcon_placeholder");
    EXPECT_TRUE(ns::contains(screen, "picker:")) << screen;
    run("tap Lazio");
    screen = run("tap Done");
    EXPECT_EQ(clubsServed(), (std::vector<std::string>{"cagliari", "lazio"}));
    EXPECT_TRUE(ns::contains(screen, "tab bar: \"News\" | [\"Lazio\"]")) << screen;
}

// Tapping what is already selected changes nothing and is no error: a script that opens the
// fixtures plays again on the same home, where the results tab reopens on them.
TEST_F(ControlsProgramTests, AScriptPlaysTwiceOnOneHome) {
    for (int time = 0; time < 2; ++time) {
        launch();
        run("tab Results");
        std::string screen = run("tap Calendar");
        EXPECT_TRUE(ns::contains(screen, "*\"Calendar\"*")) << screen;
    }
    EXPECT_TRUE(ns::contains(run("tab Results"), "*\"Calendar\"*"));  // the tab shown, again
}

TEST_F(ControlsProgramTests, TheSettingsAreThoseTheApplicationOffers) {
    launch();
    std::string error = refused("setting foo bar");
    EXPECT_TRUE(ns::contains(error, "no setting \"foo\"; the settings are KPLSettingsPreferenceLiveMatchAutoRefreshFrequency, "
                                    "KPLSettingsPreferenceLiveMatchSmartRefresh, KPLSettingsPreferenceLiveMatchNotificationsEnabled, "))
        << error;
    error = refused("setting KPLSettingsPreferenceLiveMatchAutoRefreshFrequency 4");
    EXPECT_TRUE(ns::contains(error, "takes 0 (Off), 1 (Every 60 seconds), 2 (Every 45 seconds), 3 (Every 30 seconds)")) << error;
    run("setting KPLSettingsPreferenceLiveMatchAutoRefreshFrequency 1");
    EXPECT_EQ(ns::UserDefaults::standardUserDefaults()->integerForKey("KPLSettingsPreferenceLiveMatchAutoRefreshFrequency"), 1);
}

// A downloaded issue reads page by page.
TEST_F(ControlsProgramTests, ADownloadedIssueReadsPageByPage) {
    launch();
    run("tab Magazine");
    run("row 0 0");
    run("tap Yes");
    std::string screen = run("row 0 0");
    EXPECT_TRUE(ns::contains(screen, "PDF document, 3 pages")) << screen;
    EXPECT_TRUE(ns::contains(screen, "    page 1 of 3\n    KPL Magazine, November 2013\n    The title race\n    page 1 of 3\n")) << screen;
    screen = run("scroll down");
    EXPECT_TRUE(ns::contains(screen, "    page 2 of 3\n    KPL Magazine, November 2013\n    The title race\n    page 2 of 3\n")) << screen;
    run("scroll down");
    screen = run("scroll down");
    EXPECT_TRUE(ns::contains(screen, "    page 3 of 3\n")) << screen;
    screen = run("scroll up");
    EXPECT_TRUE(ns::contains(screen, "    page 2 of 3\n")) << screen;
}

}  // namespace
}  // namespace controls_program_tests
