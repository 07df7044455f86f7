/*
 * Runs the list of photo albums against faked feed pages, with simulated taps, notifications and a
 * clock the tests move on by hand. serveAlbums sets the answers by "start", showAndLoad puts the
 * list on screen, and codes and albumQueries then tell which albums it holds and what it asked
 * for. The failures counter is raised by the notification of a failed load, which separates real
 * errors from requests the list cancelled itself. Tags, the saving option and the answers have to
 * be set before the list is shown, as showing it sends the first request.
 */
#include "Classes/controllers/media/KPLPhotogalleriesViewController.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/controllers/base/KPLLoadingViewController.h"
#include "Classes/controllers/media/KPLPhotogalleryDownloadViewController.h"
#include "Classes/controllers/media/views/KPLPhotogalleryCell.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "testing/MainLoop.h"
#include "tests/Classes/controllers/news/NewsListTestSupport.h"

namespace kpl_photogalleries_view_controller_tests {
namespace {

using namespace newslists;

// Requests to other addresses do not count as album pages, so they stay out of albumQueries and
// are not answered by serveAlbums.
bool isAlbumsRequest(const net::URLRequest& request) {
    return request.url().absoluteString().starts_with("http://feeds.kpl-demo.example/xml/photos/");
}

class KPLPhotogalleriesViewControllerTests : public NewsListTest {
protected:
    void SetUp() override {
        NewsListTest::SetUp();
        setParameters({{"KPLPhotogallerySupported", true}});
        list->setTags({"calcio", "serie-a"});
        // With saving off the sheet has its short set of buttons and no hint appears over the
        // list; the tests that need either one turn saving on.
        list->setAllowsToDownloadPhotosToCameraRoll(false);
        // The null sender accepts the notification from whichever controller posts it. The counter
        // must be compared with 0 as well as 1, since a cancelled request should not raise it.
        failedToken = ns::NotificationCenter::defaultCenter()->addObserver(
            KPLLoadingViewControllerDidFailLoadingContentsNotification, nullptr, [this](const ns::Notification&) { ++failures; });
    }

    // Answers the album pages by "start" (0: three albums, 3: two, later: none); the start `hold`
    // stays pending.
    static void serveAlbums(std::optional<std::string> hold = std::nullopt) {
        // hold is copied into the handler, which is called long after this function has returned,
        // and it is tested first so that it wins over the page files. A request without "start"
        // gets the empty feed, as do the offsets past 3.
        FakeURLProtocol::respondWith([hold](const net::URLRequest& request) -> std::optional<FakeURLProtocol::Answer> {
            if (!isAlbumsRequest(request)) return std::nullopt;
            const auto query = queryOf(request);
            const std::string start = query.count("start") ? query.at("start") : "";
            if (hold && start == *hold) return std::nullopt;
            if (start == "0") return feedAnswer("photogalleries/albums_page_1.xml");
            if (start == "3") return feedAnswer("photogalleries/albums_page_2.xml");
            return feedAnswer("photogalleries/albums_empty.xml");
        });
    }
    // Keeps the order of the recorded requests, so queries[1] is the second page asked for.
    static std::vector<Query> albumQueries() {
        std::vector<Query> queries;
        for (const auto& request : FakeURLProtocol::requests()) {
            if (isAlbumsRequest(request)) queries.push_back(queryOf(request));
        }
        return queries;
    }
    std::vector<std::string> codes() const {
        std::vector<std::string> out;
        // An album without a code appears as "nil", so it shows up in a failed comparison.
        for (const auto& album : list->galleriesArray()) out.push_back(album->code().value_or("nil"));
        return out;
    }
    void showAndLoad() {
        show(list);
        runUntilIdle();
    }
    std::shared_ptr<KPLPhotogalleryCell> cellAt(int row) {
        return std::dynamic_pointer_cast<KPLPhotogalleryCell>(list->tableView()->cellForRowAtIndexPath({0, row}));
    }
    // A box whose saved unread albums are `codes`.
    static std::shared_ptr<KPLNotificationBox> boxWithUnreadAlbums(const std::vector<std::string>& codes) {
        // The codes are archived at the path the box uses for kind 1, the photo kind, and the
        // folder is made first because it may not exist. The box is created last, so that the
        // saved codes are there for it to find.
        ns::Value::Array array;
        for (const auto& code : codes) array.emplace_back(code);
        const std::string path = KPLNotificationBox::pathOfNotificationsOfKind(1);
        EXPECT_TRUE(ns::FileManager::defaultManager()->createDirectoryAtPath(std::filesystem::path(path).parent_path().string(), true));
        EXPECT_TRUE(ns::KeyedArchiver::archiveRootObject(ns::Value(std::move(array)), path));
        return std::make_shared<KPLNotificationBox>();
    }

    // GoogleTest builds a new fixture object for each test, so each one starts with its own list
    // and with failures at 0. The list exists before SetUp runs, which lets SetUp configure it.
    std::shared_ptr<KPLPhotogalleriesViewController> list = std::make_shared<KPLPhotogalleriesViewController>("", "KP&L");
    int failures = 0;
    ns::ObserverToken failedToken;
};

TEST_F(KPLPhotogalleriesViewControllerTests, TheFirstPageListsAlbumsWithDatesAndTheLiveMarker) {
    serveAlbums();
    showAndLoad();
    ASSERT_EQ(albumQueries().size(), 1u);
    // The two tags travel as one value joined by a comma. The step is 20 although the faked page
    // has three albums.
    EXPECT_EQ(albumQueries()[0], (Query{{"start", "0"}, {"step", "20"}, {"type", "album"}, {"output", "xml"}, {"taga", "calcio,serie-a"}}));
    EXPECT_EQ(codes(), (std::vector<std::string>{"301", "302", "303"}));
    const std::string screen = printed();
    EXPECT_NE(screen.find("\"Derby day in pictures\""), std::string::npos) << screen;
    EXPECT_NE(screen.find("\"Sun, 20 October 2013\""), std::string::npos) << screen;
    // Three albums are far fewer than the step of 20, and the more row is there all the same: it
    // does not wait for a full page.
    EXPECT_NE(screen.find("\"More...\""), std::string::npos) << screen;
    // Updated ten minutes before the clock's now: live; the others an hour ago or never: not.
    ASSERT_TRUE(cellAt(0) && cellAt(1) && cellAt(2));
    EXPECT_FALSE(cellAt(0)->nowLiveLabel()->isHidden());
    EXPECT_EQ(cellAt(0)->nowLiveLabel()->text(), "LIVE NOW");
    EXPECT_TRUE(cellAt(1)->nowLiveLabel()->isHidden());
    EXPECT_TRUE(cellAt(2)->nowLiveLabel()->isHidden());
    EXPECT_EQ(list->title(), "Photogalleries");
    EXPECT_EQ(failures, 0);
}

// The list remembers the application's status bar style when its view loads and sets it back
// each time it appears, so a full-screen viewer that left its black translucent bar behind (the
// album's carousel closed from the background) does not keep it over the list.
TEST_F(KPLPhotogalleriesViewControllerTests, TheListSetsBackTheStatusBarStyleItFoundWhenItAppears) {
    serveAlbums();
    auto application = ui::Application::sharedApplication();
    // The style is set before the list is shown, because the list notes the style when its view
    // loads.
    application->setStatusBarStyle(ui::StatusBarStyle::BlackOpaque);
    auto navigation = show(list);
    runUntilIdle();
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    // The style changes while another controller covers the list. Popping that controller makes
    // the list appear again without loading its view anew, so the style noted at first is the one
    // that returns.
    application->setStatusBarStyle(ui::StatusBarStyle::BlackTranslucent);
    navigation->popViewControllerAnimated(false);
    runUntilIdle();
    EXPECT_EQ(application->statusBarStyle(), ui::StatusBarStyle::BlackOpaque);
}

TEST_F(KPLPhotogalleriesViewControllerTests, PagesAppendAndAReloadStartsAgainWithoutTags) {
    serveAlbums();
    // Without tags the "taga" parameter must be left out altogether and not be sent empty, which
    // the count of 0 for each query checks below.
    list->setTags({});
    showAndLoad();
    list->didSelectMore();
    runUntilIdle();
    EXPECT_EQ(codes(), (std::vector<std::string>{"301", "302", "303", "304", "305"}));
    list->reloadBarButtonItemPressed(*list->reloadBarButtonItem());
    runUntilIdle();
    EXPECT_EQ(codes(), (std::vector<std::string>{"301", "302", "303"}));
    const auto queries = albumQueries();
    ASSERT_EQ(queries.size(), 3u);
    // The next offset is the number of albums already held, 3, and not the step of 20. The reload
    // goes back to offset 0 and replaces the five albums with the three of the first page.
    EXPECT_EQ(queries[1].at("start"), "3");
    EXPECT_EQ(queries[1].at("step"), "20");
    EXPECT_EQ(queries[2].at("start"), "0");
    for (const auto& query : queries) EXPECT_EQ(query.count("taga"), 0u);
    EXPECT_EQ(failures, 0);
}

TEST_F(KPLPhotogalleriesViewControllerTests, AReloadWhileTheNextPageLoadsCancelsThatPage) {
    // Holding offset 3 lets the first page arrive and keeps the second one under way for the
    // reload to interrupt.
    serveAlbums("3");
    showAndLoad();
    list->didSelectMore();
    // Waits for the request itself to turn up, since the lines below need it in their hands before
    // the reload is pressed.
    ASSERT_TRUE(testing::runMainLoopUntil([] { return FakeURLProtocol::pendingRequests().size() == 1; }));
    auto stale = FakeURLProtocol::pendingRequests().front();

    list->reloadBarButtonItemPressed(*list->reloadBarButtonItem());
    runUntilIdle();
    EXPECT_TRUE(stale->isStopped());
    EXPECT_EQ(codes(), (std::vector<std::string>{"301", "302", "303"}));
    EXPECT_EQ(failures, 0);  // the list's own cancellation is no error
    EXPECT_FALSE(list->isDownloadingGalleries());
    // The more row works again.
    serveAlbums();
    // The handler set just above no longer holds offset 3. The list still has three albums, so it
    // asks for 3 again and the two missing albums are appended.
    list->didSelectMore();
    runUntilIdle();
    EXPECT_EQ(codes(), (std::vector<std::string>{"301", "302", "303", "304", "305"}));
}

TEST_F(KPLPhotogalleriesViewControllerTests, ThePageCutShortByTheBackgroundIsNoErrorAndGoesOnOnTheReturn) {
    // The first page is held, so the list is still empty when the background cuts its request off.
    serveAlbums("0");
    show(list);
    ASSERT_TRUE(testing::runMainLoopUntil([] { return FakeURLProtocol::pendingRequests().size() == 1; }));
    auto cut = FakeURLProtocol::pendingRequests().front();
    auto center = ns::NotificationCenter::defaultCenter();
    // The notifications are posted directly, without moving the application object to the
    // background, so the test covers the list's reaction to the notification.
    center->post(ui::kApplicationDidEnterBackgroundNotification);
    runUntilIdle();
    EXPECT_TRUE(cut->isStopped());
    EXPECT_EQ(failures, 0);
    EXPECT_FALSE(list->isDownloadingGalleries());
    // Leaving out the first letter finds "Error" as well as "error".
    EXPECT_EQ(printed().find("rror"), std::string::npos) << printed();

    // The answers are changed before the return, because the foreground notification makes the
    // list ask again at once.
    serveAlbums();
    center->post(ui::kApplicationWillEnterForegroundNotification);
    runUntilIdle();
    EXPECT_EQ(codes(), (std::vector<std::string>{"301", "302", "303"}));
    // The request that was cut off and the one sent on the return make two.
    EXPECT_EQ(albumQueries().size(), 2u);
    EXPECT_EQ(failures, 0);
}

TEST_F(KPLPhotogalleriesViewControllerTests, AFailedPageIsShownAndTheMoreRowCanTryAgain) {
    FakeURLProtocol::respondWith([](const net::URLRequest& request) -> std::optional<FakeURLProtocol::Answer> {
        if (!isAlbumsRequest(request)) return std::nullopt;
        // The load ends with an error code and no response at all, as it does on a device without
        // a network.
        return FakeURLProtocol::Answer::failure(ns::kURLErrorNotConnectedToInternet);
    });
    showAndLoad();
    // One failed page is reported once. The list must also leave its downloading state, so that
    // the reload below can load the albums.
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(list->isDownloadingGalleries());
    serveAlbums();
    list->reloadBarButtonItemPressed(*list->reloadBarButtonItem());
    runUntilIdle();
    EXPECT_EQ(codes(), (std::vector<std::string>{"301", "302", "303"}));
}

TEST_F(KPLPhotogalleriesViewControllerTests, UnreadAlbumsAreHighlightedUntilOpenedAndTheTabBadgeGoes) {
    serveAlbums();
    // The saved codes have to be written and the box handed over before the list is shown, because
    // showing the list is what empties the box. Album 302 is left out, so the row in the middle
    // serves as the counter-example.
    auto box = boxWithUnreadAlbums({"301", "303"});
    list->setNotificationBox(box);
    list->tabBarItem()->setBadgeValue("2");
    showAndLoad();
    // Shown: the box's photo kind is emptied and the badge cleared, but the rows keep their marks.
    EXPECT_TRUE(box->unreadNotificationsOfKind(1)->empty());
    // From here the marks can no longer come from the box, which has just been emptied: the list
    // keeps its own set for the rows.
    EXPECT_FALSE(list->tabBarItem()->badgeValue());
    EXPECT_TRUE(list->isUnreadAlbum(*list->galleriesArray()[0]));
    EXPECT_FALSE(list->isUnreadAlbum(*list->galleriesArray()[1]));
    EXPECT_TRUE(list->isUnreadAlbum(*list->galleriesArray()[2]));
    EXPECT_EQ(list->backgroundColorForRowAtIndexPath({0, 0}, true), KPLAdditions::notificationDarkBackgroundColor());
    EXPECT_EQ(list->backgroundColorForRowAtIndexPath({0, 2}, false), KPLAdditions::notificationLightBackgroundColor());

    // Opened through the sheet: the mark goes at once.
    list->tableViewAccessoryButtonTappedForRowWithIndexPath(*list->tableView(), {0, 2});
    // Row 2 is album 303. The tap on the accessory brings up the sheet and remembers the album
    // until a button has been chosen.
    ASSERT_NE(list->actionSheet(), nullptr);
    list->actionSheet()->simulateTapOnButton(list->actionSheet()->firstOtherButtonIndex());
    runUntilIdle();
    EXPECT_FALSE(list->isUnreadAlbum(*list->galleriesArray()[2]));
    EXPECT_EQ(list->albumForTappedDisclosureButton(), nullptr);

    // A box update replaces the marks; a reload drops them until the next update.
    box = boxWithUnreadAlbums({"302"});
    // The new box names 302 alone. Album 301 was never opened, but its mark goes too, because an
    // update replaces the whole set and does not add to it. The rows follow at once, without a new
    // load.
    list->setNotificationBox(box);
    EXPECT_TRUE(list->isUnreadAlbum(*list->galleriesArray()[1]));
    list->reloadBarButtonItemPressed(*list->reloadBarButtonItem());
    runUntilIdle();
    EXPECT_FALSE(list->photoNotifications());
}

TEST_F(KPLPhotogalleriesViewControllerTests, TheSheetOffersTheSaveActionOnlyWhenAllowed) {
    serveAlbums();
    struct Case {
        bool allows;
        std::vector<std::string> buttons;
        int download, share;
    };
    // The two indices count from the first other button, with "Open" as 0. Without saving, "Share"
    // is 1 and -1 says that there is no download button; with saving, "Download to Camera Roll"
    // takes 1 and moves "Share" to 2.
    for (const Case& c : {Case{false, {"Open", "Share", "Cancel"}, -1, 1}, Case{true, {"Open", "Download to Camera Roll", "Share", "Cancel"}, 1, 2}}) {
        list->setAllowsToDownloadPhotosToCameraRoll(c.allows);
        // The list is loaded in the first round and stays on screen for the second, so the changed
        // option has to take effect when the next sheet is built.
        if (!list->isViewLoaded()) showAndLoad();
        list->tableViewAccessoryButtonTappedForRowWithIndexPath(*list->tableView(), {0, 1});
        ASSERT_NE(list->actionSheet(), nullptr);
        const auto& sheet = *list->actionSheet();
        std::vector<std::string> titles;
        for (int i = 0; i < sheet.numberOfButtons(); ++i) titles.push_back(sheet.buttonTitleAtIndex(i));
        EXPECT_EQ(titles, c.buttons) << c.allows;
        EXPECT_EQ(list->downloadGalleryButtonIndexInActionSheetView(), c.download);
        EXPECT_EQ(list->shareButtonIndexInActionSheetView(), c.share);
        EXPECT_EQ(list->albumForTappedDisclosureButton(), list->galleriesArray()[1]);
        // The cancel index is read before the tap takes effect. Afterwards the list drops its
        // sheet, so the reference must not be used again.
        list->actionSheet()->simulateTapOnButton(sheet.cancelButtonIndex());
        runUntilIdle();
        EXPECT_EQ(list->actionSheet(), nullptr);
    }
}

TEST_F(KPLPhotogalleriesViewControllerTests, TheHintShowsOnceWhenSavingIsAllowedAndHidesAfterSevenSeconds) {
    serveAlbums();
    list->setAllowsToDownloadPhotosToCameraRoll(true);
    showAndLoad();
    ASSERT_TRUE(list->hasGalleryDownloadHintCalloutView());
    const auto hint = list->galleryDownloadHintCalloutView();
    // The hint has to be in the view hierarchy and not just created; the alpha is tested after a
    // second, when it is fully visible.
    EXPECT_TRUE(hint->superview());
    advance(1);
    EXPECT_EQ(hint->alpha(), 1);
    EXPECT_NE(printed().find("How to download a gallery?"), std::string::npos) << printed();
    EXPECT_TRUE(ns::UserDefaults::standardUserDefaults()->boolForKey(KPLPhotogalleriesViewController::kHintShownDefaultsKey));
    // 1 + 6.5 makes 7.5 seconds since the hint appeared, just past the seven it stays.
    advance(6.5);
    EXPECT_EQ(hint->alpha(), 0);

    // Never again, nor on a list that does not save.
    auto again = std::make_shared<KPLPhotogalleriesViewController>("", "KP&L");
    // The flag in the user defaults outlives the first list, so a second controller finds it and
    // shows no hint.
    show(again);
    runUntilIdle();
    EXPECT_FALSE(again->hasGalleryDownloadHintCalloutView());
    // The flag is cleared so that the last list has one reason left to keep quiet: saving is not
    // allowed there. With the flag still set the check would pass whatever the option did.
    ns::UserDefaults::standardUserDefaults()->removeObjectForKey(KPLPhotogalleriesViewController::kHintShownDefaultsKey);
    auto noSaving = std::make_shared<KPLPhotogalleriesViewController>("", "KP&L");
    noSaving->setAllowsToDownloadPhotosToCameraRoll(false);
    show(noSaving);
    runUntilIdle();
    EXPECT_FALSE(noSaving->hasGalleryDownloadHintCalloutView());
}

TEST_F(KPLPhotogalleriesViewControllerTests, TheSaveActionPresentsTheQualityChooserWhoseAbortDismissesIt) {
    serveAlbums();
    list->setAllowsToDownloadPhotosToCameraRoll(true);
    showAndLoad();
    list->tableViewAccessoryButtonTappedForRowWithIndexPath(*list->tableView(), {0, 1});
    ASSERT_NE(list->actionSheet(), nullptr);
    // The download index is relative to the first other button, so the two are added to get the
    // index the sheet expects.
    list->actionSheet()->simulateTapOnButton(list->actionSheet()->firstOtherButtonIndex() + list->downloadGalleryButtonIndexInActionSheetView());
    runUntilIdle();
    // The chooser comes inside a navigation controller of its own, which later lets it push the
    // progress screen; it is the first controller on that stack.
    auto* presented = dynamic_cast<ui::NavigationController*>(list->presentedViewController());
    ASSERT_NE(presented, nullptr);
    auto chooser = std::dynamic_pointer_cast<KPLPhotogalleryDownloadViewController>(presented->viewControllers().front());
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->album(), list->galleriesArray()[1]);
    EXPECT_NE(printed().find("\"Choose Quality\""), std::string::npos) << printed();
    chooser->abortButtonPressed();
    // The dismissal is animated, so the presented controller goes away only after the clock has
    // moved on by the length of the transition.
    advance(ui::kModalTransitionDuration);
    EXPECT_EQ(list->presentedViewController(), nullptr);
}

}  // namespace
}  // namespace kpl_photogalleries_view_controller_tests
