// The tablet's coordinator on the split view stand-in: the first detail screen, the master button's
// hand-over in both orientations and between detail screens, selections, and the saved state
// (written at the background, restored at the next launch, a bad file restoring the default).
#include "Classes/controllers/shell/KPLiPadMasterDetailCoordinator.h"

#include <filesystem>
#include <fstream>

#include "Classes/Models/News/KPLNews.h"
#include "Classes/Models/YouTubeVideo/KPLYouTubeVideo.h"
#include "Classes/controllers/base/KPLWebViewController.h"
#include "Classes/controllers/media/KPLYouTubeVideoViewController.h"
#include "Classes/controllers/media/KPLYouTubeVideosViewController.h"
#include "Classes/controllers/news/KPLNewsViewController.h"
#include "TabletTestSupport.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"

namespace kp_li_pad_master_detail_coordinator_tests {
namespace {

using namespace tablet;

// Drives the tablet's coordinator and checks which screen ends up in the split view's detail pane
// and what that screen was handed. News and video selections reach the coordinator as posted
// notifications, while custom contents, section titles and news sources are passed by calling its
// delegate methods directly. Most tests call launch(), act, and then advance() the clock before
// looking at the pane; the bad-state and colour tests need no launch. Two runs are linked by the
// file at savedStatePath(), which is written on entering the background and read when the next
// coordinator is made.
std::shared_ptr<KPLNews> newsWithCode(const std::string& code, const std::string& title) {
    auto news = std::make_shared<KPLNews>();
    news->setCode(code);
    news->setTitle(title);
    return news;
}

// The extra entries are laid over the defaults key by key, so an extra "URLString" would replace
// the address, while "backgroundColor" is simply added as a fourth key.
std::shared_ptr<KPLCustomMainContent> webContent(ns::Value::Dictionary extra = {}) {
    ns::Value::Dictionary entry{{"kind", "web"}, {"URLString", "http://club.example/home"}, {"localizedTitleKey", "CUSTOM_CONTENT_CLUB"}};
    for (auto& [key, value] : extra) entry[key] = value;
    return KPLCustomMainContent::initWithDictionaryRepresentation(entry);
}

// A null news still posts the notification, but with an empty info dictionary: the key is left out
// rather than set to an empty value. The cast is there because the value holds the news as its
// base ns::Object.
void postSelection(const std::shared_ptr<KPLNews>& news) {
    ns::Value::Dictionary info;
    if (news) info[KPLNewsViewControllerNewsKey] = ns::Value(std::static_pointer_cast<ns::Object>(news));
    ns::NotificationCenter::defaultCenter()->post(KPLNewsViewControllerSelectionChangedNotification, nullptr, std::move(info));
}

class KPLiPadMasterDetailCoordinatorTests : public TabletTest {
protected:
    // The controller the split view shows in its detail pane.
    ui::ViewController* pane() { return coordinator().splitViewController()->detailViewController(); }
    // Needs the reader in the detail pane and at least one toolbar item, since front() on an empty
    // list is undefined. Tests assert the reader first wherever the detail screen may have
    // changed.
    const std::shared_ptr<ui::BarButtonItem>& firstToolbarItemOfReader() { return reader()->topToolbar()->items().front(); }
    // A state of the class; with `numberAsURL` its "URL" is a number.
    static void writeState(const std::string& className, bool numberAsURL = false) {
        auto state = std::make_shared<KPLInstanceState>();
        state->setInstanceClass(className);
        // The archive itself stays well formed; just the type of the value is wrong. That takes
        // the restore past decoding and into the screen's own handling of its address.
        if (numberAsURL) state->userInfo()["URL"] = ns::Value(std::int64_t{42});
        // A failed assertion here returns from this helper alone. The test is marked as failed,
        // but its caller carries on.
        ASSERT_TRUE(ns::KeyedArchiver::archiveRootObject(ns::Value(std::static_pointer_cast<ns::Object>(state)),
                                                         KPLiPadMasterDetailCoordinator::savedStatePath()));
    }
    // A new process on the same home folder.
    void relaunch() {
        // Screens and buttons fetched before this belong to the ended run, so callers must ask
        // coordinator(), reader() and pane() again afterwards.
        ui::Application::sharedApplication()->terminate();
        advance(1);
        launch();
    }
};

TEST_F(KPLiPadMasterDetailCoordinatorTests, TheFirstLaunchShowsTheSplashReaderWithTheContentsButtonInPortrait) {
    launch();
    ASSERT_TRUE(reader());
    // The reader sits inside a navigation controller whose bar is hidden, because its own top
    // toolbar carries the buttons. The pane therefore holds the wrapper, and the reader is its
    // first controller.
    auto* navigation = dynamic_cast<ui::NavigationController*>(pane());
    ASSERT_TRUE(navigation);
    EXPECT_EQ(navigation->viewControllers().front(), reader());
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    // With no saved state and no selection there is no news, so the web view shows the welcome
    // page, and there is nothing to page through either.
    EXPECT_FALSE(reader()->news());
    EXPECT_NE(reader()->webView()->html().find("Welcome"), std::string::npos);
    EXPECT_FALSE(reader()->showsPageUpDown());
    EXPECT_TRUE(coordinator().splitViewController()->isMasterHidden());
    EXPECT_TRUE(reader()->showsMasterBarButtonItem());
    EXPECT_EQ(firstToolbarItemOfReader(), reader()->masterBarButtonItem());
    EXPECT_EQ(reader()->masterBarButtonItem()->title(), "Contents");
    EXPECT_EQ(reader()->notificationBox(), delegate->notificationBox());
}

TEST_F(KPLiPadMasterDetailCoordinatorTests, RotationHandsTheMasterButtonOverAndBack) {
    // In landscape the master is visible beside the detail screen, so the reader gets neither a
    // button nor a popover until the first turn to portrait.
    launch(ui::InterfaceOrientation::LandscapeLeft);
    EXPECT_FALSE(coordinator().splitViewController()->isMasterHidden());
    EXPECT_FALSE(reader()->masterBarButtonItem());
    EXPECT_FALSE(reader()->masterPopoverController());

    ui::Application::sharedApplication()->rotateTo(ui::InterfaceOrientation::Portrait);
    advance(1);
    ASSERT_TRUE(reader()->masterBarButtonItem());
    EXPECT_TRUE(reader()->masterPopoverController());
    EXPECT_EQ(firstToolbarItemOfReader(), reader()->masterBarButtonItem());

    // Opening the master's popover closes the reader's own popover and sheet first.
    reader()->magazineBarButtonItemPressed();
    // Asserted first, so that the later check finding the magazine sheet gone proves it was
    // closed, not that it never opened.
    ASSERT_TRUE(reader()->isMagazineShown());
    // The item's action is called directly with the item itself as sender, which stands for a tap
    // on the button.
    reader()->masterBarButtonItem()->action()(*reader()->masterBarButtonItem());
    advance(1);
    EXPECT_TRUE(reader()->masterPopoverController()->isPopoverVisible());
    EXPECT_FALSE(reader()->isMagazineShown());

    ui::Application::sharedApplication()->rotateTo(ui::InterfaceOrientation::LandscapeRight);
    advance(1);
    EXPECT_FALSE(reader()->showsMasterBarButtonItem());
    // Both references are dropped, not just the toolbar entry; a popover kept here would belong to
    // a master that is now permanently on screen.
    EXPECT_FALSE(reader()->masterBarButtonItem());
    EXPECT_FALSE(reader()->masterPopoverController());
    // Compared by title because the reader's own button reference is null by now, so an identity
    // check against it would prove nothing.
    EXPECT_NE(firstToolbarItemOfReader()->title(), "Contents");
}

TEST_F(KPLiPadMasterDetailCoordinatorTests, ANewDetailScreenTakesTheMasterButtonOfTheOldOne) {
    launch();
    // The button and the popover are held here so that they can be compared by identity after the
    // reader has been replaced: the new screen must receive these same objects, not copies.
    auto button = reader()->masterBarButtonItem();
    ASSERT_TRUE(button);
    auto popover = reader()->masterPopoverController();
    ASSERT_TRUE(popover);

    auto master = coordinator().masterViewController();
    coordinator().masterViewControllerDidSelectMainCustomContent(*master, webContent());
    advance(1);
    auto browser = std::dynamic_pointer_cast<KPLWebViewController>(coordinator().detailViewController());
    ASSERT_TRUE(browser);
    // Unlike the reader, the browser is placed in the pane directly, without a navigation
    // controller around it.
    EXPECT_EQ(pane(), browser.get());
    EXPECT_EQ(browser->masterBarButtonItem(), button);
    EXPECT_EQ(browser->masterPopoverController(), popover);
    EXPECT_EQ(browser->topToolbar()->items().front(), button);
    // The selection also renames the shared button, from "Contents" to the content's localized
    // title.
    EXPECT_EQ(button->title(), "Club");
    EXPECT_EQ(browser->title(), "Club");
    EXPECT_TRUE(browser->usesOpenInBrowserButton() == false);

    // The section title is set on the button while the browser holds it, and it must survive the
    // next change of screen: the new reader below still shows "League".
    coordinator().masterViewControllerDidChangeToSectionTitled(*master, "League");
    EXPECT_EQ(button->title(), "League");
    postSelection(newsWithCode("kpl-1", "One"));
    advance(1);
    ASSERT_TRUE(reader());
    EXPECT_TRUE(dynamic_cast<ui::NavigationController*>(pane()));
    EXPECT_EQ(reader()->masterBarButtonItem(), button);
    EXPECT_EQ(reader()->masterPopoverController(), popover);
    EXPECT_EQ(firstToolbarItemOfReader(), button);
    EXPECT_EQ(button->title(), "League");
    EXPECT_EQ(reader()->news()->code(), std::optional<std::string>("kpl-1"));

    // Another news goes to the same reader; a selection without a news changes nothing.
    auto same = reader();
    // Both selections are posted before time advances, so the empty one arrives right behind kpl-2
    // and must neither clear it nor start another load.
    postSelection(newsWithCode("kpl-2", "Two"));
    postSelection(nullptr);
    advance(1);
    EXPECT_EQ(reader(), same);
    EXPECT_EQ(reader()->news()->code(), std::optional<std::string>("kpl-2"));
    // The order of the query parameters is left open, so both spellings are counted and their sum
    // must be 1. Setting the news on the existing reader loads the article once, and the empty
    // selection adds no request.
    EXPECT_EQ(FakeURLProtocol::requestCount("http://feeds.kpl-demo.example/xml/articles/?charset=utf-8&id=kpl-2") +
                  FakeURLProtocol::requestCount("http://feeds.kpl-demo.example/xml/articles/?id=kpl-2&charset=utf-8"),
              1);
}

TEST_F(KPLiPadMasterDetailCoordinatorTests, TheNewsSourceShowsThePreviousNextControlOnlyAfterASelection) {
    launch();
    auto master = coordinator().masterViewController();
    auto list = KPLNewsViewController::init();
    // A source alone is not enough. The control needs both a source and a selected news: source
    // without news gives false, source with news gives true, and taking the source away gives
    // false again although the news stays.
    coordinator().masterViewControllerDidChangeValidNewsSource(*master, list);
    EXPECT_FALSE(reader()->showsPageUpDown());
    postSelection(newsWithCode("kpl-1", "One"));
    advance(1);
    EXPECT_TRUE(reader()->showsPageUpDown());
    EXPECT_EQ(reader()->newsSource(), list);
    coordinator().masterViewControllerDidChangeValidNewsSource(*master, nullptr);
    EXPECT_FALSE(reader()->showsPageUpDown());
}

TEST_F(KPLiPadMasterDetailCoordinatorTests, TheArticleShownIsRestoredAfterARestart) {
    launch();
    postSelection(newsWithCode("kpl-77", "Restored"));
    advance(1);
    ui::Application::sharedApplication()->enterBackground();
    EXPECT_TRUE(std::filesystem::exists(KPLiPadMasterDetailCoordinator::savedStatePath()));

    relaunch();
    ASSERT_TRUE(reader());
    ASSERT_TRUE(reader()->news());
    EXPECT_EQ(reader()->news()->code(), std::optional<std::string>("kpl-77"));
    EXPECT_EQ(reader()->notificationBox(), delegate->notificationBox());
    bool requested = false;
    // Just the id part is searched for, so the order of the query parameters does not matter.
    for (const auto& request : FakeURLProtocol::requests()) {
        requested |= request.url().absoluteString().find("id=kpl-77") != std::string::npos;
    }
    EXPECT_TRUE(requested);
}

TEST_F(KPLiPadMasterDetailCoordinatorTests, AWebContentIsRestoredOnItsFirstPageWithoutANavigationController) {
    launch();
    coordinator().masterViewControllerDidSelectMainCustomContent(*coordinator().masterViewController(),
                                                                  webContent({{"usesOpenInBrowserButton", true}}));
    advance(1);
    ui::Application::sharedApplication()->enterBackground();
    relaunch();
    auto browser = std::dynamic_pointer_cast<KPLWebViewController>(coordinator().detailViewController());
    ASSERT_TRUE(browser);
    EXPECT_EQ(pane(), browser.get());
    ASSERT_TRUE(browser->firstURLRequest());
    EXPECT_EQ(browser->firstURLRequest()->url().absoluteString(), "http://club.example/home");
    // The saved state brings back the address but not the content's settings: the button was
    // switched on before the restart and comes back off, and the title comes back empty.
    EXPECT_FALSE(browser->usesOpenInBrowserButton());
    EXPECT_EQ(browser->title(), "");
}

TEST_F(KPLiPadMasterDetailCoordinatorTests, AVideoOfTheMastersListOpensItsPageInTheDetailPane) {
    // The video pages stay pending: the page is what is tested, not its loading.
    launch();
    auto button = reader()->masterBarButtonItem();
    ASSERT_TRUE(button);
    auto popover = reader()->masterPopoverController();
    ASSERT_TRUE(popover);
    auto master = coordinator().masterViewController();
    // A news source is set first so that the check below can show that opening a video clears it;
    // without this it would be null from the start.
    coordinator().masterViewControllerDidChangeValidNewsSource(*master, KPLNewsViewController::init());
    auto video = std::make_shared<KPLYouTubeVideo>();
    video->setURL(ns::URL::withString("https://videos.example/watch/8"));
    ns::NotificationCenter::defaultCenter()->post(KPLYouTubeVideosViewControllerSelectionChangedNotification, nullptr,
                                                  {{KPLYouTubeVideosViewControllerVideoKey, ns::Value(std::static_pointer_cast<ns::Object>(video))}});
    advance(1);
    auto page = std::dynamic_pointer_cast<KPLYouTubeVideoViewController>(coordinator().detailViewController());
    ASSERT_TRUE(page);
    auto* navigation = dynamic_cast<ui::NavigationController*>(pane());
    ASSERT_TRUE(navigation);
    EXPECT_EQ(navigation->viewControllers().front(), page);
    EXPECT_FALSE(coordinator().newsSource());
    // In portrait the page shows the master button, titled after the videos.
    EXPECT_EQ(page->masterBarButtonItem(), button);
    // The page takes the button into its navigation bar, where the reader and the browser put it
    // at the front of a toolbar.
    EXPECT_EQ(page->navigationItem()->leftBarButtonItem(), button);
    EXPECT_EQ(button->title(), "YouTube");

    // Landscape takes the button away, portrait brings the split view's new one.
    ui::Application::sharedApplication()->rotateTo(ui::InterfaceOrientation::LandscapeLeft);
    advance(1);
    EXPECT_FALSE(page->navigationItem()->leftBarButtonItem());
    ui::Application::sharedApplication()->rotateTo(ui::InterfaceOrientation::Portrait);
    advance(1);
    // Compared with the page's own reference rather than the button saved above, which the turn to
    // landscape has made obsolete.
    ASSERT_TRUE(page->masterBarButtonItem());
    EXPECT_EQ(page->navigationItem()->leftBarButtonItem(), page->masterBarButtonItem());

    // A restart reopens the same video's page.
    ui::Application::sharedApplication()->enterBackground();
    relaunch();
    auto restored = std::dynamic_pointer_cast<KPLYouTubeVideoViewController>(coordinator().detailViewController());
    ASSERT_TRUE(restored);
    ASSERT_TRUE(restored->videoURL_());
    EXPECT_EQ(restored->videoURL_()->absoluteString(), "https://videos.example/watch/8");
    EXPECT_TRUE(dynamic_cast<ui::NavigationController*>(pane()));
}

TEST_F(KPLiPadMasterDetailCoordinatorTests, ABadSavedStateRestoresTheDefaultReader) {
    const std::string path = KPLiPadMasterDetailCoordinator::savedStatePath();
    // No launch has run here to create the folder, and an output stream does not create missing
    // directories.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Each step replaces the file left by the one before. They fail at successive stages:
    // unreadable bytes, an empty file, an unknown class, a class that is not a detail screen, and
    // a browser whose address has the wrong type.
    const std::vector<std::function<void()>> badStates = {
        [&] { std::ofstream(path, std::ios::binary) << "not an archive at all"; },
        [&] { std::ofstream(path, std::ios::binary) << ""; },
        [] { writeState("KPLNoSuchScreen"); },
        // Registered, but no detail screen.
        [] { writeState("KPLNews"); },
        // A browser without a usable address.
        [] { writeState("KPLWebViewController", true); },
    };
    for (std::size_t i = 0; i < badStates.size(); ++i) {
        badStates[i]();
        // Made directly, without an application launch, because the detail screen is already
        // restored when init() returns. The local name hides the fixture's coordinator() inside
        // the loop.
        auto coordinator = KPLiPadMasterDetailCoordinator::init();
        auto detail = coordinator->detailViewController();
        auto restored = std::dynamic_pointer_cast<KPLiPadNewsDetailViewController>(detail);
        ASSERT_TRUE(restored) << "case " << i;
        EXPECT_FALSE(restored->news()) << "case " << i;
    }
}

TEST_F(KPLiPadMasterDetailCoordinatorTests, TheAdvertisingColourOfAWebContentNeedsThreeComponents) {
    // Components are divided by 255 and the alpha is always 1: "0,51,102" gives 0, 0.2 and 0.4.
    // Spaces around a number are ignored, and so is a fourth component, so the 9 does not become
    // the alpha. Fewer than three give no colour.
    const std::pair<const char*, std::optional<cg::Color>> cases[] = {
        {"0,51,102", cg::Color(0, 51 / 255.f, 102 / 255.f, 1)},
        {" 255, 0 ,0,9", cg::Color(1, 0, 0, 1)},
        {"0,51", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, colour] : cases) {
        auto content = webContent({{"backgroundColor", text}});
        EXPECT_EQ(KPLWebViewController::advertisingBackgroundColorOfContent(*content), colour) << text;
    }
    // The key missing altogether counts the same as an empty text.
    EXPECT_FALSE(KPLWebViewController::advertisingBackgroundColorOfContent(*webContent()));
}

}  // namespace
}  // namespace kp_li_pad_master_detail_coordinator_tests
