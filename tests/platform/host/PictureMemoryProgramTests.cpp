// How much memory pictures take in whole sessions of kpl.
//
// A JPEG above the fetchers' 4 million pixels is allowed because it is decoded at 1/2 to 1/8 of its
// size, but a progressive one keeps the coefficients of its whole image whatever the size it is
// decoded at: a flat 6320 x 6320 picture of a few hundred kilobytes took 240 MB and seconds of CPU
// apiece, and the runs 150 to 370 MB. Now such a picture fails to load as a damaged one does, before
// it is decoded, and the run stays small, while a progressive picture of 2000 x 2000 pixels shows.
//
// Pictures are decoded on the loading threads, and the C library kept what each thread freed in
// that thread's arena: a session going round the places of the application climbed to 200 MB on
// pictures each small to hold. Now it stays level.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/DemoFeeds.h"
#include "testing/SourcePaths.h"
#include "tests/platform/graphics/ImageFixtures.h"
#include "tests/platform/host/HomeFilesProgramFixture.h"
#include "tests/platform/host/PictureFeeds.h"
#include "tests/platform/host/PictureRunMemory.h"

namespace picture_memory_program_tests {
namespace {

using large_pictures::PictureFeeds;
using testing::ProgramRun;

// How much more than one round a session of three rounds may take.
constexpr long kLevelMarginKiB = 24 * 1024;

using PictureMemoryProgramTests = HomeFilesProgramFixture;

std::shared_ptr<const std::string> progressiveJPEG(int side, fixtures::JPEGLayout::Components components) {
    const ns::Data data = fixtures::jpeg(side, side, [](int, int) { return 0x996633u; }, {true, components, false});
    return std::make_shared<const std::string>(data.begin(), data.end());
}

TEST_F(PictureMemoryProgramTests, AProgressivePictureTooCostlyToDecodeFailsToLoadAndASmallerOneShows) {
    auto feeds = host::DemoFeeds::load(::testing::sourceDir() + "/resources/demo-feeds");
    ASSERT_TRUE(feeds) << feeds.error().localizedDescription();
    using Components = fixtures::JPEGLayout::Components;
    PictureFeeds huge(*feeds, progressiveJPEG(6320, Components::RGB));
    PictureFeeds hugeCMYK(*feeds, progressiveJPEG(6320, Components::CMYK));
    PictureFeeds shown(*feeds, progressiveJPEG(2000, Components::RGB));
    PictureFeeds plain(*feeds, nullptr);

    const std::string news = "more\nscroll down\nscroll down\nscroll down\nprint\n";
    const std::string album = "row 0 0\nscroll down\ncell 0\nswipe left\nswipe left\nprint\n";
    const std::string galleries = "tab Photogalleries\n" + album;
    // The tablet opens the galleries from the detail pane's toolbar.
    const std::string tabletGalleries = "tap Photogalleries\n" + album;
    struct Case {
        const char* name;
        const PictureFeeds* server;
        std::string script;
        std::string shows;  // on the screen at the end
        std::string hides;  // not on the screen at the end ("": nothing checked)
    };
    const std::vector<Case> cases = {
        {"6320 x 6320 as the news thumbnails", &huge, news, "[image KPLNewsNoThumbnail.png]", "[image big-"},
        {"6320 x 6320 as the galleries' pictures", &huge, galleries, "modal", "[image 501-"},
        {"6320 x 6320 in CMYK as the galleries' pictures", &hugeCMYK, galleries, "modal", "[image 501-"},
        {"2000 x 2000 as the news thumbnails", &shown, news, "[image big-", "KPLNewsNoThumbnail.png"},
        {"2000 x 2000 as the galleries' pictures", &shown, galleries, "[image 501-3-full.jpg]", ""},
        {"the demo's own pictures in the news", &plain, news, "[image ", ""},
        {"the demo's own pictures in the galleries", &plain, galleries, "[image 501-3-full.jpg]", ""},
    };
    std::vector<ProgramRun> runs;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string home = homeDirectory() + "/run-" + std::to_string(i);
        runs.push_back({cases[i].server->sendingHere(arguments(home, cases[i].script), home)});
    }
    runAll(runs);

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const ProgramRun& run = runs[i];
        const bool inGalleries = cases[i].script == galleries;
        const ProgramRun& small = runs[cases.size() - (inGalleries ? 1 : 2)];
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_LT(run.peakMemoryKiB, picture_run_memory::pictureRunLimitKiB(small.peakMemoryKiB));
        EXPECT_NE(run.out.find(cases[i].shows), std::string::npos) << run.out;
        if (!cases[i].hides.empty()) {
            EXPECT_EQ(run.out.find(cases[i].hides), std::string::npos) << run.out;
        }
    }
}

// Ordinary photos: a phone's 12 megapixels in 4:4:4 (4032 x 3024, 70 MB of coefficients) and a
// camera's 24 in 4:2:0 (6000 x 4000) were refused as the budget of one decode (48 MB) was set from
// 2000 x 2000 alone. They show in the carousel on phone and tablet, several in a row, and as the
// thumbnails of a list, while decodes take their coefficients in turn and the run stays small.
TEST_F(PictureMemoryProgramTests, OrdinaryPhotosShowOnPhoneAndTabletAndTheRunStaysSmall) {
    auto feeds = host::DemoFeeds::load(::testing::sourceDir() + "/resources/demo-feeds");
    ASSERT_TRUE(feeds) << feeds.error().localizedDescription();
    const auto photo = [](int width, int height, bool subsampled) {
        const ns::Data data = fixtures::jpeg(width, height, [](int x, int y) { return (x / 64 + y / 64) % 2 ? 0x996633u : 0x336699u; },
                                             {true, fixtures::JPEGLayout::Components::RGB, subsampled});
        return std::make_shared<const std::string>(data.begin(), data.end());
    };
    const auto phonePhoto = photo(4032, 3024, false);
    // The galleries' photos alone (a grid of them is the news list's thumbnails below): the
    // sanitized build takes a second or two a decode.
    using Places = PictureFeeds::Places;
    PictureFeeds phone(*feeds, phonePhoto, 200, Places::PhotosOnly);
    PictureFeeds camera(*feeds, photo(6000, 4000, true), 200, Places::PhotosOnly);
    PictureFeeds thumbnails(*feeds, phonePhoto);
    PictureFeeds plain(*feeds, nullptr);

    const std::vector<std::string> tablet = {"--device", "tablet"};
    const std::string album = "row 0 0\ncell 0\nswipe left\nswipe left\nprint\n";
    const std::string galleries = "tab Photogalleries\n" + album;
    // The tablet opens the galleries from the detail pane's toolbar.
    const std::string tabletGalleries = "tap Photogalleries\n" + album;
    const std::string news = "print\n";
    struct Case {
        const char* name;
        const PictureFeeds* server;
        std::vector<std::string> device;
        std::string script;
        std::string shows;  // on the screen at the end
    };
    const std::vector<Case> cases = {
        {"4032 x 3024 4:4:4 in the galleries on the phone", &phone, {}, galleries, "[image 501-3-full.jpg]"},
        {"4032 x 3024 4:4:4 in the galleries on the tablet", &phone, tablet, tabletGalleries, "[image 501-3-full.jpg]"},
        {"6000 x 4000 4:2:0 in the galleries on the phone", &camera, {}, galleries, "[image 501-3-full.jpg]"},
        {"4032 x 3024 4:4:4 as the news thumbnails", &thumbnails, {}, news, "[image big-"},
        {"the demo's own pictures in the galleries on the phone", &plain, {}, galleries, "[image 501-3-full.jpg]"},
        {"the demo's own pictures in the galleries on the tablet", &plain, tablet, tabletGalleries, "[image 501-3-full.jpg]"},
        {"the demo's own pictures in the news", &plain, {}, news, "[image "},
    };
    std::vector<ProgramRun> runs;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string home = homeDirectory() + "/photo-" + std::to_string(i);
        auto arguments = this->arguments(home, cases[i].script);
        arguments.insert(arguments.end(), cases[i].device.begin(), cases[i].device.end());
        runs.push_back({cases[i].server->sendingHere(arguments, home)});
    }
    {
        picture_run_memory::SmallSanitizerQuarantine quarantine;
        runAll(runs);
    }

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const ProgramRun& run = runs[i];
        // The same place with the demo's own pictures, for the sanitizer's share.
        std::size_t small = 0;
        while (cases[small].server != &plain || cases[small].script != cases[i].script) ++small;
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_LT(run.peakMemoryKiB, picture_run_memory::pictureRunLimitKiB(runs[small].peakMemoryKiB));
        EXPECT_NE(run.out.find(cases[i].shows), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("could not be loaded"), std::string::npos) << run.out;
        if (cases[i].server == &thumbnails) {
            EXPECT_EQ(run.out.find("KPLNewsNoThumbnail.png"), std::string::npos) << run.out;
        }
    }
}

TEST_F(PictureMemoryProgramTests, ASessionGoingRoundThePlacesStaysLevel) {
    if (testing::kSanitizedBuild) GTEST_SKIP() << "the sanitizer's allocator stands in for the C library's arenas";
    auto feeds = host::DemoFeeds::load(::testing::sourceDir() + "/resources/demo-feeds");
    ASSERT_TRUE(feeds) << feeds.error().localizedDescription();
    // Each picture small to hold once reduced to its place, 16 MB while decoded.
    const ns::Data gif = fixtures::gif(2000, 2000, {0x996633}, {{0, 0, 2000, 2000, std::vector<std::uint8_t>(2000u * 2000u, 0)}});
    PictureFeeds pictures(*feeds, std::make_shared<const std::string>(gif.begin(), gif.end()));
    const std::string round =
        "tab News\nmore\nscroll down\nscroll down\nscroll top\n"
        "tab Photogalleries\nrow 0 0\nscroll down\ncell 0\nswipe left\nswipe left\ncell 2\nback\ntap Done\n"
        "row 0 1\ncell 1\nswipe left\ncell 2\nback\ntap Done\n"
        "tab Results\nrow 0 0\nback\ntab Videos\nscroll down\nscroll top\ntab Magazine\nscroll down\n";
    // One round, and three: the third ends where the first did, give or take.
    std::vector<ProgramRun> runs;
    for (const std::string& script : {round, round + round + round}) {
        const std::string home = homeDirectory() + "/session-" + std::to_string(runs.size());
        runs.push_back({pictures.sendingHere(arguments(home, script + "tab Photogalleries\nprint\n"), home)});
    }
    runAll(runs);
    for (const ProgramRun& run : runs) {
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_LT(run.peakMemoryKiB, picture_run_memory::kPictureRunMemoryKiB);
        EXPECT_NE(run.out.find("[image 501.png]"), std::string::npos) << run.out;
    }
    EXPECT_LT(runs[1].peakMemoryKiB, runs[0].peakMemoryKiB + kLevelMarginKiB) << "one round took " << runs[0].peakMemoryKiB << " KiB";
}

}  // namespace
}  // namespace picture_memory_program_tests
