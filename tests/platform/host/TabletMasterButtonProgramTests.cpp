// The tablet's master button end to end: it names the section the detail pane shows, through turns
// of the device either way and the contents opening in its popover; coming back to the contents
// from a list names the contents again.
#include <gtest/gtest.h>

#include "platform/foundation/StringUtilities.h"
#include "tests/platform/host/ProgramTestFixture.h"

namespace tablet_master_button_program_tests {
namespace {

class TabletMasterButtonProgramTests : public ProgramTestFixture {
protected:
    void SetUp() override {
        ProgramTestFixture::SetUp();
        tablet_ = true;
    }
    // The first item of the detail pane's toolbar, as printed ("[Club]"); empty when there is none.
    std::string masterButton(const std::string& screen) const {
        const auto at = screen.find("toolbar: ");
        if (at == std::string::npos) return "";
        const auto begin = at + 9;
        const auto end = screen.find("] ", begin);
        return end == std::string::npos ? "" : screen.substr(begin, end + 1 - begin);
    }
};

TEST_F(TabletMasterButtonProgramTests, AWebContentsTitleStaysOnTheButtonThroughTurnsEitherWay) {
    struct Case {
        const char* name;
        std::vector<std::string> choose;  // from the splash page held upright, ending upright on the Club page
        bool relaunch;                    // the page then comes back at the next launch, held upright
    };
    const Case cases[] = {
        {"chosen upright in the popover", {"tap Contents", "row 2 0"}, false},
        {"chosen sideways, then turned upright", {"rotate landscape", "row 2 0", "rotate portrait"}, false},
        {"reopened at the next launch", {"rotate landscape", "row 2 0"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launch();
        std::string screen;
        for (const auto& line : c.choose) screen = run(line);
        if (c.relaunch) {
            launch();
            screen = run("print");
        }
        ASSERT_TRUE(ns::contains(screen, "web page \"Club\"")) << screen;
        EXPECT_EQ(masterButton(screen), "[Club]") << screen;
        for (int turns = 0; turns < 2; ++turns) {
            screen = run("rotate landscape");
            EXPECT_TRUE(ns::contains(screen, "row 2 0 \"Club\" [selected]")) << screen;
            screen = run("rotate portrait");
            EXPECT_TRUE(ns::contains(screen, "web page \"Club\"")) << screen;
            EXPECT_EQ(masterButton(screen), "[Club]") << screen;
        }
        // Opening the contents in the popover and closing it changes nothing either.
        screen = run("tap Club");
        EXPECT_TRUE(ns::contains(screen, "popover from [Club]")) << screen;
        screen = run("dismiss");
        EXPECT_EQ(masterButton(screen), "[Club]") << screen;
    }
}

TEST_F(TabletMasterButtonProgramTests, ComingBackToTheContentsFromAListNamesTheContents) {
    launch();
    // From the splash page, then from a web content: a list opened over the contents, and back.
    for (const char* shown : {"Welcome", "Club"}) {
        SCOPED_TRACE(shown);
        std::string screen = run("tap Contents");
        if (std::string(shown) == "Club") {
            screen = run("row 2 0");
            EXPECT_EQ(masterButton(screen), "[Club]") << screen;
            run("tap Club");
        }
        screen = run("row 1 0");
        EXPECT_EQ(masterButton(screen), "[League]") << screen;
        run("tap League");
        run("back");
        screen = run("dismiss");
        EXPECT_TRUE(ns::contains(screen, std::string("web page \"") + shown + "\"")) << screen;
        EXPECT_EQ(masterButton(screen), "[Contents]") << screen;
        run("rotate landscape");
        screen = run("rotate portrait");
        EXPECT_EQ(masterButton(screen), "[Contents]") << screen;
    }
}

}  // namespace
}  // namespace tablet_master_button_program_tests
