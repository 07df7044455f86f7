// What a person reads of the gallery in the program's printout: each visible thumbnail by its
// image's name with its badge, the count under the grid, and on a page the photo by name, its
// caption and the "n of m" title.
#include <gtest/gtest.h>

#include "platform/graphics/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenPrinter.h"
#include "platform/ui/Window.h"
#include "testing/FakeURLProtocol.h"
#include "testing/TestEnvironment.h"
#include "toolkit/grid/JXKGridView.h"
#include "toolkit/media-gallery/JXKMediaCarouselViewController.h"
#include "toolkit/media-gallery/JXKMediaImageAssetObject.h"
#include "toolkit/media-gallery/JXKMediaThumbnailsViewController.h"
#include "toolkit/media-gallery/JXKMediaVideoAssetObject.h"

namespace jxk_media_gallery_printout_tests {
namespace {

using testing::FakeURLProtocol;

class JXKMediaGalleryPrintoutTest : public testing::TestEnvironment {
protected:
    JXKMediaGalleryPrintoutTest() {
        FakeURLProtocol::install();
        // Four bytes a pixel, so 8 by 6 pixels need 192 bytes.
        auto image = cg::Image::withPixels(8, 6, std::vector<std::uint8_t>(8 * 6 * 4, 70));
        const auto png = image->PNGRepresentation().value();
        // One prefix answers thumbnails and full photos alike with the same picture, so the
        // printout can tell images apart only by the last part of their addresses. The clip's own
        // address lies outside the prefix; the test opens a photo's page, not the clip's.
        FakeURLProtocol::respondToPrefix("http://img.example/", FakeURLProtocol::Answer::data(std::string(png.begin(), png.end()), "image/png"));
    }
    // Drains and lays out in turn, because a layout can ask for images whose arrival calls for
    // another layout. The advance afterwards lets timed work come due before the screen is
    // printed.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            runUntilIdle();
            window->layoutIfNeeded();
        }
        advance(1);
        runUntilIdle();
    }
    static bool contains(const std::string& printout, const std::string& part) { return printout.find(part) != std::string::npos; }

    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(cg::Rect(0, 0, 320, 480));
};

TEST_F(JXKMediaGalleryPrintoutTest, ThumbnailsAndPagesReadByTheirImagesCaptionsAndPosition) {
    JXKMediaAssetList assets;
    // File numbers start at 0 and captions at 1, so the asset at index 2 has t-2.png, p-2.png and
    // "The derby, picture 3". The page checks below depend on this.
    for (int n = 0; n < 6; ++n) {
        auto photo = std::make_shared<JXKMediaImageAssetObject>();
        photo->setThumbnailURL(ns::URL::withString("http://img.example/t-" + std::to_string(n) + ".png"));
        photo->setMediaURL(ns::URL::withString("http://img.example/p-" + std::to_string(n) + ".png"));
        photo->setCaption("The derby, picture " + std::to_string(n + 1));
        assets.push_back(photo);
    }
    auto clip = std::make_shared<JXKMediaVideoAssetObject>();
    clip->setThumbnailURL(ns::URL::withString("http://img.example/t-clip.png"));
    clip->setMediaURL(ns::URL::withString("http://media.example/clip.mp4"));
    // 95 seconds is one minute and 35 seconds, printed as 01:35 beside the badge.
    clip->setDuration(95);
    // Added last, the clip is cell 6 and brings the grid to 7 cells.
    assets.push_back(clip);

    // The list is captured by value, so the completion has its own copy whenever the controller
    // runs it.
    auto thumbnails = JXKMediaThumbnailsViewController::initWithNibName("", "", [assets](JXKMediaThumbnailsViewController& c) {
        c.thumbnailsView()->setMediaAssets(assets);
        c.thumbnailsView()->reloadThumbnails();
    });
    auto navigation = ui::NavigationController::initWithRootViewController(thumbnails);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    settle();
    const std::string grid = ui::ScreenPrinter::print(*window);
    SCOPED_TRACE(grid);
    EXPECT_TRUE(contains(grid, "grid of 7 cells"));
    // The newline right after the number shows that nothing else follows it on the cell's line.
    EXPECT_TRUE(contains(grid, "cell 0\n"));
    EXPECT_TRUE(contains(grid, "[image t-0.png]"));
    EXPECT_TRUE(contains(grid, "[image t-clip.png] [video] 01:35"));
    EXPECT_TRUE(contains(grid, "label \"6 photos, 1 video\""));

    // Fatal on failure, since without the tap the second printout would still be the grid.
    ASSERT_TRUE(thumbnails->thumbnailsView()->gridView_()->simulateTapOnCell(2));
    settle();
    const std::string page = ui::ScreenPrinter::print(*window);
    SCOPED_TRACE(page);
    EXPECT_TRUE(contains(page, "\"3 of 7\""));
    EXPECT_TRUE(contains(page, "grid of 7 cells, paging"));
    // The page must show the full photo p-2.png, not the thumbnail t-2.png that the grid showed
    // for the same asset.
    EXPECT_TRUE(contains(page, "[image p-2.png]"));
    EXPECT_TRUE(contains(page, "caption \"The derby, picture 3\""));
}

}  // namespace
}  // namespace jxk_media_gallery_printout_tests
