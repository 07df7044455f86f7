// The galleries' photos as cameras and feeds give them.
//
// A feed that names a photo's own address as its thumbnail: the grid's request for it, which takes a
// thumbnail's length at most, was refused as too long and remembered, and the carousel's request for
// the same address, which takes a photo's, was then refused at once: every photo of a 1 MB file said
// it could not be loaded. Now the photo shows.
//
// A camera's files (a 16 megapixel photo at quality 94 is 4.75 MB, 12 progressive in 4:4:4 6.8 MB,
// 24 megapixels 7 to 8) were refused above 4 MB. Now files of up to 16 MB show, several in a row on
// phone and tablet, while the run stays small: a photo's bytes go to the cache's file as they come
// and are read back only to be decoded, one at a time.
#include <memory>
#include <string>
#include <vector>

#include "platform/host/DemoFeeds.h"
#include "testing/SourcePaths.h"
#include "tests/platform/graphics/ImageFixtures.h"
#include "tests/platform/host/CameraPhotos.h"
#include "tests/platform/host/HomeFilesProgramFixture.h"
#include "tests/platform/host/PictureFeeds.h"
#include "tests/platform/host/PictureRunMemory.h"

namespace camera_photos_program_tests {
namespace {

using large_pictures::PictureFeeds;
using testing::ProgramRun;
using Places = PictureFeeds::Places;

using CameraPhotosProgramTests = HomeFilesProgramFixture;

using camera_photos::cameraPhoto;

TEST_F(CameraPhotosProgramTests, APhotoWhoseThumbnailHasItsOwnAddressShowsInTheCarousel) {
    auto feeds = host::DemoFeeds::load(::testing::sourceDir() + "/resources/demo-feeds");
    ASSERT_TRUE(feeds) << feeds.error().localizedDescription();
    const auto photo = cameraPhoto(1000, 1000, {false, fixtures::JPEGLayout::Components::RGB, false}, 32);
    ASSERT_GT(photo->size(), 900u * 1024u);
    PictureFeeds server(*feeds, photo, 200, Places::PhotosAsThumbnails);
    const std::string home = homeDirectory() + "/one-address";
    std::vector<ProgramRun> runs = {
        {server.sendingHere(arguments(home, "tab Photogalleries\nrow 0 0\ncell 0\nprint\nswipe left\nprint\n"), home)}};
    runAll(runs);

    const ProgramRun& run = runs[0];
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("paging\n    cell 0\n      [image 501-1-full.jpg]"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("cell 1\n      [image 501-2-full.jpg]"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("could not be loaded"), std::string::npos) << run.out;
}

TEST_F(CameraPhotosProgramTests, CameraFilesOfUpTo16MBShowSeveralInARowOnPhoneAndTabletAndTheRunStaysSmall) {
    auto feeds = host::DemoFeeds::load(::testing::sourceDir() + "/resources/demo-feeds");
    ASSERT_TRUE(feeds) << feeds.error().localizedDescription();
    using Components = fixtures::JPEGLayout::Components;
    const auto sixteen = cameraPhoto(4608, 3456, {false, Components::RGB, true}, 16);
    const auto twelveProgressive = cameraPhoto(4032, 3024, {true, Components::RGB, false}, 16);
    const auto twentyFour = cameraPhoto(6000, 4000, {false, Components::RGB, true}, 16);
    const auto longest = cameraPhoto(6000, 4000, {false, Components::RGB, true}, 48);
    for (const auto& photo : {sixteen, twelveProgressive, twentyFour}) EXPECT_GT(photo->size(), 4u << 20);
    EXPECT_GT(longest->size(), 12u << 20);
    EXPECT_LT(longest->size(), 16u << 20);
    PictureFeeds sixteenServer(*feeds, sixteen, 200, Places::PhotosOnly);
    PictureFeeds twelveServer(*feeds, twelveProgressive, 200, Places::PhotosOnly);
    PictureFeeds twentyFourServer(*feeds, twentyFour, 200, Places::PhotosOnly);
    PictureFeeds longestServer(*feeds, longest, 200, Places::PhotosOnly);
    PictureFeeds plain(*feeds, nullptr);

    const std::vector<std::string> tablet = {"--device", "tablet"};
    const std::string album = "row 0 0\ncell 0\nswipe left\nswipe left\nprint\n";
    const std::string phoneScript = "tab Photogalleries\n" + album;
    // The tablet opens the galleries from the detail pane's toolbar.
    const std::string tabletScript = "tap Photogalleries\n" + album;
    struct Case {
        const char* name;
        const PictureFeeds* server;
        bool onTablet;
    };
    const std::vector<Case> cases = {
        {"16 Mpx on the phone", &sixteenServer, false},
        {"16 Mpx on the tablet", &sixteenServer, true},
        {"12 Mpx progressive 4:4:4 on the phone", &twelveServer, false},
        {"12 Mpx progressive 4:4:4 on the tablet", &twelveServer, true},
        {"24 Mpx on the phone", &twentyFourServer, false},
        {"24 Mpx of 12 MB and more on the phone", &longestServer, false},
        {"the demo's own photos on the phone", &plain, false},
        {"the demo's own photos on the tablet", &plain, true},
    };
    std::vector<ProgramRun> runs;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string home = homeDirectory() + "/camera-" + std::to_string(i);
        auto arguments = this->arguments(home, cases[i].onTablet ? tabletScript : phoneScript);
        if (cases[i].onTablet) arguments.insert(arguments.end(), tablet.begin(), tablet.end());
        runs.push_back({cases[i].server->sendingHere(arguments, home)});
    }
    {
        picture_run_memory::SmallSanitizerQuarantine quarantine;
        runAll(runs);
    }

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const ProgramRun& run = runs[i];
        // The same device with the demo's own photos, for the sanitizer's share.
        const ProgramRun& small = runs[cases.size() - (cases[i].onTablet ? 1 : 2)];
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_LT(run.peakMemoryKiB, picture_run_memory::pictureRunLimitKiB(small.peakMemoryKiB));
        EXPECT_NE(run.out.find("[image 501-3-full.jpg]"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("could not be loaded"), std::string::npos) << run.out;
    }
}

}  // namespace
}  // namespace camera_photos_program_tests
