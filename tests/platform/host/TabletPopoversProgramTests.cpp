// The tablet's news reader end to end, in-process: the program launched as the tablet on the demo
// feeds, its results, galleries and radio popovers opened from the reader's toolbar and checked on the printed
// screen, with the results container asking the reader whether it is shown.
#include <gtest/gtest.h>

#include "Classes/controllers/media/KPLPhotogalleriesViewController.h"
#include "Classes/controllers/results/KPLResultsViewController.h"
#include "Classes/services/KPLNotificationBox.h"
#include "Classes/controllers/shell/KPLiPadAppDelegate.h"
#include "Classes/controllers/shell/KPLiPadNewsDetailViewController.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "tests/platform/host/ProgramTestFixture.h"

namespace tablet_popovers_program_tests {
namespace {

class TabletPopoversProgramTests : public ProgramTestFixture {
protected:
    void SetUp() override {
        ProgramTestFixture::SetUp();
        tablet_ = true;
    }
    std::shared_ptr<KPLiPadNewsDetailViewController> reader() {
        auto delegate = std::dynamic_pointer_cast<KPLiPadAppDelegate>(ui::Application::sharedApplication()->delegate());
        return delegate ? delegate->masterDetailCoordinator()->newsReader() : nullptr;
    }
    // The results container of the reader's popover, once it was made.
    std::shared_ptr<KPLResultsViewController> container() {
        auto* navigation = dynamic_cast<ui::NavigationController*>(reader()->resultsNavigationController().get());
        return navigation ? std::dynamic_pointer_cast<KPLResultsViewController>(navigation->viewControllers().front()) : nullptr;
    }
};

TEST_F(TabletPopoversProgramTests, ResultsAndRadioOpenInTheReadersPopover) {
    launch();
    std::string screen = run("rotate landscape");
    EXPECT_TRUE(ns::contains(screen, "[button \"Results\" [image KPLResultsViewControllerToolbarButtonShadowed.png]]")) << screen;
    EXPECT_FALSE(ns::contains(screen, "popover from")) << screen;

    // The results: the standings in the popover, which the container knows to be shown.
    screen = run("tap Results");
    EXPECT_TRUE(ns::contains(screen, "popover from [image KPLResultsViewControllerToolbarButtonShadowed.png]\n")) << screen;
    EXPECT_TRUE(ns::contains(screen, "\"1.\" [image teamBigIcon_virtus_marca.png] \"Virtus Marca\" \"31\" (Winner)")) << screen;
    ASSERT_TRUE(container());
    EXPECT_EQ(container()->delegate(), std::static_pointer_cast<KPLResultsViewControllerDelegate>(reader()));
    EXPECT_TRUE(container()->isDisplayed());
    EXPECT_EQ(served("/webservice/classifica/", "serie"), (std::vector<std::string>{"seriea"}));

    // Inside it the fixtures and the tournament picker work as in the phone's tab.
    screen = run("tap Calendar");
    EXPECT_TRUE(ns::contains(screen, "\"Match Day")) << screen;
    run("tap Serie A");
    run("tap Serie B");
    screen = run("tap Done");
    EXPECT_TRUE(ns::contains(screen, "\"Gloria Polesine\"")) << screen;
    EXPECT_EQ(served("/webservice/calendario/", "serie"), (std::vector<std::string>{"seriea", "serieb"}));

    // The radio takes the popover over from its own button; the results are no longer shown.
    screen = run("tap Radio");
    EXPECT_TRUE(ns::contains(screen, "popover from [image KPLRadioViewControllerTabBarIcon.png]\n")) << screen;
    EXPECT_TRUE(ns::contains(screen, "[audio http://stream.kpl-radio.example:7052/live]")) << screen;
    EXPECT_FALSE(ns::contains(screen, "Gloria Polesine")) << screen;
    EXPECT_FALSE(container()->isDisplayed());
    // Its button again closes it.
    screen = run("tap Radio");
    EXPECT_FALSE(ns::contains(screen, "popover from")) << screen;

    // The results open again where they were; going to the background closes the popover.
    screen = run("tap Results");
    EXPECT_TRUE(ns::contains(screen, "\"Gloria Polesine\"")) << screen;
    EXPECT_EQ(served("/webservice/calendario/", "serie"), (std::vector<std::string>{"seriea", "serieb"})) << "nothing reloads";
    screen = run("background 10");
    run("foreground");
    screen = run("print");
    EXPECT_FALSE(ns::contains(screen, "popover from")) << screen;
    EXPECT_FALSE(container()->isDisplayed());

    // In portrait the contents' popover and the reader's exclude each other.
    run("rotate portrait");
    screen = run("tap Results");
    EXPECT_TRUE(ns::contains(screen, "popover from [image KPLResultsViewControllerToolbarButtonShadowed.png]")) << screen;
    screen = run("tap Contents");
    EXPECT_TRUE(ns::contains(screen, "popover from [Contents]")) << screen;
    EXPECT_FALSE(ns::contains(screen, "popover from [image")) << screen;
    EXPECT_FALSE(container()->isDisplayed());
}

TEST_F(TabletPopoversProgramTests, TheResultsBadgeCountsTheLiveMatchesUntilTheLiveListShowsThem) {
    // The first launch only records when the box was last looked at; the next one counts.
    launch();
    launch();
    std::string screen = run("rotate landscape");
    EXPECT_TRUE(ns::contains(screen, "[button \"Results\" [image KPLResultsViewControllerToolbarButtonShadowed.png] (5)]")) << screen;
    EXPECT_TRUE(ns::contains(screen, "[button \"Magazine\" [image KPLMagazineViewControllerToolbarButtonShadowed.png] (2)]")) << screen;

    // The live list in the popover empties the live notifications: the container tells the reader,
    // whose results badge goes; the magazine's stays.
    screen = run("tap Results");
    EXPECT_TRUE(ns::contains(screen, "[\"Live (5)\"]")) << screen;
    screen = run("tap Live (5)");
    EXPECT_TRUE(ns::contains(screen, "[*\"Live\"*]")) << screen;
    EXPECT_TRUE(ns::contains(screen, "[button \"Results\" [image KPLResultsViewControllerToolbarButtonShadowed.png]]")) << screen;
    EXPECT_TRUE(ns::contains(screen, "[button \"Magazine\" [image KPLMagazineViewControllerToolbarButtonShadowed.png] (2)]")) << screen;
}

TEST_F(TabletPopoversProgramTests, TheGalleriesPopoverShowsTheAlbumsAndEmptiesTheirCount) {
    launch();
    launch();
    std::string screen = run("rotate landscape");
    EXPECT_TRUE(ns::contains(screen, "[button \"Photogalleries\" [image KPLPhotogalleriesViewControllerToolbarButtonShadowed.png]")) << screen;
    screen = run("tap Photogalleries");
    EXPECT_TRUE(ns::contains(screen, "popover from [image KPLPhotogalleriesViewControllerToolbarButtonShadowed.png]\n")) << screen;
    EXPECT_TRUE(ns::contains(screen, "\"Real Aquila celebrate promotion\"")) << screen;
    EXPECT_TRUE(ns::contains(screen, "[button \"Photogalleries\" [image KPLPhotogalleriesViewControllerToolbarButtonShadowed.png]]"))
        << "no count once shown: " << screen;
    auto list = std::dynamic_pointer_cast<KPLPhotogalleriesViewController>(reader()->photogalleriesViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->delegate(), std::static_pointer_cast<KPLPhotogalleriesViewControllerDelegate>(reader()));
    EXPECT_TRUE(reader()->notificationBox()->unreadNotificationsOfKind(KPLNotificationKindPhotos)->empty());

    // The results take the popover over; the galleries' button brings the same list back.
    screen = run("tap Results");
    EXPECT_FALSE(ns::contains(screen, "Real Aquila celebrate promotion")) << screen;
    screen = run("tap Photogalleries");
    EXPECT_TRUE(ns::contains(screen, "\"Real Aquila celebrate promotion\"")) << screen;
    EXPECT_EQ(reader()->photogalleriesViewController(), list);

    // An album picked there closes the popover, which stays for the next show, and the reader shows
    // the album full screen; Done brings the galleries popover back.
    auto popover = reader()->otherPopoverController();
    screen = run("row 0 0");
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_FALSE(reader()->arePhotogalleriesShown());
    EXPECT_EQ(reader()->otherPopoverController(), popover);
    EXPECT_TRUE(ns::contains(screen, "Real Aquila celebrate promotion")) << screen;
    EXPECT_TRUE(ns::contains(screen, "[Done]")) << screen;
    EXPECT_FALSE(ns::contains(screen, "popover from")) << screen;
    screen = run("tap Done");
    EXPECT_TRUE(reader()->arePhotogalleriesShown());
    EXPECT_TRUE(ns::contains(screen, "popover from [image KPLPhotogalleriesViewControllerToolbarButtonShadowed.png]\n")) << screen;
}

// In portrait the contents show in a popover from the master button. Whatever the detail pane
// holds, a choice there puts its screen in the pane and closes the popover, and the screen that
// comes in can close it as the last one could.
TEST_F(TabletPopoversProgramTests, AChoiceInTheContentsClosesTheirPopoverWhateverThePaneHeld) {
    launch();
    std::string screen = run("tap Contents");
    EXPECT_TRUE(ns::contains(screen, "popover from [Contents]\n")) << screen;
    run("row 2 1");  // the videos
    screen = run("row 0 0");
    EXPECT_TRUE(ns::contains(screen, "[video https://videos.kpl-services.example/videos-demo/stream/v7000.mp4]")) << screen;
    EXPECT_FALSE(ns::contains(screen, "popover from")) << screen;

    // From the video page back to a news: the reader comes in, and the popover closes again.
    screen = run("tap YouTube");
    EXPECT_TRUE(ns::contains(screen, "popover from [YouTube]\n")) << screen;
    run("back");
    run("row 1 0");
    screen = run("row 0 0");
    EXPECT_TRUE(ns::contains(screen, "[button \"Results\"")) << screen;
    EXPECT_FALSE(ns::contains(screen, "popover from")) << screen;

    // The new reader holds the contents' popover: its results button closes it before opening its own.
    screen = run("tap League");
    EXPECT_TRUE(ns::contains(screen, "popover from [League]\n")) << screen;
    screen = run("tap Results");
    EXPECT_EQ(occurrences(screen, "popover from"), 1) << screen;
    EXPECT_TRUE(ns::contains(screen, "popover from [image KPLResultsViewControllerToolbarButtonShadowed.png]\n")) << screen;
    EXPECT_TRUE(container()->isDisplayed());
}

// A popover holds the front as on the device: a tap beside it closes it, and only its own controls
// and the bar of the button it came from take touches meanwhile. `dismiss` is that tap beside it,
// so the reader hears of it and its buttons open their popovers again.
TEST_F(TabletPopoversProgramTests, DismissClosesThePopoverInFrontAsATapBesideIt) {
    launch();
    std::string screen = run("tap Results");
    ASSERT_TRUE(ns::contains(screen, "popover from [image KPLResultsViewControllerToolbarButtonShadowed.png]\n")) << screen;
    EXPECT_EQ(refused("link 1"), "the popover from [image KPLResultsViewControllerToolbarButtonShadowed.png] is in front; close it first: dismiss");
    EXPECT_TRUE(ns::contains(refused("tap Nothing Such"), "to reach what lies behind it, close it first: dismiss"));

    screen = run("dismiss");
    EXPECT_FALSE(ns::contains(screen, "popover from")) << screen;
    EXPECT_FALSE(reader()->areResultsShown());
    EXPECT_FALSE(container()->isDisplayed());
    EXPECT_EQ(refused("dismiss"), "no action sheet, menu or popover on the screen");
    // Its button opens it again rather than taking the tap as a second one that closes it.
    screen = run("tap Results");
    EXPECT_TRUE(ns::contains(screen, "popover from [image KPLResultsViewControllerToolbarButtonShadowed.png]\n")) << screen;
    EXPECT_TRUE(reader()->areResultsShown());

    // The contents' popover closes the same way, and its button brings it back.
    screen = run("tap Contents");
    EXPECT_EQ(occurrences(screen, "popover from"), 1) << screen;
    screen = run("dismiss");
    EXPECT_FALSE(ns::contains(screen, "popover from")) << screen;
    EXPECT_TRUE(ns::contains(screen, "toolbar: [Contents]")) << screen;
    screen = run("tap Contents");
    EXPECT_TRUE(ns::contains(screen, "popover from [Contents]\n")) << screen;
}

// The radio's popover shows a page of its own, without links, over the article's: a link of the
// article, by number or address, is out of reach, and the error says what closes the popover
// rather than that the page has no links. A link neither page has is still named missing.
TEST_F(TabletPopoversProgramTests, ALinkOfTheArticleBehindTheRadioNamesThePopoverInFront) {
    launch();
    run("tap Contents");
    run("row 1 0");
    std::string screen = run("row 0 0");  // an article
    ASSERT_TRUE(ns::contains(screen, "[1] <")) << screen;
    const std::size_t at = screen.find("[1] <") + 5;
    const std::string first = screen.substr(at, screen.find('>', at) - at);  // the first link's address
    screen = run("tap Radio");
    ASSERT_TRUE(ns::contains(screen, "popover from [image KPLRadioViewControllerTabBarIcon.png]\n")) << screen;
    const std::string blocked = "the popover from [image KPLRadioViewControllerTabBarIcon.png] is in front; close it first: dismiss";
    EXPECT_EQ(refused("link 1"), blocked);
    EXPECT_EQ(refused("link " + first), blocked);
    EXPECT_EQ(refused("link 99"), "no link 99; the page has no links");

    run("dismiss");
    screen = run("link 1");
    EXPECT_TRUE(ns::contains(screen, "<" + first + ">")) << screen;
}

}  // namespace
}  // namespace tablet_popovers_program_tests
