/*
 * Exercises a table view's loading, cell reuse, geometry, selection, row menus and scrolling
 * against a recording data source and delegate. The fixture connects one Source to the table as
 * both, and a test changes the Source's fields before a reload to shape the content. What the
 * table asks or reports is appended to lists, which tests clear before the step under study and
 * then compare in order. Two tests derive from Source to add menu or scroll events. Animations and
 * deceleration finish when the test advances the clock.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/ui/MenuController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "testing/TestEnvironment.h"

namespace table_view_tests {

using namespace ui;

namespace {

// A data source and delegate that records what the table asks.
class Source : public TableViewDataSource, public TableViewDelegate {
public:
    // One entry per section, holding its row count: by default section 0 has three rows and
    // section 1 has two.
    std::vector<int> rows{3, 2};
    // A section without an entry answers nullopt, which is not the same input as an entry with an
    // empty title. Row heights below work the same way, with nullopt leaving the choice to the
    // table.
    std::map<int, std::string> headerTitles;
    std::map<IndexPath, float> heights;
    std::vector<std::string> calls;
    // Goes up when a cell is built and not when one is reused, so tests can tell whether reuse
    // took place.
    int cellsMade = 0;
    bool refuseSelection = false;

    int numberOfSectionsInTableView(TableView&) override { return static_cast<int>(rows.size()); }
    // The section is not checked, so it must be below rows.size(), the count given by the method
    // above.
    int tableViewNumberOfRowsInSection(TableView&, int section) override { return rows[static_cast<std::size_t>(section)]; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table, IndexPath ip) override {
        auto cell = table.dequeueReusableCellWithIdentifier("Cell");
        if (!cell) {
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "Cell");
            ++cellsMade;
        }
        // Set on reused cells too; otherwise a cell would keep the text of the row it showed
        // before.
        cell->textLabel()->setText("row " + ip.description());
        return cell;
    }
    std::optional<std::string> tableViewTitleForHeaderInSection(TableView&, int s) override {
        auto it = headerTitles.find(s);
        if (it == headerTitles.end()) return std::nullopt;
        return it->second;
    }
    std::optional<cg::Float> tableViewHeightForRowAtIndexPath(TableView&, IndexPath ip) override {
        auto it = heights.find(ip);
        if (it == heights.end()) return std::nullopt;
        return it->second;
    }
    void tableViewWillDisplayCell(TableView&, TableViewCell&, IndexPath ip) override { calls.push_back("display " + ip.description()); }
    // Returning the path lets the selection go ahead, and nullopt refuses it. The call is recorded
    // in both cases.
    std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView&, IndexPath ip) override {
        calls.push_back("willSelect " + ip.description());
        if (refuseSelection) return std::nullopt;
        return ip;
    }
    void tableViewDidSelectRowAtIndexPath(TableView&, IndexPath ip) override { calls.push_back("didSelect " + ip.description()); }
    void tableViewDidDeselectRowAtIndexPath(TableView&, IndexPath ip) override {
        calls.push_back("didDeselect " + ip.description());
    }
};

class TableViewTests : public testing::TestEnvironment {
protected:
    std::shared_ptr<TableView> table = std::make_shared<TableView>(cg::Rect(0, 0, 320, 100));
    std::shared_ptr<Source> source = std::make_shared<Source>();
    // Connects the table without reloading it, so a test can still change the source before the
    // first load. The table holds 100 pt of height unless a test sets another frame.
    void SetUp() override {
        table->setDataSource(source);
        table->setDelegate(source);
    }
};

TEST_F(TableViewTests, OnlyRowsInTheBoundsHaveCellsAndCellsAreReused) {
    source->rows = {10};
    table->reloadData();
    // 100 pt of 44 pt rows: rows 0, 1 and 2 (partly) show.
    EXPECT_EQ(table->indexPathsForVisibleRows(), (std::vector<IndexPath>{{0, 0}, {0, 1}, {0, 2}}));
    // The content height covers all rows, shown or not: 10 * 44 = 440.
    EXPECT_EQ(table->contentSize().height, 440);
    EXPECT_EQ(source->cellsMade, 3);
    // 220 is 5 * 44, so row 5 starts at the top edge. The view ends at 320, inside row 7, which
    // spans 308 to 352.
    table->setContentOffset({0, 220});
    EXPECT_EQ(table->indexPathsForVisibleRows(), (std::vector<IndexPath>{{0, 5}, {0, 6}, {0, 7}}));
    EXPECT_EQ(source->cellsMade, 3);  // the rows that left gave their cells back
    // A row out of view has no cell to give, even though it exists in the data.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), nullptr);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 5})->textLabel()->text(), "row 0.5");
    // Frames are in content coordinates, 6 * 44 = 264, and do not shift with the scroll offset.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 6})->frame(), cg::Rect(0, 264, 320, 44));
    // The frame decides too: a taller table shows more rows.
    table->setFrame(cg::Rect(0, 0, 320, 200));
    // From 220 to 420 the view now touches rows 5 to 9; row 9 starts at 396 and is partly shown.
    EXPECT_EQ(table->indexPathsForVisibleRows().size(), 5u);
}

TEST_F(TableViewTests, HeadersAndRowHeightsFollowTheDelegateThenTheDefaults) {
    source->rows = {1, 1, 1};
    // Section 1 has no title at all and section 2 an empty one, so the two ways of having no
    // header are both covered.
    source->headerTitles = {{0, "Monday"}, {2, ""}};
    source->heights = {{{1, 0}, 80}};
    table->setFrame(cg::Rect(0, 0, 320, 400));
    table->reloadData();
    EXPECT_EQ(table->rectForHeaderInSection(0).height(), 22);  // a title gives the default height
    EXPECT_EQ(table->rectForHeaderInSection(1).height(), 0);   // no title, no view, no height
    EXPECT_EQ(table->rectForHeaderInSection(2).height(), 0);   // an empty title counts as none
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}), cg::Rect(0, 22, 320, 44));
    // Each position adds up what lies above: 22 for the header plus 44 for the first row gives 66,
    // and 80 more gives 146 for the last row. The two empty headers add nothing.
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}), cg::Rect(0, 66, 320, 80));
    EXPECT_EQ(table->rectForRowAtIndexPath({2, 0}).y(), 146);
    EXPECT_NE(table->headerViewForSection(0), nullptr);
    EXPECT_EQ(table->numberOfRowsInSection(1), 1);
    // A section that does not exist has zero rows; asking for it is allowed.
    EXPECT_EQ(table->numberOfRowsInSection(7), 0);
    // Counts are those of the last reload, not the data source's current ones.
    source->rows = {1};
    // The source now reports one section, but without a reload the table keeps the three it
    // loaded.
    EXPECT_EQ(table->numberOfSections(), 3);
}

TEST_F(TableViewTests, TapsSelectWithTheDelegatesCallsInOrder) {
    table->setFrame(cg::Rect(0, 0, 320, 400));
    table->reloadData();
    // Drops the display calls made by the load, so the list holds just those of the taps.
    source->calls.clear();
    EXPECT_TRUE(table->simulateTapOnRow({0, 1}));
    EXPECT_TRUE(table->simulateTapOnRow({1, 0}));
    // The new row is asked about first; the old one is deselected once the answer is yes, and
    // before the new one is reported as selected. A refusal can therefore leave the old selection
    // untouched, as checked below.
    EXPECT_EQ(source->calls, (std::vector<std::string>{"willSelect 0.1", "didSelect 0.1", "willSelect 1.0", "didDeselect 0.1",
                                                       "didSelect 1.0"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{1, 0}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({1, 0})->isSelected());
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->isSelected());

    // A delegate that answers nil keeps the selection where it was.
    source->refuseSelection = true;
    source->calls.clear();
    table->simulateTapOnRow({0, 0});
    EXPECT_EQ(source->calls, (std::vector<std::string>{"willSelect 0.0"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{1, 0}));

    // Selection in code tells nobody; a reload clears it.
    source->calls.clear();
    // The selected row is dropped and another chosen by code, and neither the will nor the did
    // calls reach the delegate.
    table->deselectRowAtIndexPath({1, 0}, true);
    table->selectRowAtIndexPath(IndexPath{0, 2}, false, TableViewScrollPosition::None);
    EXPECT_TRUE(source->calls.empty());
    table->reloadData();
    EXPECT_FALSE(table->indexPathForSelectedRow());
    // There is no section 5, so the tap finds no row and reports failure.
    EXPECT_FALSE(table->simulateTapOnRow({5, 5}));
}

TEST_F(TableViewTests, ARowSelectedBeforeTheFirstLoadStaysSelected) {
    // A screen restores its selection in viewDidLoad, before the table has ever laid out.
    table->setFrame(cg::Rect(0, 0, 320, 400));
    // No reload has happened yet, but the path can already be checked against the data source: row
    // 1 of section 1 exists, while row 2, tried on the fresh table below, does not.
    table->selectRowAtIndexPath(IndexPath{1, 1}, false, TableViewScrollPosition::None);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{1, 1}));
    // The first layout loads the table. Unlike an explicit reload, which clears the selection,
    // this load has to keep it and mark the new cell as selected.
    table->layoutSubviews();
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{1, 1}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({1, 1})->isSelected());
    // A row the data source does not have is still refused.
    auto fresh = std::make_shared<TableView>(cg::Rect(0, 0, 320, 400));
    fresh->setDataSource(source);
    fresh->selectRowAtIndexPath(IndexPath{1, 2}, false, TableViewScrollPosition::None);
    EXPECT_FALSE(fresh->indexPathForSelectedRow());
}

TEST_F(TableViewTests, ALongPressShowsTheRowsMenuOfWhatTheDelegateCanPerform) {
    // Adds the menu questions to Source: whether a row has a menu, which actions it allows, and a
    // record of those performed with their row.
    struct Menus : Source {
        bool showsMenu = true;
        std::set<std::string> allowed;
        std::vector<std::string> performed;
        bool tableViewShouldShowMenuForRowAtIndexPath(TableView&, IndexPath) override { return showsMenu; }
        bool tableViewCanPerformAction(TableView&, const std::string& action, IndexPath) override { return allowed.count(action) != 0; }
        void tableViewPerformAction(TableView&, const std::string& action, IndexPath ip) override {
            performed.push_back(action + " " + ip.description());
        }
    };
    struct Case {
        const char* name;
        bool showsMenu;
        std::set<std::string> allowed;
        std::vector<std::string> titles;  // of the menu shown; none: no menu
    };
    // The set in the second case iterates as copy, cut, paste, yet the menu must read Cut, Copy,
    // Paste, so the order comes from the platform. In the last case the one allowed action has no
    // command in the menu, and a menu without commands is not shown.
    const Case cases[] = {
        {"copy only", true, {"copy:"}, {"Copy"}},
        {"in the platform's order", true, {"paste:", "copy:", "cut:"}, {"Cut", "Copy", "Paste"}},
        {"a row without a menu", false, {"copy:"}, {}},
        {"a menu with nothing to do", true, {"print:"}, {}},
    };
    auto window = std::make_shared<Window>(cg::Rect(0, 0, 320, 480));
    table->setFrame(cg::Rect(0, 0, 320, 400));
    // The menu is shown in the table's window, where its view is looked up further down, so the
    // table has to be in one.
    window->addSubview(table);
    auto menus = std::make_shared<Menus>();
    table->setDataSource(menus);
    table->setDelegate(menus);
    table->reloadData();
    auto menu = MenuController::sharedMenuController();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        menus->showsMenu = c.showsMenu;
        menus->allowed = c.allowed;
        // The result tells whether a menu came up, which should be so exactly when the case lists
        // titles.
        EXPECT_EQ(table->simulateLongPressOnRow({0, 1}), !c.titles.empty());
        EXPECT_EQ(menu->itemTitles(), c.titles);
        // Showing the menu asks what can be done but performs nothing.
        EXPECT_TRUE(menus->performed.empty());
        // Takes the menu away so the next case does not start with this one's still showing.
        menu->hideMenu();
    }

    // A tap on a command performs it on the row held, and the menu goes.
    menus->showsMenu = true;
    menus->allowed = {"copy:"};
    ASSERT_TRUE(table->simulateLongPressOnRow({1, 0}));
    // The menu's view was added to the window last, so it is the last subview. With one allowed
    // action it has a single part to tap.
    auto parts = window->subviews().back()->tapParts();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].name, "Copy");
    EXPECT_TRUE(parts[0].tap());
    EXPECT_EQ(menus->performed, std::vector<std::string>{"copy: 1.0"});
    EXPECT_FALSE(menu->isMenuVisible());
    // Tapping a row, or the table leaving the window, takes the menu away too.
    ASSERT_TRUE(table->simulateLongPressOnRow({1, 0}));
    table->simulateTapOnRow({0, 0});
    EXPECT_FALSE(menu->isMenuVisible());
    // The menu is brought up again before each way of dismissing it; otherwise the check after it
    // would pass without proving anything.
    ASSERT_TRUE(table->simulateLongPressOnRow({1, 0}));
    table->removeFromSuperview();
    EXPECT_FALSE(menu->isMenuVisible());
}

TEST_F(TableViewTests, ReloadingRowsAsksAgainForThoseCellsOnly) {
    table->setFrame(cg::Rect(0, 0, 320, 400));
    table->reloadData();
    // Held to compare identity: after the partial reload row 0 must still have this very cell
    // object.
    auto keep = table->cellForRowAtIndexPath({0, 0});
    auto old = table->cellForRowAtIndexPath({0, 1});
    // Spoils the text by hand. It returns to "row 0.1" when the table asks the data source for
    // this cell again, which is how the test sees the reload happen.
    old->textLabel()->setText("stale");
    table->reloadRowsAtIndexPaths({{0, 1}}, TableViewRowAnimation::None);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), keep);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->textLabel()->text(), "row 0.1");
}

TEST_F(TableViewTests, ScrollingToARowAndTheScrollDelegateEvents) {
    // Records the scroll events that a table passes on to its delegate, with the end of a drag
    // logged differently when deceleration follows.
    struct Events : Source {
        std::vector<std::string> events;
        void scrollViewWillBeginDragging(ScrollView&) override { events.push_back("begin drag"); }
        void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
            events.push_back(decelerate ? "end drag, decelerate" : "end drag");
        }
        void scrollViewDidEndDecelerating(ScrollView&) override { events.push_back("end deceleration"); }
        void scrollViewDidEndScrollingAnimation(ScrollView&) override { events.push_back("end animation"); }
        void scrollViewDidScrollToTop(ScrollView&) override { events.push_back("top"); }
    };
    auto events = std::make_shared<Events>();
    events->rows = {20};
    table->setDataSource(events);
    table->setDelegate(events);
    table->reloadData();
    table->scrollToRowAtIndexPath({0, 10}, TableViewScrollPosition::Top, false);
    // Row 10 starts at 10 * 44 = 440, and Top puts that at the upper edge.
    EXPECT_EQ(table->contentOffset().y, 440);
    table->scrollToRowAtIndexPath({0, 19}, TableViewScrollPosition::Top, false);
    // Row 19 starts at 836, but with 880 pt of content in a 100 pt view the offset can go no
    // further than 780.
    EXPECT_EQ(table->contentOffset().y, 880 - 100);  // not beyond the end
    // Without a second point the drag stops where the finger lets go. The next drag names a
    // resting point, so deceleration follows it.
    table->simulateDrag({0, 300});
    table->simulateDrag({0, 200}, cg::Point{0, 0});
    // The offset is already at the resting point while the table still counts as decelerating; the
    // end is reported once its duration has passed.
    EXPECT_EQ(table->contentOffset().y, 0);
    EXPECT_TRUE(table->isDecelerating());
    advance(kDecelerationDuration);
    // Moves away from the top with animation, which both yields the "end animation" event and
    // gives the scroll to top some distance to cover.
    table->setContentOffset({0, 100}, true);
    advance(kScrollingAnimationDuration);
    EXPECT_TRUE(table->simulateScrollToTop());
    advance(kScrollingAnimationDuration);
    // The two jumps without animation at the start left no events. The scroll to the top reports
    // "top" and no second "end animation".
    EXPECT_EQ(events->events, (std::vector<std::string>{"begin drag", "end drag", "begin drag", "end drag, decelerate",
                                                        "end deceleration", "end animation", "top"}));
}

}  // namespace
}  // namespace table_view_tests
