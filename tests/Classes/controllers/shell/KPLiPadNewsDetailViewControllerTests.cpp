// The tablet's news reader: its toolbar in both orientations, the badges of the notification box,
// the magazine sheet, the popover of results and radio with the results container's delegate
// calls, the splash page and a rotation that re-renders the article without a download.
#include "Classes/controllers/shell/KPLiPadNewsDetailViewController.h"

#include "Classes/Models/News/KPLNews.h"
#include "Classes/controllers/news/KPLNewsViewController.h"
#include "Classes/controllers/results/KPLResultsViewController.h"
#include "Classes/services/KPLNotificationBox.h"
#include "NotificationBoxAnswers.h"
#include "TabletTestSupport.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

namespace kp_li_pad_news_detail_view_controller_tests {
namespace {

using namespace tablet;

class KPLiPadNewsDetailViewControllerTests : public TabletTest {
protected:
    static int articleDownloads() {
        int count = 0;
        for (const auto& request : FakeURLProtocol::requests()) count += request.url().absoluteString().find("id=") != std::string::npos;
        return count;
    }
    static void select(const std::shared_ptr<KPLNews>& news) {
        ns::NotificationCenter::defaultCenter()->post(KPLNewsViewControllerSelectionChangedNotification, nullptr,
                                                      {{KPLNewsViewControllerNewsKey, ns::Value(std::static_pointer_cast<ns::Object>(news))}});
    }
};

TEST_F(KPLiPadNewsDetailViewControllerTests, TheToolbarCarriesTheMasterButtonAndThePreviousNextControlOnlyInPortrait) {
    launch();
    auto master = coordinator().masterViewController();
    auto list = KPLNewsViewController::init();
    coordinator().masterViewControllerDidChangeValidNewsSource(*master, list);
    auto news = std::make_shared<KPLNews>();
    news->setCode("kpl-1");
    select(news);
    advance(1);
    const auto& items = reader()->topToolbar()->items();
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items[0], reader()->masterBarButtonItem());
    EXPECT_EQ(items[1]->customView(), reader()->pageUpDown());
    // The magazine's button ends the toolbar, after those of the features the parameters offer.
    EXPECT_EQ(items.back(), reader()->magazineBarButtonItem());

    ui::Application::sharedApplication()->rotateTo(ui::InterfaceOrientation::LandscapeLeft);
    advance(1);
    for (const auto& item : reader()->topToolbar()->items()) {
        EXPECT_NE(item, reader()->masterBarButtonItem());
        EXPECT_FALSE(item->customView() && std::dynamic_pointer_cast<JXPageUpDownView>(item->customView()));
    }
    EXPECT_FALSE(reader()->shouldShowAdvertising());
}

TEST_F(KPLiPadNewsDetailViewControllerTests, BadgesCountTheUnreadKindsAndTheMagazineSheetClearsItsOwn) {
    KPLNotificationBox::setLastCheckDate(ns::Date::now());
    shelltest::answerNotificationBox(0, 2, 12);
    advance(60);
    launch();
    EXPECT_EQ(reader()->magazineButton()->badgeValue(), std::optional<std::string>("2"));
    EXPECT_EQ(reader()->resultsButton()->badgeValue(), std::optional<std::string>("12"));
    EXPECT_EQ(reader()->photogalleriesButton()->badgeValue(), std::nullopt);

    // The companion application is not there: the sheet offers its download.
    reader()->magazineBarButtonItemPressed();
    ASSERT_TRUE(reader()->isMagazineShown());
    auto sheet = reader()->magazineActionSheet();
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "Free Download");
    EXPECT_EQ(reader()->magazineButton()->badgeValue(), std::nullopt);
    EXPECT_TRUE(delegate->notificationBox()->unreadNotificationsOfKind(KPLNotificationKindMagazine)->empty());
    reader()->actionSheetClickedButtonAtIndex(*sheet, 0);
    sheet->dismissWithClickedButtonIndex(0, false);
    EXPECT_FALSE(reader()->isMagazineShown());
    ASSERT_FALSE(ui::Application::sharedApplication()->openedURLs().empty());
    EXPECT_EQ(ui::Application::sharedApplication()->openedURLs().back().rfind("itms-apps://", 0), 0u);

    // Installed, it opens the application; pressing the button again closes the sheet.
    ui::Application::sharedApplication()->registerURLScheme("kplvqsmagazineopenissues", [](const ns::URL&) { return true; });
    reader()->magazineBarButtonItemPressed();
    EXPECT_EQ(reader()->magazineActionSheet()->buttonTitleAtIndex(0), "Open VQS Magazine");
    reader()->magazineBarButtonItemPressed();
    EXPECT_FALSE(reader()->isMagazineShown());
    ui::Application::sharedApplication()->unregisterURLScheme("kplvqsmagazineopenissues");

    // Live notifications switched off meanwhile: back in the foreground, their badge is gone.
    ns::UserDefaults::standardUserDefaults()->setBool(false, "KPLSettingsPreferenceLiveMatchNotificationsEnabled");
    ui::Application::sharedApplication()->enterBackground();
    ui::Application::sharedApplication()->enterForeground();
    EXPECT_EQ(reader()->resultsButton()->badgeValue(), std::nullopt);
}

TEST_F(KPLiPadNewsDetailViewControllerTests, TheSplashIsFilledAndARotationRendersTheArticleAgainWithoutADownload) {
    launch();
    auto splash = reader()->splashHTML();
    ASSERT_TRUE(splash);
    EXPECT_NE(splash->find("<title>Welcome</title>"), std::string::npos);
    EXPECT_EQ(splash->find("%@"), std::string::npos);

    auto news = std::make_shared<KPLNews>();
    news->setCode("kpl-9");
    select(news);
    advance(1);
    ASSERT_TRUE(reader()->lastHTMLRendered());
    const int downloads = articleDownloads();
    EXPECT_EQ(downloads, 1);
    ui::Application::sharedApplication()->rotateTo(ui::InterfaceOrientation::LandscapeLeft);
    advance(1);
    EXPECT_EQ(articleDownloads(), downloads);
    EXPECT_EQ(reader()->webView()->html(), *reader()->lastHTMLRendered());

    auto state = reader()->instanceState();
    EXPECT_EQ(state->instanceClass(), std::optional<std::string>("KPLiPadNewsDetailViewController"));
    ASSERT_TRUE(state->userInfoValue("news"));
}

TEST_F(KPLiPadNewsDetailViewControllerTests, ResultsAndRadioShareOnePopoverAndTheResultsAskTheReader) {
    KPLNotificationBox::setLastCheckDate(ns::Date::now());
    shelltest::answerNotificationBox(3, 2, 12);
    advance(60);
    // The radio's playlist lookup ends (a screen holds itself until its lookup ends).
    FakeURLProtocol::respondWith([](const net::URLRequest& request) -> std::optional<FakeURLProtocol::Answer> {
        if (request.url().absoluteString().find("/tunein.php/") == std::string::npos) return std::nullopt;
        return FakeURLProtocol::Answer::text("not found", 404);
    });
    launch(ui::InterfaceOrientation::LandscapeLeft);
    ASSERT_EQ(reader()->resultsButton()->badgeValue(), std::optional<std::string>("12"));

    // The results: the container in a navigation controller, asking the reader whether it is shown.
    reader()->resultsBarButtonItemPressed();
    advance(1);
    auto popover = reader()->otherPopoverController();
    ASSERT_TRUE(popover && popover->isPopoverVisible());
    EXPECT_EQ(popover->anchorItem(), reader()->resultsBarButtonItem());
    auto* navigation = dynamic_cast<ui::NavigationController*>(popover->contentViewController().get());
    ASSERT_TRUE(navigation);
    auto container = std::dynamic_pointer_cast<KPLResultsViewController>(navigation->viewControllers().front());
    ASSERT_TRUE(container);
    EXPECT_EQ(container->delegate(), std::dynamic_pointer_cast<KPLResultsViewControllerDelegate>(reader()));
    EXPECT_EQ(container->notificationBox(), delegate->notificationBox());
    EXPECT_TRUE(container->isDisplayed());

    // Its live list emptied the live matches: only the results badge goes.
    reader()->resultsViewControllerDidEmptyNotifications(*container);
    EXPECT_EQ(reader()->resultsButton()->badgeValue(), std::nullopt);
    EXPECT_EQ(reader()->magazineButton()->badgeValue(), std::optional<std::string>("2"));

    // The radio takes the same popover over, from its own button; the container is no longer shown.
    reader()->radioBarButtonItemPressed();
    advance(1);
    EXPECT_EQ(reader()->otherPopoverController(), popover);
    EXPECT_EQ(popover->anchorItem(), reader()->radioBarButtonItem());
    EXPECT_TRUE(reader()->isRadioShown());
    EXPECT_FALSE(reader()->areResultsShown());
    EXPECT_FALSE(container->isDisplayed());

    // The radio's button closes it; the results open again on the same container.
    reader()->radioBarButtonItemPressed();
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_FALSE(reader()->otherPopoverController());
    reader()->resultsBarButtonItemPressed();
    advance(1);
    auto* again = dynamic_cast<ui::NavigationController*>(reader()->otherPopoverController()->contentViewController().get());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->viewControllers().front(), container);

    // A tap outside closes it, and the reader forgets it.
    EXPECT_TRUE(reader()->otherPopoverController()->simulateTapOutside());
    EXPECT_FALSE(reader()->otherPopoverController());
    EXPECT_FALSE(reader()->areResultsShown());
    EXPECT_FALSE(container->isDisplayed());
}

}  // namespace
}  // namespace kp_li_pad_news_detail_view_controller_tests
