// A row's copy menu when the device turns, end to end: where the interface turns (the tablet) the
// menu closes with the turn, whether its row stays in view or not, a later turn does not bring it
// back, and the row holds again to copy its line; where it does not turn (the phone's live match)
// the menu stays shown and working.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/foundation/StringUtilities.h"
#include "tests/platform/host/ProgramTestFixture.h"

namespace row_menu_turn_program_tests {
namespace {

class RowMenuTurnProgramTests : public ProgramTestFixture {
protected:
    // The commentary line of a row as the screen prints it ("58′ Stefano Bruni runs..."), as the
    // copy command puts it on the pasteboard; "" when the row is not printed.
    static std::string commentaryLine(const std::string& screen, const std::string& row) {
        std::smatch match;
        const std::regex printed("row " + row + " \"([^\"]*)\" \"([^\"]*)\"");
        return std::regex_search(screen, match, printed) ? match[1].str() + " " + match[2].str() : "";
    }
    std::string pasteboard() {
        session_->takeMessages();
        run("pasteboard");
        auto said = session_->takeMessages();
        return said.empty() ? "" : said.back();
    }
};

// The tablet turned one way with a row's menu shown; the live match in the Results popover.
struct TurnCase {
    const char* name;
    const char* from;
    const char* to;
    const char* scroll;  // the list moved before the hold ("" for none)
    const char* row;
};

const TurnCase kTurnCases[] = {
    // The last row held upright: the popover is shorter sideways, and the row leaves its view.
    {"LastRowUprightThenSideways", "portrait", "landscape", "scroll bottom", "5 0"},
    // A row that stays in view as the popover grows upright.
    {"FirstRowsSidewaysThenUpright", "landscape", "portrait", "", "0 1"},
};

void PrintTo(const TurnCase& c, std::ostream* out) { *out << c.name; }

class RowMenuAtATabletTurn : public RowMenuTurnProgramTests, public testing::WithParamInterface<TurnCase> {};

TEST_P(RowMenuAtATabletTurn, ClosesWithTheTurnAndStaysClosedAtTheNext) {
    const TurnCase& c = GetParam();
    tablet_ = true;
    launch();
    if (std::string(c.from) != "portrait") run(std::string("rotate ") + c.from);
    run("tap Results");
    run("tap Live");
    std::string screen = run("row 0 0");
    if (*c.scroll) screen = run(c.scroll);
    const std::string line = commentaryLine(screen, c.row);
    ASSERT_FALSE(line.empty()) << screen;
    screen = run(std::string("hold ") + c.row);
    ASSERT_TRUE(ns::contains(screen, "\nmenu: [Copy]\n")) << screen;

    // The turn closes the menu: nothing of it shows or answers, and the popover is in front again.
    screen = run(std::string("rotate ") + c.to);
    EXPECT_FALSE(ns::contains(screen, "menu:")) << screen;
    EXPECT_TRUE(ns::contains(screen, "popover from [image KPLResultsViewControllerToolbarButtonShadowed.png]")) << screen;
    const std::string error = refused("tap Copy");
    EXPECT_TRUE(ns::contains(error, "no target \"Copy\" on the screen")) << error;
    EXPECT_FALSE(ns::contains(error, "edit menu")) << error;

    // Turned back, it does not come back.
    screen = run(std::string("rotate ") + c.from);
    EXPECT_FALSE(ns::contains(screen, "menu:")) << screen;
    EXPECT_EQ(pasteboard(), "the pasteboard is empty");

    // Held again, the row's menu shows and copies that row's line.
    if (*c.scroll) run(c.scroll);
    screen = run(std::string("hold ") + c.row);
    EXPECT_EQ(occurrences(screen, "menu: [Copy]"), 1) << screen;
    screen = run("tap Copy");
    EXPECT_FALSE(ns::contains(screen, "menu:")) << screen;
    EXPECT_EQ(pasteboard(), "pasteboard: \"" + line + "\"");
    screen = run(std::string("rotate ") + c.to);
    EXPECT_FALSE(ns::contains(screen, "menu:")) << screen;
}

INSTANTIATE_TEST_SUITE_P(Turns, RowMenuAtATabletTurn, testing::ValuesIn(kTurnCases),
                         [](const testing::TestParamInfo<TurnCase>& test) { return std::string(test.param.name); });

// On the phone the live match stays upright when the device turns: the menu stays shown and copies
// the row it was shown for.
TEST_F(RowMenuTurnProgramTests, OnThePhoneTheMenuStaysAsTheMatchDoesNotTurn) {
    launch();
    run("tab Results");
    run("tap Live");
    std::string screen = run("row 0 0");
    const std::string line = commentaryLine(screen, "0 1");
    ASSERT_FALSE(line.empty()) << screen;
    run("hold 0 1");
    for (const char* turn : {"rotate landscape", "rotate portrait"}) {
        screen = run(turn);
        EXPECT_TRUE(ns::hasPrefix(screen, "screen phone portrait")) << turn << "\n" << screen;
        EXPECT_TRUE(ns::contains(screen, "\nmenu: [Copy]\n")) << turn << "\n" << screen;
    }
    run("tap Copy");
    EXPECT_EQ(pasteboard(), "pasteboard: \"" + line + "\"");
}

}  // namespace
}  // namespace row_menu_turn_program_tests
