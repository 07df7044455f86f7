/*
 * Checks the carousel that pages through photos, videos, audio and video pages on top of a paging
 * grid. Showing a page starts the load for its asset, and the result reaches the page through the
 * main queue, after which the displayed handler reports its index. Network requests are caught by
 * a fake protocol that answers by prefix or holds them until a case answers. Blocks and layout
 * passes feed each other, so most steps are followed by the fixture's settling helper. Pages that
 * leave are cleaned, and late or cancelled results must not land on them.
 */
#include "toolkit/media-gallery/JXKMediaCarouselView.h"

#include <gtest/gtest.h>

#include "platform/graphics/Image.h"
#include "platform/services/MoviePlayerController.h"
#include "platform/ui/Image.h"
#include "platform/ui/WebView.h"
#include "testing/FakeURLProtocol.h"
#include "testing/TestEnvironment.h"
#include "toolkit/grid/JXKGridView.h"
#include "toolkit/media-gallery/JXKMediaAudioAssetObject.h"
#include "toolkit/media-gallery/JXKMediaCarouselCellView_.h"
#include "toolkit/media-gallery/JXKMediaImageAssetObject.h"
#include "toolkit/media-gallery/JXKMediaVideoAssetObject.h"
#include "toolkit/stream-extractor/QVYouTubeExtractor.h"

namespace jxk_media_carousel_view_tests {
namespace {

using testing::FakeURLProtocol;

std::string photoURL(int n) { return "http://img.example/p-" + std::to_string(n) + ".png"; }

// Thumbnails and full pictures have different prefixes, t- and p-, so a case can answer the full
// pictures and leave the thumbnails alone. The last path part, such as p-2.png, is later used to
// recognise the picture.
std::shared_ptr<JXKMediaImageAssetObject> photo(int n) {
    auto asset = std::make_shared<JXKMediaImageAssetObject>();
    asset->setThumbnailURL(ns::URL::withString("http://img.example/t-" + std::to_string(n) + ".png"));
    asset->setMediaURL(ns::URL::withString(photoURL(n)));
    asset->setCaption("Photo " + std::to_string(n));
    return asset;
}

std::shared_ptr<JXKMediaVideoAssetObject> video(const std::string& url, std::int64_t source) {
    auto asset = std::make_shared<JXKMediaVideoAssetObject>();
    asset->setMediaURL(ns::URL::withString(url));
    asset->setSource(source);
    return asset;
}

FakeURLProtocol::Answer pngAnswer(int width = 64, int height = 48) {
    // Four bytes per pixel are needed, so the default size takes 64 × 48 × 4 = 12288 bytes. The
    // picture is encoded as a real PNG, because the code under test has to decode it.
    auto image = cg::Image::withPixels(width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4), 90));
    const auto png = image->PNGRepresentation().value();
    return FakeURLProtocol::Answer::data(std::string(png.begin(), png.end()), "image/png");
}

// A video page whose data block lists one stream.
FakeURLProtocol::Answer pageWithStream(const std::string& stream) {
    // The data is JSON inside a script string, so its quotes carry a backslash in the page as well
    // as in this source. The stream is pasted in as it is and must hold no quotes or backslashes.
    return FakeURLProtocol::Answer::text("<html><script>ls.setItem('PIGGYBACK_DATA', \")]}'{\\\"content\\\": {\\\"video\\\": "
                                         "{\\\"fmt_stream_map\\\": [{\\\"url\\\": \\\"" +
                                             stream + "\\\"}]}}}\");</script></html>",
                                         200, "text/html");
}

class JXKMediaCarouselViewTest : public testing::TestEnvironment {
protected:
    // The fake is installed before a case creates its first view, so no request can go out to the
    // network.
    JXKMediaCarouselViewTest() { FakeURLProtocol::install(); }

    // The handlers are set before the reload, so that the first page's display is recorded too.
    // The layout comes before the reload because the page index is worked out from the page width,
    // which is zero until then.
    std::shared_ptr<JXKMediaCarouselView> showing(JXKMediaAssetList assets) {
        auto view = JXKMediaCarouselView::initWithFrame({0, 0, 320, 460});
        view->setMediaAssets(std::move(assets));
        view->scrollHandler = [this] { ++scrolls; };
        view->scrollCompletionHandler = [this] { ++completions; };
        view->mediaAssetDisplayedHandler = [this](const std::shared_ptr<JXKMediaAsset>&, long index) { displayed.push_back(index); };
        view->layoutIfNeeded();
        view->reloadMedias();
        return view;
    }
    // Gives null when the page is not built at that index or is not a carousel page.
    static std::shared_ptr<JXKMediaCarouselCellView_> pageAt(const JXKMediaCarouselView& view, long index) {
        return std::dynamic_pointer_cast<JXKMediaCarouselCellView_>(view.gridView_()->cellViewAtIndex(index));
    }
    // The two placeholder texts keep a page that does not exist apart from a page without a
    // picture when a comparison fails.
    static std::string imageAt(const JXKMediaCarouselView& view, long index) {
        auto page = pageAt(view, index);
        if (!page) return "<no page>";
        return page->imageView()->image() ? ui::nameOfImage(page->imageView()->image().get()) : "<none>";
    }
    // The finger lets go at 60 per cent of the way and the movement is aimed at the full page.
    // With pages 340 wide and a start at 0, that is 204 and 340. Settling before and after the
    // wait lets the arrival be laid out and its load be started.
    void swipe(JXKMediaCarouselView& view, bool towardsLeft) {
        auto grid = view.gridView_();
        const cg::Float width = grid->bounds().width();
        const cg::Float to = grid->contentOffset().x + (towardsLeft ? width : -width);
        grid->simulateDrag({grid->contentOffset().x + (to - grid->contentOffset().x) * 0.6f, 0}, cg::Point{to, 0});
        settle(view);
        advance(1);
        settle(view);
    }

    // What the main run loop does between events: blocks, then the layout of marked views.
    void settle(JXKMediaCarouselView& view) {
        // Two rounds are run because a layout can queue new blocks, and those blocks can mark
        // views for layout again.
        runUntilIdle();
        view.layoutIfNeeded();
        runUntilIdle();
        view.layoutIfNeeded();
    }

    int scrolls = 0;
    int completions = 0;
    std::vector<long> displayed;
};

TEST_F(JXKMediaCarouselViewTest, PagesAreWiderThanTheViewByTheGapAndAPhotoFillsTheMediaArea) {
    FakeURLProtocol::respondToPrefix("http://img.example/p-", pngAnswer(640, 480));
    auto view = showing({photo(0), photo(1), photo(2)});
    settle(*view);
    // The gap adds 10 points on both sides, so the grid starts at -10 and is 320 + 20 = 340 wide.
    // The page's inset of 10 brings the picture back to the view's own left edge.
    EXPECT_EQ(view->gridView_()->frame(), cg::Rect(-10, 0, 340, 460));
    auto page = pageAt(*view, 0);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->frame().size, (cg::Size{340, 460}));
    // The 640 by 480 picture is halved to 320 by 240, which leaves (460 - 240) / 2 = 110 points
    // above it.
    EXPECT_EQ(page->imageView()->frame(), cg::Rect(10, 110, 320, 240));
    EXPECT_EQ(imageAt(*view, 0), "p-0.png");
    EXPECT_EQ(page->captionLabel()->text(), "Photo 0");
    EXPECT_EQ(displayed, std::vector<long>{0});

    // Before the pages have a width no page is in view (not a division by zero).
    auto unlaid = JXKMediaCarouselView::initWithFrame(cg::kRectZero);
    // These calls work on pages of width zero. The index must come back as not found, and
    // reloading, scrolling and settling have to finish without dividing by that width.
    unlaid->setMediaOffset(0);
    unlaid->setMediaAssets({photo(0)});
    EXPECT_EQ(unlaid->currentMediaAssetIndex(), JXKMediaAssetIndexNotFound);
    unlaid->reloadMedias();
    unlaid->scrollToMediaAssetAtIndex(0, false);
    settle(*unlaid);
}

TEST_F(JXKMediaCarouselViewTest, AJumpWithoutAnimationLoadsAfterTheNextLayoutAndTellsNoHandler) {
    FakeURLProtocol::respondToPrefix("http://img.example/p-", pngAnswer());
    auto view = showing({photo(0), photo(1), photo(2), photo(3)});
    ASSERT_TRUE(runUntilIdle());
    // The first page may have raised the counters while it loaded, so they start again from zero
    // before the jump.
    scrolls = completions = 0;
    view->scrollToMediaAssetAtIndex(2, false);
    // The jump only moves the offset at this point. The request follows with the layout pass
    // inside the next settling, when the page for index 2 exists.
    EXPECT_EQ(FakeURLProtocol::requestCount(photoURL(2)), 0);
    settle(*view);
    EXPECT_EQ(view->currentMediaAssetIndex(), 2);
    EXPECT_EQ(FakeURLProtocol::requestCount(photoURL(2)), 1);
    EXPECT_EQ(imageAt(*view, 2), "p-2.png");
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(completions, 0);

    // The swipe is the counterpart of the jump: it is a movement by the person, so the scroll
    // handler hears of it and the completion comes exactly once.
    swipe(*view, true);
    EXPECT_EQ(view->currentMediaAssetIndex(), 3);
    EXPECT_GT(scrolls, 0);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(imageAt(*view, 3), "p-3.png");
}

TEST_F(JXKMediaCarouselViewTest, APhotoZoomsOnlyOnceShownAndTheOverlayFollowsTapsAndZoom) {
    // No answer is registered here, so the request stays pending and the state before the picture
    // arrives can be examined.
    auto view = showing({photo(0), photo(1)});
    auto grid = view->gridView_();
    settle(*view);
    // While the full image is missing, the page shows the spinner and cannot zoom.
    EXPECT_TRUE(pageAt(*view, 0)->activityIndicator()->isAnimating());
    EXPECT_EQ(grid->optionsOfCellAtIndex(0)->maximumZoomScale(), 1);
    ASSERT_TRUE(FakeURLProtocol::answerPending(photoURL(0), pngAnswer()));
    settle(*view);
    EXPECT_FALSE(pageAt(*view, 0)->activityIndicator()->isAnimating());
    // The limit rises from 1 to 3 when the picture is in place. Until then zooming would enlarge
    // an empty page.
    EXPECT_EQ(grid->optionsOfCellAtIndex(0)->maximumZoomScale(), 3);

    // The steps share one view and build on each other, so their order matters. A tap toggles the
    // overlay at scale 1 but has no effect at scale 2, and returning to scale 1 shows it again.
    struct Step {
        const char* name;
        std::function<void()> act;
        bool overlayHidden;
    };
    const Step steps[] = {
        {"a tap at scale 1 hides the overlay", [&] { view->didTapMediaAssetAtIndex(0); }, true},
        {"a second tap shows it", [&] { view->didTapMediaAssetAtIndex(0); }, false},
        {"zooming in hides it", [&] { grid->zoomCellAtIndex(0, 2.0f, false); }, true},
        {"a tap while zoomed leaves it hidden", [&] { view->didTapMediaAssetAtIndex(0); }, true},
        {"back to scale 1 shows it", [&] { grid->zoomCellAtIndex(0, 1.0f, false); }, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(view->isOverlayViewHidden(), step.overlayHidden);
        // The view's flag and the page's overlay are checked together, since the flag could change
        // without reaching the page.
        EXPECT_EQ(pageAt(*view, 0)->overlayView()->alpha(), step.overlayHidden ? 0 : 1);
    }
}

TEST_F(JXKMediaCarouselViewTest, APhotoThatFailsOrComesAsNoPictureSaysSoAndATryAgainCanStillShowIt) {
    auto damaged = pngAnswer();
    // Half of a valid PNG still arrives as a successful answer with an image type, so the failure
    // has to be found while decoding.
    damaged.body.resize(damaged.body.size() / 2);
    struct Case {
        const char* name;
        FakeURLProtocol::Answer answer;
        // The picture's own failure, remembered for the run: not asked for again until the
        // failures are forgotten (a reload the person asks for). A network failure is not.
        bool remembered;
    };
    const std::vector<Case> cases = {
        {"an error page", FakeURLProtocol::Answer::text("<html>Not Found</html>", 404, "text/html"), true},
        {"a picture cut in half", damaged, true},
        // The download fails: a connection reset or cut short, a time-out, a body beyond the limit.
        {"a connection lost", FakeURLProtocol::Answer::failure(ns::kURLErrorNetworkConnectionLost), false},
        {"a time-out", FakeURLProtocol::Answer::failure(ns::kURLErrorTimedOut), false},
        {"a body too long", FakeURLProtocol::Answer::failure(ns::kURLErrorDataLengthExceedsMaximum), true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A photo of its own per case: the one shown last is in memory.
        auto view = showing({photo(n)});
        settle(*view);
        ASSERT_TRUE(FakeURLProtocol::answerPending(photoURL(n), c.answer));
        settle(*view);
        auto page = pageAt(*view, 0);
        EXPECT_FALSE(page->activityIndicator()->isAnimating());
        EXPECT_FALSE(page->loadingFailureLabel()->isHidden());
        EXPECT_EQ(page->loadingFailureLabel()->text(), "The photo could not be loaded.");
        // A failed picture must not be reported as displayed.
        EXPECT_TRUE(displayed.empty());

        // The error page, the cut picture and the overlong body are remembered, so a reload shows
        // the message without a request. The lost connection and the time-out are not, and for
        // them the next reload asks again straight away.
        if (c.remembered) {
            // Loading the page again says so at once, without a request.
            view->reloadMedias();
            settle(*view);
            EXPECT_FALSE(pageAt(*view, 0)->loadingFailureLabel()->isHidden());
            EXPECT_TRUE(FakeURLProtocol::pendingRequests().empty());
            // Without this call the reload below would again stop at the remembered failure and no
            // request would be pending to answer.
            JXKImageFetcher::forgetFailedImages();
        }
        // Loading the page again turns the spinner instead, until the picture comes.
        view->reloadMedias();
        settle(*view);
        EXPECT_TRUE(pageAt(*view, 0)->loadingFailureLabel()->isHidden());
        EXPECT_TRUE(pageAt(*view, 0)->activityIndicator()->isAnimating());
        ASSERT_TRUE(FakeURLProtocol::answerPending(photoURL(n), pngAnswer()));
        settle(*view);
        EXPECT_TRUE(pageAt(*view, 0)->loadingFailureLabel()->isHidden());
        EXPECT_EQ(imageAt(*view, 0), "p-" + std::to_string(n) + ".png");
        // The fixture lives through all the cases, so the success just recorded is removed before
        // the next case expects an empty list.
        displayed.clear();
        ++n;
    }
}

TEST_F(JXKMediaCarouselViewTest, AVideoPageShowsItsStreamOrElseItsEmbedAndOnlyTheLatestExtractionLands) {
    auto view = showing({video("http://video.example/watch?v=one", JXKMediaVideoAssetSourceYouTube),
                         video("http://video.example/watch?v=two", JXKMediaVideoAssetSourceYouTube),
                         video("http://video.example/watch?v=three", JXKMediaVideoAssetSourceYouTube)});
    settle(*view);
    // Three pages exist but one request is pending: extraction starts for the current page and not
    // for its neighbours.
    ASSERT_EQ(FakeURLProtocol::pendingRequests().size(), 1u);
    auto first = FakeURLProtocol::pendingRequests()[0];
    EXPECT_EQ(first->request().url().absoluteString(), "http://video.example/watch?v=one");

    // Straight on to the next page: the first extraction is cancelled, the second one lands.
    swipe(*view, true);
    // The request object was kept from before the swipe, so its cancellation can be seen after the
    // carousel has moved on.
    EXPECT_TRUE(first->isStopped());
    ASSERT_TRUE(FakeURLProtocol::answerPending("http://video.example/watch?v=two", pageWithStream("http://cdn.example/two.mp4")));
    settle(*view);
    auto second = std::dynamic_pointer_cast<JXKMediaCarouselYouTubeCellView_>(pageAt(*view, 1));
    ASSERT_TRUE(second && second->moviePlayer());
    EXPECT_EQ(second->moviePlayer()->contentURL()->absoluteString(), "http://cdn.example/two.mp4");
    EXPECT_FALSE(second->moviePlayer()->shouldAutoplay());
    // Page 0 is missing from the list because its extraction was stopped before it had anything to
    // show.
    EXPECT_EQ(displayed, std::vector<long>{1});

    // A page without a stream shows its embed; the overlay then stays shown, even on a tap.
    swipe(*view, true);
    // The answer holds no data block, so the extraction finds no stream and the page falls back to
    // embedding the asset's own URL.
    ASSERT_TRUE(FakeURLProtocol::answerPending("http://video.example/watch?v=three",
                                               FakeURLProtocol::Answer::text("<html>no data</html>")));
    settle(*view);
    auto third = std::dynamic_pointer_cast<JXKMediaCarouselYouTubeCellView_>(pageAt(*view, 2));
    ASSERT_TRUE(third && third->usingWebView());
    EXPECT_NE(third->webView()->html().find("http://video.example/watch?v=three"), std::string::npos);
    // With an embed in the page the overlay may not be hidden, so the tap leaves the flag as it
    // was.
    EXPECT_FALSE(view->canHideOverlayViewAtIndex(2));
    view->didTapMediaAssetAtIndex(2);
    EXPECT_FALSE(view->isOverlayViewHidden());
}

TEST_F(JXKMediaCarouselViewTest, PlayersAutoplayOnlyWhenAskedAndNeverForVideoPages) {
    auto audio = std::make_shared<JXKMediaAudioAssetObject>();
    audio->setMediaURL(ns::URL::withString("http://media.example/a.mp3"));
    for (bool autoplays : {false, true}) {
        SCOPED_TRACE(autoplays);
        auto view = JXKMediaCarouselView::initWithFrame({0, 0, 320, 460});
        // The setting is made before the reload because the reload creates the first player, which
        // takes its autoplay value from it. The page reached by the later jump must follow the
        // same setting.
        view->setAutoplaysMedias(autoplays);
        view->setMediaAssets({video("http://media.example/v.mp4", JXKMediaVideoAssetSourceStandard), audio});
        view->layoutIfNeeded();
        view->reloadMedias();
        auto player = std::dynamic_pointer_cast<JXKMediaCarouselPlayerCellView_>(pageAt(*view, 0));
        ASSERT_TRUE(player && player->moviePlayer());
        EXPECT_EQ(player->moviePlayer()->shouldAutoplay(), autoplays);
        view->scrollToMediaAssetAtIndex(1, false);
        settle(*view);
        auto bar = std::dynamic_pointer_cast<JXKMediaCarouselPlayerCellView_>(pageAt(*view, 1));
        ASSERT_TRUE(bar && bar->moviePlayer());
        EXPECT_EQ(bar->moviePlayer()->view()->frame().height(), 40);
        EXPECT_EQ(bar->moviePlayer()->shouldAutoplay(), autoplays);
    }
}

// Page 1 is left two swipes behind, and its player must be gone and its loaded mark cleared.
// Pointers to the page and the movie are kept so that both can be examined after the cleanup.
TEST_F(JXKMediaCarouselViewTest, PagesLeavingTheScreenAreCleanedAndReloadingLoadsTheCurrentPageAgain) {
    FakeURLProtocol::respondToPrefix("http://img.example/p-", pngAnswer());
    auto view = showing({photo(0), video("http://media.example/v.mp4", JXKMediaVideoAssetSourceStandard), photo(2), photo(3)});
    settle(*view);
    swipe(*view, true);
    auto player = std::dynamic_pointer_cast<JXKMediaCarouselPlayerCellView_>(pageAt(*view, 1));
    ASSERT_TRUE(player && player->moviePlayer());
    auto movie = player->moviePlayer();
    swipe(*view, true);
    swipe(*view, true);
    EXPECT_FALSE(player->moviePlayer());
    EXPECT_EQ(movie->view()->superview(), nullptr);
    EXPECT_FALSE(view->isLoadedMediaAssetAtIndex_(1));

    // Full images stay out of memory unless asked; a reload finds them again in the file cache.
    EXPECT_EQ(view->imagesFetcher()->cache()->memoryCacheCount(), 0u);
    EXPECT_TRUE(view->isLoadedMediaAssetAtIndex_(3));
    displayed.clear();
    view->reloadMedias();
    // The reload clears the loaded mark at once, before the picture is back. Settling then loads
    // page 3 again and reports it as displayed.
    EXPECT_FALSE(view->isLoadedMediaAssetAtIndex_(3));
    settle(*view);
    EXPECT_EQ(displayed, std::vector<long>{3});
    // The count is still 1 after two loads, so the second picture came from the file cache and not
    // from a new request.
    EXPECT_EQ(FakeURLProtocol::requestCount(photoURL(3)), 1);
}

}  // namespace
}  // namespace jxk_media_carousel_view_tests
