/*
 * Opens an album from the photogalleries list and checks the viewer that appears, with the feed
 * answered by the fake URL protocol. serve() fixes the answers for the album list and for the
 * photos, and has to run before openFirstAlbum(), which shows the list and so starts loading.
 * openFirstAlbum() goes through the row's accessory button and the action sheet, then returns the
 * viewer and keeps its navigation controller for later steps. The list stays the presenter
 * throughout, which is why closing the viewer is checked on the list.
 */
#include "Classes/controllers/media/KPLAlbumPhotogalleryViewController.h"

#include <gtest/gtest.h>

#include "Classes/controllers/media/KPLPhotogalleriesViewController.h"
#include "platform/net/URLError.h"
#include "platform/ui/BarItems.h"
#include "testing/MainLoop.h"
#include "toolkit/grid/JXKGridView.h"
#include "toolkit/media-gallery/JXKMediaCarouselViewController.h"
#include "toolkit/media-gallery/JXKMediaThumbnailsView.h"
#include "tests/Classes/controllers/news/NewsListTestSupport.h"

namespace kpl_album_photogallery_view_controller_tests {
namespace {

using namespace newslists;

// Shared by the fake answers and the request count, so both agree on what counts as a photo feed
// request.
bool isFeedPhotosRequest(const net::URLRequest& request) {
    return request.url().absoluteString().starts_with("http://feeds.kpl-demo.example/xml/photos/");
}

class KPLAlbumPhotogalleryViewControllerTests : public NewsListTest {
protected:
    void SetUp() override {
        NewsListTest::SetUp();
        setParameters({{"KPLPhotogallerySupported", true}});
        list->setTags({"calcio"});
        list->setAllowsToDownloadPhotosToCameraRoll(false);
    }

    // Albums from the first page; the album's photos answered by `photos`.
    static void serve(FakeURLProtocol::Answer photos) {
        // The answer is captured by value because the handler is called long after serve() has
        // returned. Requests outside the photo feed, such as images, get no answer and are left
        // waiting.
        FakeURLProtocol::respondWith([photos](const net::URLRequest& request) -> std::optional<FakeURLProtocol::Answer> {
            if (!isFeedPhotosRequest(request)) return std::nullopt;
            if (queryOf(request)["type"] == "photo") return photos;
            return feedAnswer("photogalleries/albums_page_1.xml");
        });
    }

    // Shows the list and opens its first album with the sheet's Open; the presented viewer.
    std::shared_ptr<KPLAlbumPhotogalleryViewController> openFirstAlbum() {
        show(list);
        // The album list has to be loaded before the tap, or there is no first row to open.
        runUntilIdle();
        list->tableViewAccessoryButtonTappedForRowWithIndexPath(*list->tableView(), {0, 0});
        EXPECT_NE(list->actionSheet(), nullptr);
        // The ASSERT macros need a function returning void, so this helper records the failure
        // with EXPECT and returns null. Callers must check the result before using it.
        if (!list->actionSheet()) return nullptr;
        list->actionSheet()->simulateTapOnButton(list->actionSheet()->firstOtherButtonIndex());
        runUntilIdle();
        auto* presented = dynamic_cast<ui::NavigationController*>(list->presentedViewController());
        EXPECT_NE(presented, nullptr);
        if (!presented) return nullptr;
        // A plain pointer that owns nothing: use it only while the viewer is still presented.
        presentedNavigation = presented;
        return std::dynamic_pointer_cast<KPLAlbumPhotogalleryViewController>(presented->topViewController()->sharedController());
    }

    std::shared_ptr<KPLPhotogalleriesViewController> list = std::make_shared<KPLPhotogalleriesViewController>("", "KP&L");
    ui::NavigationController* presentedNavigation = nullptr;
};

TEST_F(KPLAlbumPhotogalleryViewControllerTests, OpeningAnAlbumShowsItsPhotosAndTheCarouselCountsThem) {
    serve(feedAnswer("photogalleries/photos_quirks.xml"));
    auto viewer = openFirstAlbum();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->title(), "Derby day in pictures");

    std::vector<Query> photoQueries;
    for (const auto& request : FakeURLProtocol::requests()) {
        if (isFeedPhotosRequest(request) && queryOf(request)["type"] == "photo") photoQueries.push_back(queryOf(request));
    }
    // Opening one album sends a single photo query. The check is an ASSERT because the lines below
    // read element 0, which an empty vector does not have.
    ASSERT_EQ(photoQueries.size(), 1u);
    EXPECT_EQ(photoQueries[0]["ida"], "301");
    EXPECT_EQ(photoQueries[0]["step"], "9999");
    EXPECT_EQ(photoQueries[0]["output"], "xml");

    // The photo without a code is dropped; the labels go once the photos are there.
    ASSERT_EQ(viewer->thumbnailsView()->mediaAssets().size(), 2u);
    EXPECT_TRUE(viewer->loadingLabel()->isHidden());
    EXPECT_TRUE(viewer->errorLabel()->isHidden());
    EXPECT_EQ(viewer->downloadOperation(), nullptr);

    // Every image goes out with the outlet's referrer.
    bool sawImage = false;
    for (const auto& request : FakeURLProtocol::requests()) {
        if (!request.url().absoluteString().starts_with("http://img.example.test/")) continue;
        sawImage = true;
        EXPECT_EQ(request.valueForHTTPHeaderField("Referer"), "iphone.kpl-demo.example") << request.url().absoluteString();
    }
    // Without this the loop above would also pass when no image was requested at all.
    EXPECT_TRUE(sawImage);

    // Cells count from 0 and the title from 1, so cell 1 shows "2 of 2". The total is that of the
    // photos kept, without the dropped one.
    ASSERT_TRUE(viewer->thumbnailsView()->gridView_()->simulateTapOnCell(1));
    runUntilIdle();
    auto carousel = std::dynamic_pointer_cast<JXKMediaCarouselViewController>(presentedNavigation->topViewController()->sharedController());
    ASSERT_TRUE(carousel);
    EXPECT_EQ(carousel->title(), "2 of 2");

    // Done goes through the list, which dismisses the viewer.
    auto done = viewer->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(done);
    done->action()(*done);
    // The dismissal is animated, so the list lets go of the viewer only after the transition's
    // time has passed.
    advance(ui::kModalTransitionDuration);
    EXPECT_EQ(list->presentedViewController(), nullptr);
}

TEST_F(KPLAlbumPhotogalleryViewControllerTests, AFailedOrUnreadableAnswerEndsTheLoadingWithAMessageAndAnEmptyOneWithout) {
    struct Case {
        const char* name;
        FakeURLProtocol::Answer answer;
        bool errorShown;
    };
    // A failed connection and an answer that cannot be parsed both count as errors, while a
    // readable feed with no photos is a normal, empty result.
    const Case cases[] = {
        {"offline", FakeURLProtocol::Answer::failure(ns::kURLErrorNotConnectedToInternet), true},
        {"no photos", feedAnswer("photogalleries/photos_empty.xml"), false},
        {"not XML", feedAnswer("photogalleries/not_xml.txt"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new list with nothing presented on it. It replaces the one from
        // SetUp(), so the tags and the download setting have to be given again.
        list = std::make_shared<KPLPhotogalleriesViewController>("", "KP&L");
        list->setTags({"calcio"});
        list->setAllowsToDownloadPhotosToCameraRoll(false);
        // Only the photo answer varies. The album page still loads, so the viewer can be opened
        // and the failure happens inside it.
        serve(c.answer);
        auto viewer = openFirstAlbum();
        ASSERT_TRUE(viewer);
        EXPECT_TRUE(viewer->thumbnailsView()->mediaAssets().empty());
        EXPECT_TRUE(viewer->loadingLabel()->isHidden());
        EXPECT_EQ(!viewer->errorLabel()->isHidden(), c.errorShown);
        if (c.errorShown) {
            // Just the prefix is compared, since the rest of the message may differ between the
            // two failures.
            EXPECT_TRUE(viewer->errorLabel()->text().starts_with("Error: ")) << viewer->errorLabel()->text();
        }
    }
}

}  // namespace
}  // namespace kpl_album_photogallery_view_controller_tests
