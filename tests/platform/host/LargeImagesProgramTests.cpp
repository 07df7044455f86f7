// Lists, grids and carousels whose every picture is a 2000 x 2000 image of its own (a PNG of a few
// kilobytes, within the fetchers' limit of 4 million pixels): each used to stay decoded at full
// size, 16 MB apiece, so scrolling the news took close to a gigabyte and the galleries 600 MB.
// Now a picture is kept no larger than the place it is shown at needs, from a download or from the
// thumbnail caches at the next launch, and the run stays small while the pictures still show.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/host/DemoFeeds.h"
#include "testing/SourcePaths.h"
#include "tests/platform/host/HomeFilesProgramFixture.h"
#include "tests/platform/host/PictureFeeds.h"
#include "tests/platform/host/PictureRunMemory.h"

namespace large_images_program_tests {
namespace {

using large_pictures::PictureFeeds;
using testing::ProgramRun;

using LargeImagesProgramTests = HomeFilesProgramFixture;

TEST_F(LargeImagesProgramTests, ListsGridsAndCarouselsOfHugePicturesStaySmallAndShowThem) {
    auto feeds = host::DemoFeeds::load(::testing::sourceDir() + "/resources/demo-feeds");
    ASSERT_TRUE(feeds) << feeds.error().localizedDescription();
    // A flat 2000 x 2000 picture packs into a few kilobytes.
    auto picture = cg::Image::withPixels(2000, 2000, std::vector<std::uint8_t>(2000u * 2000u * 4, 0x99))->PNGRepresentation();
    ASSERT_TRUE(picture.ok());
    ASSERT_LT(picture->size(), 64u * 1024);
    PictureFeeds big(*feeds, std::make_shared<const std::string>(picture->begin(), picture->end()));
    PictureFeeds plain(*feeds, nullptr);

    std::vector<std::string> scrolling = {"more"};
    for (int i = 0; i < 8; ++i) scrolling.push_back("scroll down");
    scrolling.push_back("print");
    std::vector<std::string> tablet = {"row 1 0"};
    tablet.insert(tablet.end(), scrolling.begin(), scrolling.end());
    const std::vector<std::string> galleries = {"tab Photogalleries", "scroll down", "scroll down", "scroll top", "row 0 0",
                                                "scroll down", "scroll top", "cell 0", "swipe left", "swipe left", "swipe left",
                                                "print"};
    struct Case {
        const char* name;
        std::vector<std::string> device;
        std::string script;
        // What the screen shows at the end: pictures that arrived.
        std::string shows;
    };
    const std::vector<Case> cases = {
        {"the news on the phone", {}, lines(scrolling), "[image big-"},
        {"the news on the tablet in landscape", {"--device", "tablet", "--orientation", "landscape"}, lines(tablet), "[image big-"},
        {"the galleries' list, grid and carousel", {}, lines(galleries), "[image 501-4-full.jpg]"},
    };
    // Each case on the huge pictures, then on the demo's own small ones (for the sanitizers' share).
    std::vector<ProgramRun> runs;
    for (const PictureFeeds* server : {&big, &plain}) {
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const std::string home = homeDirectory() + (server == &big ? "/big-" : "/plain-") + std::to_string(i);
            auto arguments = this->arguments(home, cases[i].script);
            arguments.insert(arguments.end(), cases[i].device.begin(), cases[i].device.end());
            const auto options = server->options(home + ".pem");
            arguments.insert(arguments.end(), options.begin(), options.end());
            runs.push_back({arguments});
        }
    }
    // The next launch on the phone's home finds the pictures in its thumbnail caches.
    const std::string again = lines({"scroll down", "scroll down", "scroll down", "print", "tab Photogalleries", "row 0 0", "print"});
    for (const PictureFeeds* server : {&big, &plain}) {
        const std::string home = homeDirectory() + (server == &big ? "/big-0" : "/plain-0");
        std::vector<std::string> arguments = {"--home", home, "--quiet", "--script", home + "-again.kpl"};
        std::ofstream(home + "-again.kpl") << again;
        const auto options = server->options(home + ".pem");
        arguments.insert(arguments.end(), options.begin(), options.end());
        runs.push_back({arguments});
    }
    std::vector<ProgramRun> first(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(2 * cases.size()));
    std::vector<ProgramRun> second(runs.begin() + static_cast<std::ptrdiff_t>(2 * cases.size()), runs.end());
    runAll(first);
    runAll(second);

    for (std::size_t i = 0; i <= cases.size(); ++i) {
        const bool relaunch = i == cases.size();
        SCOPED_TRACE(relaunch ? "the next launch, from the caches" : cases[i].name);
        const ProgramRun& run = relaunch ? second[0] : first[i];
        const ProgramRun& small = relaunch ? second[1] : first[i + cases.size()];
        ASSERT_TRUE(small.ended && small.status == 0) << small.err;
        EXPECT_TRUE(run.ended);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_LT(run.peakMemoryKiB, picture_run_memory::pictureRunLimitKiB(small.peakMemoryKiB));
        EXPECT_NE(run.out.find(relaunch ? "[image big-" : cases[i].shows), std::string::npos) << run.out;
        if (relaunch) {
            EXPECT_NE(run.out.find("[image 501-1-thumb.jpg]"), std::string::npos) << run.out;
        }
    }
}

}  // namespace
}  // namespace large_images_program_tests
