// Every control a person can touch, and the screens that hold the front, end to end: the program
// launched on the demo feeds of the loopback server, driven by script commands, checked on the
// printed screen and on the commands' errors.
#include <gtest/gtest.h>

#include "platform/foundation/StringUtilities.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/platform/host/ProgramTestFixture.h"

namespace controls_program_tests {
namespace {

class ControlsProgramTests : public ProgramTestFixture {};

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

// The landing page's save link shows the overlay with the picture it shows, then the page again.
TEST_F(ControlsProgramTests, TheLandingPagesSaveOverlayPrintsWhatItShows) {
    launch();
    run("tap KPL Season Pass: every match live");
    run("tap Close");
    run("row 0 0");
    run("tap Close");
    run("tap Scarpe da calcio -30%");
    std::string screen = run("link 1");  // "Salva l'immagine"
    EXPECT_TRUE(ns::contains(screen, "[progress overlay] [image progress_success.png]\n")) << screen;
    EXPECT_FALSE(ns::contains(screen, "custom view")) << screen;
    screen = run("wait 2");
    EXPECT_FALSE(ns::contains(screen, "progress overlay")) << screen;
    EXPECT_TRUE(ns::contains(screen, "web page \"Scarpe da calcio\"")) << screen;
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
    EXPECT_TRUE(ns::contains(refused("dismiss"), "no action sheet, menu or popover on the screen"));
    run("back");
    EXPECT_TRUE(ns::contains(run("row 0 1"), "web page \"Nicola Bruni ruled out for three weeks\""));
}

// A command that fails changes nothing: a tab that is nowhere leaves the article shown, and the
// More list is not opened to look for it.
TEST_F(ControlsProgramTests, ACommandThatFailsChangesNothing) {
    launch();
    run("row 0 0");
    const std::string before = run("tap Close");  // the interstitial
    ASSERT_TRUE(ns::contains(before, "web page \"Borgo Calcio fans sell out the away end for the derby\"")) << before;
    std::string error = refused("tab Foo");
    EXPECT_TRUE(ns::contains(error, "no tab \"Foo\"; tabs: \"News\", \"Channels\", \"Results\", \"Photogalleries\", \"More\", \"Radio\"")) << error;
    EXPECT_EQ(session_->screen(), before);
    for (const std::string line : {"tap Foo", "tap Close 2", "row 9 9", "cell 0", "swipe left", "dismiss"}) {
        refused(line);
        EXPECT_EQ(session_->screen(), before) << line;
    }
}

// What holds the front is matched first, "NAME N" included; a text that names nothing there lists
// what it offers (its enabled controls), and the advice names the screen by its title and only
// what closes it and works now.
TEST_F(ControlsProgramTests, TheFrontIsMatchedFirstAndItsAdviceWorks) {
    launch();
    // The channels' picker: Done is disabled until a club is picked.
    run("tab Channels");
    std::string error = refused("tab News");
    EXPECT_EQ(error, "the screen \"Pick a Channel\" is in front; close it first: choose a row (row SECTION ROW), which enables "
                     "\"Done\", then tap it");
    error = refused("tap Foo");
    EXPECT_TRUE(ns::contains(error, "no target \"Foo\" on the screen; the screen \"Pick a Channel\" is in front and offers \"Atalanta\", "))
        << error;
    EXPECT_FALSE(ns::contains(error, "offers \"Done\"")) << "a disabled button is not offered: " << error;
    run("row 0 1");
    EXPECT_EQ(refused("tab News"), "the screen \"Pick a Channel\" is in front; close it first: tap \"Done\"");
    std::string screen = run("tap Done 1");
    EXPECT_FALSE(ns::contains(screen, "Pick a Channel")) << screen;

    // An album: its own Done by number; from the carousel the way back to it.
    run("tab Photogalleries");
    run("row 0 0");
    for (const std::string line : {"tab Photogalleries", "row 0 0"}) {
        EXPECT_EQ(refused(line), "the screen \"Real Aquila celebrate promotion\" is in front; close it first: tap \"Done\"") << line;
    }
    run("cell 1");
    EXPECT_EQ(refused("tab News"), "the screen \"Real Aquila celebrate promotion\" is in front; close it first: back, then tap \"Done\"");
    // With the bars hidden, the advice brings them back when followed.
    run("swipe left");
    error = refused("back");
    EXPECT_EQ(error, "the screen \"Real Aquila celebrate promotion\" is in front; close it first: tap what it shows to bring its "
                     "hidden bars back (cell 2)");
    screen = run("cell 2");
    EXPECT_TRUE(ns::contains(screen, "navigation bar: < \"Real Aquila celebrate promotion\" title \"3 of 12\"")) << screen;
    run("back");
    screen = run("tap Done 1");
    EXPECT_FALSE(ns::contains(screen, "grid of 12 cells")) << screen;

    // A video's page: its Done, not the ad banner's labels; nothing to swipe is no modal's fault.
    run("tab Videos");
    run("row 0 0");
    EXPECT_EQ(refused("tab News"), "the screen \"Highlights: Vigor Lucca 2-1 Real Aquila\" is in front; close it first: tap \"Done\"");
    EXPECT_EQ(refused("swipe left"), "nothing to swipe on the screen");
    run("tap Done");

    // An article's web page: its Done, not its disabled arrows and Stop.
    run("tab News");
    run("row 0 0");
    error = refused("tab Results");
    EXPECT_EQ(error, "\"AdAgio interstitial\" is in front; close it first: tap \"Close\"") << "the ad's text does nothing when tapped";
    run("tap Close");
    run("link 3");
    EXPECT_EQ(refused("tab Results"), "the screen \"The table\" is in front; close it first: tap \"Done\"");
    error = refused("tap Foo");
    EXPECT_TRUE(ns::contains(error, "offers \"Refresh\", \"Done\"; to reach what lies behind it, close it first: tap \"Done\"")) << error;
}

// The copy menu and the AdAgio ad grown over the screen hold the front until closed: a tap beside
// the menu closes it, the ad only by its Close.
TEST_F(ControlsProgramTests, TheCopyMenuAndTheExpandedAdHoldTheFront) {
    launch();
    std::string screen = run("tap KPL Season Pass: every match live");
    ASSERT_TRUE(ns::contains(screen, "AdAgio banner (expanded)")) << screen;
    for (const std::string line : {"row 0 0", "tab Results", "tap League", "dismiss"}) {
        EXPECT_EQ(refused(line), "\"AdAgio banner (expanded)\" is in front; close it first: tap \"Close\"") << line;
    }
    EXPECT_EQ(session_->screen(), screen);
    screen = run("tap Close");
    EXPECT_FALSE(ns::contains(screen, "(expanded)")) << screen;

    run("tab Results");
    run("tap Live");
    run("row 0 0");
    screen = run("hold 0 0");
    ASSERT_TRUE(ns::contains(screen, "menu: [Copy]")) << screen;
    for (const std::string line : {"row 0 1", "back", "hold 0 1", "tab News"}) {
        EXPECT_EQ(refused(line), "the edit menu is in front; close it first: tap \"Copy\", or dismiss") << line;
    }
    screen = run("dismiss");
    EXPECT_FALSE(ns::contains(screen, "menu:")) << screen;
    EXPECT_EQ(refused("dismiss"), "no action sheet, menu or popover on the screen");
    run("hold 0 0");
    run("tap Copy");
    EXPECT_TRUE(ns::contains(run("hold 0 1"), "menu: [Copy]")) << "the list answers again";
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
