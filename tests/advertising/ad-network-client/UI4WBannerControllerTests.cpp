/*
 * Runs a banner through its public facade with canned HTTP answers and a clock moved by hand, then
 * reads the views, timers and ad buffer of its private controller. The fixture's make builds a
 * banner with a recording delegate; show loads the view, allows showing, drains the run loop and
 * plays the enter animation. Answers must be registered before the view is asked for, since that
 * starts the first download. Checks on timers depend on the seconds elapsed, so a test has to
 * count all the time it spends in advance, animations included.
 */
#include "advertising/ad-network-client/UI4WBannerController.h"

#include <gtest/gtest.h>

#include "advertising/ad-network-client/UI4WBannerPrivateController.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ScreenPrinter.h"
#include "tests/advertising/ad-network-client/AdTestSupport.h"
#include "testing/FakeURLProtocol.h"
#include "testing/TestEnvironment.h"

namespace ui4_w_banner_controller_tests {
namespace {

using testing::FakeURLProtocol;

constexpr const char* kFeedPrefix = "http://feed.4wnet.example/feed.html.ashx";
constexpr const char* kInMobi = "http://api.inmobi.example/showad.asm";

// The title, text, link and image URL of one ad share its number, counted from 1. With
// descriptions false the element is left out altogether, which makes a small banner repeat the
// title instead.
std::string feed(int count, bool descriptions = true) {
    std::string out = "<div>";
    for (int i = 1; i <= count; ++i) {
        std::string n = std::to_string(i);
        out += "<a class=\"ad\" href=\"http://click.example/" + n + "\"><img src=\"http://img.example/" + n + ".png\"/>" +
               "<div class=\"t\">Title " + n + "</div>" + (descriptions ? "<div class=\"d\">Text " + n + "</div>" : "") +
               "<div class=\"u\">www." + n + ".example</div></a>";
    }
    return out + "</div>";
}

// The cast comes first so that the whole product is computed as size_t; at four bytes a pixel, 46
// by 46 gives 8464 bytes.
FakeURLProtocol::Answer pngOf(int width, int height) {
    auto png = cg::Image::withPixels(width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4, 200))->PNGRepresentation();
    return FakeURLProtocol::Answer::data(std::string(png->begin(), png->end()), "image/png");
}

// Keeps the callbacks as words in order of arrival, so a test can compare a whole sequence or
// count one kind. The errors themselves are dropped, and location stays null unless a test sets
// it.
struct RecordingBannerDelegate : UI4WBannerDelegate {
    std::vector<std::string> events;
    std::shared_ptr<svc::Location> location;
    void adMessageValidityDidExpire() override { events.push_back("expired"); }
    void adDidLoad() override { events.push_back("load"); }
    void adDidEndAnimation() override { events.push_back("animation"); }
    void adError(const std::optional<ns::Error>&) override { events.push_back("error"); }
    std::shared_ptr<svc::Location> currentLocationFor4WnetBannerController(UI4WBannerController&) override { return location; }
    void bannerControllerDidFindNoAds(UI4WBannerController&) override { events.push_back("no ads"); }
    int count(const std::string& event) const { return static_cast<int>(std::count(events.begin(), events.end(), event)); }
};

// The delegate is created once per test and outlives each banner, so its events pile up when a
// test calls make more than once.
class UI4WBannerControllerTest : public testing::TestEnvironment {
protected:
    UI4WBannerControllerTest() {
        FakeURLProtocol::install();
        // Default picture for the ads; an answer registered for an exact URL wins over this
        // prefix.
        FakeURLProtocol::respondToPrefix("http://img.example/", pngOf(46, 46));
    }
    // Replaces the banner held by the fixture and asks for a buffer of 3 ads. Tests change
    // rotation times, animations or the InMobi id between this call and the loading of the view.
    std::shared_ptr<UI4WBannerController> make(UI4WBannerType type = kUI4WBannerTypeSmall) {
        banner = UI4WBannerController::initWithType(type, 5038, "m.kpl.example", "KPLApp", false, 3);
        banner->setDelegate(delegate);
        return banner;
    }
    // Dereferences without a check, so call it only after make and with a known banner type: an
    // unknown one has no private controller.
    UI4WBannerPrivateController& controller() { return *banner->privateController(); }
    // Loads the view, lets the first ads arrive and the banner enter.
    void show() {
        banner->view();
        banner->allowAdVisualization();
        runUntilIdle();
        // Faked answers take no clock time, so the entrance ends exactly this long after show
        // began. The timer test relies on it.
        advance(UI4WBannerPrivateController::kAnimationDuration);
        runUntilIdle();
    }
    int feedRequests() {
        int n = 0;
        // With start position 0, rfind can match only at the very beginning, which makes this a
        // prefix test; the bool adds 0 or 1.
        for (const auto& r : FakeURLProtocol::requests()) n += r.url().absoluteString().rfind(kFeedPrefix, 0) == 0;
        return n;
    }
    std::shared_ptr<UI4WBannerController> banner;
    std::shared_ptr<RecordingBannerDelegate> delegate = std::make_shared<RecordingBannerDelegate>();
};

TEST_F(UI4WBannerControllerTest, BufferIsClampedAndUnknownTypesDoNothing) {
    // The buffer size is kept between 2 and 10: 0 and 1 become 2, 5 stays 5 and 11 becomes 10.
    for (auto [asked, kept] : {std::pair{0, 2}, {1, 2}, {5, 5}, {11, 10}}) {
        auto b = UI4WBannerController::initWithType(kUI4WBannerTypeSmall, 1, "r", "d", false, asked);
        EXPECT_EQ(b->privateController()->adBufferSize(), kept);
    }
    EXPECT_EQ(UI4WBannerController::initWithType(0, 1, "r", "d", false)->privateController()->adBufferSize(), 10);
    // An unknown type still yields a facade, but one without private controller or view. Its
    // methods have to cope with that: refreshAd does nothing and hasValidAd answers false.
    auto unknown = UI4WBannerController::initWithType(3, 1, "r", "d", false);
    EXPECT_FALSE(unknown->privateController());
    EXPECT_FALSE(unknown->view());
    unknown->refreshAd();
    EXPECT_FALSE(unknown->hasValidAd());
}

TEST_F(UI4WBannerControllerTest, NothingHappensBeforeTheViewLoadsOrShowingIsAllowed) {
    FakeURLProtocol::respondToPrefix(kFeedPrefix, FakeURLProtocol::Answer::text(feed(3)));
    make();
    banner->refreshAd();
    runUntilIdle();
    EXPECT_EQ(FakeURLProtocol::totalRequestCount(), 0);

    // Asking for the view loads it and starts the first download. The ads arrive and the delegate
    // hears of them, but status and texts stay untouched until showing is allowed.
    banner->view();
    runUntilIdle();
    EXPECT_TRUE(banner->hasValidAd());
    EXPECT_EQ(controller().bannerStatus(), kUI4WBannerStatusNone);
    EXPECT_EQ(controller().adTitle()->text(), "");
    EXPECT_EQ(delegate->events, std::vector<std::string>{"load"});

    // The ads are already there, so the texts are set within this call and can be checked before
    // the loop runs; only the entrance takes time.
    banner->allowAdVisualization();
    EXPECT_EQ(controller().adTitle()->text(), "Title 1");
    EXPECT_EQ(controller().adDescription()->text(), "Text 1");
    EXPECT_EQ(controller().adUrl()->text(), "www.1.example");
    EXPECT_EQ(controller().l4wMessage()->text(), "ad by 4Wnet");
    runUntilIdle();
    advance(0.5);
    EXPECT_EQ(controller().bannerStatus(), kUI4WBannerStatusShown);
    // Three ads came, and the one on screen has left the buffer.
    EXPECT_EQ(controller().adBufferList().size(), 2u);
}

TEST_F(UI4WBannerControllerTest, TimersFollowTheFrequencies) {
    // The two rotation fields are settings, not seconds; the optional ones are the expected
    // delays, empty when no timer may be running. Ad rotation 1, 2, 3 gives 60, 40, 25 s and
    // message rotation 0, 1, 2 gives 20, 15, 7 s. The large type has no message timer even with
    // setting 1, as it shows all its texts at once.
    struct Case {
        UI4WBannerType type;
        int adRotation;
        int messageRotation;
        std::optional<double> expiry;
        std::optional<double> message;
    };
    const Case cases[] = {
        {kUI4WBannerTypeSmall, 3, 1, 25, 15},   // the defaults
        {kUI4WBannerTypeSmall, 1, 0, 60, 20},  {kUI4WBannerTypeSmall, 2, 2, 40, 7},
        {kUI4WBannerTypeSmall, 0, 1, std::nullopt, 15},  // never expires, texts still rotate
        {kUI4WBannerTypeDynamic, 3, 2, 25, 7}, {kUI4WBannerTypeLarge, 3, 1, 25, std::nullopt},
    };
    FakeURLProtocol::respondToPrefix(kFeedPrefix, FakeURLProtocol::Answer::text(feed(3)));
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " rotation " + std::to_string(c.adRotation) + "/" +
                     std::to_string(c.messageRotation));
        make(c.type);
        banner->setAdRotationTime(c.adRotation, 0, 0);
        banner->setMessageRotationTime(c.messageRotation);
        double shownAt = clock().now();
        show();
        // Both delays count from the end of the entrance, not from the start of loading, so the
        // animation time is added before comparing.
        shownAt += UI4WBannerPrivateController::kAnimationDuration;
        auto expiry = controller().adRotationTimer();
        auto message = controller().msgRotationTimer();
        // A missing timer and an invalidated one count alike. These have to be ASSERTs because the
        // checks below dereference the pointers.
        ASSERT_EQ(expiry && expiry->isValid(), c.expiry.has_value());
        ASSERT_EQ(message && message->isValid(), c.message.has_value());
        if (c.expiry) {
            EXPECT_DOUBLE_EQ(expiry->fireDate().timeIntervalSinceReferenceDate() - shownAt, *c.expiry);
        }
        if (c.message) {
            EXPECT_DOUBLE_EQ(message->fireDate().timeIntervalSinceReferenceDate() - shownAt, *c.message);
        }
        banner.reset();
    }
}

TEST_F(UI4WBannerControllerTest, ExpiryShowsTheNextAdAndRotationMovesTheTexts) {
    FakeURLProtocol::respondToPrefix(kFeedPrefix, FakeURLProtocol::Answer::text(feed(3)));
    make();
    show();
    cg::Rect titleHome = controller().adTitle()->frame();
    cg::Float height = controller().container()->frame().size.height;

    advance(15);  // texts rotate: title and link up and out, description in
    EXPECT_EQ(controller().msgRotationState(), 1);
    // The title moves by the container's height rather than its own, so from anywhere inside the
    // container it ends above the top edge.
    EXPECT_EQ(controller().adTitle()->frame().origin.y, titleHome.origin.y - height);
    EXPECT_EQ(controller().adTitle()->alpha(), 0);
    EXPECT_EQ(controller().adDescription()->alpha(), 1);

    advance(10);  // 25 s: the ad expires; the banner leaves and the next one enters
    EXPECT_EQ(delegate->count("expired"), 1);
    EXPECT_EQ(controller().bannerStatus(), kUI4WBannerStatusLeaving);
    // After the first half second the exit is over and the new ad's texts are in place; the second
    // half brings the banner back in.
    advance(0.5);
    EXPECT_EQ(controller().adTitle()->text(), "Title 2");
    advance(0.5);
    EXPECT_EQ(controller().bannerStatus(), kUI4WBannerStatusShown);
    EXPECT_EQ(controller().adBufferList().size(), 1u);

    // The clock stands at 26 s after the two half seconds, so this step runs to 31 s and passes
    // the 30 s mark. The change of ad does not restart the 15 s text timer; a restart at 26 s
    // would fire only at 41 s.
    advance(5);  // 30 s: the second rotation puts the texts back
    EXPECT_EQ(controller().msgRotationState(), 0);
    EXPECT_EQ(controller().adTitle()->frame(), titleHome);
    EXPECT_EQ(controller().adTitle()->alpha(), 1);
}

// What a person reads in the banner before and after each turn of its texts, as the printout says.
TEST_F(UI4WBannerControllerTest, PrintoutShowsTheTextsOfTheRotationStateOnly) {
    // The texts in before are expected at rest and again after two turns, those in turned after
    // one. The quotes are part of the printout.
    struct Case {
        const char* name;
        UI4WBannerType type;
        bool descriptions;
        std::vector<std::string> before, turned;  // the banner's texts
    };
    const std::vector<std::string> titleAndLink{"\"Title 1\"", "\"www.1.example\""};
    // Without a description the turned side repeats the title, so the banner is not blank for 15
    // s.
    const Case cases[] = {
        {"small", kUI4WBannerTypeSmall, true, titleAndLink, {"\"Text 1\""}},
        {"small without description", kUI4WBannerTypeSmall, false, titleAndLink, {"\"Title 1\""}},
        {"dynamic", kUI4WBannerTypeDynamic, true, titleAndLink, {"\"Text 1\""}},
        {"large: no rotation", kUI4WBannerTypeLarge, true, {"\"Title 1\"", "\"Text 1\"", "\"www.1.example\""},
         {"\"Title 1\"", "\"Text 1\"", "\"www.1.example\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeURLProtocol::respondToPrefix(kFeedPrefix, FakeURLProtocol::Answer::text(feed(3, c.descriptions)));
        make(c.type);
        // The default ad time of 25 s would fall between the checks at 15 and 30 s and bring in
        // the second ad.
        banner->setAdRotationTime(0, 0, 0);  // one ad throughout
        show();
        // Prints the view afresh on each call, so the result reflects that moment. The sponsor
        // line is removed because it shows in both states and would only pad the table.
        auto texts = [&] {
            ui::ScreenDescription out(banner->view()->bounds());
            std::vector<std::string> found = out.textsIn(*banner->view(), false);
            std::erase(found, "\"ad by 4Wnet\"");
            return found;
        };
        EXPECT_EQ(texts(), c.before);
        advance(15);
        EXPECT_EQ(texts(), c.turned);
        advance(15);
        EXPECT_EQ(texts(), c.before);
    }
}

TEST_F(UI4WBannerControllerTest, EmptyBufferAsksTheNextProviderWhileTheBannerStays) {
    // One ad goes on screen and one waits, so the first refresh needs no download and the second
    // finds the buffer empty. Two is also the least the feed must bring once an InMobi id is set:
    // a single ad would be held back.
    FakeURLProtocol::respondToPrefix(kFeedPrefix, FakeURLProtocol::Answer::text(feed(2)));
    make();
    banner->setInMobiSiteID("site");
    show();
    banner->refreshAd();  // the second ad
    runUntilIdle();
    advance(1);
    EXPECT_EQ(controller().adTitle()->text(), "Title 2");
    EXPECT_EQ(feedRequests(), 1);

    // Buffer empty: a new feed request; the feed now has nothing, so InMobi is asked and its ad
    // replaces the one on screen, which stays until then.
    FakeURLProtocol::respondToPrefix(kFeedPrefix, FakeURLProtocol::Answer::text("<div></div>"));
    FakeURLProtocol::respond(kInMobi, FakeURLProtocol::Answer::text(
        "<AdResponse><Ads number=\"2\"><Ad><LinkText>InMobi 1</LinkText></Ad><Ad><LinkText>InMobi 2</LinkText></Ad></Ads></AdResponse>"));
    banner->refreshAd();
    // The buffer is used up and the new request is still out, so there is no valid ad although the
    // old one remains on screen.
    EXPECT_FALSE(banner->hasValidAd());
    EXPECT_EQ(controller().adTitle()->text(), "Title 2");
    runUntilIdle();
    EXPECT_EQ(feedRequests(), 2);
    EXPECT_EQ(FakeURLProtocol::requestCount(kInMobi), 1);
    // The empty feed is reported to the host as an error even though InMobi then delivers.
    EXPECT_EQ(delegate->count("error"), 1);
    advance(1);
    EXPECT_EQ(controller().adTitle()->text(), "InMobi 1");
    EXPECT_EQ(controller().dataManager()->lastStartedAdProvider(), 1);
}

TEST_F(UI4WBannerControllerTest, EnterAndExitAnimations) {
    FakeURLProtocol::respondToPrefix(kFeedPrefix, FakeURLProtocol::Answer::text(feed(8)));
    make();
    banner->setEnterAnimation(1);
    // Exit 0 has no visible leaving phase. It also overrides the entrance chosen above: by the
    // second ad enterAnimation reads 0 instead of 1.
    banner->setExitAnimation(0);
    banner->view();
    cg::Float height = banner->view()->bounds().size.height;
    // The first banner waits below the view, fully opaque...
    EXPECT_EQ(controller().container()->frame().origin.y, height);
    EXPECT_EQ(controller().container()->alpha(), 1);
    banner->allowAdVisualization();
    runUntilIdle();
    // The frame takes its final value as soon as the animation starts, before the clock moves, so
    // a test can read where the container is heading.
    EXPECT_EQ(controller().container()->frame().origin.y, 0);
    advance(0.5);
    // ...and with an invisible exit every later one brightens in place from 0.9.
    banner->refreshAd();
    // Half a second is enough because there is no exit to wait for; the cases below need a full
    // second for exit and entrance.
    advance(0.5);
    EXPECT_EQ(controller().container()->frame().origin.y, 0);
    EXPECT_EQ(controller().container()->alpha(), 1);
    EXPECT_EQ(banner->enterAnimation(), 0);

    // x, y and alpha say where the container ends its exit: 1 goes down, 2 up, 3 left and 4 right
    // by the size of the view, while 6 fades in place.
    struct Case {
        UI4WBannerAnimation exit;
        cg::Float x, y, alpha;
    };
    cg::Float width = banner->view()->bounds().size.width;
    for (const Case& c : {Case{1, 0, height, 1}, Case{2, 0, -height, 1}, Case{3, -width, 0, 1}, Case{4, width, 0, 1},
                          Case{6, 0, 0, 0}}) {
        SCOPED_TRACE("exit " + std::to_string(c.exit));
        banner->setExitAnimation(c.exit);
        banner->refreshAd();
        runUntilIdle();
        // The position has to be read during the exit, because the container is back at the origin
        // once the next ad has entered.
        ASSERT_EQ(controller().bannerStatus(), kUI4WBannerStatusLeaving);
        EXPECT_EQ(controller().container()->frame().origin.x, c.x);
        EXPECT_EQ(controller().container()->frame().origin.y, c.y);
        EXPECT_EQ(controller().container()->alpha(), c.alpha);
        advance(1);
        EXPECT_EQ(controller().bannerStatus(), kUI4WBannerStatusShown);
        EXPECT_EQ(controller().container()->frame().origin, (cg::Point{0, 0}));
    }
}

TEST_F(UI4WBannerControllerTest, TextsAndImages) {
    FakeURLProtocol::respondToPrefix(kFeedPrefix, FakeURLProtocol::Answer::text(feed(5, false)));
    // The two wide pictures bracket the limit between the image views: a width of 299 still goes
    // to the small one, 320 to the big one.
    FakeURLProtocol::respond("http://img.example/1.png", pngOf(46, 46));
    FakeURLProtocol::respond("http://img.example/2.png", pngOf(320, 50));
    FakeURLProtocol::respond("http://img.example/3.png", pngOf(299, 50));
    FakeURLProtocol::respond("http://img.example/4.png", FakeURLProtocol::Answer::failure(-1004));
    // Here the download succeeds and only the decoding fails, a different path from the failure
    // above.
    FakeURLProtocol::respond("http://img.example/5.png", FakeURLProtocol::Answer::text("<html>gone</html>", 200, "text/html"));
    make();
    show();
    // A small ad without description shows its title twice.
    EXPECT_EQ(controller().adDescription()->text(), "Title 1");
    EXPECT_TRUE(controller().adImage()->image());
    EXPECT_FALSE(controller().adBigImageView()->image());
    EXPECT_EQ(controller().adImage()->alpha(), 1);

    // An image that fails to download or to decode leaves the small image view empty, not showing
    // the previous ad's picture under the new ad's texts.
    struct Case {
        const char* title;
        bool big;
        bool smallImage;
    };
    for (const Case& c : {Case{"Title 2", true, false}, Case{"Title 3", false, true}, Case{"Title 4 (download fails)", false, false},
                          Case{"Title 5 (no image)", false, false}}) {
        SCOPED_TRACE(c.title);
        banner->refreshAd();
        runUntilIdle();
        advance(1);
        // Finishes work queued while the clock moved, so the image views are read in their final
        // state.
        runUntilIdle();
        EXPECT_EQ(controller().adTitle()->text(), std::string(c.title).substr(0, 7));
        EXPECT_EQ(controller().adBigImageView()->image() != nullptr, c.big);
        EXPECT_EQ(controller().adImage()->image() != nullptr, c.smallImage);
        EXPECT_EQ(controller().adImage()->alpha(), 1);
        // The spinner has to stop after a failure too, or a dead image URL would look like endless
        // loading.
        EXPECT_FALSE(controller().activityIndicator()->isAnimating());
        // On a small banner a big picture takes the place of the texts. They must come back for
        // the next ad, which the case after the big one checks.
        EXPECT_EQ(controller().adDescription()->isHidden(), c.big);
        EXPECT_EQ(controller().adTitle()->isHidden(), c.big);  // shown only on dynamic banners
    }
}

TEST_F(UI4WBannerControllerTest, AnAnimatedImageAnimatesForItsDuration) {
    auto gif = adtest::fixture("three_frames_10_20_0.gif");
    FakeURLProtocol::respondToPrefix(kFeedPrefix, FakeURLProtocol::Answer::text(feed(1)));
    // The URL ends in png but the answer is a GIF, so the frames must come from the data received
    // and not from the file extension.
    FakeURLProtocol::respond("http://img.example/1.png", FakeURLProtocol::Answer::data(std::string(gif.begin(), gif.end()), "image/gif"));
    make();
    show();
    auto image = controller().adImage();
    EXPECT_TRUE(image->isAnimating());
    EXPECT_EQ(image->animationImages().size(), 3u);
    // The 0.3 s cover one pass over all three frames.
    EXPECT_DOUBLE_EQ(image->animationDuration(), 0.3);
    EXPECT_EQ(image->animationRepeatCount(), 0);
}

TEST_F(UI4WBannerControllerTest, ThePrintoutShowsTheAdAsAPersonSeesIt) {
    auto gif = adtest::fixture("three_frames_10_20_0.gif");
    FakeURLProtocol::respondToPrefix(kFeedPrefix, FakeURLProtocol::Answer::text(feed(1)));
    FakeURLProtocol::respond("http://img.example/1.png", FakeURLProtocol::Answer::data(std::string(gif.begin(), gif.end()), "image/gif"));
    make();
    show();
    ui::ScreenDescription out(banner->view()->bounds());
    out.describeView(*banner->view());
    std::string text = out.text();
    // The printout names the image by the last part of its URL and adds the frame count and the
    // length of one pass.
    EXPECT_NE(text.find("4Wnet banner, image 1.png (3 frames, 0.3 s)"), std::string::npos) << text;
    for (const char* part : {"Title 1", "www.1.example", "ad by 4Wnet"}) EXPECT_NE(text.find(part), std::string::npos) << part;
    // The description waits for the texts to turn.
    EXPECT_EQ(text.find("Text 1"), std::string::npos) << text;
}

TEST_F(UI4WBannerControllerTest, NoAdsAnywhereLeavesTheBannerEmptyAndTellsTheHost) {
    FakeURLProtocol::respondToPrefix(kFeedPrefix, FakeURLProtocol::Answer::text("<div></div>"));
    FakeURLProtocol::respond(kInMobi, FakeURLProtocol::Answer::text("<AdResponse><Ads number=\"0\"/></AdResponse>"));
    make();
    banner->setInMobiSiteID("site");
    show();
    // One error for each provider that had nothing, then the final notice once the last has
    // failed; no load is reported at all.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"error", "error", "error", "no ads"}));
    EXPECT_EQ(controller().container()->alpha(), 0);
    EXPECT_EQ(controller().adTitle()->text(), "");
    EXPECT_FALSE(controller().bannerActivityIndicator()->isAnimating());
    EXPECT_FALSE(banner->hasValidAd());
}

TEST_F(UI4WBannerControllerTest, TheLocationComesFromTheDelegate) {
    FakeURLProtocol::respondToPrefix(kFeedPrefix, FakeURLProtocol::Answer::text(feed(1)));
    // Has to be set before show, because the location goes into the first feed URL.
    delegate->location = std::make_shared<svc::Location>(svc::Coordinate2D{45.5, 9.25}, 100, ns::Date::now());
    make();
    show();
    ASSERT_GE(FakeURLProtocol::requests().size(), 1u);
    // Coordinates are written with six decimals, so 45.5 becomes 45.500000, and they end the URL.
    EXPECT_TRUE(FakeURLProtocol::requests()[0].url().absoluteString().ends_with("&lat=45.500000&long=9.250000"));
}

TEST_F(UI4WBannerControllerTest, DestroyingTheFacadeEndsEverything) {
    FakeURLProtocol::respondToPrefix(kFeedPrefix, FakeURLProtocol::Answer::text(feed(3)));
    make();
    show();
    // Holding the timers lets the test look at them after the banner is gone. The controller is
    // held only weakly, since a strong pointer would itself keep it alive.
    auto expiry = controller().adRotationTimer();
    auto message = controller().msgRotationTimer();
    std::weak_ptr<UI4WBannerPrivateController> weak = banner->privateController();
    delegate->events.clear();
    banner->refreshAd();  // a change of ad in flight
    banner.reset();
    // No timer, animation or pending callback may own the controller, or it would outlive the
    // facade.
    EXPECT_FALSE(weak.lock());
    EXPECT_FALSE(expiry->isValid());
    EXPECT_FALSE(message->isValid());
    advance(100);
    runUntilIdle();
    // The one load comes from refreshAd, which took the waiting second ad. The 100 s since then
    // cover both the 25 s expiry and the 15 s text turn, yet nothing more reaches the delegate.
    EXPECT_EQ(delegate->events, std::vector<std::string>{"load"});
}

}  // namespace
}  // namespace ui4_w_banner_controller_tests
