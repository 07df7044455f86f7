// A row touched by its numbers, end to end: a touch the row cannot take fails before the list
// moves, and one that brings its row into view drags the list there as a finger does, so the rows
// that come into view load their thumbnails as after a scroll.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/StringUtilities.h"
#include "tests/platform/host/ProgramTestFixture.h"

namespace row_touch_program_tests {
namespace {

class RowTouchProgramTests : public ProgramTestFixture {};

// The news rows have neither a menu nor an accessory button: a hold or an accessory tap on one
// out of view used to scroll the list to it before failing, and the rows it brought in showed the
// placeholder thumbnail until the list was scrolled again.
TEST_F(RowTouchProgramTests, AHoldOrAccessoryTapThatFailsLeavesTheListWhereItWas) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"hold 1 5", "row 1 5 has no menu"},
        {"accessory 1 5", "row 1 5 has no accessory button"},
    };
    launch();
    const std::string before = run("print");
    ASSERT_TRUE(ns::contains(before, "row 1 1 \"8:56 PM\" [image t4.png]")) << before;
    ASSERT_FALSE(ns::contains(before, "row 1 5 ")) << before;
    for (const auto& [line, says] : cases) {
        SCOPED_TRACE(line);
        EXPECT_EQ(refused(line), says);
        EXPECT_EQ(run("print"), before);
        // Nothing was asked for the rows that stayed out of view.
        EXPECT_EQ(hits("/thumbs/t6.png"), 0);
    }
    // The list still scrolls from where it was.
    EXPECT_TRUE(ns::contains(run("scroll down"), "row 1 3 \"7:21 PM\" [image t6.png]")) << session_->screen();
}

// A row out of view is brought in as by a finger: the rows that come in with it show their own
// thumbnails over what the touch opens (an alert, an action sheet), not the placeholder.
TEST_F(RowTouchProgramTests, ATouchThatBringsItsRowIntoViewLoadsTheThumbnailsOfTheRowsThatCameIn) {
    struct Case {
        const char* tab;
        const char* line;
        const char* opens;
        std::vector<std::string> rows;  // rows that came into view, as they print
    };
    const std::vector<Case> cases = {
        {"tab Magazine", "row 0 8", "alert \"",
         {"row 0 6 [image mag-2013-05.png]", "row 0 7 [image mag-2013-04.png]", "row 0 8 [image mag-2013-03.png]"}},
        {"tab Magazine", "accessory 0 14", "action sheet",
         {"row 0 12 [image mag-2012-11.png]", "row 0 13 [image mag-2012-10.png]", "row 0 14 [image mag-2012-09.png]"}},
        {"tab Photogalleries", "accessory 0 8", "action sheet: [Open] [Share] [Cancel]",
         {"row 0 6 [image 507.png]", "row 0 7 [image 508.png]", "row 0 8 [image 509.png]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        launch();
        std::string screen = run(c.tab);
        ASSERT_FALSE(ns::contains(screen, c.rows.front().substr(0, c.rows.front().find(" ["))));
        screen = run(c.line);
        EXPECT_TRUE(ns::contains(screen, c.opens)) << screen;
        for (const auto& row : c.rows) EXPECT_TRUE(ns::contains(screen, row)) << screen;
    }
}

}  // namespace
}  // namespace row_touch_program_tests
