/*
 * Checks a grid view that lays out fixed or computed cell sizes in rows or columns, builds the
 * cells meeting the visible area and reuses what scrolls out. A case builds a grid, sets its
 * handlers, reloads it, then moves the content offset and runs a layout pass by hand before
 * reading back indexes, frames or counters. The offset decides which indexes are visible, those
 * indexes drive the creation handler, and the creation handler takes a parked view before it makes
 * a new one. The fixture's counters tell the two paths apart. Later cases cover scrolling, taps,
 * rotation, head and tail views, handlers and the printed description.
 */
#include "toolkit/grid/JXKGridView.h"

#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenPrinter.h"
#include "testing/TestEnvironment.h"

namespace jxk_grid_view_tests {
namespace {

using Indexes = JXKGridView::IndexSet;

// A grid whose cells are labelled recyclable views; counts the views it made and parked.
class JXKGridViewTest : public testing::TestEnvironment {
protected:
    // Direction, cell size and count are set before the caller reloads, so one reloadData call has
    // what it needs to compute the layout. The handlers capture the fixture by this, so a grid
    // must not call them after its test has ended.
    std::shared_ptr<JXKGridView> makeGrid(cg::Rect frame, JXKGridDirection direction, cg::Size cell, long count) {
        auto g = std::make_shared<JXKGridView>(frame);
        g->setDirection(direction);
        g->setCellSize(JXKGridCellFixedSize::initWithSize(cell));
        g->setNumberOfCells(count);
        // The grid stores the handler, so a shared pointer captured there would make the grid own
        // itself and it would not be freed. The weak pointer is locked while the grid is asking
        // for a cell, when the grid still exists.
        std::weak_ptr<JXKGridView> weak = g;
        g->cellCreationHandler = [this, weak](long index) -> std::shared_ptr<ui::View> {
            auto grid = weak.lock();
            // The dequeued view is cast to the recyclable type. An empty queue gives a null
            // pointer, the cast keeps it null, and the branch below makes a view and raises the
            // counter.
            auto view = std::dynamic_pointer_cast<JXKRecyclableView>(grid->dequeueViewWithIdentifier("cell"));
            if (!view) {
                view = JXKRecyclableView::initWithFrame({}, "cell");
                ++made;
            }
            // The tag is written on reused views as well as new ones. A view parked by cell 0 and
            // taken for cell 1 would otherwise still answer 0.
            view->setTag(static_cast<int>(index));
            return view;
        };
        g->cellEnqueuedHandler = [this](const std::shared_ptr<ui::View>&, long index) { parked.push_back(index); };
        return g;
    }
    int made = 0;
    std::vector<long> parked;
};

// Expected sizes come from whole cells that fit across. With a width of 320 and cells of 100,
// three fit, so 7 cells take 3 rows and the content is 300 by 300. Two cells fill part of one row,
// and the content is then 200 wide, not 300. Where no cell fits, or the cell has no size, the
// content is zero and nothing is divided by zero.
TEST_F(JXKGridViewTest, RowsAndContentSizeFollowTheCellsThatFitAcross) {
    struct Case {
        const char* name;
        JXKGridDirection direction;
        cg::Size cell;
        long count;
        cg::Size content;
    };
    const Case cases[] = {
        {"vertical: 3 per row, 7 cells in 3 rows", JXKGridDirectionVertical, {100, 100}, 7, {300, 300}},
        {"vertical: fewer cells than a row", JXKGridDirectionVertical, {100, 100}, 2, {200, 100}},
        {"horizontal paging: one cell per page", JXKGridDirectionHorizontal, {320, 480}, 5, {1600, 480}},
        {"no cells", JXKGridDirectionVertical, {100, 100}, 0, {0, 0}},
        {"cell wider than the grid: no cell fits", JXKGridDirectionVertical, {400, 100}, 5, {0, 0}},
        {"zero cell size", JXKGridDirectionVertical, {0, 0}, 5, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto grid = makeGrid({0, 0, 320, 480}, c.direction, c.cell, c.count);
        // The size is read without a layout pass, so reloadData itself has to bring the content
        // size up to date.
        grid->reloadData();
        EXPECT_EQ(grid->contentSize(), c.content);
    }
}

// Rows count as visible when they overlap the bounds by more than an edge. At offset 150 a grid
// 100 high covers y 150 to 250, which cuts rows 1 and 2, so cells 3 to 8 are wanted. At offset 0
// and height 300, row 3 starts exactly at 300 and stays out. At width 350 the strip from x 300 to
// 350 belongs to no column, so cell 3 must not be taken in there.
TEST_F(JXKGridViewTest, OnlyCellsMeetingTheVisibleAreaAreBuilt) {
    struct Case {
        const char* name;
        cg::Rect frame;
        cg::Point offset;
        Indexes visible;
    };
    const Case cases[] = {
        {"an edge on a cell boundary takes in no further row", {0, 0, 320, 300}, {0, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"a column beyond the row's cells is not the next row's first cell", {0, 0, 350, 100}, {0, 0}, {0, 1, 2}},
        {"a negative offset builds no negative index", {0, 0, 320, 100}, {0, -50}, {0, 1, 2}},
        {"scrolled into the middle", {0, 0, 320, 100}, {0, 150}, {3, 4, 5, 6, 7, 8}},
        {"past the last row", {0, 0, 320, 100}, {0, 1000}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto grid = makeGrid(c.frame, JXKGridDirectionVertical, {100, 100}, 10);
        grid->reloadData();
        grid->setContentOffset(c.offset);
        grid->layoutIfNeeded();
        // The first set is computed from the bounds and the second is what has been built.
        // Comparing both with the same expectation shows that the layout pass built the wanted
        // cells and kept no others.
        EXPECT_EQ(grid->indexesOfCellsInVisibleBounds(), c.visible);
        EXPECT_EQ(grid->indexesOfVisibleCells(), c.visible);
    }
}

// A missing size, a size of zero in one or both directions, a cell higher than the 480-point grid
// and an empty size handler must end alike: no visible index and no call that makes a view. The
// handler would raise the counter on its first call, so zero proves that it was not asked.
TEST_F(JXKGridViewTest, AGridThatHoldsNoWholeCellBuildsNone) {
    struct Case {
        const char* name;
        std::shared_ptr<JXKGridCellSize> size;
    };
    const Case cases[] = {
        {"no cell size", nullptr},
        {"zero size", JXKGridCellFixedSize::initWithSize({0, 0})},
        {"zero height in a horizontal grid", JXKGridCellFixedSize::initWithSize({320, 0})},
        {"taller than the grid", JXKGridCellFixedSize::initWithSize({320, 1000})},
        {"a handler answering nothing", JXKGridCellSize::initWithSizeHandler({})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto grid = makeGrid({0, 0, 320, 480}, JXKGridDirectionHorizontal, {}, 10);
        grid->setCellSize(c.size);
        grid->reloadData();
        grid->layoutIfNeeded();
        EXPECT_TRUE(grid->indexesOfVisibleCells().empty());
        // The counter belongs to the fixture and is not reset between cases, so one cell built in
        // an early case would also fail the later ones.
        EXPECT_EQ(made, 0);
    }
}

// Ten pages pass through one view. The page being left has to be parked before the next one is
// asked for, or the creation handler would find the queue empty and make a second view. Nine pages
// leave the bounds, 0 to 8, which gives the nine recorded indexes.
TEST_F(JXKGridViewTest, ScrollingRecyclesTheHostsOfCellsThatLeft) {
    auto grid = makeGrid({0, 0, 320, 480}, JXKGridDirectionHorizontal, {320, 480}, 10);
    grid->reloadData();
    EXPECT_EQ(grid->indexesOfVisibleCells(), (Indexes{0}));
    // Steps of one page width, with a layout pass after each, make exactly one cell leave and one
    // arrive. Without the pass inside the loop the pages between would be skipped and nothing
    // parked for them.
    for (int page = 1; page < 10; ++page) {
        grid->setContentOffset({320.0f * page, 0});
        grid->layoutIfNeeded();
    }
    EXPECT_EQ(grid->indexesOfVisibleCells(), (Indexes{9}));
    EXPECT_EQ(grid->cellViewAtIndex(9)->tag(), 9);
    EXPECT_EQ(grid->cellViewAtIndex(0), nullptr);
    EXPECT_EQ(made, 1) << "every page reused the one parked cell";
    EXPECT_EQ(parked.size(), 9u);
    // The warning is posted through the shared notification centre, the way the application would
    // announce it. The optional is then without a value, which is different from holding an empty
    // set.
    ns::NotificationCenter::defaultCenter()->post(ui::kApplicationDidReceiveMemoryWarningNotification);
    EXPECT_FALSE(grid->enqueuedViews().has_value());
}

// The content is 400 high and the grid 200, so the offset runs from 0 to 200. Cell 9 sits in row 3
// at y 300: head would ask for 300 and is held at 200. Tail of cell 0 would ask for 100 - 200 =
// -100 and is held at 0. Head of cell 4 gives 100, the top of row 1. An index outside 0 to 9
// leaves the offset at 50.
TEST_F(JXKGridViewTest, ScrollingToACellPlacesItAndClampsToTheContent) {
    struct Case {
        const char* name;
        long index;
        JXKGridScrollPosition position;
        cg::Point from;
        cg::Point expected;
    };
    // Vertical, 3 per row, 10 cells (4 rows of 100), grid 320 × 200.
    const Case cases[] = {
        {"index equal to the count is ignored", 10, JXKGridScrollPositionHead, {0, 50}, {0, 50}},
        {"negative index is ignored", -1, JXKGridScrollPositionHead, {0, 50}, {0, 50}},
        {"none keeps a wholly visible cell", 1, JXKGridScrollPositionNone, {0, 0}, {0, 0}},
        {"none brings a cell below up to the bottom", 9, JXKGridScrollPositionNone, {0, 0}, {0, 200}},
        {"none brings a cell above down to the top", 0, JXKGridScrollPositionNone, {0, 200}, {0, 0}},
        {"head of the last cell never passes the end", 9, JXKGridScrollPositionHead, {0, 0}, {0, 200}},
        {"tail of the first cell never passes the start", 0, JXKGridScrollPositionTail, {0, 100}, {0, 0}},
        {"head of a middle row", 4, JXKGridScrollPositionHead, {0, 0}, {0, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto grid = makeGrid({0, 0, 320, 200}, JXKGridDirectionVertical, {100, 100}, 10);
        grid->reloadData();
        grid->setContentOffset(c.from);
        grid->scrollToCellAtIndex(c.index, c.position, false);
        EXPECT_EQ(grid->contentOffset(), c.expected);
    }
}

// The screen driver's tap on a cell: a cell wholly clear of the bars over the grid (its content
// inset) is tapped where it stands; any other is brought into sight first.
TEST_F(JXKGridViewTest, ATappedCellInSightStaysWhereItIs) {
    // In sight means between offset + 64 and offset + 480. Cell 7 spans y 200 to 300 and, at
    // offset 100, sight runs from 164 to 580, so nothing moves. Cell 4 spans 100 to 200, but at
    // offset 90 sight starts at 154; the grid ends at 26, where sight starts at 90. Cell 28 ends
    // at 1000, which needs the offset 1000 - 480 = 520.
    struct Case {
        const char* name;
        long index;
        cg::Point from;
        cg::Point expected;
    };
    // Vertical, 3 per row, 30 cells (10 rows of 100), grid 320 × 480 under a 64-point bar.
    const Case cases[] = {
        {"wholly in sight", 7, {0, 100}, {0, 100}},
        {"wholly in sight at the top", 1, {0, -64}, {0, -64}},
        {"in the bounds but under the bar", 4, {0, 90}, {0, 26}},
        {"above", 0, {0, 300}, {0, -64}},
        {"below", 28, {0, 0}, {0, 520}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto grid = makeGrid({0, 0, 320, 480}, JXKGridDirectionVertical, {100, 100}, 30);
        grid->setContentInset({64, 0, 0, 0});
        std::vector<long> tapped;
        grid->cellTappedHandler = [&tapped](long index) { tapped.push_back(index); };
        grid->reloadData();
        grid->setContentOffset(c.from);
        grid->layoutIfNeeded();
        // The first tap may have to scroll; the second then finds the cell in sight and must leave
        // the offset alone. Both have to reach the handler with the same index.
        for (int tap = 0; tap < 2; ++tap) {
            ASSERT_TRUE(grid->simulateTapOnCell(c.index));
            advance(1);
            EXPECT_EQ(grid->contentOffset(), c.expected) << "tap " << tap;
        }
        EXPECT_EQ(tapped, (std::vector<long>{c.index, c.index}));
        const cg::Rect inSight = cg::insetRect(grid->bounds(), grid->contentInset());
        const cg::Rect cell = grid->frameOfCellAtIndex(c.index);
        // The far corner is tested one point inside the cell, since a rectangle does not contain
        // points on its right and bottom edges. Cell 28 needs this: its bottom and the end of the
        // sight are both at y 1000.
        EXPECT_TRUE(inSight.contains(cell.origin) && inSight.contains({cell.maxX() - 1, cell.maxY() - 1}));
    }
}

// A guest view without a recycle identifier is never tracked by the recycling: its host is made
// again at each layout pass, and the one of the pass before must go.
TEST_F(JXKGridViewTest, GuestsWithoutAnIdentifierLeaveNoHostsBehind) {
    // The grid is built by hand here because the fixture's helper gives its views an identifier,
    // which would send them through the recycling.
    auto grid = std::make_shared<JXKGridView>(cg::Rect(0, 0, 320, 480));
    grid->setDirection(JXKGridDirectionVertical);
    grid->setCellSize(JXKGridCellFixedSize::initWithSize({100, 100}));
    grid->setNumberOfCells(30);
    grid->cellCreationHandler = [](long index) {
        auto view = std::make_shared<ui::View>(cg::Rect());
        view->setTag(static_cast<int>(index));
        return view;
    };
    grid->reloadData();
    for (int pass = 0; pass < 10; ++pass) {
        SCOPED_TRACE(pass);
        // Steps of 25 points keep most cells in view from one pass to the next, so the same cell
        // is built again and again and a host left over from an earlier pass would show up beside
        // the new one.
        grid->setContentOffset({0, 25.0f * pass});
        // Pass 0 sets the offset the grid already has, so the layout is requested explicitly
        // instead of relying on a change of offset.
        grid->setNeedsLayout();
        grid->layoutIfNeeded();
        std::set<int> shown;
        for (const auto& host : grid->subviews()) {
            ASSERT_EQ(host->subviews().size(), 1u);
            shown.insert(host->subviews()[0]->tag());
        }
        // The set drops repeated tags while the subview list does not. Two hosts for cell 4 would
        // give one tag but two subviews, and the sizes would differ.
        EXPECT_EQ(grid->subviews().size(), shown.size()) << "one host per cell";
        std::set<int> wanted;
        for (long index : grid->indexesOfCellsInVisibleBounds()) wanted.insert(static_cast<int>(index));
        EXPECT_EQ(shown, wanted);
    }
    // No layout pass follows, so the reload itself must have removed the old hosts and put in the
    // new ones without adding the two together.
    grid->reloadData();
    EXPECT_EQ(grid->subviews().size(), grid->indexesOfCellsInVisibleBounds().size());
}

TEST_F(JXKGridViewTest, TheScrollCompletionComesOnceTheCellsOfTheNewPlaceAreBuilt) {
    auto grid = makeGrid({0, 0, 320, 480}, JXKGridDirectionHorizontal, {320, 480}, 5);
    grid->setPagingEnabled(true);
    std::vector<std::pair<JXKGridScrollKind, Indexes>> completions;
    // The handler stores the visible indexes at the moment it is called, so the later check tells
    // whether the cells were already built then. The grid is captured by reference, which adds no
    // ownership and so no cycle.
    grid->scrollCompletionHandler = [&](JXKGridScrollKind kind) { completions.push_back({kind, grid->indexesOfVisibleCells()}); };
    grid->reloadData();

    grid->scrollToCellAtIndex(3, JXKGridScrollPositionHead, true);
    advance(1);
    EXPECT_TRUE(completions.empty()) << "not before the layout pass";
    // Time has run on and the animation is over, but the completion is held back until this pass
    // has built cell 3. The pass after it must find nothing left to report.
    grid->layoutIfNeeded();
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0].first, JXKGridScrollKindAnimation);
    EXPECT_EQ(completions[0].second, (Indexes{3}));
    grid->layoutIfNeeded();
    EXPECT_EQ(completions.size(), 1u) << "reported once";

    // A drag that lands on a page decelerates onto it.
    grid->simulateDrag({320 * 3 + 200, 0}, cg::Point{320 * 3 + 200, 0});
    grid->layoutIfNeeded();
    advance(1);
    ASSERT_EQ(completions.size(), 2u);
    EXPECT_EQ(completions[1].first, JXKGridScrollKindDeceleration);
    // The drag ends at 3 × 320 + 200 = 1160, which is 3.625 pages. Paging settles on page 4, at
    // 1280.
    EXPECT_EQ(grid->contentOffset(), (cg::Point{320 * 4, 0}));
}

// Cells take the size of their container, so turning the grid changes the cell size as well as the
// content. Page 4 of 10 starts at 1280 of 3200, a ratio of 0.4, and 0.4 of the new 4800 is 1920,
// again the start of page 4. Keeping the raw 1280 would leave the grid between two pages.
TEST_F(JXKGridViewTest, ARotationKeepsTheOffsetsRatioWithinTheNewContent) {
    auto grid = std::make_shared<JXKGridView>(cg::Rect(0, 0, 320, 480));
    grid->setDirection(JXKGridDirectionHorizontal);
    grid->setNumberOfCells(10);
    grid->setCellSize(JXKGridCellSize::initWithSizeHandler([](cg::Size container) { return container; }));
    grid->cellCreationHandler = [](long) { return JXKRecyclableView::initWithFrame({}, "page"); };
    grid->reloadData();
    grid->layoutIfNeeded();
    grid->setContentOffset({320 * 4, 0});
    grid->layoutIfNeeded();
    grid->setFrame({0, 0, 480, 320});
    grid->layoutIfNeeded();
    EXPECT_EQ(grid->contentSize(), (cg::Size{4800, 320}));
    EXPECT_EQ(grid->contentOffset(), (cg::Point{480 * 4, 0}));
    EXPECT_EQ(grid->indexesOfVisibleCells(), (Indexes{4}));
    EXPECT_EQ(grid->frameOfCellAtIndex(4), (cg::Rect{1920, 0, 480, 320}));
}

// The head's 40 points push the cells down and the tail follows the last row. With 4 cells in rows
// of three, cell 3 starts row 1 at 40 + 100 = 140 and the tail stands at 40 + 200 = 240. Both
// views are stretched from their own width of 10 to the grid's 320 and keep their heights.
TEST_F(JXKGridViewTest, HeadAndTailViewsFrameTheCellsAndAreNeverRecycled) {
    auto grid = makeGrid({0, 0, 320, 480}, JXKGridDirectionVertical, {100, 100}, 0);
    auto head = JXKRecyclableView::initWithFrame({0, 0, 10, 40}, "head");
    auto tail = std::make_shared<ui::View>(cg::Rect(0, 0, 10, 30));
    grid->setHeadView(head);
    grid->setTailView(tail);
    // Setting the view as head takes its identifier away. With one it would be parked on leaving
    // the bounds, as a cell is.
    EXPECT_FALSE(head->recycleIdentifier().has_value());
    grid->reloadData();
    grid->layoutIfNeeded();
    EXPECT_EQ(grid->contentSize(), (cg::Size{0, 70}));
    EXPECT_EQ(head->frame(), (cg::Rect{0, 0, 320, 40}));
    EXPECT_EQ(tail->frame(), (cg::Rect{0, 140, 320, 30})) << "after the place of cell 0";

    grid->setNumberOfCells(4);
    grid->reloadData();
    grid->layoutIfNeeded();
    EXPECT_EQ(grid->frameOfCellAtIndex(3), (cg::Rect{0, 140, 100, 100}));
    EXPECT_EQ(tail->frame(), (cg::Rect{0, 240, 320, 30}));
    grid->setContentOffset({0, 300});
    grid->layoutIfNeeded();
    // At offset 300 the head, which ends at y 40, is far outside the bounds and must still be a
    // subview.
    EXPECT_EQ(head->superview(), grid.get());
}

// The helper has already set the creation and enqueued handlers, and two more are added here, so
// the four checks all start from a handler that was present. The creation handler stays, so a
// later reload can still obtain cells.
TEST_F(JXKGridViewTest, RemovingTheHandlersKeepsTheCellCreationHandler) {
    auto grid = makeGrid({0, 0, 320, 480}, JXKGridDirectionVertical, {100, 100}, 3);
    grid->scrollHandler = [] {};
    grid->cellTappedHandler = [](long) {};
    grid->removeAllHandlers();
    EXPECT_TRUE(grid->cellCreationHandler);
    EXPECT_FALSE(grid->scrollHandler);
    EXPECT_FALSE(grid->cellTappedHandler);
    EXPECT_FALSE(grid->cellEnqueuedHandler);
}

// Asked through the scroll view type, the grid keeps its own scroll delegate and does not zoom.
TEST_F(JXKGridViewTest, TheScrollViewTypeCannotReplaceTheGridsDelegateOrZoomIt) {
    auto grid = makeGrid(cg::Rect(0, 0, 320, 480), JXKGridDirectionVertical, {100, 100}, 60);
    // The calls go through a base class reference, so the grid's own behaviour must hold for
    // callers that know it just as a scroll view. Its delegate stays the same object, and the zoom
    // limits remain 1 whatever is set.
    ui::ScrollView& plain = *grid;
    auto own = plain.delegate();
    ASSERT_TRUE(own);
    auto other = std::make_shared<ui::ScrollViewDelegate>();
    plain.setDelegate(other);
    plain.setMinimumZoomScale(0.5f);
    plain.setMaximumZoomScale(3);
    EXPECT_EQ(plain.delegate(), own);
    EXPECT_EQ(plain.minimumZoomScale(), 1);
    EXPECT_EQ(plain.maximumZoomScale(), 1);
}

// Each cell is as large as the grid, so cell 0 alone meets the bounds. Its label reads index + 1,
// hence \"Day 1\", and the absence of \"Day 2\" shows that the description is limited to visible
// cells.
TEST_F(JXKGridViewTest, ThePrintoutShowsTheVisibleCells) {
    auto grid = std::make_shared<JXKGridView>(cg::Rect(0, 0, 320, 100));
    grid->setPagingEnabled(true);
    grid->setNumberOfCells(3);
    grid->setCellSize(JXKGridCellSize::initWithSizeHandler([](cg::Size container) { return container; }));
    grid->cellCreationHandler = [](long index) {
        auto view = JXKRecyclableView::initWithFrame({}, "page");
        auto label = std::make_shared<ui::Label>(cg::Rect(0, 0, 300, 20));
        label->setText("Day " + std::to_string(index + 1));
        view->addSubview(label);
        return view;
    };
    grid->reloadData();
    ui::ScreenDescription out(cg::Rect(0, 0, 320, 480));
    out.describeView(*grid);
    auto text = out.text();
    EXPECT_NE(text.find("grid of 3 cells, paging"), std::string::npos) << text;
    EXPECT_NE(text.find("cell 0"), std::string::npos) << text;
    EXPECT_NE(text.find("Day 1"), std::string::npos) << text;
    EXPECT_EQ(text.find("Day 2"), std::string::npos) << text;
}

}  // namespace
}  // namespace jxk_grid_view_tests
