// The program end to end, in-process: the application launched from its main interface file on the
// demo feeds of the loopback server, driven by the script commands, checked on the printed screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <set>
#include <sstream>

#include "Classes/Models/MagazineIssue/KPLMagazineIssueDownload.h"
#include "Classes/controllers/news/KPLNewsViewController.h"
#include "Classes/controllers/shell/KPLAppDelegate.h"
#include "Classes/controllers/shell/KPLMainInterface.h"
#include "Classes/controllers/shell/KPLTabBarController.h"
#include "Classes/services/KPLNotificationBox.h"
#include "Classes/services/KPLParameters.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyListSerialization.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/host/ApplicationMain.h"
#include "platform/host/CommandTable.h"
#include "platform/host/DemoServer.h"
#include "platform/host/ScriptRunner.h"
#include "platform/host/Session.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "testing/TestEnvironment.h"
#include "tests/platform/host/ProgramTestFixture.h"

namespace program_tests {
namespace {

class ProgramTests : public ProgramTestFixture {
protected:
    static std::shared_ptr<KPLTabBarController> tabs() {
        auto* window = ui::Application::sharedApplication()->keyWindow();
        return window ? std::dynamic_pointer_cast<KPLTabBarController>(window->rootViewController()) : nullptr;
    }
    // The news list shown by the selected tab.
    static KPLNewsViewController* list() {
        auto tabBar = tabs();
        if (!tabBar) return nullptr;
        auto* navigation = dynamic_cast<ui::NavigationController*>(tabBar->selectedViewController());
        return navigation ? dynamic_cast<KPLNewsViewController*>(navigation->viewControllers().front().get()) : nullptr;
    }
    // Whether the issue's PDF is in the magazine's Caches folder.
    static bool cachedIssue(const std::string& code) {
        auto files = ns::FileManager::defaultManager();
        return files->fileExistsAtPath(files->cachesDirectory() + "/KPLMagazine/" + code + ".pdf");
    }
};

TEST_F(ProgramTests, ThePhoneOnTheDemoFeeds) {
    launch();
    std::string screen = session_->screen();
    // The tabs in their order, the grouped news list selected, the news of two days.
    // Past four tabs the rest are in the More list.
    EXPECT_TRUE(ns::contains(screen, "tab bar: [\"News\"] | \"Channels\" | \"Results\" | \"Photogalleries\" | \"More\"\n")) << screen;
    EXPECT_TRUE(ns::contains(screen, "navigation bar: [League]")) << screen;
    EXPECT_TRUE(ns::contains(screen, "header \"Sunday, October 20, 2013\"")) << screen;
    EXPECT_TRUE(ns::contains(screen, "header \"Saturday, October 19, 2013\"")) << screen;
    ASSERT_TRUE(list());
    ASSERT_EQ(list()->countAllNews(), 20);

    // The "more" row brings the second page; its first news repeats the last of the first page
    // and is shown once.
    run("more");
    screen = run("scroll bottom");
    EXPECT_TRUE(ns::contains(screen, "header \"Friday, October 18, 2013\"")) << screen;
    EXPECT_EQ(served("/xml/articles/", "start"), (std::vector<std::string>{"0", "20"}));
    ASSERT_TRUE(list()->ungroupedNews());
    std::set<std::string> codes;
    for (const auto& news : *list()->ungroupedNews()) codes.insert(news->code().value_or("-1"));
    EXPECT_EQ(list()->ungroupedNews()->size(), 39u);
    EXPECT_EQ(codes.size(), 39u);
    EXPECT_EQ(list()->countAllNews(), 39);

    // A search opens over the list and asks for the text.
    screen = run("search Ferri");
    EXPECT_TRUE(ns::contains(screen, "modal")) << screen;
    EXPECT_EQ(served("/xml/articles/", "q").back(), "Ferri");
    screen = run("tap Done");
    EXPECT_FALSE(ns::contains(screen, "modal")) << screen;

    // Another section, through the picker.
    run("tap League");
    run("tap Europe");
    screen = run("tap Done");
    EXPECT_TRUE(ns::contains(screen, "navigation bar: [Europe]")) << screen;
    EXPECT_EQ(served("/xml/articles/", "s").back(), "kpl-demo.example-5");
    EXPECT_TRUE(ns::contains(screen, "Audax Murge learn their opponents for the next round")) << screen;

    // Ten minutes in the background: the list shown reloads when the application comes back.
    run("tab Fans' Mail");
    const auto loadsBefore = served("/xml/articles/", "s").size();
    run("background 600");
    screen = run("foreground");
    EXPECT_GT(served("/xml/articles/", "s").size(), loadsBefore);
    EXPECT_TRUE(ns::contains(screen, "| \"Photogalleries\" (3) | [\"More\"")) << screen;

    // A restart opens the tab used last; the notification box now fetches since the first launch.
    launch();
    screen = session_->screen();
    EXPECT_TRUE(ns::contains(screen, "\"Results\" (5 Live) | \"Photogalleries\" (3) | [\"More\"")) << screen;
    // Three rows show above the advertising banner.
    EXPECT_EQ(occurrences(screen, "Fans' mail:"), 3) << screen;
    EXPECT_EQ(served("/xml/update/", "t"), (std::vector<std::string>{"3"}));
    auto delegate = std::dynamic_pointer_cast<KPLAppDelegate>(ui::Application::sharedApplication()->delegate());
    ASSERT_TRUE(delegate);
    EXPECT_EQ(delegate->notificationBox()->unreadNotificationsOfKind(KPLNotificationKindMagazine)->size(), 2u);
    EXPECT_EQ(delegate->notificationBox()->unreadNotificationsOfKind(KPLNotificationKindLiveMatch)->size(), 5u);
}

// An article reads as text: headline, "author - date", body paragraphs, its pictures by name, the
// source, and its links by number; the up/down control walks to the next article.
TEST_F(ProgramTests, AnArticleReadsAsText) {
    launch();
    std::string screen = run("row 0 0");
    // Paragraphs wrap at the screen's width.
    EXPECT_TRUE(ns::contains(screen, "  # Borgo Calcio fans sell out the away end for\n  the derby\n")) << screen;
    EXPECT_TRUE(ns::contains(screen, "  KP&L Newsroom - Sunday, October 20,\n  2013 at 11:40 AM\n")) << screen;
    EXPECT_TRUE(ns::contains(screen, "  The latest from the training ground and the\n  decisions awaited this week.\n")) << screen;
    EXPECT_TRUE(ns::contains(screen, "More on this story in the coming hours.")) << screen;
    EXPECT_TRUE(ns::contains(screen, "[image big1.png]\n")) << screen;
    EXPECT_TRUE(ns::contains(screen, "[image p1.png]\n")) << screen;
    EXPECT_TRUE(ns::contains(screen, "  Source: KP&L Demo\n")) << screen;
    EXPECT_TRUE(ns::contains(screen, "  [3] <x-bottombox://link~0>\n")) << screen;
    EXPECT_TRUE(ns::contains(screen, "page up/down: [Up (disabled)] [Down]")) << screen;
    EXPECT_FALSE(ns::contains(screen, "[view]")) << screen;
    // The interstitial of the foreground period lies over the article until closed.
    EXPECT_TRUE(ns::contains(screen, "AdAgio interstitial")) << screen;
    run("tap Close");

    // Its second link (the page's refresh) asks for the article again.
    EXPECT_EQ(served("/xml/articles/", "id"), (std::vector<std::string>{"kpl-10001"}));
    run("link 2");
    EXPECT_EQ(served("/xml/articles/", "id"), (std::vector<std::string>{"kpl-10001", "kpl-10001"}));
    // Only links the page has can be followed; the error lists them.
    auto command = host::Command::parse("link http://elsewhere.example/");
    ASSERT_TRUE(command && *command);
    auto refused = session_->run(**command);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(ns::contains(refused.error().localizedDescription(), "1 <x-command://share>")) << refused.error().localizedDescription();
    EXPECT_FALSE(session_->run(*host::Command::parse("link 99").value()));

    // Down: the next article of the list.
    screen = run("tap Down");
    EXPECT_EQ(served("/xml/articles/", "id").back(), "kpl-10002");
    EXPECT_TRUE(ns::contains(screen, "  # Nicola Bruni ruled out for three weeks\n")) << screen;
    EXPECT_TRUE(ns::contains(screen, "page up/down: [Up] [Down]")) << screen;
}

// A list is scrolled to its end, where the "more" row shows its caption; the pages after the
// second load too, from whatever start the list asks after dropping duplicates.
TEST_F(ProgramTests, AListScrollsAndLoadsPageAfterPage) {
    launch();
    std::string screen = session_->screen();
    EXPECT_TRUE(ns::contains(screen, "row 0 0 \"11:40 AM\" [image t1.png] \"Borgo Calcio")) << screen;
    EXPECT_FALSE(ns::contains(screen, "More News...")) << screen;
    screen = run("scroll down");
    EXPECT_FALSE(ns::contains(screen, "row 0 0 ")) << screen;
    screen = run("scroll bottom");
    EXPECT_TRUE(ns::contains(screen, "\"More News...\"")) << screen;
    run("tap More News...");
    run("scroll bottom");
    run("more");
    screen = run("more");
    EXPECT_EQ(served("/xml/articles/", "start"), (std::vector<std::string>{"0", "20", "39", "58"}));
    ASSERT_TRUE(list());
    EXPECT_EQ(list()->countAllNews(), 59);
    EXPECT_FALSE(ns::contains(screen, "Expected status code")) << screen;
    screen = run("scroll top");
    EXPECT_TRUE(ns::contains(screen, "row 0 0 ")) << screen;

    // A search finds the news naming what was searched; anything else finds nothing.
    screen = run("search Ferri");
    EXPECT_TRUE(ns::contains(screen, "Ferri")) << screen;
    EXPECT_TRUE(ns::contains(screen, "search bar \"Ferri\"")) << screen;
    screen = run("search Nobody at all");
    EXPECT_TRUE(ns::contains(screen, "No Results")) << screen;
}

// The program's own options: help lists every command, the version comes from the main bundle,
// a bad option is exit status 2.
TEST_F(ProgramTests, HelpVersionAndBadOptions) {
    auto runMain = [](std::vector<std::string> arguments, std::string& out) {
        std::vector<char*> argv;
        arguments.insert(arguments.begin(), "kpl");
        for (auto& a : arguments) argv.push_back(a.data());
        std::ostringstream captured;
        auto* old = std::cout.rdbuf(captured.rdbuf());
        int status = host::ApplicationMain(static_cast<int>(argv.size()), argv.data(), std::nullopt, std::nullopt);
        std::cout.rdbuf(old);
        out = captured.str();
        return status;
    };
    std::string out;
    EXPECT_EQ(runMain({"--help"}, out), 0);
    for (const auto& spec : host::commandTable()) EXPECT_TRUE(ns::contains(out, "  " + spec.name)) << spec.name;
    for (const std::string mention : {"KPL_HOME", "KPL_MAIN_BUNDLE", "Exit status", "--device"}) {
        EXPECT_TRUE(ns::contains(out, mention)) << mention;
    }
    EXPECT_EQ(runMain({"--version"}, out), 0);
    EXPECT_EQ(out, "kpl 2.9.0\n");
    EXPECT_EQ(runMain({"--frobnicate"}, out), 2);

    launch();
    run("help");
    auto messages = session_->takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.front(), host::commandHelp());
}

// Tabs and taps match alike: part of a title is enough, and what is not there is listed.
TEST_F(ProgramTests, TabsAndTapsMatchAlikeAndListWhatIsThere) {
    launch();
    std::string screen = run("tab fans");
    EXPECT_TRUE(ns::contains(screen, "Fans' mail:")) << screen;
    auto missing = session_->run(*host::Command::parse("tab Weather").value());
    ASSERT_FALSE(missing);
    EXPECT_TRUE(ns::contains(missing.error().localizedDescription(), "tabs: \"News\", \"Channels\", \"Results\", \"Photogalleries\", \"More\", \"Radio\", \"Fans' Mail\", \"Club\", \"Videos\", \"Magazine\""))
        << missing.error().localizedDescription();
}

// Every advertised screen shows a banner the mediation serves through the application's custom
// events: each banner comes from the next network the demo's mediation server names.
TEST_F(ProgramTests, BannersAndAnInterstitialOnTheDemoFeeds) {
    launch();
    std::string screen = session_->screen();
    EXPECT_TRUE(ns::contains(screen, "ad banner\n")) << screen;
    EXPECT_TRUE(ns::contains(screen, "AdAgio banner\n")) << screen;
    EXPECT_TRUE(ns::contains(screen, "button \"KPL Season Pass: every match live\"")) << screen;
    EXPECT_EQ(served("/mediation/v1/config", "unit"), std::vector<std::string>{"demo-banner-mediation-0001"});
    EXPECT_EQ(served("/adagio/v1/ad", "position"), std::vector<std::string>{"1001"});
    EXPECT_EQ(served("/adagio/v1/ad", "client"), std::vector<std::string>{"95"});

    // The AdAgio ad grows over the list when tapped and shrinks back on "Close"; then the next
    // network serves the strip.
    screen = run("tap KPL Season Pass: every match live");
    EXPECT_TRUE(ns::contains(screen, "AdAgio banner (expanded)")) << screen;
    EXPECT_TRUE(ns::contains(screen, "KPL Season Pass: 38 rounds, every goal, from 4.99 a month")) << screen;
    ASSERT_TRUE(list());
    EXPECT_TRUE(list()->bannerController()->isAdViewExpanded());
    screen = run("tap Close");
    EXPECT_FALSE(list()->bannerController()->isAdViewExpanded());
    EXPECT_FALSE(ns::contains(screen, "AdAgio")) << screen;
    EXPECT_TRUE(ns::contains(screen, "AdMarvel banner\n")) << screen;
    EXPECT_TRUE(ns::contains(screen, "button \"Official kit 2013/14: free delivery\"")) << screen;
    EXPECT_EQ(served("/admarvel/v1/ad", "partner"), std::vector<std::string>{"kplpartner"});
    EXPECT_EQ(served("/admarvel/v1/ad", "site"), std::vector<std::string>{"2001"});

    // An article: its own banner, and the interstitial of the foreground period over everything.
    screen = run("row 0 0");
    EXPECT_TRUE(ns::contains(screen, "AdAgio interstitial")) << screen;
    EXPECT_TRUE(ns::contains(screen, "button \"Derby night: tickets on sale now\"")) << screen;
    auto units = served("/mediation/v1/config", "unit");
    EXPECT_EQ(std::count(units.begin(), units.end(), "demo-interstitial-mediation-0001"), 1) << screen;
    screen = run("tap Close");
    EXPECT_FALSE(ns::contains(screen, "AdAgio interstitial")) << screen;
    // The article's banner: the third network in turn, 4Wnet, with the build's own account.
    EXPECT_TRUE(ns::contains(screen, "ad banner\n  4Wnet banner")) << screen;
    EXPECT_TRUE(ns::contains(screen, "Scarpe da calcio -30%")) << screen;
    EXPECT_EQ(served("/feed.html.ashx", "a"), std::vector<std::string>{"5038"});
    EXPECT_EQ(served("/feed.html.ashx", "s"), std::vector<std::string>{"kpldemo"});
    // Back on the list, its banner is still there.
    screen = run("back");
    EXPECT_TRUE(ns::contains(screen, "ad banner\n  AdMarvel banner\n")) << screen;
}

TEST_F(ProgramTests, WithoutAdvertisingNoBannerAndNoRequest) {
    auto parameters = ns::PropertyListSerialization::propertyListWithContentsOfFile(
        *ns::Bundle::mainBundle()->pathForResource("Parameters", "plist"));
    ASSERT_TRUE(parameters && parameters->isDictionary());
    auto values = *parameters->dictionary();
    values["KPLAdvertisingSupported"] = ns::Value(false);
    KPLParameters::setSharedInstance(std::make_shared<KPLParameters>(values));
    launch();
    std::string screen = run("row 0 0");
    EXPECT_FALSE(ns::contains(screen, "ad banner")) << screen;
    EXPECT_FALSE(ns::contains(screen, "AdAgio")) << screen;
    for (const auto& s : server_->served()) {
        EXPECT_FALSE(ns::hasPrefix(s.request.path, "/mediation/")) << s.request.path;
        EXPECT_FALSE(ns::hasPrefix(s.request.path, "/adagio/")) << s.request.path;
    }
}

TEST_F(ProgramTests, ThePhonesTeamChannelsAndCustomContentTabs) {
    launch();
    // No club yet: the picker, and no request of a club's news.
    std::string screen = run("tab Channels");
    EXPECT_TRUE(ns::contains(screen, "Pick a Channel")) << screen;
    EXPECT_TRUE(clubsServed().empty());
    screen = run("tap Cagliari");
    EXPECT_TRUE(ns::contains(screen, "\"Cagliari\" (checked)")) << screen;
    screen = run("tap Done");
    EXPECT_FALSE(ns::contains(screen, "Pick a Channel")) << screen;
    EXPECT_EQ(clubsServed(), (std::vector<std::string>{"cagliari"}));
    EXPECT_TRUE(ns::contains(screen, "Cagliari, the coach")) << screen;
    EXPECT_TRUE(ns::contains(screen, "[\"Cagliari\"]")) << screen;

    // The club's custom web page, with its own toolbar.
    screen = run("tab Club");
    EXPECT_TRUE(ns::contains(screen, "<http://www.kpl-demo.example/club/>")) << screen;
    EXPECT_TRUE(ns::contains(screen, "[Home]")) << screen;

    // The club stays chosen after a restart: its tab is named after it, and no picker.
    launch();
    screen = run("tab Cagliari");
    EXPECT_FALSE(ns::contains(screen, "Pick a Channel")) << screen;
    EXPECT_EQ(clubsServed(), (std::vector<std::string>{"cagliari"}));
}

TEST_F(ProgramTests, TheTabletOnTheDemoFeeds) {
    tablet_ = true;
    launch();
    // Landscape: the contents beside the reader's splash page.
    std::string screen = run("rotate landscape");
    EXPECT_TRUE(ns::contains(screen, "master pane:")) << screen;
    EXPECT_TRUE(ns::contains(screen, "\"Transfer Market\"")) << screen;
    EXPECT_TRUE(ns::contains(screen, "web page \"Welcome\"")) << screen;

    // A section in the master, an article of it in the reader.
    screen = run("tap League");
    EXPECT_EQ(served("/xml/articles/", "s"), (std::vector<std::string>{"kpl-demo.example-1"}));
    screen = run("row 0 0");
    EXPECT_TRUE(ns::contains(screen, "web page \"Borgo Calcio fans sell out the away end for the derby\"")) << screen;

    // Portrait: the master behind its button, the previous/next control; next and previous.
    screen = run("rotate portrait");
    EXPECT_TRUE(ns::contains(screen, "split view: master hidden")) << screen;
    EXPECT_TRUE(ns::contains(screen, "[League]")) << screen;
    const auto articles = served("/xml/articles/", "id").size();
    screen = run("tap Down");
    EXPECT_EQ(served("/xml/articles/", "id").size(), articles + 1);
    // The interstitial of the foreground period lies over the reader until closed.
    EXPECT_TRUE(ns::contains(screen, "AdAgio interstitial")) << screen;
    run("tap Close");
    screen = run("tap Up");
    EXPECT_TRUE(ns::contains(screen, "web page \"Borgo Calcio fans sell out the away end for the derby\"")) << screen;

    // The master in its popover; a custom content page in the detail pane.
    screen = run("tap League");
    EXPECT_TRUE(ns::contains(screen, "popover from [League]")) << screen;
    run("back");
    screen = run("tap Club");
    EXPECT_TRUE(ns::contains(screen, "<http://www.kpl-demo.example/club/>")) << screen;
    EXPECT_TRUE(ns::contains(screen, "[Club]")) << screen;

    // The reader again, then a restart restores its article.
    run("rotate landscape");
    run("tap League");
    run("row 0 1");
    launch();
    screen = run("rotate landscape");
    EXPECT_TRUE(ns::contains(screen, "master pane:")) << screen;
    EXPECT_FALSE(ns::contains(screen, "web page \"Welcome\"")) << screen;
}

TEST_F(ProgramTests, ThePhonesFullScreenPagesTurnWhileItsTabsStayUpright) {
    launch();
    // The tabs keep portrait, and say so.
    std::string screen = run("rotate landscape");
    EXPECT_TRUE(ns::hasPrefix(screen, "screen phone portrait 320x480\n")) << screen;
    EXPECT_EQ(session_->takeWarnings(), std::vector<std::string>{"the screen in front stays in portrait: it does not turn to landscape"});
    run("rotate portrait");
    struct Case {
        const char* name;
        std::vector<std::string> open;
        std::vector<std::string> close;
        const char* shows;
    };
    const Case cases[] = {
        {"album viewer", {"tab Photogalleries", "row 0 0"}, {"tap Done"}, "grid of 12 cells\n"},
        {"carousel", {"tab Photogalleries", "row 0 0", "cell 0"}, {"back", "tap Done"}, "grid of 12 cells, paging"},
        {"video page", {"tab Videos", "row 0 0"}, {"tap Done"}, "web page \"Highlights: Vigor Lucca 2-1 Real Aquila\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& line : c.open) run(line);
        screen = run("rotate landscape");
        EXPECT_TRUE(ns::hasPrefix(screen, "screen phone landscape-left 480x320\n")) << screen;
        EXPECT_TRUE(ns::contains(screen, c.shows)) << screen;
        EXPECT_TRUE(session_->takeWarnings().empty());
        // Closed while the phone is held sideways: the tabs come back upright.
        for (const auto& line : c.close) screen = run(line);
        EXPECT_FALSE(ns::contains(screen, "modal")) << screen;
        EXPECT_TRUE(ns::hasPrefix(screen, "screen phone portrait 320x480\n")) << screen;
        run("rotate portrait");
    }
}

TEST_F(ProgramTests, TheTabletRelaunchReopensTheContentsRowChosenLast) {
    tablet_ = true;
    struct Case {
        const char* row;
        const char* masterShows;  // after the relaunch
    };
    for (const Case& c : {Case{"row 2 0", "row 2 0 \"Club\" [selected]"},  // a web content: its row again
                          Case{"row 1 2", "title \"Transfer Market\""}}) {  // a section: its list again
        SCOPED_TRACE(c.row);
        launch();
        run("rotate landscape");
        run(c.row);
        launch();
        const std::string screen = run("rotate landscape");
        const auto begin = screen.find("master pane:");
        ASSERT_NE(begin, std::string::npos) << screen;
        const std::string master = screen.substr(begin, screen.find("detail pane:") - begin);
        EXPECT_TRUE(ns::contains(master, c.masterShows)) << master;
        // Only the screen shown has its banner in the pane, none of the list under it.
        EXPECT_EQ(occurrences(master, "ad banner"), 1) << master;
    }
}

TEST_F(ProgramTests, TheSettingsSurviveAFolderInTheirFilesPlaceOverTwoLaunches) {
    launch();
    run("tab Results");
    const std::string path = ns::UserDefaults::standardUserDefaults()->path();
    // The program ends; then a folder takes the settings file's place.
    session_->terminate();
    session_.reset();
    ns::resetSharedInstances();
    auto files = ns::FileManager::defaultManager();
    ASSERT_TRUE(files->removeItemAtPath(path).ok());
    ASSERT_TRUE(files->createDirectoryAtPath(path + "/inside", true).ok());
    ASSERT_TRUE(files->writeAtomically(path + "/inside/note.txt", ns::Data{'k', 'e', 'p', 't'}).ok());
    startServer();
    for (int relaunch = 1; relaunch <= 2; ++relaunch) {
        SCOPED_TRACE(relaunch);
        launch();
        EXPECT_TRUE(ns::contains(session_->screen(), "| [\"Results\"")) << session_->screen();
    }
    // What the folder held is kept beside the file.
    EXPECT_TRUE(files->fileExistsAtPath(path + ".folder/inside/note.txt"));
}

TEST_F(ProgramTests, TheMagazineTabDownloadsOpensAndDeletesAnIssue) {
    launch();
    std::string screen = run("tab Magazine");
    EXPECT_TRUE(ns::contains(screen, "KPL Magazine, November 2013")) << screen;
    // Each issue shows the size its feed announces.
    EXPECT_TRUE(ns::contains(screen, "\"KPL Magazine, November 2013\" \"Fri, 1 November 2013\" \"12.07 MB\"")) << screen;
    EXPECT_TRUE(ns::contains(screen, "\"KPL Magazine, October 2013\" \"Tue, 1 October 2013\" \"19.44 MB\"")) << screen;
    EXPECT_FALSE(ns::contains(screen, "\"0 MB\"")) << screen;

    // The row's progress shows while the issue downloads, then its badge.
    screen = run("row 0 0");
    EXPECT_TRUE(ns::contains(screen, "Are you sure to download this issue?")) << screen;
    // The screen as it reads while the issue arrives.
    std::string whileDownloading;
    auto progress = ns::NotificationCenter::defaultCenter()->addObserver(
        KPLMagazineIssueDownloadProgressNotification, nullptr, [&](const ns::Notification&) {
            if (whileDownloading.empty()) whileDownloading = session_->screen();
        });
    screen = run("tap Yes");
    EXPECT_TRUE(ns::contains(whileDownloading, "\"KPL Magazine, November 2013\" [progress ")) << whileDownloading;
    EXPECT_TRUE(ns::contains(screen, "DOWNLOADED")) << screen;
    EXPECT_TRUE(cachedIssue("mag-2013-11"));

    // The reader shows the document, in landscape though the phone is held upright, and keeps
    // landscape when the phone turns; the list comes back upright.
    screen = run("row 0 0");
    EXPECT_TRUE(ns::contains(screen, "PDF document, 3 pages")) << screen;
    EXPECT_TRUE(ns::hasPrefix(screen, "screen phone landscape-left 480x320\n")) << screen;
    screen = run("rotate portrait");
    EXPECT_TRUE(ns::hasPrefix(screen, "screen phone landscape-left 480x320\n")) << screen;
    EXPECT_EQ(session_->takeWarnings(), std::vector<std::string>{"the screen in front stays in landscape-left: it does not turn to portrait"});
    screen = run("tap Done");
    EXPECT_FALSE(ns::contains(screen, "PDF document")) << screen;
    EXPECT_TRUE(ns::hasPrefix(screen, "screen phone portrait 320x480\n")) << screen;

    // Deleted from the row's action sheet.
    screen = run("accessory 0 0");
    EXPECT_TRUE(ns::contains(screen, "Delete")) << screen;
    run("tap Delete");
    screen = run("tap Yes");
    EXPECT_FALSE(cachedIssue("mag-2013-11"));

    // The issue whose server breaks off, and the one answering an error page, are refused, and
    // the alert says why.
    for (int row : {1, 2}) {
        run("row 0 " + std::to_string(row));
        screen = run("tap Yes");
        EXPECT_TRUE(ns::contains(screen, "alert \"MAGAZINE DOWNLOAD\" \"")) << screen;
        if (row == 2) {
            EXPECT_TRUE(ns::contains(screen, "\"The server did not send the issue: what it sent is not a PDF file. Please try again later.\"")) << screen;
        }
        run("tap OK");
    }
    EXPECT_FALSE(cachedIssue("mag-2013-10"));
    EXPECT_FALSE(cachedIssue("mag-2013-09"));
}

// A tab of the More list opens above the list with a back button to it, as inside the list's own
// navigation; the More tab tapped again, like any tab tapped again, goes back to its first screen.
TEST_F(ProgramTests, TheMoreListsTabsGoBackToIt) {
    launch();
    const std::string list = "navigation bar: title \"More\"\ntable\n  row 0 0 \"Radio\" >\n  row 0 1 \"Fans' Mail\" >\n";
    for (const std::string tab : {"Radio", "Fans' Mail", "Club", "Videos", "Magazine"}) {
        std::string screen = run("tab " + tab);
        EXPECT_TRUE(ns::contains(screen, "navigation bar: < \"More\"")) << tab << ": " << screen;
        screen = run("back");
        EXPECT_TRUE(ns::contains(screen, list)) << tab << ": " << screen;
    }
    // Left for another tab, the More tab comes back on the magazine; tapped again, on its list.
    run("tab Magazine");
    run("tab News");
    std::string screen = run("tab More");
    EXPECT_TRUE(ns::contains(screen, "KPL Magazine, November 2013")) << screen;
    EXPECT_TRUE(ns::contains(run("tab More"), list));
    // The news tab tapped again goes back from the article to the list.
    run("tab News");
    run("row 0 0");
    run("tap Close");  // the interstitial
    screen = run("tab News");
    EXPECT_TRUE(ns::contains(screen, "navigation bar: [League]")) << screen;
    // The tab used last, in the More list, opens there after a restart.
    run("tab Fans' Mail");
    launch();
    screen = session_->screen();
    EXPECT_TRUE(ns::contains(screen, "navigation bar: < \"More\"")) << screen;
    EXPECT_TRUE(ns::contains(screen, "Fans' mail:")) << screen;
}

// A script's output splits by command: each line is echoed above what it prints, a screen or what
// help and pasteboard say; quiet, only print's screen and what is said.
TEST_F(ProgramTests, EveryCommandOfAScriptIsEchoedAboveWhatItPrints) {
    launch();
    auto play = [this](const std::string& script, bool quiet) {
        std::istringstream in(script);
        std::ostringstream out, err;
        EXPECT_TRUE(host::runScript(*session_, in, out, err, {quiet, false})) << err.str();
        return out.str();
    };
    std::string out = play("help\n# a comment\npasteboard\nprint\nhelp tab\n", false);
    EXPECT_TRUE(ns::hasPrefix(out, "> help\n" + host::commandHelp() + "> pasteboard\nthe pasteboard is empty\n> print\nscreen phone portrait"))
        << out;
    EXPECT_TRUE(ns::contains(out, "> help tab\n  tab TITLE")) << out;
    out = play("row 0 1\npasteboard\n", true);
    EXPECT_EQ(out, "> pasteboard\nthe pasteboard is empty\n");
}

TEST_F(ProgramTests, TheRadioTabPlaysTheStreamOfItsPlaylist) {
    launch();
    std::string screen = run("tab Radio");
    EXPECT_EQ(hits("/tunein.php/radiosportiva/playlist.pls"), 1);
    // The page plays the address of the station's playlist (CRLF line ends and all).
    EXPECT_TRUE(ns::contains(screen, "web page \"Radio\"")) << screen;
    EXPECT_TRUE(ns::contains(screen, "[audio http://stream.kpl-radio.example:7052/live]\n")) << screen;
}

TEST_F(ProgramTests, TheVideoListOverHttpsOpensAVideosPage) {
    launch();
    std::string screen = run("tab Videos");
    EXPECT_TRUE(ns::contains(screen, "Highlights: Vigor Lucca 2-1 Real Aquila")) << screen;
    EXPECT_EQ(hits("/feeds/api/videos"), 1);
    screen = run("row 0 1");
    EXPECT_TRUE(ns::contains(screen, "Press conference before the derby")) << screen;
    EXPECT_EQ(hits("/videos-demo/watch/v6999"), 1);
    screen = run("tap Done");
    EXPECT_TRUE(ns::contains(screen, "Highlights: Vigor Lucca 2-1 Real Aquila")) << screen;
}

}  // namespace
}  // namespace program_tests
