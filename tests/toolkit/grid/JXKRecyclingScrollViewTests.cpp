/*
 * Checks a scroll view that parks identified subviews once they are outside its bounds and hands
 * them out again by identifier. Adding a view sorts it at once into the visible or the parked set,
 * and a layout pass after a change of offset sorts again. Views without an identifier, or of
 * another type, stay ordinary subviews. Both sets are optionals that hold no value until something
 * is tracked.
 */
#include "toolkit/grid/JXKRecyclingScrollView.h"

#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "testing/TestEnvironment.h"

namespace jxk_recycling_scroll_view_tests {
namespace {

// The scroll view shows y 0 to 480 at the start, and the cases choose frames inside or beyond that
// range.
class JXKRecyclingScrollViewTest : public testing::TestEnvironment {
protected:
    std::shared_ptr<JXKRecyclingScrollView> scroll = std::make_shared<JXKRecyclingScrollView>(cg::Rect(0, 0, 320, 480));
    static std::shared_ptr<JXKRecyclableView> cell(cg::Rect frame, std::optional<std::string> id = "cell") {
        return JXKRecyclableView::initWithFrame(frame, std::move(id));
    }
    // A set without a value counts as not containing the view, so callers need not check for one
    // first.
    static bool contains(const std::optional<JXKRecyclingScrollView::ViewSet>& set, const std::shared_ptr<ui::View>& v) {
        return set && std::find(set->begin(), set->end(), v) != set->end();
    }
};

// The frame starts at y 600, below the bounds, so no layout pass is needed to park it. Dequeuing
// takes the view out of the queue, and a second request, a missing identifier or an unknown one
// gives null.
TEST_F(JXKRecyclingScrollViewTest, AViewAddedOutsideTheBoundsIsParkedAtOnceAndDequeuedLater) {
    auto outside = cell({0, 600, 320, 100});
    scroll->addSubview(outside);
    EXPECT_EQ(outside->superview(), nullptr);
    EXPECT_TRUE(contains(scroll->enqueuedViews(), outside));
    EXPECT_FALSE(contains(scroll->visibleViews(), outside));
    EXPECT_EQ(scroll->dequeueViewWithIdentifier("cell"), outside);
    EXPECT_EQ(scroll->dequeueViewWithIdentifier("cell"), nullptr);
    EXPECT_EQ(scroll->dequeueViewWithIdentifier(std::nullopt), nullptr);
    EXPECT_EQ(scroll->dequeueViewWithIdentifier("never"), nullptr);
}

TEST_F(JXKRecyclingScrollViewTest, ScrollingParksWhatLeavesTheBoundsAndAMemoryWarningDropsTheParkedViews) {
    EXPECT_FALSE(scroll->visibleViews().has_value());
    auto top = cell({0, 0, 320, 100});
    auto plain = std::make_shared<ui::View>(cg::Rect(0, 0, 10, 10));
    scroll->addSubview(plain);
    scroll->addSubview(top);
    // Recycled views go beneath everything else.
    EXPECT_EQ(scroll->subviews().front(), top);
    scroll->setContentSize({320, 2000});
    scroll->setContentOffset({0, 500});
    // The bounds now cover y 500 to 980. Both views lie above them, but the plain one has no part
    // in the recycling and keeps its superview.
    scroll->layoutIfNeeded();
    EXPECT_EQ(top->superview(), nullptr);
    EXPECT_TRUE(contains(scroll->enqueuedViews(), top));
    EXPECT_EQ(plain->superview(), scroll.get());

    ns::NotificationCenter::defaultCenter()->post(ui::kApplicationDidReceiveMemoryWarningNotification);
    EXPECT_FALSE(scroll->enqueuedViews().has_value());
    EXPECT_EQ(scroll->dequeueViewWithIdentifier("cell"), nullptr);
}

// Code that holds the scroll view as a plain view (a superview's own bookkeeping, a nib) adds
// recyclable views the recycling way all the same.
TEST_F(JXKRecyclingScrollViewTest, AViewAddedThroughThePlainViewTypeIsRecycledToo) {
    // Adding through the base reference must reach the recycling code by virtual dispatch;
    // otherwise the outside view would simply become a subview.
    ui::View& plain = *scroll;
    auto inside = cell({0, 0, 320, 100});
    auto outside = cell({0, 600, 320, 100});
    plain.addSubview(inside);
    plain.addSubview(outside);
    EXPECT_TRUE(contains(scroll->visibleViews(), inside));
    EXPECT_EQ(outside->superview(), nullptr);
    EXPECT_EQ(scroll->dequeueViewWithIdentifier("cell"), outside);
}

TEST_F(JXKRecyclingScrollViewTest, AViewWithoutIdentifierIsAnOrdinarySubview) {
    auto anonymous = cell({0, 0, 100, 100}, std::nullopt);
    scroll->addSubview(anonymous);
    EXPECT_EQ(anonymous->superview(), scroll.get());
    EXPECT_FALSE(scroll->visibleViews().has_value());
    scroll->setContentOffset({0, 1000});
    scroll->layoutIfNeeded();
    EXPECT_EQ(anonymous->superview(), scroll.get());
    EXPECT_FALSE(scroll->enqueuedViews().has_value());
}

TEST_F(JXKRecyclingScrollViewTest, AVisibleViewAddedAgainIsTrackedOnceAndMovesBeneath) {
    auto a = cell({0, 0, 320, 100});
    auto b = cell({0, 100, 320, 100});
    scroll->addSubview(a);
    scroll->addSubview(b);
    // Adding b put it beneath a, so a reaches the front of the list again because of this second
    // call. It must move without being entered twice.
    scroll->addSubview(a);
    ASSERT_EQ(scroll->visibleViews()->size(), 2u);
    EXPECT_EQ(scroll->subviews().front(), a);
}

}  // namespace
}  // namespace jxk_recycling_scroll_view_tests
