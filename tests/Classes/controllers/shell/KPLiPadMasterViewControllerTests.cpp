// The tablet's master list: its rows, what a row opens and reports, and the saved selection
// (reopened at the next start; a row that is no longer there, or a file of anything else, opens nothing).
#include "Classes/controllers/shell/KPLiPadMasterViewController.h"

#include <filesystem>
#include <fstream>

#include "Classes/controllers/news/KPLSectionNewsViewController.h"
#include "TabletTestSupport.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace kp_li_pad_master_view_controller_tests {
namespace {

using namespace tablet;

// Exercises the master list on its own, with a recording delegate in the coordinator's place.
// show() puts a fresh master into a navigation controller on a window, and tap() plays a user's
// choice; tests then compare what was pushed with what the recorder received, in order. The last
// selected row is stored through static methods of the master, so it outlives a single instance. A
// test that wants a row reopened must therefore save it before show(), because the master acts on
// it while it comes on screen.
class RecordingMasterDelegate : public KPLiPadMasterViewControllerDelegate {
public:
    std::vector<std::string> titles;
    std::vector<std::shared_ptr<KPLBrowsing>> sources;
    std::vector<std::shared_ptr<KPLCustomMainContent>> contents;
    void masterViewControllerDidChangeToSectionTitled(KPLiPadMasterViewController&, const std::string& title) override {
        titles.push_back(title);
    }
    void masterViewControllerDidChangeValidNewsSource(KPLiPadMasterViewController&, const std::shared_ptr<KPLBrowsing>& source) override {
        sources.push_back(source);
    }
    void masterViewControllerDidSelectMainCustomContent(KPLiPadMasterViewController&,
                                                        const std::shared_ptr<KPLCustomMainContent>& content) override {
        contents.push_back(content);
    }
};

class KPLiPadMasterViewControllerTests : public TabletTest {
protected:
    void SetUp() override {
        TabletTest::SetUp();
        // Starts just the application object; the fixture's own launch(), which the coordinator
        // tests use, is not called, so the window holds nothing but what show() puts there.
        ui::Application::sharedApplication()->launch();
    }
    // A master in a navigation controller on screen, reporting to a recorder.
    std::shared_ptr<KPLiPadMasterViewController> show() {
        auto master = std::make_shared<KPLiPadMasterViewController>();
        // Set before the master is put on screen, because appearing already reports a title and a
        // source, and reopening a saved row reports too.
        master->setDelegate(recorder);
        navigation = ui::NavigationController::initWithRootViewController(master);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        advance(1);
        return master;
    }
    void tap(KPLiPadMasterViewController& master, ui::IndexPath path) {
        auto table = master.tableView();
        // Selecting the row and telling the master are separate steps, in the order of a real tap.
        // Without the first, the checks on the table's selected row would have nothing to find.
        table->selectRowAtIndexPath(path, false, ui::TableViewScrollPosition::None);
        master.tableViewDidSelectRowAtIndexPath(*table, path);
        advance(1);
    }
    static void saveSelection(ui::IndexPath path) { KPLiPadMasterViewController::setLastSelectedCachedIndexPath(path); }

    // Handed over in show(), so a replacement only affects masters shown afterwards. Tests that
    // show several masters replace it each time to start with empty lists.
    std::shared_ptr<RecordingMasterDelegate> recorder = std::make_shared<RecordingMasterDelegate>();
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(cg::Rect(0, 0, 320, 1004));
    std::shared_ptr<ui::NavigationController> navigation;
};

TEST_F(KPLiPadMasterViewControllerTests, TheRowsAreTheExtraItemsTheSectionsAndTheCustomContents) {
    auto master = show();
    auto table = master->tableView();
    EXPECT_EQ(master->title(), "Contents");
    // Table section 0 holds the extra items, 1 the news sections and 2 the custom contents. An
    // index path reads {table section, row}, so {1, 0} is the first news section, "League".
    ASSERT_EQ(table->numberOfRowsInSection(0), 1);
    EXPECT_EQ(master->extraItems()[0]->name(), "Search");
    EXPECT_EQ(master->extraItems()[0]->tag(), KPLiPadExtraItemTagSearch);
    EXPECT_EQ(table->numberOfRowsInSection(1), 5);
    EXPECT_EQ(table->numberOfRowsInSection(2), 2);  // the club page and the videos
    auto cell = std::dynamic_pointer_cast<KPLiPadMasterCell>(master->tableViewCellForRowAtIndexPath(*table, ui::IndexPath{1, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->label()->text(), "League");
    cell = std::dynamic_pointer_cast<KPLiPadMasterCell>(master->tableViewCellForRowAtIndexPath(*table, ui::IndexPath{2, 0}));
    EXPECT_EQ(cell->label()->text(), "Club");
    EXPECT_EQ(cell->accessoryType(), ui::TableViewCellAccessoryType::None);
    // Back on the table of contents: its own title and no news source.
    EXPECT_EQ(recorder->titles.back(), "Contents");
    EXPECT_EQ(recorder->sources.back(), nullptr);

    // With team channels, the second row is the club last chosen (or "Channels").
    setParameters({{"KPLTeamChannelsNewsSupported", true}});
    ns::UserDefaults::standardUserDefaults()->setInteger(7, KPLTeamChannelsLastUsedSectionIndexUserDefaultsKey);
    // The memory warning makes the master build its extra items again, which is how the changed
    // parameter and the stored club index show up on a master already on screen: the list grows
    // from one item to two.
    master->didReceiveMemoryWarning();
    ASSERT_EQ(master->extraItems().size(), 2u);
    EXPECT_EQ(master->extraItems()[1]->name(), "Inter");
    EXPECT_EQ(master->extraItems()[1]->tag(), KPLiPadExtraItemTagTeamChannels);
}

TEST_F(KPLiPadMasterViewControllerTests, ASectionRowPushesItsListAndReportsItsNameAndSource) {
    auto master = show();
    tap(*master, ui::IndexPath{1, 2});
    // The navigation controller hands out a plain pointer, so the shared one is fetched from the
    // controller itself before the cast.
    auto list = std::dynamic_pointer_cast<KPLSectionNewsViewController>(navigation->topViewController()->sharedController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title(), "Transfer Market");
    // The list keeps its row selected and shows no arrows, as its articles open in the detail pane
    // and are not pushed on top of it.
    EXPECT_FALSE(list->showsDisclosureIndicators());
    EXPECT_FALSE(list->clearsSelectionOnViewWillAppear());
    EXPECT_EQ(recorder->titles.back(), "Transfer Market");
    EXPECT_EQ(recorder->sources.back(), list);
    // The tap itself has saved the row. The extra parentheses are needed because the preprocessor
    // would otherwise split the macro's arguments at the comma inside the braces.
    EXPECT_EQ(KPLiPadMasterViewController::lastSelectedCachedIndexPath(), (ui::IndexPath{1, 2}));

    // Going back deselects the row and reports the table of contents again.
    navigation->popViewControllerAnimated(false);
    advance(1);
    EXPECT_FALSE(master->tableView()->indexPathForSelectedRow());
    EXPECT_EQ(recorder->sources.back(), nullptr);
}

TEST_F(KPLiPadMasterViewControllerTests, AWebContentRowGoesToTheDelegateAndStaysSelected) {
    auto master = show();
    tap(*master, ui::IndexPath{2, 0});
    ASSERT_EQ(recorder->contents.size(), 1u);
    EXPECT_EQ(recorder->contents[0]->kind(), KPLCustomMainContentKindWeb);
    // Nothing is pushed for a web content: the delegate shows it elsewhere, so the master stays on
    // top and has to keep the row marked itself.
    EXPECT_EQ(navigation->topViewController(), master.get());
    EXPECT_FALSE(master->clearsSelectionOnViewWillAppear());
    master->viewWillAppear(false);
    EXPECT_EQ(master->tableView()->indexPathForSelectedRow(), (ui::IndexPath{2, 0}));
    // Shown again (the split view turning, its popover), it leaves the page the section.
    const auto reported = recorder->titles.size();
    master->viewDidAppear(false);
    EXPECT_EQ(recorder->titles.size(), reported);
}

TEST_F(KPLiPadMasterViewControllerTests, TheSavedRowOpensAgainAtTheNextStart) {
    saveSelection(ui::IndexPath{1, 4});
    auto master = show();
    auto list = std::dynamic_pointer_cast<KPLSectionNewsViewController>(navigation->topViewController()->sharedController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title(), "Europe");
    // The first title reported is already that of the reopened section, so the delegate does not
    // see "Contents" before it.
    EXPECT_EQ(recorder->titles.front(), "Europe");

    // A saved web content asks the delegate again.
    saveSelection(ui::IndexPath{2, 0});
    // The fresh recorder makes the count below cover the second master alone, which must ask
    // exactly once.
    recorder = std::make_shared<RecordingMasterDelegate>();
    show();
    EXPECT_EQ(recorder->contents.size(), 1u);
}

TEST_F(KPLiPadMasterViewControllerTests, ASavedRowThatIsNotThereOrAFileOfAnythingElseOpensNothing) {
    const std::string path = KPLiPadMasterViewController::lastSelectedIndexPathCachePath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Valid rows run from 0 to one less than the count, so with five sections {1, 4} is the last
    // good one and {1, 7} is past the end; a row of -1 tests the lower bound. The final case is a
    // readable archive that holds a string instead of an index path.
    const std::vector<std::function<void()>> saved = {
        [] { saveSelection(ui::IndexPath{1, 7}); },   // five sections
        [] { saveSelection(ui::IndexPath{0, 1}); },   // one extra item
        [] { saveSelection(ui::IndexPath{3, 0}); },   // no such table section
        [] { saveSelection(ui::IndexPath{1, -1}); },
        [&] { std::ofstream(path, std::ios::binary) << "garbage"; },
        [&] { ASSERT_TRUE(ns::KeyedArchiver::archiveRootObject(ns::Value("1.2"), path)); },
    };
    for (std::size_t i = 0; i < saved.size(); ++i) {
        saved[i]();
        recorder = std::make_shared<RecordingMasterDelegate>();
        auto master = show();
        // The master still on top means no list was pushed, and the two checks after it rule out a
        // row left marked and a content sent to the delegate.
        EXPECT_EQ(navigation->topViewController(), master.get()) << "case " << i;
        EXPECT_FALSE(master->tableView()->indexPathForSelectedRow()) << "case " << i;
        EXPECT_TRUE(recorder->contents.empty()) << "case " << i;
    }
}

}  // namespace
}  // namespace kp_li_pad_master_view_controller_tests
