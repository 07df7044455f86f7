/*
 * Drives the thumbnails controller and the carousel it opens inside a real navigation controller
 * and window, with image and video addresses answered by a fake protocol. Most tests put assets on
 * screen, tap a cell to push the carousel, and then drag, tap, rotate or push over it. After each
 * action the run loop and layout must settle before anything is read, since titles, bars and page
 * positions may change late. The status bar belongs to the shared application, so its style and
 * visibility outlast a single controller and are checked together with the navigation bar.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Image.h"
#include "platform/services/MoviePlayerController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "testing/FakeURLProtocol.h"
#include "testing/TestEnvironment.h"
#include "toolkit/grid/JXKGridView.h"
#include "toolkit/media-gallery/JXKMediaCarouselCellView_.h"
#include "toolkit/media-gallery/JXKMediaCarouselViewController.h"
#include "toolkit/media-gallery/JXKMediaImageAssetObject.h"
#include "toolkit/media-gallery/JXKMediaThumbnailsViewController.h"
#include "toolkit/media-gallery/JXKMediaVideoAssetObject.h"

namespace jxk_media_gallery_view_controllers_tests {
namespace {

using testing::FakeURLProtocol;

// Numbers start at 0, so the asset at index n has t-n.png and p-n.png, while the carousel's title
// counts from 1.
JXKMediaAssetList photos(int count) {
    JXKMediaAssetList list;
    for (int n = 0; n < count; ++n) {
        auto asset = std::make_shared<JXKMediaImageAssetObject>();
        asset->setThumbnailURL(ns::URL::withString("http://img.example/t-" + std::to_string(n) + ".png"));
        asset->setMediaURL(ns::URL::withString("http://img.example/p-" + std::to_string(n) + ".png"));
        list.push_back(asset);
    }
    return list;
}

// A page whose address is answered with HTML that has no stream in it, which leads the cell to its
// web view.
std::shared_ptr<JXKMediaVideoAssetObject> videoPage() {
    auto asset = std::make_shared<JXKMediaVideoAssetObject>();
    asset->setSource(JXKMediaVideoAssetSourceYouTube);
    asset->setMediaURL(ns::URL::withString("http://video.example/watch?v=gone"));
    return asset;
}

// A subclass that does its own set-up after the base's, as the application's viewer does.
class RecordingThumbnailsController : public JXKMediaThumbnailsViewController {
public:
    // The log is borrowed, not owned, so it must outlive the controller.
    RecordingThumbnailsController(std::vector<std::string>* log, Completion completion)
        : JXKMediaThumbnailsViewController("", "", std::move(completion)), log_(log) {}
    // The base runs the completion inside its own viewDidLoad, so "completion" is logged before
    // the entry added here.
    void viewDidLoad() override {
        JXKMediaThumbnailsViewController::viewDidLoad();
        log_->push_back("subclass set-up");
    }

private:
    std::vector<std::string>* log_;
};

class JXKMediaGalleryViewControllersTest : public testing::TestEnvironment {
protected:
    JXKMediaGalleryViewControllersTest() {
        FakeURLProtocol::install();
        // 4 by 3 pixels at four bytes each make 48 bytes.
        auto image = cg::Image::withPixels(4, 3, std::vector<std::uint8_t>(48, 120));
        const auto png = image->PNGRepresentation().value();
        FakeURLProtocol::respondToPrefix("http://img.example/", FakeURLProtocol::Answer::data(std::string(png.begin(), png.end()), "image/png"));
        FakeURLProtocol::respondToPrefix("http://video.example/", FakeURLProtocol::Answer::text("<html>no stream</html>"));
    }

    // The gallery in a navigation controller on a phone window, settled.
    void show(JXKMediaAssetList assets, bool managesBars = true) {
        thumbnails = std::make_shared<RecordingThumbnailsController>(&log, [this, assets](JXKMediaThumbnailsViewController& c) {
            log.push_back("completion");
            c.thumbnailsView()->setMediaAssets(assets);
            c.thumbnailsView()->reloadThumbnails();
        });
        // Set before the controller goes into the window, so the choice is already in place when
        // its view first appears.
        thumbnails->setManagesBarsTransparency(managesBars);
        navigation = ui::NavigationController::initWithRootViewController(thumbnails);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        settle();
    }
    // Repeats drain and layout so that work started by one layout is finished by a later round.
    // The last layout places whatever the advance brought due, so geometry can be read straight
    // after this returns.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            runUntilIdle();
            window->layoutIfNeeded();
        }
        advance(1);
        runUntilIdle();
        window->layoutIfNeeded();
    }
    // Taps a thumbnail and returns the controller then on top of the stack. The result is null if
    // that is not a carousel, and the checks in here do not stop the test, so callers must assert
    // the pointer before using it.
    std::shared_ptr<JXKMediaCarouselViewController> openCarouselAt(long index) {
        EXPECT_TRUE(thumbnails->thumbnailsView()->gridView_()->simulateTapOnCell(index));
        settle();
        auto carousel = std::dynamic_pointer_cast<JXKMediaCarouselViewController>(navigation->topViewController()->sharedController());
        EXPECT_TRUE(carousel);
        return carousel;
    }
    static ui::Application& application() { return *ui::Application::sharedApplication(); }
    // True only when both bars are hidden; false means that at least one of them shows.
    bool barsHidden() const { return application().isStatusBarHidden() && navigation->isNavigationBarHidden(); }

    // Declared first and so destroyed last: the controllers held by the members below keep a
    // pointer to it.
    std::vector<std::string> log;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(cg::Rect(0, 0, 320, 480));
    std::shared_ptr<RecordingThumbnailsController> thumbnails;
    std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(JXKMediaGalleryViewControllersTest, TheCompletionRunsBeforeTheSubclassesOwnSetUpAndOnlyOnce) {
    show(photos(3));
    EXPECT_EQ(log, (std::vector<std::string>{"completion", "subclass set-up"}));
    // Loading a second time repeats the subclass's entry but must not repeat the completion, so
    // the log ends with two set-ups and one completion.
    thumbnails->viewDidLoad();
    EXPECT_EQ(log.back(), "subclass set-up");
    EXPECT_EQ(std::count(log.begin(), log.end(), "completion"), 1);
}

TEST_F(JXKMediaGalleryViewControllersTest, TheThumbnailsGetATopPaddingOnlyUnderTranslucentBars) {
    struct Case {
        const char* name;
        bool manages;
        ui::StatusBarStyle statusStyle;
        ui::BarStyle barStyle;
        cg::Float padding;
    };
    // The last row has a translucent navigation bar under a default status bar and expects 0, so
    // one translucent bar is not enough for the padding.
    const Case cases[] = {
        {"managed: the bars turn translucent", true, ui::StatusBarStyle::Default, ui::BarStyle::Default, 64},
        {"not managed, bars already translucent black", false, ui::StatusBarStyle::BlackTranslucent, ui::BarStyle::BlackTranslucent, 64},
        {"not managed, other styles", false, ui::StatusBarStyle::Default, ui::BarStyle::BlackTranslucent, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each row, because the style lives in the shared application and a managed
        // gallery changes it.
        application().setStatusBarStyle(c.statusStyle);
        // A null completion is allowed; the controller then loads without assets.
        thumbnails = std::make_shared<RecordingThumbnailsController>(&log, nullptr);
        thumbnails->setManagesBarsTransparency(c.manages);
        navigation = ui::NavigationController::initWithRootViewController(thumbnails);
        navigation->navigationBar()->setBarStyle(c.barStyle);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        settle();
        EXPECT_EQ(thumbnails->thumbnailsView()->topPadding(), c.padding);
        // Takes this row's gallery off the window before the next row sets up its own styles.
        window->setRootViewController(nullptr);
    }
}

TEST_F(JXKMediaGalleryViewControllersTest, TheBarsStayTranslucentAcrossTheCarouselAndAreRestoredWhenTheGalleryIsLeft) {
    navigation = nullptr;
    // A plain controller at the bottom of the stack gives the gallery something to be popped back
    // to; as the root it could not be left.
    auto before = std::make_shared<ui::ViewController>();
    auto root = ui::NavigationController::initWithRootViewController(before);
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    settle();
    thumbnails = std::make_shared<RecordingThumbnailsController>(&log, [](JXKMediaThumbnailsViewController& c) {
        // Only sets the assets, with no explicit reload, and the cells must still be there for the
        // tap below.
        c.thumbnailsView()->setMediaAssets(photos(12));
    });
    navigation = root;
    root->pushViewController(thumbnails, false);
    settle();
    EXPECT_EQ(application().statusBarStyle(), ui::StatusBarStyle::BlackTranslucent);
    EXPECT_EQ(root->navigationBar()->barStyle(), ui::BarStyle::BlackTranslucent);

    auto carousel = openCarouselAt(2);
    ASSERT_TRUE(carousel);
    EXPECT_EQ(carousel->title(), "3 of 12");
    EXPECT_EQ(root->navigationBar()->barStyle(), ui::BarStyle::BlackTranslucent);
    // This pop goes from the carousel back to the thumbnails, still inside the gallery, so the
    // bars must stay translucent.
    root->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(root->navigationBar()->barStyle(), ui::BarStyle::BlackTranslucent);
    // This pop leaves the gallery, and only now do both bars return to the styles they had before
    // the push.
    root->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(application().statusBarStyle(), ui::StatusBarStyle::Default);
    EXPECT_EQ(root->navigationBar()->barStyle(), ui::BarStyle::Default);
}

TEST_F(JXKMediaGalleryViewControllersTest, BarsHideOnScrollingUnlessRotatingOrPlayingFullScreenAndTapsToggleThem) {
    show(photos(12));
    auto carousel = openCarouselAt(0);
    ASSERT_TRUE(carousel);
    auto pages = carousel->carouselView();
    EXPECT_EQ(carousel->title(), "1 of 12");
    EXPECT_FALSE(barsHidden());

    // The steps share one carousel and run in order, each starting from the bars the one before
    // left behind. Moving or dropping a step changes what the later ones test.
    struct Step {
        const char* name;
        std::function<void()> act;
        bool hidden;
    };
    // A drag of 30 points is a small part of a 320-point screen, enough to count as scrolling
    // without turning the page.
    auto scroll = [&] { pages->gridView_()->simulateDrag({30, 0}); };
    const Step steps[] = {
        {"scrolling while rotating keeps them", [&] { carousel->willRotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft, 0.3); scroll(); carousel->didRotateFromInterfaceOrientation(ui::InterfaceOrientation::Portrait); }, false},
        {"scrolling during a full-screen movie keeps them",
         [&] {
             // Enter, exit and enter again leaves a movie in full screen, so an earlier exit must
             // not cancel the later entry.
             auto center = ns::NotificationCenter::defaultCenter();
             center->post(svc::kMoviePlayerWillEnterFullscreenNotification);
             center->post(svc::kMoviePlayerDidExitFullscreenNotification);
             center->post(svc::kMoviePlayerWillEnterFullscreenNotification);
             settle();
             // Both bars are shown by hand first, so that if they are hidden afterwards, the
             // scroll did it.
             application().setStatusBarHidden(false);
             navigation->setNavigationBarHidden(false);
             scroll();
             EXPECT_FALSE(barsHidden());
             // Ends full screen, or the plain scroll in the next step would not hide the bars
             // either.
             center->post(svc::kMoviePlayerDidExitFullscreenNotification);
         },
         false},
        {"scrolling hides them", scroll, true},
        {"a tap shows them", [&] { pages->didTapMediaAssetAtIndex(pages->currentMediaAssetIndex()); }, false},
        {"another tap hides them", [&] { pages->didTapMediaAssetAtIndex(pages->currentMediaAssetIndex()); }, true},
        {"a tap shows them again", [&] { pages->didTapMediaAssetAtIndex(pages->currentMediaAssetIndex()); }, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        settle();
        EXPECT_EQ(barsHidden(), step.hidden);
        // On photo pages the overlay is hidden and shown together with the bars.
        EXPECT_EQ(pages->isOverlayViewHidden(), step.hidden);
    }
    // The title follows the page the scrolling stopped on.
    pages->gridView_()->simulateDrag({200, 0}, cg::Point{340, 0});
    settle();
    // The drag came to rest at 340, one page along, so index 1 reads "2 of 12".
    EXPECT_EQ(carousel->title(), "2 of 12");
}

TEST_F(JXKMediaGalleryViewControllersTest, OnAPageShowingItsEmbedATapShowsHiddenBarsButNeverHidesThem) {
    show({videoPage()});
    auto carousel = openCarouselAt(0);
    ASSERT_TRUE(carousel);
    auto pages = carousel->carouselView();
    auto page = std::dynamic_pointer_cast<JXKMediaCarouselYouTubeCellView_>(pages->gridView_()->cellViewAtIndex(0));
    // The web view is the precondition of this test; without it the page would toggle its bars
    // like a photo.
    ASSERT_TRUE(page && page->usingWebView());
    EXPECT_FALSE(barsHidden());
    // The bars are showing, so this tap must change nothing.
    pages->didTapMediaAssetAtIndex(0);
    settle();
    EXPECT_FALSE(barsHidden());
    // Hides the bars directly, since a tap on this page cannot do it.
    carousel->setBarsHidden_(true, true);
    settle();
    EXPECT_TRUE(barsHidden());
    // Unlike on a photo page, the overlay stays visible while the bars are hidden.
    EXPECT_FALSE(pages->isOverlayViewHidden());
    pages->didTapMediaAssetAtIndex(0);
    settle();
    EXPECT_FALSE(barsHidden());
}

TEST_F(JXKMediaGalleryViewControllersTest, ACarouselOpenedInASidewaysWindowShowsItsPageAloneAndPagesOneAtATime) {
    // The carousel's view is made at the screen's upright size and shown at the window's.
    for (const cg::Rect frame : {cg::Rect(0, 0, 320, 480), cg::Rect(0, 0, 480, 320), cg::Rect(0, 0, 1024, 768)}) {
        SCOPED_TRACE(testing::Message() << frame.width() << " x " << frame.height());
        // The frame is set before the gallery is built, so it opens sideways and is not rotated
        // later.
        window->setFrame(frame);
        show(photos(12));
        // The last page shows a wrong page width most clearly: with pages 160 points too narrow,
        // the offset would be off by 11 times 160, or 1760 points.
        auto carousel = openCarouselAt(11);
        ASSERT_TRUE(carousel);
        auto pages = carousel->carouselView();
        const auto& grid = pages->gridView_();
        EXPECT_EQ(carousel->title(), "12 of 12");
        EXPECT_EQ(pages->currentMediaAssetIndex(), 11);
        // An exact set, so even a sliver of page 10 at the edge fails.
        EXPECT_EQ(grid->indexesOfVisibleCells(), (JXKGridView::IndexSet{11}));
        EXPECT_EQ(grid->contentOffset().x, 11 * grid->bounds().width());

        const cg::Float page = grid->bounds().width();
        // Drags 0.6 of a page back and comes to rest a full page back. Both points come from the
        // live offset and width, so the same line suits all three frames.
        grid->simulateDrag({grid->contentOffset().x - page * 0.6f, 0}, cg::Point{grid->contentOffset().x - page, 0});
        settle();
        EXPECT_EQ(pages->currentMediaAssetIndex(), 10);
        EXPECT_EQ(grid->indexesOfVisibleCells(), (JXKGridView::IndexSet{10}));
        window->setRootViewController(nullptr);
    }
}

TEST_F(JXKMediaGalleryViewControllersTest, LaterAppearancesKeepTheCarouselsPageAndBars) {
    show(photos(12));
    auto carousel = openCarouselAt(4);
    ASSERT_TRUE(carousel);
    auto pages = carousel->carouselView();
    EXPECT_EQ(pages->currentMediaAssetIndex(), 4);
    // Moves one page on from the opening index 4, so a carousel that went back to its opening page
    // on reappearing would show 4 instead of 5.
    pages->gridView_()->simulateDrag({pages->gridView_()->contentOffset().x + 200, 0},
                                     cg::Point{pages->gridView_()->contentOffset().x + 340, 0});
    settle();
    ASSERT_EQ(pages->currentMediaAssetIndex(), 5);
    // The bar state is recorded, not fixed, because what matters is that covering and uncovering
    // the carousel leaves it unchanged.
    const bool hidden = barsHidden();

    auto other = std::make_shared<ui::ViewController>();
    navigation->pushViewController(other, false);
    settle();
    // The pop makes the carousel appear a second time, which must not repeat its first-time
    // positioning.
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(pages->currentMediaAssetIndex(), 5);
    EXPECT_EQ(barsHidden(), hidden);
}

}  // namespace
}  // namespace jxk_media_gallery_view_controllers_tests
