/*
 * Drives a thumbnail grid by laying it out, dragging, touching and tapping, and checks which cells
 * exist, which downloads they cause and what they end up showing. The fixture swaps the network
 * for FakeURLProtocol, so a test either registers an answer beforehand or leaves requests pending
 * and answers them by hand. The download tests build a view with showing(), run the main loop
 * until it is idle, then read request counts by thumbnail URL and image names by cell index. At
 * 320 by 460 points a cell is 79 points square, and indexes 0 to 23 are in sight at the top.
 */
#include "toolkit/media-gallery/JXKMediaThumbnailsView.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "platform/graphics/Image.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "testing/FakeURLProtocol.h"
#include "testing/TestEnvironment.h"
#include "toolkit/grid/JXKGridView.h"
#include "toolkit/media-gallery/JXKMediaCarouselCellView_.h"
#include "toolkit/media-gallery/JXKMediaCarouselView.h"
#include "toolkit/media-gallery/JXKMediaAudioAssetObject.h"
#include "toolkit/media-gallery/JXKMediaImageAssetObject.h"
#include "toolkit/media-gallery/JXKMediaThumbnailView_.h"
#include "toolkit/media-gallery/JXKMediaThumbnailsCountView_.h"
#include "toolkit/media-gallery/JXKMediaVideoAssetObject.h"

namespace jxk_media_thumbnails_view_tests {
namespace {

// Made by a constructor alone, the views and pages of the gallery would have no grid or image view
// and crash on first use: only their factories make them.
static_assert(!std::is_constructible_v<JXKMediaThumbnailsView, cg::Rect>);
static_assert(!std::is_constructible_v<JXKMediaCarouselView, cg::Rect>);
static_assert(!std::is_constructible_v<JXKMediaCarouselImageCellView_, cg::Rect>);
static_assert(!std::is_constructible_v<JXKMediaCarouselYouTubeCellView_, cg::Rect>);

using testing::FakeURLProtocol;

// The last path component doubles as the image's name: the tests recognise asset 5's thumbnail in
// a cell by "t-5.png".
std::string thumbURL(int n) { return "http://img.example/t-" + std::to_string(n) + ".png"; }

// Thumbnail and media get different prefixes, t- and p-, so an answer registered for t- covers
// thumbnails alone and loading a full photo can't raise a thumbnail's count.
std::shared_ptr<JXKMediaImageAssetObject> photo(int n) {
    auto asset = std::make_shared<JXKMediaImageAssetObject>();
    asset->setThumbnailURL(ns::URL::withString(thumbURL(n)));
    asset->setMediaURL(ns::URL::withString("http://img.example/p-" + std::to_string(n) + ".jpg"));
    return asset;
}

// Numbers run from first to first + count - 1: photos(8, 500) gives 500 to 507 and shares no URL
// with photos(8).
JXKMediaAssetList photos(int count, int first = 0) {
    JXKMediaAssetList list;
    for (int n = first; n < first + count; ++n) list.push_back(photo(n));
    return list;
}

FakeURLProtocol::Answer pngAnswer() {
    auto image = cg::Image::withPixels(2, 2, std::vector<std::uint8_t>(16, 200));
    const auto png = image->PNGRepresentation().value();
    return FakeURLProtocol::Answer::data(std::string(png.begin(), png.end()), "image/png");
}

class JXKMediaThumbnailsViewTest : public testing::TestEnvironment {
protected:
    // The device object is shared between tests, so the idiom is set here and again in the
    // destructor, which leaves Phone in place for the next test.
    JXKMediaThumbnailsViewTest() {
        FakeURLProtocol::install();
        ui::Device::currentDevice()->setUserInterfaceIdiom(ui::UserInterfaceIdiom::Phone);
    }
    ~JXKMediaThumbnailsViewTest() override { ui::Device::currentDevice()->setUserInterfaceIdiom(ui::UserInterfaceIdiom::Phone); }

    // A phone-sized view (4 columns of 79 points, 6 rows in sight) with the assets, loaded.
    std::shared_ptr<JXKMediaThumbnailsView> showing(JXKMediaAssetList assets) {
        // Layout runs before reloadThumbnails so that the cells in sight exist when thumbnails are
        // asked for. A test that needs the images calls runUntilIdle afterwards.
        auto view = JXKMediaThumbnailsView::initWithFrame({0, 0, 320, 460});
        view->setMediaAssets(std::move(assets));
        view->layoutIfNeeded();
        view->reloadThumbnails();
        return view;
    }
    // Null when the grid has no cell at the index or one of another type, so a caller must check
    // it or use an index known to be in sight.
    static std::shared_ptr<JXKMediaThumbnailView_> cellAt(const JXKMediaThumbnailsView& view, long index) {
        return std::dynamic_pointer_cast<JXKMediaThumbnailView_>(view.gridView_()->cellViewAtIndex(index));
    }
    static std::string imageNameAt(const JXKMediaThumbnailsView& view, long index) {
        auto cell = cellAt(view, index);
        if (!cell) return "<no cell>";
        return cell->imageView()->image() ? ui::nameOfImage(cell->imageView()->image().get()) : "<none>";
    }
    // y is an absolute offset, not a distance: scrollTo(0) after scrollTo(400) returns to the top.
    // The layout settles the cells for the new offset before the test looks at them.
    void scrollTo(JXKMediaThumbnailsView& view, cg::Float y) {
        view.gridView_()->simulateDrag({0, y});
        view.layoutIfNeeded();
    }
};

TEST_F(JXKMediaThumbnailsViewTest, TheGridHoldsWholeColumnsCentredAndStaysSaneOnDegenerateSizes) {
    struct Case {
        const char* name;
        cg::Float width;
        cg::Size thumbnail, offset;
        cg::Float x, gridWidth;
    };
    // Landscape as an example: a column is 75 + 4 = 79 points, and 480 - 4 = 476 holds six of
    // them, 474. The 2 points left over are halved, so x is 1. The gap lies on the left of each
    // thumbnail, so the margins come out equal: 1 + 4 = 5 on the left and 480 - 475 = 5 on the
    // right. The wide tablet has 1019 - 981 = 38 left over, hence x = 19.
    const Case cases[] = {
        {"phone portrait: 4 columns", 320, {75, 75}, {4, 4}, 0, 316},
        {"phone landscape: 6 columns", 480, {75, 75}, {4, 4}, 1, 474},
        {"tablet portrait: 7 columns", 768, {104, 104}, {5, 5}, 0, 763},
        {"tablet landscape: 9 columns", 1024, {104, 104}, {5, 5}, 19, 981},
        {"thumbnail and offset under one point: no modulo by zero", 320, {0.5f, 0.5f}, {0.25f, 0.25f}, 0, 319.75f},
        {"zero thumbnail and offset", 320, {0, 0}, {0, 0}, 0, 320},
        {"width smaller than the offset: no negative width", 3, {75, 75}, {4, 4}, 0, 0},
        {"no width", 0, {75, 75}, {4, 4}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const cg::Rect frame = JXKMediaThumbnailsView::gridFrameForBounds_({0, 0, c.width, 460}, c.thumbnail, c.offset);
        EXPECT_EQ(frame, cg::Rect(c.x, 0, c.gridWidth, 460));
    }

    auto view = showing(photos(30));
    EXPECT_EQ(view->gridView_()->frame(), cg::Rect(0, 0, 316, 460));
    // 460 / 79 is about 5.8, so the sixth row is only partly in sight but still counts.
    EXPECT_EQ(view->gridView_()->indexesOfVisibleCells().size(), 24u);  // 4 columns, rows 0 to 5
    auto cell = cellAt(*view, 0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->containerView()->frame(), cg::Rect(4, 4, 75, 75));
}

TEST_F(JXKMediaThumbnailsViewTest, TheFooterCountsTheAssetsByKind) {
    auto video = [](std::int64_t source) {
        auto asset = std::make_shared<JXKMediaVideoAssetObject>();
        asset->setSource(source);
        return asset;
    };
    struct Case {
        const char* name;
        JXKMediaAssetList assets;
        bool displays;
        std::optional<std::string> footer;  // nil: no tail view
    };
    // The text keeps the order photos, videos, audios whatever the order of the list, and leaves
    // out kinds that count zero. Assets of no counted kind still bring up a footer with empty
    // text, so an absent footer and an empty one are separate expectations.
    const Case cases[] = {
        {"no assets: no footer", {}, true, std::nullopt},
        {"one photo: singular", photos(1), true, "1 photo"},
        {"photos, a video page and an audio, in that order",
         {std::make_shared<JXKMediaAudioAssetObject>(), photo(1), video(JXKMediaVideoAssetSourceYouTube), photo(2)}, true,
         "2 photos, 1 video, 1 audio"},
        {"two videos of both kinds", {video(JXKMediaVideoAssetSourceStandard), video(JXKMediaVideoAssetSourceYouTube)}, true,
         "2 videos"},
        {"only uncounted kinds", {std::make_shared<JXKMediaAssetObject>(), video(7)}, true, ""},
        {"footer switched off", photos(3), false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = JXKMediaThumbnailsView::initWithFrame({0, 0, 320, 460});
        view->setDisplaysMediaAssetsCount(c.displays);
        view->setMediaAssets(c.assets);
        auto footer = std::dynamic_pointer_cast<JXKMediaThumbnailsCountView_>(view->gridView_()->tailView());
        if (!c.footer) {
            EXPECT_FALSE(footer);
            continue;
        }
        ASSERT_TRUE(footer);
        EXPECT_EQ(footer->label()->text(), *c.footer);
    }

    // The same assets again change nothing, not even the footer's text.
    auto view = JXKMediaThumbnailsView::initWithFrame({0, 0, 320, 460});
    auto list = photos(2);
    view->setMediaAssets(list);
    // A marker the view wouldn't write itself: had the second call rebuilt the footer, the label
    // would read "2 photos" again.
    view->mediaAssetsCountView_()->label()->setText("changed");
    view->setMediaAssets(list);
    EXPECT_EQ(view->mediaAssetsCountView_()->label()->text(), "changed");
    view->setMediaAssets({});
    EXPECT_FALSE(view->gridView_()->tailView());
}

TEST_F(JXKMediaThumbnailsViewTest, VisibleThumbnailsDownloadOnceAndComeFromMemoryAfterwards) {
    FakeURLProtocol::respondToPrefix("http://img.example/t-", pngAnswer());
    auto view = showing(photos(60));
    ASSERT_TRUE(runUntilIdle());
    for (int n = 0; n < 60; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(FakeURLProtocol::requestCount(thumbURL(n)), n < 24 ? 1 : 0);
    }
    EXPECT_EQ(imageNameAt(*view, 5), "t-5.png");

    // Down and back: the rows that come back are set up from memory; only new rows download.
    scrollTo(*view, 400);
    ASSERT_TRUE(runUntilIdle());
    scrollTo(*view, 0);
    ASSERT_TRUE(runUntilIdle());
    // At 400 points rows 0 to 4 are out of sight, as row 4 ends at 5 * 79 = 395, so indexes 0 to
    // 19 must be set up again on the way back. A count still at 1 shows that their images were
    // kept.
    for (int n = 0; n < 24; ++n) EXPECT_EQ(FakeURLProtocol::requestCount(thumbURL(n)), 1) << n;
    EXPECT_EQ(imageNameAt(*view, 0), "t-0.png");
}

TEST_F(JXKMediaThumbnailsViewTest, AJumpWithoutAnimationLoadsAfterTheNextLayout) {
    FakeURLProtocol::respondToPrefix("http://img.example/t-", pngAnswer());
    auto view = showing(photos(200));
    ASSERT_TRUE(runUntilIdle());
    // Taken after the top rows have loaded, so that the comparison below covers the jump alone.
    // The jump itself asks for nothing; requests start with the layout that follows it.
    const int before = FakeURLProtocol::totalRequestCount();
    view->scrollToMediaAssetAtIndex(100, false);
    EXPECT_EQ(FakeURLProtocol::totalRequestCount(), before);
    view->layoutIfNeeded();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(FakeURLProtocol::requestCount(thumbURL(100)), 1);
    EXPECT_EQ(imageNameAt(*view, 100), "t-100.png");
    // With 200 assets the last valid index is 199. The cell for 100 being there afterwards shows
    // that neither call moved the grid away.
    view->scrollToMediaAssetAtIndex(200, false);  // out of range: ignored
    view->scrollToMediaAssetAtIndex(-1, false);
    EXPECT_TRUE(cellAt(*view, 100));
}

TEST_F(JXKMediaThumbnailsViewTest, RecycledCellsNeverShowAnotherAssetsThumbnail) {
    // Every download waits for the test.
    auto view = showing(photos(200));
    ASSERT_TRUE(runUntilIdle());
    // No answer is registered, so the first request stays open and the other 23 thumbnails in
    // sight wait behind it.
    ASSERT_EQ(FakeURLProtocol::pendingRequests().size(), 1u);  // one download at a time
    EXPECT_EQ(FakeURLProtocol::pendingRequests()[0]->request().url().absoluteString(), thumbURL(0));

    // The first row's cells are recycled for rows far below; asset 0's thumbnail then arrives.
    scrollTo(*view, 79 * 20);
    // Asserted so that the thumbnail is known to arrive late, when rows 20 to 25, indexes 80 to
    // 103, are the ones in sight.
    ASSERT_TRUE(FakeURLProtocol::answerPending(thumbURL(0), pngAnswer()));
    ASSERT_TRUE(runUntilIdle());
    for (long index : view->gridView_()->indexesOfVisibleCells()) {
        EXPECT_NE(imageNameAt(*view, index), "t-0.png") << index;
    }
    // The downloads queued for the rows that left were refused before they started.
    for (int n = 1; n < 24; ++n) EXPECT_EQ(FakeURLProtocol::requestCount(thumbURL(n)), 0) << n;

    // The grid's cell at the index shows another asset after the list changed under it: a late
    // thumbnail does not land there either.
    auto other = showing(photos(8));
    ASSERT_TRUE(runUntilIdle());
    // The new assets take the same eight indexes, so comparing the index alone would let t-0.png
    // through to cell 0.
    auto replacement = photos(8, 500);
    other->setMediaAssets(replacement);
    other->gridView_()->reloadData();
    other->layoutIfNeeded();
    ASSERT_TRUE(FakeURLProtocol::answerPending(thumbURL(0), pngAnswer()));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(cellAt(*other, 0)->mediaAsset(), replacement[0]);
    EXPECT_EQ(imageNameAt(*other, 0), "<none>");
}

TEST_F(JXKMediaThumbnailsViewTest, ATouchHeldStillHighlightsAfterAMomentAndAScrollRemovesIt) {
    auto view = showing(photos(60));
    std::vector<long> taps;
    view->thumbnailSelectionHandler = [&taps](long index) { taps.push_back(index); };
    auto grid = view->gridView_();

    // Stands for the grid telling the view that a finger went down. The highlight waits for time
    // to pass, so nothing is selected until advance moves the clock.
    grid->didTouchCell({}, 5);
    EXPECT_EQ(view->selectedMediaAsset(), JXKMediaAssetIndexNotFound);
    advance(0.1);
    EXPECT_EQ(view->selectedMediaAsset(), 5);
    EXPECT_FALSE(cellAt(*view, 5)->selectionOverlayView()->isHidden());

    // Ten points is less than a row, so cell 5 is still in sight and its overlay can be checked.
    scrollTo(*view, 10);
    EXPECT_EQ(view->selectedMediaAsset(), JXKMediaAssetIndexNotFound);
    EXPECT_TRUE(cellAt(*view, 5)->selectionOverlayView()->isHidden());

    // A touch that turns into a flick within the moment highlights nothing.
    grid->didTouchCell({}, 6);
    grid->simulateDrag({0, 100}, cg::Point{0, 300});
    advance(0.1);
    EXPECT_EQ(view->selectedMediaAsset(), JXKMediaAssetIndexNotFound);
    advance(1);

    // Taps are reported whether or not the highlight is on.
    view->setShowsSelection(false);
    ASSERT_TRUE(grid->simulateTapOnCell(7));
    advance(1);
    // The touches on 5 and 6, which ended in scrolls, reported nothing; only the tap on 7 did.
    EXPECT_EQ(taps, std::vector<long>{7});
    EXPECT_EQ(view->selectedMediaAsset(), JXKMediaAssetIndexNotFound);
}

TEST_F(JXKMediaThumbnailsViewTest, VideosAndAudiosCarryABadgeAndADurationWhenTheyHaveOne) {
    auto video = [](double duration) {
        auto asset = std::make_shared<JXKMediaVideoAssetObject>();
        asset->setDuration(duration);
        return asset;
    };
    auto audio = std::make_shared<JXKMediaAudioAssetObject>();
    audio->setDuration(3725);
    auto view = showing({photo(0), video(-1), video(75), audio});
    struct Case {
        long index;
        bool strip;
        std::string badge, duration;
    };
    // 3725 seconds are 1 * 3600 + 2 * 60 + 5, shown as 01:02:05, while 75 seconds show as 01:15
    // with no hours part. A duration of -1 leaves the label empty but keeps the strip and its
    // badge.
    const Case cases[] = {{0, false, "", ""}, {1, true, "video", ""}, {2, true, "video", "01:15"}, {3, true, "audio", "01:02:05"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        auto cell = cellAt(*view, c.index);
        ASSERT_TRUE(cell);
        EXPECT_EQ(!cell->bottomView()->isHidden(), c.strip);
        EXPECT_EQ(ui::nameOfImage(cell->mediaKindImageView()->image().get()), c.badge);
        EXPECT_EQ(cell->durationLabel()->text(), c.duration);
    }
}

}  // namespace
}  // namespace jxk_media_thumbnails_view_tests
