// The carousel opened while the device is held sideways, end to end: it shows the asset its title
// names, alone and as it shows upright, and swipes from there go one asset at a time.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/StringUtilities.h"
#include "tests/platform/host/ProgramTestFixture.h"

namespace carousel_rotation_program_tests {
namespace {

class CarouselRotationProgramTests : public ProgramTestFixture {
protected:
    // The printout of the carousel's grid: its line and the lines indented under it.
    static std::string carousel(const std::string& screen) {
        std::istringstream lines(screen);
        std::string line, block;
        std::size_t depth = std::string::npos;
        while (std::getline(lines, line)) {
            const std::size_t indent = line.find_first_not_of(' ');
            if (depth == std::string::npos) {
                if (!ns::contains(line, "cells, paging")) continue;
                depth = indent;
            } else if (indent <= depth) {
                break;
            }
            block += line.substr(depth) + "\n";
        }
        return block;
    }
    // The cells the carousel shows, as printed ("cell 3").
    static std::vector<std::string> cellsShown(const std::string& screen) {
        std::vector<std::string> cells;
        std::istringstream lines(carousel(screen));
        std::string line;
        while (std::getline(lines, line)) {
            if (ns::hasPrefix(line, "  cell ")) cells.push_back(line.substr(2));
        }
        return cells;
    }
};

// One way to a carousel, opened with the device held sideways.
struct Case {
    const char* name;
    bool tablet;
    std::vector<std::string> open;  // after "rotate landscape"; the last line opens the carousel
    const char* title;
    const char* page;     // the carousel as it shows upright
    const char* before;   // the cell a swipe right shows
    const char* shownAs;  // what the page shows first again after a swipe right and back
};

const Case kCases[] = {
    {"PhoneAlbumsLastPhoto", false, {"tab Photo", "row 0 0", "cell 11"}, "title \"12 of 12\"",
     "grid of 12 cells, paging\n"
     "  cell 11\n"
     "    [image 501-12-full.jpg]\n"
     "    caption \"© Anna Rossi – The captain speaks to the press\"\n",
     "cell 10", "[image 501-12-full.jpg]"},
    {"TabletAlbumsSixthPhoto", true, {"tap Photogalleries", "row 0 0", "cell 5"}, "title \"6 of 12\"",
     "grid of 12 cells, paging\n"
     "  cell 5\n"
     "    [image 501-6-full.jpg]\n"
     "    caption \"The coach gives instructions\"\n",
     "cell 4", "[image 501-6-full.jpg]"},
    {"PhoneArticlesVideo", false, {"row 0 0", "tap Close", "link 4", "cell 3"}, "title \"4 of 4\"",
     "grid of 4 cells, paging\n"
     "  cell 3\n"
     "    [image t5.png]\n"
     "    movie player <http://video.kpl-demo.example/streams/derby.mp4?itag=18&sig=demo> (stopped)\n",
     "cell 2", "[image t5.png]\n    movie player <http://video.kpl-demo.example/streams/derby.mp4"},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class OpenedSideways : public CarouselRotationProgramTests, public testing::WithParamInterface<Case> {};

TEST_P(OpenedSideways, TheCarouselShowsTheAssetItsTitleNamesAloneAndSwipesOneAtATime) {
    const Case& c = GetParam();
    tablet_ = c.tablet;
    launch();
    run("rotate landscape");
    std::string screen;
    for (const auto& line : c.open) screen = run(line);
    EXPECT_TRUE(ns::contains(screen, " landscape-left ")) << screen;
    EXPECT_TRUE(ns::contains(screen, c.title)) << screen;
    EXPECT_EQ(carousel(screen), c.page) << screen;

    // One page back, then forward again to the same page, as it was.
    const auto shown = cellsShown(screen);
    ASSERT_EQ(shown.size(), 1u) << screen;
    const std::string cell = shown.front();
    screen = run("swipe right");
    EXPECT_EQ(cellsShown(screen), std::vector<std::string>{c.before}) << screen;
    screen = run("swipe left");
    EXPECT_EQ(cellsShown(screen), std::vector<std::string>{cell}) << screen;
    EXPECT_TRUE(ns::contains(carousel(screen), cell + "\n    " + c.shownAs)) << screen;
    // A tap brings the bars back, titled after the page.
    screen = run(cell);
    EXPECT_TRUE(ns::contains(screen, c.title)) << screen;
}

INSTANTIATE_TEST_SUITE_P(Carousels, OpenedSideways, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace carousel_rotation_program_tests
