/*
 * Checks the article screen from the request to the finished page. The screen downloads the XML by
 * the code of the news item, decodes it on a queue, writes the title back into that item, fills an
 * HTML template and shows the web view after a short delay; links in the page then drive sharing,
 * refreshing, the browser and the media gallery. One fixture answers from a fake network and puts
 * a list below the screen as the source of previous and next; the page tests fill templates
 * without showing anything; the last fixture uses a real HTTP server on the loopback.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Classes/controllers/base/JXWebViewController.h"
#include "Classes/controllers/base/KPLLoadingViewController.h"
#include "Classes/controllers/base/KPLNavigationController.h"
#include "Classes/controllers/media/KPLPhotogalleryViewController.h"
#include "Classes/controllers/news/KPLNewsDetailViewController.h"
#include "Classes/controllers/news/KPLNewsViewController.h"
#include "Classes/services/KPLParameters.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/net/HTTPURLProtocol.h"
#include "platform/services/AnalyticsClient.h"
#include "platform/services/SharingActionSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "testing/FakeURLProtocol.h"
#include "testing/LoopbackFeedServer.h"
#include "testing/SourcePaths.h"
#include "testing/TestEnvironment.h"
#include "tests/Classes/Models/NewsDetail/ArticleTestBundle.h"

namespace kpl_news_detail_view_controller_tests {
namespace {

using testing::FakeURLProtocol;

// Reads in binary so that line ends stay as they are, since one test compares a whole page with a
// file. A missing file fails the test but still returns an empty string, so follow-up failures are
// to be expected.
std::string fixture(const std::string& name) {
    std::ifstream in(::testing::fixturesDir() + "/article/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    std::stringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

// The fixed date is what the page tests later expect as "Monday, May 13, 2013 at 6:30 PM".
std::shared_ptr<KPLNews> makeNews(const std::string& code, const std::string& title) {
    auto news = std::make_shared<KPLNews>();
    news->setCode(code);
    news->setTitle(title);
    news->setDate(KPLNews::kplprivate_dateFromAPINodeContent_("2013-05-13T18:30:00+02:00"));
    return news;
}

// The full string is the key both for the fake answers and for the request counts, so the order of
// the query parameters matters: a screen that asked for the id first would find no answer here.
std::string articleURL(const std::string& code) {
    return "http://feeds.kpl-demo.example/xml/articles/?charset=utf-8&id=" + code;
}

// The children go in as raw XML. HTML inside a text element must therefore be escaped by the
// caller or wrapped in CDATA, or it would be parsed as XML elements.
std::string articleWith(const std::string& children) {
    return "<kpl><articles><article>" + children + "</article></articles></kpl>";
}

// The news list at the bottom of the stack, walked over items the test gives; it loads nothing.
class FakeNewsList : public KPLNewsViewController {
public:
    NS_CLASS_NAME(FakeNewsList)
    KPLNews::NewsArray items;

    // Keeps the list from sending requests of its own, so that the request counts in the tests
    // belong to the article alone; one test expects a total of 0.
    bool shouldStartLoadingNewsForReason(KPLLoadingContentsReason) override { return false; }

    // Gives KPLNewsNotFound for an object that is not a news item, as well as for one that the
    // list does not hold.
    std::size_t indexOf(const std::shared_ptr<ns::Object>& item) const {
        auto news = std::dynamic_pointer_cast<KPLNews>(item);
        return news ? news->indexInNewsArray(items) : KPLNewsNotFound;
    }
    bool isFirstItem(const std::shared_ptr<ns::Object>& item) override { return !items.empty() && indexOf(item) == 0; }
    // The check for an empty list comes first because size() - 1 would wrap around to the largest
    // value there.
    bool isLastItem(const std::shared_ptr<ns::Object>& item) override {
        return !items.empty() && indexOf(item) == items.size() - 1;
    }
    std::shared_ptr<ns::Object> itemFollowingItem(const std::shared_ptr<ns::Object>& item) override {
        const std::size_t i = indexOf(item);
        return i + 1 < items.size() ? items[i + 1] : nullptr;
    }
    std::shared_ptr<ns::Object> itemPrecedingItem(const std::shared_ptr<ns::Object>& item) override {
        const std::size_t i = indexOf(item);
        // The first item has nothing before it, and i - 1 would wrap around for index 0; an
        // unknown item has no neighbour either. Both give nullptr.
        return i != KPLNewsNotFound && i > 0 ? items[i - 1] : nullptr;
    }
};

class KPLNewsDetailViewControllerTests : public testing::TestEnvironment {
protected:
    // Parameters and fake network come before the launch, so that nothing started by the launch
    // reads other settings or reaches a real host.
    void SetUp() override {
        setParameters({});
        FakeURLProtocol::install();
        // Body images answer at once, so every page load finishes.
        FakeURLProtocol::respondToPrefix("kplhttp://", FakeURLProtocol::Answer::data("GIF89a", "image/gif"));
        FakeURLProtocol::respondToPrefix("http://img.", FakeURLProtocol::Answer::data("GIF89a", "image/gif"));
        app->launch();
        // The article that most tests load stands in the middle, so it has a neighbour on each
        // side.
        list->items = {makeNews("news-1", "First"), makeNews("news-40231", "List headline"), makeNews("news-3", "Third")};
    }

    // Replaces the whole shared instance rather than changing it: values in `extra` win over the
    // defaults here, and a call with {} goes back to the plain defaults. The base host is also the
    // one from which the address of the feed, "feeds." plus that host, follows.
    void setParameters(ns::Value::Dictionary extra) {
        ns::Value::Dictionary parameters{{"KPLBaseHost", "kpl-demo.example"}, {"KPLAdvertisingSupported", false},
                                         {"KPLNewsDetailSubstituteNewLines", false}};
        for (auto& [key, value] : extra) parameters[key] = value;
        KPLParameters::setSharedInstance(std::make_shared<KPLParameters>(std::move(parameters)));
    }

    // The list on screen in a navigation controller, then the article pushed for `news`.
    std::shared_ptr<KPLNewsDetailViewController> push(std::shared_ptr<KPLNews> news) {
        // The items are taken out before the old list is replaced. The news objects themselves are
        // shared and not copied, so a title written by an earlier article is still there after the
        // next push.
        auto items = list->items;
        list = std::make_shared<FakeNewsList>();
        list->items = std::move(items);
        navigation = KPLNavigationController::initWithRootViewController(list);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        // Lets the list settle before the article is pushed, so that its appearance does not mix
        // with that of the article.
        runUntilIdle();
        auto screen = KPLNewsDetailViewController::initWithNews(news);
        // The source is set before the push, so the previous and next buttons already know their
        // neighbours when the view loads.
        screen->setNewsSource(list);
        navigation->pushViewController(screen, true);
        // One second of test time covers the push, the answer of the fake network and the 0.2 s
        // delay before the page is shown, so callers get a screen at rest.
        advance(1);
        return screen;
    }

    // Turns each logged event into one line, the name followed by " key=value" for each attribute,
    // such as "News Detail id=news-40231". Calls of other kinds are passed over.
    std::vector<std::string> analyticsEvents() const {
        std::vector<std::string> events;
        for (const auto& call : svc::AnalyticsClient::sharedClient()->calls()) {
            // The list's own event is not the article's.
            if (call.kind != svc::AnalyticsClient::Call::Kind::LogEvent || call.name == "News List") continue;
            std::string text = call.name;
            if (call.attributes) {
                for (const auto& [key, value] : *call.attributes) text += " " + key + "=" + value;
            }
            events.push_back(text);
        }
        return events;
    }

    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(cg::Rect(0, 0, 320, 480));
    std::shared_ptr<ui::Application> app = ui::Application::sharedApplication();
    std::shared_ptr<FakeNewsList> list = std::make_shared<FakeNewsList>();
    std::shared_ptr<KPLNavigationController> navigation;
};

TEST_F(KPLNewsDetailViewControllerTests, DownloadsDecodesAndShowsTheArticle) {
    FakeURLProtocol::respond(articleURL("news-40231"), FakeURLProtocol::Answer::text(fixture("article_full.xml"), 200, "text/xml"));
    std::vector<std::string> changes;
    // Registered before the screen exists, so no sender can be named: the null object hears the
    // notification from whoever posts it.
    auto token = ns::NotificationCenter::defaultCenter()->addObserver(
        KPLNewsDetailViewControllerNewsChangedNotification, nullptr, [&](const ns::Notification& n) {
            // The news item lies in the user info under the name of the notification itself. A
            // missing item is recorded as "(none)", so that it shows up in the comparison and is
            // not lost.
            auto news = n.userInfo.at(KPLNewsDetailViewControllerNewsChangedNotification).objectAs<KPLNews>();
            changes.push_back(news ? news->title().value_or("") : "(none)");
        });
    auto news = makeNews("news-40231", "List headline");
    // The article is the root here and has no source, to look at the state before the answer
    // arrives; push() would already have run past it.
    auto screen = KPLNewsDetailViewController::initWithNews(news);
    navigation = KPLNavigationController::initWithRootViewController(screen);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    // The request is made when the view loads; the loading label shows until the page is up.
    ASSERT_TRUE(screen->isViewLoaded());
    EXPECT_FALSE(screen->loadingLabel()->isHidden());
    EXPECT_TRUE(screen->webView()->isHidden());
    EXPECT_EQ(screen->loadingLabel()->text(), "Loading...");
    runUntilIdle();

    EXPECT_EQ(FakeURLProtocol::requestCount(articleURL("news-40231")), 1);
    // The decoded title is written into the very object that was passed in, so a list holding the
    // same item sees the new headline too.
    EXPECT_EQ(news->title(), "Derby della Lanterna: Ferrandi out for three weeks");
    EXPECT_EQ(changes, std::vector<std::string>{"Derby della Lanterna: Ferrandi out for three weeks"});
    EXPECT_EQ(screen->newsShareURL(), ns::URL::withString("http://www.kpl-demo.example/news/40231-derby-ferrandi.html"));
    // Compares the complete page. A change to the template, to the escaping or to the rows of the
    // bottom box has to be carried over to this fixture file.
    EXPECT_EQ(screen->webView()->html(), fixture("article_full_page.html"));
    // Other tests build on these numbers: with two links the valid rows are link~0 and link~1, and
    // link~2 is the first one out of range.
    EXPECT_EQ(screen->displayedLinks().size(), 2u);
    EXPECT_EQ(screen->displayedPhotos().size(), 2u);
    EXPECT_EQ(screen->displayedVideos().size(), 1u);
    // The body's image went through the Referer scheme: loaded as http, with the header.
    int imageRequests = 0;
    // The body names the image with another scheme, so the log is searched for the plain http
    // address that finally went out. The counter makes sure that the header check ran, since a
    // loop without a match would pass in silence.
    for (const net::URLRequest& request : FakeURLProtocol::requests()) {
        if (request.url().absoluteString() != "http://img.feeds.example.net/body/40231-1.jpg") continue;
        ++imageRequests;
        EXPECT_EQ(request.valueForHTTPHeaderField("Referer"), "iphone.kpl-demo.example");
    }
    EXPECT_EQ(imageRequests, 1);

    // The page is shown 0.2 s after the web view finished.
    EXPECT_TRUE(screen->webView()->isHidden());
    advance(KPLNewsDetailViewController::kShowNewsDelay);
    EXPECT_FALSE(screen->webView()->isHidden());
    EXPECT_TRUE(screen->loadingLabel()->isHidden());
    EXPECT_TRUE(screen->errorLabel()->isHidden());
    EXPECT_EQ(analyticsEvents(), std::vector<std::string>{"News Detail id=news-40231"});
}

TEST_F(KPLNewsDetailViewControllerTests, AnArticleWithoutTitleKeepsTheListHeadline) {
    // No title element, and an empty one.
    for (const std::string title : {"", "<title></title>"}) {
        // Registering the same address again replaces the answer of the round before.
        FakeURLProtocol::respond(articleURL("news-40231"),
                                 FakeURLProtocol::Answer::text(articleWith(title + "<text>&lt;p&gt;Body&lt;/p&gt;</text>"), 200,
                                                               "text/xml"));
        auto news = makeNews("news-40231", "List headline");
        auto screen = push(news);
        EXPECT_EQ(news->title(), "List headline") << title;
        // The title kept in the item must also reach the page, so the heading is filled from the
        // news item after decoding and not straight from the answer.
        EXPECT_NE(screen->webView()->html().find("<h1 class=\"kpl___title\">List headline</h1>"), std::string::npos) << title;
    }
}

TEST_F(KPLNewsDetailViewControllerTests, AnItemWithoutCodeRequestsNothing) {
    // An empty code and no code at all count as the same thing.
    for (const std::optional<std::string>& code : {std::optional<std::string>(""), std::optional<std::string>()}) {
        auto news = std::make_shared<KPLNews>();
        news->setCode(code);
        auto screen = push(news);
        EXPECT_EQ(FakeURLProtocol::totalRequestCount(), 0);
        EXPECT_TRUE(screen->loadingLabel()->isHidden());
        // With nothing to request the screen stays quiet: it neither claims to be loading nor
        // reports an error.
        EXPECT_TRUE(screen->errorLabel()->isHidden());
    }
}

TEST_F(KPLNewsDetailViewControllerTests, FailuresShowWhyExceptACancelledRequest) {
    struct Case {
        const char* name;
        FakeURLProtocol::Answer answer;
        bool errorShown;
        const char* messageStart;
    };
    // A failed request or a bad status gives the message, a line break and then a reason, hence
    // the "\n" in the expected start. An answer that arrives but holds no article gives the
    // message alone.
    const Case cases[] = {
        {"not connected", FakeURLProtocol::Answer::failure(ns::kURLErrorNotConnectedToInternet), true, "Cannot retrieve news\n"},
        {"cancelled", FakeURLProtocol::Answer::failure(ns::kURLErrorCancelled), false, ""},
        {"server error", FakeURLProtocol::Answer::text("oops", 500), true, "Cannot retrieve news\n"},
        {"not an article", FakeURLProtocol::Answer::text("<kpl><articles/></kpl>", 200, "text/xml"), true, "Cannot retrieve news"},
    };
    for (const Case& c : cases) {
        FakeURLProtocol::respond(articleURL("news-40231"), c.answer);
        auto screen = push(makeNews("news-40231", "Headline"));
        EXPECT_EQ(!screen->errorLabel()->isHidden(), c.errorShown) << c.name;
        // The two labels take turns. After a cancelled request no error is shown and the loading
        // label stays up, since a cancel usually means that another request takes over.
        EXPECT_EQ(screen->loadingLabel()->isHidden(), c.errorShown) << c.name;
        EXPECT_TRUE(screen->webView()->isHidden()) << c.name;
        // The address for sharing comes with the decoded article, so there is none after a
        // failure.
        EXPECT_FALSE(screen->newsShareURL().has_value()) << c.name;
        if (c.errorShown) {
            EXPECT_TRUE(screen->errorLabel()->text().starts_with(c.messageStart)) << c.name << ": " << screen->errorLabel()->text();
        }
    }
    // A decoding failure says only that.
    FakeURLProtocol::respond(articleURL("news-40231"), FakeURLProtocol::Answer::text("<kpl><articles/></kpl>", 200, "text/xml"));
    // The table above checks just how the message starts, which would also accept a reason after
    // it; here the text must match in full.
    EXPECT_EQ(push(makeNews("news-40231", "Headline"))->errorLabel()->text(), "Cannot retrieve news");
}

TEST_F(KPLNewsDetailViewControllerTests, ARefreshDropsTheDecodingInFlight) {
    FakeURLProtocol::respond(articleURL("news-40231"), FakeURLProtocol::Answer::text(fixture("article_minimal.xml"), 200, "text/xml"));
    auto screen = push(makeNews("news-40231", "Headline"));
    const std::string shown = screen->webView()->html();
    ASSERT_NE(shown.find("Short text without pictures."), std::string::npos);

    // An older answer is decoding while the person refreshes.
    screen->queue()->setSuspended(true);
    // The lambda is called on the spot; it reads the file once and hands its bytes over as data.
    screen->beginDecodingNewsXMLData([] {
        const std::string xml = fixture("article_full.xml");
        return ns::Data(xml.begin(), xml.end());
    }());
    FakeURLProtocol::uninstall();
    // The new fake has no answer registered for the article. The refreshed request therefore stays
    // open, and a change of the page after this point could come from nowhere but the old
    // decoding.
    FakeURLProtocol::install();  // the refreshed request waits
    EXPECT_FALSE(screen->webView()->simulateLinkTap("x-command://refresh"));
    // Lets the queue run again. If the refresh had not dropped the old operation, the full article
    // would now replace the short one on the page.
    screen->queue()->setSuspended(false);
    runUntilIdle();
    // The refresh is still waiting: its one request is open, the old page is unchanged underneath,
    // and the loading label is back.
    EXPECT_EQ(FakeURLProtocol::pendingRequests().size(), 1u);
    EXPECT_EQ(screen->webView()->html(), shown);
    EXPECT_FALSE(screen->loadingLabel()->isHidden());
}

TEST_F(KPLNewsDetailViewControllerTests, PageLinksDriveTheScreen) {
    FakeURLProtocol::respond(articleURL("news-40231"), FakeURLProtocol::Answer::text(fixture("article_full.xml"), 200, "text/xml"));
    FakeURLProtocol::respondToPrefix("http://www.kpl-demo.example/", FakeURLProtocol::Answer::text("<title>Page</title>", 200, "text/html"));
    FakeURLProtocol::respondToPrefix("http://video.example.net/", FakeURLProtocol::Answer::text("<title>Video</title>", 200, "text/html"));
    // The request number includes the one made by push(). A link that loads nothing has 1, and
    // "refresh" has 2.
    struct Case {
        const char* link;
        const char* presentedURL;  // the page the presented browser loads; nullptr: nothing presented
        int articleRequests;       // requests of the article after the tap
    };
    const Case cases[] = {
        {"x-bottombox://link~0", "http://www.kpl-demo.example/news/40190.html", 1},
        {"x-bottombox://link~1", "http://www.kpl-demo.example/news/40201.html", 1},
        {"x-bottombox://link~2", nullptr, 1},  // out of range
        {"x-bottombox://medias~3", "http://img.feeds.example.net/photos/l/1.jpg", 1},  // the gallery, from the first photo
        {"x-command://other", nullptr, 1},
        {"x-command://refresh", nullptr, 2},
        {"http://www.kpl-demo.example/elsewhere.html", "http://www.kpl-demo.example/elsewhere.html", 1},
    };
    for (const Case& c : cases) {
        auto screen = push(makeNews("news-40231", "Headline"));
        // Counts run on over the rounds, so the test compares the difference: for "refresh" the
        // tap must add 2 - 1 = 1 request, for the other links 0.
        const int before = FakeURLProtocol::requestCount(articleURL("news-40231"));
        // False tells the web view not to follow the link itself; the screen has taken it over,
        // even when the link is unknown or out of range.
        EXPECT_FALSE(screen->webView()->simulateLinkTap(c.link)) << c.link;  // the page never navigates away
        advance(1);
        EXPECT_EQ(FakeURLProtocol::requestCount(articleURL("news-40231")) - before, c.articleRequests - 1) << c.link;
        auto* presented = dynamic_cast<ui::NavigationController*>(screen->presentedViewController());
        EXPECT_EQ(presented != nullptr, c.presentedURL != nullptr) << c.link;
        if (presented && c.presentedURL) {
            ui::ViewController* shown = presented->topViewController();
            // Media rows open a gallery and other links a browser, so the address is read from the
            // first asset in one case and from the web view's request in the other.
            if (auto* gallery = dynamic_cast<KPLPhotogalleryViewController*>(shown)) {
                // The article's photos and videos in the media gallery, titled with the article.
                const auto& assets = gallery->thumbnailsView()->mediaAssets();
                ASSERT_FALSE(assets.empty()) << c.link;
                EXPECT_EQ(assets.front()->mediaURL()->absoluteString(), c.presentedURL);
                EXPECT_EQ(gallery->title(), "Derby della Lanterna: Ferrandi out for three weeks");
            } else {
                auto* browser = dynamic_cast<JXWebViewController*>(shown);
                ASSERT_NE(browser, nullptr) << c.link;
                EXPECT_EQ(browser->webView()->request()->url().absoluteString(), c.presentedURL);
            }
            // From here on the gallery and the browser are treated alike: both come in a
            // navigation controller with a cross dissolve and close with their left button.
            auto* browser = shown;
            EXPECT_EQ(presented->modalTransitionStyle(), ui::ModalTransitionStyle::CrossDissolve);
            // Done closes it.
            ASSERT_NE(browser->navigationItem()->leftBarButtonItem(), nullptr);
            browser->navigationItem()->leftBarButtonItem()->press();
            advance(1);
            EXPECT_EQ(screen->presentedViewController(), nullptr) << c.link;
        }
        // Takes the screen of this round out of the window before the next round pushes a new one.
        window->setRootViewController(nullptr);
    }
}

TEST_F(KPLNewsDetailViewControllerTests, TheArticleBrowserPlaysMediaInlineAndTurnsButUpsideDownOnThePhone) {
    FakeURLProtocol::respond(articleURL("news-40231"), FakeURLProtocol::Answer::text(fixture("article_full.xml"), 200, "text/xml"));
    auto screen = push(makeNews("news-40231", "Headline"));
    auto browser = screen->newWebViewControllerToShowLinkWithURL(*ns::URL::withString("http://www.kpl-demo.example/x"));
    EXPECT_EQ(browser->className(), std::string("KPLNewsDetailWebViewController_"));
    EXPECT_EQ(browser->toolbarItems().size(), 9u);
    // Called for its effect: asking for the view loads it, and the settings of the web view are
    // read after that.
    browser->view();
    EXPECT_TRUE(browser->webView()->allowsInlineMediaPlayback());
    EXPECT_FALSE(browser->webView()->mediaPlaybackRequiresUserAction());
    // In the platform's orientation masks 26 is 2 + 8 + 16, portrait and both landscapes. The 4
    // for upside down is missing, which agrees with the older single-orientation method checked
    // below.
    EXPECT_EQ(browser->supportedInterfaceOrientations(), 26u);
    EXPECT_FALSE(browser->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::PortraitUpsideDown));
    EXPECT_TRUE(browser->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
}

TEST_F(KPLNewsDetailViewControllerTests, TheMediaViewerIsDismissedOnlyWhenThisScreenShowedIt) {
    FakeURLProtocol::respond(articleURL("news-40231"), FakeURLProtocol::Answer::text(fixture("article_full.xml"), 200, "text/xml"));
    auto screen = push(makeNews("news-40231", "Headline"));
    EXPECT_FALSE(screen->isShowingNewsMediasPhotogalleryViewController());
    screen->webViewControllerDone_();  // nothing presented: nothing happens
    // Calls the handler directly instead of tapping in the web view; the string has the same form
    // as the link of the media row.
    screen->didTapBottomBoxRowWithURLString("x-bottombox://medias~0");
    advance(1);
    EXPECT_TRUE(screen->isShowingNewsMediasPhotogalleryViewController());
    auto* presented = dynamic_cast<ui::NavigationController*>(screen->presentedViewController());
    ASSERT_NE(presented, nullptr);
    EXPECT_FALSE(presented->navigationBar()->tintColor().has_value());
    // Done of the viewer.
    presented->topViewController()->navigationItem()->leftBarButtonItem()->press();
    advance(1);
    EXPECT_FALSE(screen->isShowingNewsMediasPhotogalleryViewController());
    EXPECT_EQ(screen->presentedViewController(), nullptr);

    // A browser presented for a link is not the viewer: the viewer's dismissal leaves it.
    screen->didTapBottomBoxRowWithURLString("x-bottombox://link~0");
    advance(1);
    // A browser and not the gallery is presented at this point, so this call must look at what is
    // being shown before it dismisses anything.
    screen->dismissNewsMediasPhotogalleryViewControllerAnimated(true);
    advance(1);
    EXPECT_NE(screen->presentedViewController(), nullptr);
}

TEST_F(KPLNewsDetailViewControllerTests, SharingShowsASheetThatTheBackgroundCloses) {
    FakeURLProtocol::respond(articleURL("news-40231"), FakeURLProtocol::Answer::text(fixture("article_full.xml"), 200, "text/xml"));
    auto screen = push(makeNews("news-40231", "Headline"));
    EXPECT_FALSE(screen->webView()->simulateLinkTap("x-command://share"));
    auto sheet = screen->shareActionSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    // Both the address and the title come from the decoded article, not from the "Headline" given
    // to the item, so sharing needs the download to have finished.
    EXPECT_EQ(sheet->item()->URL(), ns::URL::withString("http://www.kpl-demo.example/news/40231-derby-ferrandi.html"));
    EXPECT_EQ(sheet->item()->title(), "Derby della Lanterna: Ferrandi out for three weeks");
    // The screen registers itself as the controller from which the sharing service presents its
    // own screens.
    EXPECT_EQ(svc::Sharing::shared()->rootViewController(), screen);
    // Sharing adds its own event with the same id after the one for viewing, and viewing is not
    // logged a second time.
    EXPECT_EQ(analyticsEvents(), (std::vector<std::string>{"News Detail id=news-40231", "News Share id=news-40231"}));

    app->enterBackground();
    runUntilIdle();
    EXPECT_FALSE(sheet->isVisible());
    // The screen must also let go of the closed sheet, so that the next share starts with a new
    // one.
    EXPECT_EQ(screen->shareActionSheet(), nullptr);
}

TEST_F(KPLNewsDetailViewControllerTests, PreviousAndNextFollowTheSource) {
    for (const std::string code : {"news-1", "news-40231", "news-3"}) {
        FakeURLProtocol::respond(articleURL(code), FakeURLProtocol::Answer::text(
                                                       articleWith("<title>Article " + code + "</title>"), 200, "text/xml"));
    }
    struct Case {
        std::size_t item;
        bool up, down;
    };
    // Segment 0 is up, to the previous item, and segment 1 is down, to the next. The first of the
    // three items has no previous one, the last has no next one, and the middle one has both.
    const Case cases[] = {{0, false, true}, {1, true, true}, {2, true, false}};
    for (const Case& c : cases) {
        auto screen = push(list->items[c.item]);
        auto& control = screen->pageUpDown();
        EXPECT_EQ(screen->navigationItem()->rightBarButtonItem()->customView(), control);
        EXPECT_EQ(control->segmentedControl()->isEnabledForSegmentAtIndex(0), c.up) << c.item;
        EXPECT_EQ(control->segmentedControl()->isEnabledForSegmentAtIndex(1), c.down) << c.item;
    }

    // Next from the first item: the second is downloaded and announced.
    list->items[1]->setTitle("List headline");
    auto screen = push(list->items[0]);
    std::vector<std::string> changes;
    // This time the sender is named, so that the screens left over from the loop cannot add to the
    // list of changes.
    auto token = ns::NotificationCenter::defaultCenter()->addObserver(
        KPLNewsDetailViewControllerNewsChangedNotification, screen, [&](const ns::Notification& n) {
            changes.push_back(*n.userInfo.at(KPLNewsDetailViewControllerNewsChangedNotification).objectAs<KPLNews>()->code());
        });
    EXPECT_TRUE(screen->pageUpDown()->segmentedControl()->simulateTapOnSegment(JXPageUpDownViewSegmentDown));
    runUntilIdle();
    EXPECT_EQ(screen->news(), list->items[1]);
    EXPECT_EQ(FakeURLProtocol::requestCount(articleURL("news-40231")), 2);  // the second push above, and now
    EXPECT_EQ(changes, (std::vector<std::string>{"news-40231", "news-40231"}));  // browsed, then decoded
    EXPECT_NE(screen->webView()->html().find("Article news-40231"), std::string::npos);
    EXPECT_TRUE(screen->pageUpDown()->segmentedControl()->isEnabledForSegmentAtIndex(0));

    // Previous goes back; an index of no segment does nothing.
    EXPECT_TRUE(screen->pageUpDown()->segmentedControl()->simulateTapOnSegment(JXPageUpDownViewSegmentUp));
    runUntilIdle();
    EXPECT_EQ(screen->news(), list->items[0]);
    screen->pageUpDownDidPressSegmentAtIndex(7);
    EXPECT_EQ(screen->news(), list->items[0]);
}

TEST_F(KPLNewsDetailViewControllerTests, AListReloadDropsTheSourceButANextPageKeepsIt) {
    FakeURLProtocol::respond(articleURL("news-40231"), FakeURLProtocol::Answer::text(fixture("article_minimal.xml"), 200, "text/xml"));
    auto screen = push(list->items[1]);
    // Posts in the name of the current list, with the reason as an integer in the user info. It
    // has to be called after push(), which replaces `list` with the one that the screen uses as
    // its source.
    const auto post = [&](KPLLoadingContentsReason reason) {
        ns::NotificationCenter::defaultCenter()->post(KPLLoadingViewControllerWillLoadContentsNotification, list,
                                                      {{KPLLoadingViewControllerLoadingContentsReasonKey, static_cast<int>(reason)}});
    };
    // Loading a further page keeps the items already there, so the neighbours stay valid, and the
    // source and the buttons with them.
    post(KPLLoadingContentsReasonMore);
    EXPECT_EQ(screen->newsSource(), list);
    EXPECT_TRUE(screen->pageUpDown()->segmentedControl()->isEnabledForSegmentAtIndex(1));
    // Another screen's loads are not the list's.
    ns::NotificationCenter::defaultCenter()->post(KPLLoadingViewControllerWillLoadContentsNotification,
                                                  std::make_shared<FakeNewsList>(),
                                                  {{KPLLoadingViewControllerLoadingContentsReasonKey, 4}});
    EXPECT_EQ(screen->newsSource(), list);
    post(KPLLoadingContentsReasonReload);
    // After a reload the old positions no longer mean anything, so the source is dropped and both
    // buttons go off.
    EXPECT_EQ(screen->newsSource(), nullptr);
    EXPECT_FALSE(screen->pageUpDown()->segmentedControl()->isEnabledForSegmentAtIndex(0));
    EXPECT_FALSE(screen->pageUpDown()->segmentedControl()->isEnabledForSegmentAtIndex(1));
    // Calls the handler past the disabled button. Without a source there is no next item, and the
    // article must stay.
    screen->pageUpDownDidPressSegmentAtIndex(JXPageUpDownViewSegmentDown);
    EXPECT_EQ(screen->news(), list->items[1]);
}

// --- The page ---

class KPLNewsDetailPageTests : public KPLNewsDetailViewControllerTests {
protected:
    // A template that shows the nine values separated by "|".
    static constexpr const char* kValuesTemplate = "%@|%@|%@|%@|%@|%@|%@|%@|%@";

    // Fills the template and cuts it into its values. This works as long as no value contains "|"
    // itself. Filling also stores the links, photos and videos of the result in the screen, which
    // some tests rely on.
    std::vector<std::string> values(const KPLNewsDetailOperationResult& result) {
        return ns::split(screen->filledTemplate(kValuesTemplate, result), "|");
    }

    static std::shared_ptr<KPLNewsLink> link(std::optional<std::string> title, const char* url) {
        auto l = std::make_shared<KPLNewsLink>();
        l->setTitle(std::move(title));
        l->setURL(ns::URL::withString(url));
        return l;
    }
    // Gives each photo an address with its own number, from 0 up; a count of 0 gives an empty
    // list, which is not the same as leaving the photos unset.
    static KPLNewsDetailOperationResult::Photos photos(int count) {
        KPLNewsDetailOperationResult::Photos list;
        for (int i = 0; i < count; ++i) {
            auto p = std::make_shared<KPLNewsPhoto>();
            p->setImage2URL(ns::URL::withString("http://img.example/" + std::to_string(i) + ".jpg"));
            list.push_back(p);
        }
        return list;
    }
    // The videos are left blank because the rows of the bottom box need just their number.
    static KPLNewsDetailOperationResult::Videos videos(int count) {
        KPLNewsDetailOperationResult::Videos list;
        for (int i = 0; i < count; ++i) list.push_back(std::make_shared<KPLNewsVideo>());
        return list;
    }

    // Must stay above `screen`: members are initialized in the order of their declaration, and the
    // screen is built from this item.
    std::shared_ptr<KPLNews> news = makeNews("news-40231", "Headline");
    std::shared_ptr<KPLNewsDetailViewController> screen = KPLNewsDetailViewController::initWithNews(news);
};

TEST_F(KPLNewsDetailPageTests, BottomBoxRows) {
    struct Case {
        const char* name;
        std::optional<KPLNewsDetailOperationResult::Links> links;
        int photoCount, videoCount;
        // The four parts are separated by "|", and the first holds the kind and the index, such as
        // "link~0".
        std::vector<std::string> rows;  // href, classes, title, subtitle of each row
    };
    // Links come first and all media share one row at the end, so two links and a video make three
    // rows. Indexes count within a kind, which is why the media row is medias~0 although it is
    // third. A link whose title is missing or empty shows its address instead.
    const Case cases[] = {
        {"one link", KPLNewsDetailOperationResult::Links{link("Related", "http://a.example/1")}, 0, 0,
         {"link~0|cell first last|Related|Link"}},
        {"three photos", std::nullopt, 3, 0, {"medias~0|cell first last|Photos|3 photos"}},
        {"two links and a video",
         KPLNewsDetailOperationResult::Links{link("One", "http://a.example/1"), link("Two", "http://a.example/2")}, 0, 1,
         {"link~0|cell first|One|Link", "link~1|cell|Two|Link", "medias~0|cell last|Videos|1 video"}},
        {"one photo", std::nullopt, 1, 0, {"medias~0|cell first last|Photo|1 photo"}},
        {"a photo and two videos", std::nullopt, 1, 2, {"medias~0|cell first last|Photos and Videos|1 photo, 2 videos"}},
        {"links without titles", KPLNewsDetailOperationResult::Links{link(std::nullopt, "http://a.example/1"), link("", "http://a.example/2")}, 0, 0,
         {"link~0|cell first|http://a.example/1|Link", "link~1|cell last|http://a.example/2|Link"}},
    };
    for (const Case& c : cases) {
        KPLNewsDetailOperationResult result;
        result.setLinks(c.links);
        // A count of 0 leaves the photos unset instead of setting an empty list; the same goes for
        // the videos below.
        if (c.photoCount) result.setPhotos(photos(c.photoCount));
        if (c.videoCount) result.setVideos(videos(c.videoCount));
        std::string expected = "<div class=\"kpl___links_table\">";
        // Splits the short form of each row and builds the full markup from it, each row on a new
        // line, so a difference in spaces counts too.
        for (const std::string& row : c.rows) {
            const std::vector<std::string> p = ns::split(row, "|");
            expected += "\n    <a href=\"x-bottombox://" + p[0] + "\">    <div class=\"" + p[1] +
                        "\">    <div class=\"captions\">    <div class=\"title embossed\">" + p[2] +
                        "</div>    <div class=\"subtitle embossed\">" + p[3] +
                        "</div>    </div>    <div class=\"disclousure embossed\">></div>    </div>    </a>";
        }
        expected += "\n</div>";
        EXPECT_EQ(screen->bottomHTMLBoxToFillHTMLTemplateWithDetailOperationResult(result), expected) << c.name;
    }
}

TEST_F(KPLNewsDetailPageTests, AnArticleWithoutLinksOrMediaHasNoBoxAndReplacesTheStoredLists) {
    KPLNewsDetailOperationResult withMedia;
    withMedia.setPhotos(photos(2));
    withMedia.setLinks(KPLNewsDetailOperationResult::Links{link("x", "http://a.example/")});
    // Called for its side effect, since the text is not used: it stores the two photos and the
    // link, which the second result must then clear.
    screen->filledTemplate(kValuesTemplate, withMedia);
    EXPECT_EQ(screen->displayedPhotos().size(), 2u);

    KPLNewsDetailOperationResult bare;
    // Mixes both forms of "nothing": the photos are an empty list, while links and videos are not
    // set at all. Neither may produce a box.
    bare.setPhotos(KPLNewsDetailOperationResult::Photos{});
    EXPECT_EQ(values(bare)[7], "");
    EXPECT_TRUE(screen->displayedLinks().empty());
    EXPECT_TRUE(screen->displayedPhotos().empty());
    EXPECT_TRUE(screen->displayedVideos().empty());
    // A media row has no name when there are no media, so the result is empty. An unknown kind
    // gives an empty string instead, and callers can tell the two apart.
    EXPECT_FALSE(screen->localizedNameForBottomBoxKind("medias").has_value());
    EXPECT_EQ(screen->localizedNameForBottomBoxKind("other"), "");
}

TEST_F(KPLNewsDetailPageTests, TheNineValues) {
    KPLNewsDetailOperationResult result;
    // The special characters show which values are escaped. Author, source, title and picture
    // address are text and get escaped; the body is markup by nature and goes in as it is.
    result.setAuthor("Marco <Bellini>");
    result.setSource("Redazione KP&L");
    result.setHTMLBody("<p>Body & <b>markup</b></p>");
    result.setBigThumbnailURLString("http://img.example/big.jpg?a=1&b=\"2\"");
    // The title is taken from the news item and not from the result, so it can be set after the
    // result was filled but before the template is.
    news->setTitle("Inter <script> & Milan");
    const std::vector<std::string> v = values(result);
    ASSERT_EQ(v.size(), 9u);
    EXPECT_EQ(v[0], "http://img.example/big.jpg?a=1&amp;b=&quot;2&quot;");
    EXPECT_EQ(v[1], "Inter &lt;script&gt; &amp; Milan");
    // Author and date are joined by " - ". The separator belongs to the pair and disappears when
    // either one is missing, as the next test shows.
    EXPECT_EQ(v[2], "Marco &lt;Bellini&gt; - Monday, May 13, 2013 at 6:30 PM");
    EXPECT_EQ(v[3], "Share");
    EXPECT_EQ(v[4], "Refresh");
    EXPECT_EQ(v[5], "<p>Body & <b>markup</b></p>");
    EXPECT_EQ(v[6], "Source: Redazione KP&amp;L");
    EXPECT_EQ(v[7], "");
    EXPECT_EQ(v[8], "");
}

TEST_F(KPLNewsDetailPageTests, MissingValuesNeverShowAsNull) {
    // Has a code but neither date nor title, so the cases that use it also fill the page with a
    // missing title.
    const auto noDate = std::make_shared<KPLNews>();
    noDate->setCode("news-9");
    struct Case {
        const char* name;
        std::shared_ptr<KPLNews> item;
        std::optional<std::string> author;
        const char* dateLine;
    };
    const Case cases[] = {
        {"no author", news, std::nullopt, "Monday, May 13, 2013 at 6:30 PM"},
        {"empty author", news, "", "Monday, May 13, 2013 at 6:30 PM"},
        {"no date", noDate, "Marco", "Marco"},
        {"neither", noDate, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        // A screen gets its item when it is built, so each case needs its own.
        auto page = KPLNewsDetailViewController::initWithNews(c.item);
        KPLNewsDetailOperationResult result;
        result.setAuthor(c.author);
        const std::vector<std::string> v = ns::split(page->filledTemplate(kValuesTemplate, result), "|");
        ASSERT_EQ(v.size(), 9u) << c.name;
        EXPECT_EQ(v[2], c.dateLine) << c.name;
        EXPECT_EQ(v[6], "") << c.name;  // no source line
        // The short template shows single values; this goes through the real one as well. "(null)"
        // is what a format string in Objective-C prints for a missing object.
        const std::string html = page->HTMLForOperationResult(result);
        EXPECT_EQ(html.find("(null)"), std::string::npos) << c.name;
        // No big picture: the placeholder of the bundle (the 2x screen's file).
        EXPECT_TRUE(v[0].starts_with("file://")) << c.name;
        // The folder is named "KP&L.bundle". The address is escaped like the other values, so the
        // "&" in it comes out as "&amp;".
        EXPECT_TRUE(v[0].ends_with("/KP&amp;L.bundle/KPLDetailNoThumbnail@2x.png")) << c.name << ": " << v[0];
    }
}

TEST_F(KPLNewsDetailPageTests, TheTemplateComesFromTheBundleTheParameterNames) {
    article_testing::TestBundle bundle(homeDirectory());
    std::filesystem::create_directories(bundle.path() / "KP&L.bundle");
    // The two files have different texts, so the result tells which of them was read.
    bundle.writeFile("KPLNewsDetailViewControllerTemplate.html", "main %@");
    bundle.writeFile("KP&L.bundle/KPLNewsDetailViewControllerTemplate.html", "resource %@");
    struct Case {
        const char* name;
        std::optional<bool> inMainBundle;
        const char* expected;
    };
    // A missing parameter must behave like false and choose the file in the resource bundle.
    const Case cases[] = {{"absent", std::nullopt, "resource %@"}, {"NO", false, "resource %@"}, {"YES", true, "main %@"}};
    for (const Case& c : cases) {
        ns::Value::Dictionary extra;
        // For the first case the key is left out altogether, which is not the same as setting it
        // to false.
        if (c.inMainBundle) extra["KPLNewsDetailHTMLInMainBundle"] = *c.inMainBundle;
        setParameters(extra);
        // One screen serves all three cases, so the parameter and the file have to be read anew on
        // each call; a template kept from the first call would fail the last case.
        EXPECT_EQ(screen->HTMLTemplate(), c.expected) << c.name;
    }
    // A build without a readable template still shows the article.
    std::filesystem::remove(bundle.path() / "KP&L.bundle/KPLNewsDetailViewControllerTemplate.html");
    // Back to the defaults, which point to the file just removed. The one in the main bundle still
    // exists but must not step in for it.
    setParameters({});
    EXPECT_FALSE(screen->HTMLTemplate().has_value());
    KPLNewsDetailOperationResult result;
    result.setHTMLBody("<p>Body</p>");
    // The page then falls back to something that still carries the body, rather than being blank.
    EXPECT_NE(screen->HTMLForOperationResult(result).find("<p>Body</p>"), std::string::npos);
}

}  // namespace

namespace {

// The article against a real HTTP server on the loopback: the feed host and the image host are
// mapped to it, and the image routes answer only requests that carry the outlet's "Referer".
class KPLNewsDetailLoopbackTests : public testing::TestEnvironment {
protected:
    // The server is a member and so exists before this runs, which is why its port can be used for
    // the mappings. They must be in place before a screen makes its first request.
    void SetUp() override {
        KPLParameters::setSharedInstance(std::make_shared<KPLParameters>(ns::Value::Dictionary{
            {"KPLBaseHost", "kpl-demo.example"}, {"KPLAdvertisingSupported", false}}));
        // Keeps requests on this machine, so a host without a mapping cannot reach the real
        // network.
        net::HTTPURLProtocol::setLoopbackOnly(true);
        for (const char* host : {"feeds.kpl-demo.example", "img.kpl-demo.example"}) {
            net::HTTPURLProtocol::addHostMapping({host, 0, "127.0.0.1", server.port()});
        }
        app->launch();
    }
    // The switch is static and would otherwise stay on for the tests that follow in the same
    // process.
    void TearDown() override { net::HTTPURLProtocol::setLoopbackOnly(false); }

    testing::LoopbackFeedServer server;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(cg::Rect(0, 0, 320, 480));
    std::shared_ptr<ui::Application> app = ui::Application::sharedApplication();
};

TEST_F(KPLNewsDetailLoopbackTests, BodyImagesAreRequestedOnceWithTheReferer) {
    // The body names a.png twice and b.png once, the latter with "HTTP" in capitals. So three
    // image tags must lead to two requests, and the scheme has to be recognized in either case.
    // CDATA lets the markup stand unescaped.
    server.route("/xml/articles/", testing::LoopbackFeedServer::Answer::text(articleWith(
        "<title>Derby</title><text><![CDATA[<p><img src=\"http://img.kpl-demo.example/images/a.png\"></p>"
        "<p><img src=\"HTTP://img.kpl-demo.example/images/b.png\"><img src=\"http://img.kpl-demo.example/images/a.png\"></p>]]></text>"),
        200, "text/xml"));
    for (const char* path : {"/images/a.png", "/images/b.png"}) {
        server.routeFile(path, ::testing::fixturesDir() + "/toolkit/thumbnail.png", "image/png");
        // The server then refuses a request without this header, so a picture that loads is proof
        // in itself that the header was sent.
        server.requireHeader(path, "Referer", "iphone.kpl-demo.example");
    }
    auto screen = KPLNewsDetailViewController::initWithNews(makeNews("kpl-10001", "Headline"));
    auto navigation = KPLNavigationController::initWithRootViewController(screen);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    // Real connections are at work here, so the result of the wait is checked: going on before the
    // answers are in would make the counts below meaningless.
    ASSERT_TRUE(runUntilIdle());
    advance(KPLNewsDetailViewController::kShowNewsDelay);

    const auto articles = server.requestsForPath("/xml/articles/");
    ASSERT_EQ(articles.size(), 1u);
    EXPECT_EQ(articles[0].query, "charset=utf-8&id=kpl-10001");
    for (const char* path : {"/images/a.png", "/images/b.png"}) {
        const auto requests = server.requestsForPath(path);
        // Exactly one for each path, although a.png stands twice in the body.
        ASSERT_EQ(requests.size(), 1u) << path;
        EXPECT_EQ(requests[0].headers.value("Referer"), "iphone.kpl-demo.example") << path;
    }
    auto web = screen->webView();
    // The body's pictures came through the redirecting scheme; the page's own pictures of the
    // bundle (the missing-thumbnail picture) are read from the disk.
    std::set<std::string> loadedFromTheNetwork;
    for (const std::string& loaded : web->loadedImageURLs()) {
        if (!loaded.starts_with("file:")) loadedFromTheNetwork.insert(loaded);
    }
    // The page asks for the pictures by the redirecting scheme, in small letters even where the
    // feed wrote "HTTP"; the server above saw the same pictures as plain http.
    EXPECT_EQ(loadedFromTheNetwork, (std::set<std::string>{"kplhttp://img.kpl-demo.example/images/a.png",
                                                           "kplhttp://img.kpl-demo.example/images/b.png"}));
    // A picture refused for a missing "Referer" would turn up in this set.
    EXPECT_EQ(web->failedImageURLs(), std::set<std::string>{});
    EXPECT_FALSE(web->isHidden());
}

}  // namespace
}  // namespace kpl_news_detail_view_controller_tests
