// What is open on the tablet when it turns, end to end: a popover stays, laid out for the room it
// has after the turn as it is when opened in that orientation; an action sheet stays shown and
// working, keeps the front, and does not come back once closed; a presented sheet keeps its size.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "platform/foundation/StringUtilities.h"
#include "tests/platform/host/ProgramTestFixture.h"
#include "tests/platform/host/TabletTurns.h"

namespace tablet_turn_program_tests {
namespace {

class TabletTurnProgramTests : public ProgramTestFixture {
protected:
    void SetUp() override {
        ProgramTestFixture::SetUp();
        tablet_ = true;
    }
    // The printout from the popover on (the last thing on the screen but for a sheet over it).
    static std::string popover(const std::string& screen) {
        auto at = screen.find("popover from");
        return at == std::string::npos ? "" : screen.substr(at);
    }
};

using tablet_turns::kTurns;
using tablet_turns::Turn;

// One popover of the reader's toolbar, as a person opens it.
struct PopoverCase {
    const char* name;
    std::vector<std::string> open;
    // The toolbar's button that shows it again where it was.
    const char* reopen;
    // A list whose thumbnails are loaded when it appears or stops scrolling: the rows that come
    // into view at a turn show theirs once the list next settles, so they are left out.
    bool thumbnails = false;
};

const PopoverCase kPopoverCases[] = {
    {"Classification", {"tap Results"}, "tap Results"},
    {"TournamentPicker", {"tap Results", "tap Serie A"}, "tap Results"},
    {"Calendar", {"tap Results", "tap Calendar"}, "tap Results"},
    {"MatchDayPicker", {"tap Results", "tap Calendar", "tap Match Day 1"}, "tap Results"},
    {"Live", {"tap Results", "tap Live"}, "tap Results"},
    {"LiveMatch", {"tap Results", "tap Live", "row 0 0"}, "tap Results"},
    {"ClubDetail", {"tap Results", "row 0 4"}, "tap Results"},
    {"Radio", {"tap KPLRadioViewControllerTabBarIcon"}, "tap KPLRadioViewControllerTabBarIcon"},
    {"Photogalleries", {"tap Photogalleries"}, "tap Photogalleries", true},
};

void PrintTo(const PopoverCase& c, std::ostream* out) { *out << c.name; }

class PopoverAtATurn : public TabletTurnProgramTests, public testing::WithParamInterface<std::tuple<PopoverCase, Turn>> {};

TEST_P(PopoverAtATurn, ShowsWhatItShowsWhenOpenedInTheNewOrientation) {
    const auto& [c, turn] = GetParam();
    launch();
    if (std::string(turn.from) != "portrait") run(std::string("rotate ") + turn.from);
    for (const auto& line : c.open) run(line);
    std::string turned = popover(run(std::string("rotate ") + turn.to));
    ASSERT_FALSE(turned.empty()) << "the popover went with the turn";

    // The same popover, closed and shown again in the orientation the tablet has now.
    run("dismiss");
    std::string opened = popover(run(c.reopen));
    if (c.thumbnails) {
        static const std::regex thumbnail(R"( \[image (\d+|KPLPhotogalleryCellPhotoFrame)\.png\])");
        turned = std::regex_replace(turned, thumbnail, "");
        opened = std::regex_replace(opened, thumbnail, "");
    }
    EXPECT_EQ(turned, opened);
}

INSTANTIATE_TEST_SUITE_P(Popovers, PopoverAtATurn, testing::Combine(testing::ValuesIn(kPopoverCases), testing::ValuesIn(kTurns)),
                         [](const testing::TestParamInfo<std::tuple<PopoverCase, Turn>>& test) {
                             return std::string(std::get<0>(test.param).name) + std::get<1>(test.param).name;
                         });

// The tournament picker and the last rows of the standings, opened upright, work sideways.
TEST_F(TabletTurnProgramTests, ThePickerAndTheLastRowsOfAPopoverOpenedUprightWorkSideways) {
    launch();
    run("tap Results");
    run("tap Serie A");
    std::string screen = run("rotate landscape");
    EXPECT_TRUE(ns::contains(screen, "  picker: [*\"Serie A\"*] [\"Serie B\"]")) << screen;
    run("tap Serie B");
    screen = run("tap Done");
    EXPECT_TRUE(ns::contains(screen, "\"Fenice Irpinia\" \"39\" (Winner)")) << screen;

    screen = popover(run("scroll bottom"));
    EXPECT_TRUE(ns::contains(screen, "row 0 19 \"20.\" [image esperia_mugello.png] \"Esperia Mugello\" \"11\" (Relegated)\n  ad banner\n"))
        << screen;
}

// One action sheet, as a person opens it, and a button of it.
struct SheetCase {
    const char* name;
    // Lines that pick in the contents, which upright wait behind their button.
    std::vector<std::string> contents;
    std::vector<std::string> open;  // the last line shows the sheet
    const char* sheet;
    const char* button;
};

const SheetCase kSheetCases[] = {
    {"Magazine",
     {},
     {"tap Magazine"},
     "action sheet from [image KPLMagazineViewControllerToolbarButtonShadowed.png] \"Read the magazine in its own application.\": "
     "[Free Download]",
     "Free Download"},
    {"ArticleShare",
     {"row 1 0", "row 0 0"},
     {"link 1"},
     "action sheet from rect: [Twitter] [Facebook] [Instapaper] [Readability] [Cancel]",
     "Cancel"},
    {"Album", {}, {"tap Photogalleries", "accessory 0 0"}, "action sheet from rect: [Open] [Share] [Cancel]", "Cancel"},
};

void PrintTo(const SheetCase& c, std::ostream* out) { *out << c.name; }

class SheetAtATurn : public TabletTurnProgramTests, public testing::WithParamInterface<std::tuple<SheetCase, Turn>> {};

TEST_P(SheetAtATurn, StaysShownAndWorkingAndDoesNotComeBack) {
    const auto& [c, turn] = GetParam();
    launch();
    const bool upright = std::string(turn.from) == "portrait";
    if (!upright) run(std::string("rotate ") + turn.from);
    if (upright && !c.contents.empty()) run("tap Contents");
    for (const auto& line : c.contents) run(line);
    std::string screen;
    for (const auto& line : c.open) screen = run(line);
    ASSERT_TRUE(ns::contains(screen, c.sheet)) << screen;

    screen = run(std::string("rotate ") + turn.to);
    EXPECT_EQ(occurrences(screen, "action sheet"), 1) << screen;
    EXPECT_TRUE(ns::contains(screen, c.sheet)) << screen;
    // It keeps the front: nothing behind it opens a second one.
    const std::string error = refused(c.open.back());
    EXPECT_TRUE(ns::contains(error, "action sheet") && ns::contains(error, " is in front; close it first")) << error;

    screen = run("tap " + std::string(c.button));
    EXPECT_FALSE(ns::contains(screen, "action sheet")) << screen;
    // Closed, it stays closed at the next turn.
    screen = run(std::string("rotate ") + turn.from);
    EXPECT_FALSE(ns::contains(screen, "action sheet")) << screen;
    // And the way to it opens it again.
    screen = run(c.open.back());
    EXPECT_EQ(occurrences(screen, "action sheet"), 1) << screen;
}

INSTANTIATE_TEST_SUITE_P(Sheets, SheetAtATurn, testing::Combine(testing::ValuesIn(kSheetCases), testing::ValuesIn(kTurns)),
                         [](const testing::TestParamInfo<std::tuple<SheetCase, Turn>>& test) {
                             return std::string(std::get<0>(test.param).name) + std::get<1>(test.param).name;
                         });

// A sheet presented over the screens (the channel picker, a form sheet) keeps its size at a turn:
// it shows the same rows as before it.
TEST_F(TabletTurnProgramTests, AFormSheetKeepsItsSizeAtATurn) {
    for (const Turn& turn : kTurns) {
        SCOPED_TRACE(turn.name);
        launch();
        const bool upright = std::string(turn.from) == "portrait";
        run(upright ? "tap Contents" : std::string("rotate ") + turn.from);
        std::string screen = run("row 0 1");
        auto modal = [](const std::string& s) { return s.substr(std::min(s.size(), s.find("\nmodal\n"))); };
        const std::string before = modal(screen);
        ASSERT_TRUE(ns::contains(before, "title \"Pick a Channel\"")) << screen;
        EXPECT_TRUE(ns::contains(before, "row 0 12 ")) << screen;
        screen = run(std::string("rotate ") + turn.to);
        EXPECT_EQ(modal(screen), before);
    }
}

}  // namespace
}  // namespace tablet_turn_program_tests
