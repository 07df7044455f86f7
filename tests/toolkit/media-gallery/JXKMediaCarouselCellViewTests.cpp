/*
 * Checks the page views of a media carousel: a photo page, a player page for video and audio, and
 * a page that shows either a stream or a web embed. Insets cut the media area and the overlay out
 * of the page, and captions, pictures and players are placed within them at the next layout pass.
 * Setting a media URL creates the player or the web view. Cleanup stops it, detaches it and drops
 * the handlers, so that a page can be used again.
 */
#include "toolkit/media-gallery/JXKMediaCarouselCellView_.h"

#include <gtest/gtest.h>

#include "platform/graphics/Image.h"
#include "platform/services/MoviePlayerController.h"
#include "platform/ui/WebView.h"
#include "testing/TestEnvironment.h"

namespace jxk_media_carousel_cell_view_tests {
namespace {

// The page is 340 wide with 10 points of inset on the left and right, which leaves 320 by 460 for
// the media and the overlay. The class name serves as recycle identifier, so pages of different
// classes have different identifiers.
template <class Cell>
std::shared_ptr<Cell> makeCell(cg::Rect frame = {0, 0, 340, 460}) {
    auto cell = JXKMediaCarouselCellView_::initWithFrame<Cell>(frame, std::string(Cell::staticClassName()));
    cell->setInsets({0, 10, 0, 10});
    cell->setOverlayViewInsets({0, 10, 0, 10}, false);
    cell->layoutIfNeeded();
    return cell;
}

// The optional is dereferenced without a check, so the text must be a valid URL.
ns::URL urlOf(const char* text) { return *ns::URL::withString(text); }

using JXKMediaCarouselCellViewTest = testing::TestEnvironment;

TEST_F(JXKMediaCarouselCellViewTest, TheCaptionStripHugsTheBottomOfAPhotoAndTheTopOfAPlayer) {
    const std::string twoLines = "The captain lifts the cup in front of the north stand after the final whistle";
    const ui::Font font = ui::Font::boldSystemFontOfSize(12);
    // The line height is measured, not written as a number, so the expected strip follows the font
    // metrics. A strip is its whole lines plus 4 points. With a line height of 14, half the
    // overlay is 230, (230 - 4) / 14 gives 16 whole lines, and the strip is 16 × 14 + 4 = 228
    // high, starting at y 232 in a photo.
    const cg::Float lineHeight = ui::TextMetrics::sizeOfText("X", font).height;
    struct Case {
        const char* name;
        std::shared_ptr<JXKMediaCarouselCellView_> cell;
        std::optional<std::string> caption;
        bool shown;
        cg::Float y, height;  // in the overlay, 320 x 460
    };
    const Case cases[] = {
        {"two lines in a photo: at the bottom", makeCell<JXKMediaCarouselImageCellView_>(), twoLines, true,
         460 - (2 * lineHeight + 4), 2 * lineHeight + 4},
        {"two lines in a player: at the top", makeCell<JXKMediaCarouselPlayerCellView_>(), twoLines, true, 0, 2 * lineHeight + 4},
        {"a caption longer than half the overlay is cut to that half", makeCell<JXKMediaCarouselImageCellView_>(),
         std::string(4000, 'w') + " end", true, 460 - (std::floor((230 - 4) / lineHeight) * lineHeight + 4),
         std::floor((230 - 4) / lineHeight) * lineHeight + 4},
        {"empty caption: no strip", makeCell<JXKMediaCarouselImageCellView_>(), std::string(), false, 0, 0},
        {"no caption: no strip", makeCell<JXKMediaCarouselImageCellView_>(), std::nullopt, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A caption is shown and laid out first, so the cases without a strip prove that an
        // existing one is taken away, not just that a new page starts without it.
        c.cell->setCaptionText("earlier caption");
        c.cell->layoutIfNeeded();
        c.cell->setCaptionText(c.caption);
        c.cell->layoutIfNeeded();
        EXPECT_EQ(!c.cell->captionLabelContainer()->isHidden(), c.shown);
        if (!c.shown) continue;
        const cg::Rect strip = c.cell->captionLabelContainer()->frame();
        EXPECT_EQ(strip.width(), 320);
        EXPECT_FLOAT_EQ(strip.origin.y, c.y);
        EXPECT_FLOAT_EQ(strip.height(), c.height);
    }
    EXPECT_TRUE(makeCell<JXKMediaCarouselCellView_>()->captionLabelContainer()->isHidden());
}

// The 64 by 48 picture grows by the smaller of 320 / 64 = 5 and 460 / 48, which gives 320 by 240.
// Centring leaves (460 - 240) / 2 = 110 above it, and the inset puts it at x 10.
TEST_F(JXKMediaCarouselCellViewTest, APhotoIsFittedInTheMediaAreaAndTheOverlayOnlyFades) {
    auto cell = makeCell<JXKMediaCarouselImageCellView_>();
    EXPECT_EQ(cell->centeredImageFrame(), cg::kRectZero);
    cell->setCenteredImage(cg::Image::withPixels(64, 48, std::vector<std::uint8_t>(64 * 48 * 4, 255)));
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->imageView()->frame(), cg::Rect(10, 110, 320, 240));

    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated);
        // The alpha has its final value right after the call, with or without animation. The
        // hidden overlay stays in the page, so it must also stop taking touches or it would catch
        // those meant for the media below.
        cell->setOverlayViewHidden(true, animated);
        EXPECT_EQ(cell->overlayView()->alpha(), 0);
        EXPECT_TRUE(cell->overlayView()->superview() == cell.get());
        EXPECT_FALSE(cell->overlayView()->isUserInteractionEnabled());
        cell->setOverlayViewHidden(false, animated);
        EXPECT_EQ(cell->overlayView()->alpha(), 1);
    }
}

// The audio bar is 40 high and centred, at (460 - 40) / 2 = 210. A tap counts when a single finger
// goes down and up again quickly without moving: 0.3 seconds passes, a full second does not. The
// same touches on an audio page leave the counter at 0.
TEST_F(JXKMediaCarouselCellViewTest, PlayersFillTheMediaAreaOrABarAndOnlyVideosTakeQuickTaps) {
    struct Case {
        const char* name;
        JXKMediaAssetKind kind;
        cg::Rect playerFrame;
    };
    const Case cases[] = {
        {"video fills the media area", JXKMediaAssetKindVideo, {10, 0, 320, 460}},
        {"audio is a 40-point bar, centred", JXKMediaAssetKindAudio, {10, 210, 320, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = makeCell<JXKMediaCarouselPlayerCellView_>();
        int taps = 0;
        cell->tapHandler = [&taps] { ++taps; };
        cell->setMediaURL(urlOf("http://media.example/clip.mp4"), c.kind);
        ASSERT_TRUE(cell->moviePlayer());
        EXPECT_EQ(cell->moviePlayer()->view()->frame(), c.playerFrame);
        EXPECT_TRUE(cell->moviePlayer()->isPreparedToPlay());
        EXPECT_FALSE(cell->moviePlayer()->shouldAutoplay());

        const ui::Touches finger{{100, 100}};
        cell->touchesBegan(finger);
        advance(0.3);
        cell->touchesEnded(finger);
        EXPECT_EQ(taps, c.kind == JXKMediaAssetKindAudio ? 0 : 1);
        cell->touchesBegan(finger);
        advance(1);
        cell->touchesEnded(finger);  // held too long
        cell->touchesBegan(finger);
        cell->touchesMoved(finger);
        cell->touchesEnded(finger);  // a drag
        cell->touchesBegan({{1, 1}, {2, 2}});
        cell->touchesEnded({{1, 1}, {2, 2}});  // two fingers
        EXPECT_EQ(taps, c.kind == JXKMediaAssetKindAudio ? 0 : 1);

        // Holding the player here keeps it alive after the page lets go of it, so its stopped
        // state and its detached view can still be read.
        auto player = cell->moviePlayer();
        cell->cleanup();
        EXPECT_FALSE(cell->moviePlayer());
        EXPECT_EQ(player->playbackState(), svc::MoviePlaybackState::Stopped);
        EXPECT_EQ(player->view()->superview(), nullptr);
        EXPECT_FALSE(cell->tapHandler);
    }
}

TEST_F(JXKMediaCarouselCellViewTest, AVideoPageSwitchesBetweenItsStreamAndItsEscapedEmbed) {
    auto cell = makeCell<JXKMediaCarouselYouTubeCellView_>();
    // The flag chooses the presentation: false plays the URL in a movie player, true embeds it in
    // a web view. Changing over must remove the other one, and taps are detected with the player
    // but not with the web view.
    cell->setMediaURL(urlOf("http://video.example/stream.mp4"), false);
    ASSERT_TRUE(cell->moviePlayer());
    EXPECT_TRUE(cell->detectsTaps());

    // The page's address may carry characters that would end the attribute.
    cell->setMediaURL(urlOf("http://video.example/embed/v1?a=1&b=%22x%22'"), true);
    runUntilIdle();
    EXPECT_FALSE(cell->moviePlayer());
    ASSERT_TRUE(cell->webView());
    EXPECT_FALSE(cell->detectsTaps());
    const std::string html = cell->webView()->html();
    // In the attribute the ampersand becomes &amp; and the apostrophe &#39;, while %22 is already
    // percent-encoded and passes unchanged.
    EXPECT_NE(html.find("src=\"http://video.example/embed/v1?a=1&amp;b=%22x%22&#39;\""), std::string::npos) << html;
    EXPECT_NE(html.find("width=\"320\" height=\"460\""), std::string::npos) << html;

    // The same page again does not reload; a wider media area resizes the embed by script.
    auto page = cell->webView();
    cell->setMediaURL(urlOf("http://video.example/embed/v1?a=1&b=%22x%22'"), true);
    runUntilIdle();
    EXPECT_EQ(page->html(), html);
    // Without insets the media area grows from 320 to 340 points. The new size goes to the page as
    // a script call, which keeps the embed loaded where new markup would start it again.
    cell->setInsets({0, 0, 0, 0});
    cell->layoutIfNeeded();
    ASSERT_FALSE(page->evaluatedScripts().empty());
    EXPECT_NE(page->evaluatedScripts().back().find("(340, 460)"), std::string::npos) << page->evaluatedScripts().back();

    cell->cleanup();
    runUntilIdle();
    EXPECT_FALSE(cell->webView());
    // The web view outlives the cleanup through the local pointer. Its markup is replaced by an
    // empty page, so whatever the embed was playing ends with it.
    EXPECT_EQ(page->html(), "<html></html>");
    EXPECT_EQ(page->superview(), nullptr);

    // No idle run lies between the two calls, so the stream must win even though the embed has
    // just been requested.
    cell->setMediaURL(urlOf("http://video.example/embed/v2"), true);
    cell->setMediaURL(urlOf("http://video.example/stream2.mp4"), false);
    EXPECT_FALSE(cell->webView());
    EXPECT_TRUE(cell->moviePlayer());
}

}  // namespace
}  // namespace jxk_media_carousel_cell_view_tests
