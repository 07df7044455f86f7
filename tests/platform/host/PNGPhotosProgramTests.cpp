// A gallery's PNG photos of more than the 4 megapixels the gallery decodes (2400 x 1800 of 58 KB,
// 3000 x 2000, 7000 x 5000) were "too large to decode" in the grid and the carousel, while the same
// pixels as a JPEG showed. Now a PNG is made at the size a JPEG of as many pixels is decoded at,
// its rows reduced into the photo's box as they come, and ten in a row (three of the largest, each
// inflated whole) stay within the memory the gallery's photos take. An interlaced PNG comes in passes over the whole image: it is decoded
// whole within the decoding budget, and one that no budget can hold says so.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/DemoFeeds.h"
#include "testing/SourcePaths.h"
#include "tests/platform/graphics/ImageFixtures.h"
#include "tests/platform/host/HomeFilesProgramFixture.h"
#include "tests/platform/host/PictureFeeds.h"
#include "tests/platform/host/PictureRunMemory.h"

namespace png_photos_program_tests {
namespace {

using large_pictures::PictureFeeds;
using testing::ProgramRun;
using Places = PictureFeeds::Places;

using PNGPhotosProgramTests = HomeFilesProgramFixture;

// A photo of soft colour fields (a sky, a pitch) in blocks of 100 pixels, which deflate packs into
// a few hundred kilobytes at most, so that it is also taken as a thumbnail.
std::shared_ptr<const std::string> pngPhoto(int width, int height, bool interlaced) {
    const ns::Data data = fixtures::png(width, height, interlaced, false, [width, height](int x, int y) {
        const int column = x / 100, row = y / 100;
        const auto red = static_cast<std::uint32_t>(40 + column * 100 * 180 / width), green = static_cast<std::uint32_t>(90 + row * 100 * 150 / height);
        const auto blue = static_cast<std::uint32_t>(60 + (column + row) % 7 * 20);
        return 0xFF000000u | red << 16 | green << 8 | blue;
    });
    return std::make_shared<const std::string>(data.begin(), data.end());
}

TEST_F(PNGPhotosProgramTests, PNGPhotosOfMoreThanFourMegapixelsShowInTheGridAndTheCarouselSeveralInARow) {
    auto feeds = host::DemoFeeds::load(::testing::sourceDir() + "/resources/demo-feeds");
    ASSERT_TRUE(feeds) << feeds.error().localizedDescription();
    struct Case {
        const char* name;
        std::shared_ptr<const std::string> photo;  // null: the demo's own photos
        bool onTablet;
        int photos;                 // how many the carousel shows in a row
        std::string carouselShows;  // the last one's picture; "" when the photos cannot show
        std::string why;            // with -v: why a photo failed ("": none fails)
    };
    const std::string tenth = "[image 501-10-full.jpg]", third = "[image 501-3-full.jpg]";
    const std::vector<Case> cases = {
        {"2400 x 1800 on the phone", pngPhoto(2400, 1800, false), false, 10, tenth, ""},
        {"3000 x 2000 on the phone", pngPhoto(3000, 2000, false), false, 10, tenth, ""},
        {"7000 x 5000 on the phone", pngPhoto(7000, 5000, false), false, 3, third, ""},
        {"3000 x 2000 on the tablet", pngPhoto(3000, 2000, false), true, 10, tenth, ""},
        {"3000 x 2000 interlaced on the phone", pngPhoto(3000, 2000, true), false, 10, tenth, ""},
        {"7000 x 5000 interlaced on the phone", pngPhoto(7000, 5000, true), false, 1, "",
         "too large to decode (The picture is too large: the interlaced PNG image of 7000 x 5000 pixels needs 133 MB to decode"},
        {"the demo's own photos on the phone", nullptr, false, 10, tenth, ""},
        {"the demo's own photos on the tablet", nullptr, true, 10, tenth, ""},
    };
    // The grid, then the photos one after the other.
    const auto album = [](int photos) {
        std::string lines = "row 0 0\nprint\ncell 0\n";
        for (int i = 1; i < photos; ++i) lines += "swipe left\n";
        return lines + "print\n";
    };
    std::vector<std::unique_ptr<PictureFeeds>> servers;
    std::vector<ProgramRun> runs;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (cases[i].photo) {
            EXPECT_LT(cases[i].photo->size(), 512u * 1024u) << cases[i].name << ": longer than a thumbnail may be";
        }
        servers.push_back(std::make_unique<PictureFeeds>(*feeds, cases[i].photo, 200, Places::PhotosAsThumbnails));
        const std::string home = homeDirectory() + "/png-" + std::to_string(i);
        // The tablet opens the galleries from the detail pane's toolbar.
        auto arguments = this->arguments(home, (cases[i].onTablet ? "tap Photogalleries\n" : "tab Photogalleries\n") + album(cases[i].photos));
        if (cases[i].onTablet) arguments.insert(arguments.end(), {"--device", "tablet"});
        arguments.push_back("-v");
        runs.push_back({servers.back()->sendingHere(arguments, home)});
    }
    {
        picture_run_memory::SmallSanitizerQuarantine quarantine;
        // Each of the photos of 35 megapixels (the grid's 12, the carousel's) is inflated whole,
        // which takes the sanitized build several times as long as the program.
        testing::runPrograms(runs, homeDirectory(), 2 * testing::kProgramDeadline);
    }

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const ProgramRun& run = runs[i];
        // The same device with the demo's own photos, for the sanitizer's share.
        const ProgramRun& small = runs[cases.size() - (cases[i].onTablet ? 1 : 2)];
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_LT(run.peakMemoryKiB, picture_run_memory::pictureRunLimitKiB(small.peakMemoryKiB));
        if (cases[i].photo) {
            // The grid's cells show the photos themselves, named as their thumbnails.
            const auto grid = run.out.find("grid of 12 cells\n    cell 0\n      [image 501-1-full.jpg]");
            EXPECT_EQ(grid == std::string::npos, cases[i].carouselShows.empty()) << run.out;
        }
        if (!cases[i].carouselShows.empty()) {
            const std::string last = "paging\n    cell " + std::to_string(cases[i].photos - 1) + "\n      " + cases[i].carouselShows;
            EXPECT_NE(run.out.find(last), std::string::npos) << run.out;
            EXPECT_EQ(run.out.find("could not be loaded"), std::string::npos) << run.out;
            EXPECT_EQ(run.err.find("picture failed"), std::string::npos) << run.err;
        } else {
            EXPECT_NE(run.out.find("The photo could not be loaded."), std::string::npos) << run.out;
            EXPECT_NE(run.err.find("/galleries/photos/501-1-full.jpg: " + cases[i].why), std::string::npos) << run.err;
        }
    }
}

}  // namespace
}  // namespace png_photos_program_tests
