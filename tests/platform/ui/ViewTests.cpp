/*
 * Checks views through their public interface: resizing with a parent, ownership and window
 * membership, hit testing, layout, animations, outlets and label text. Layout and animation
 * completions are put off to the run loop, so an expectation placed before runUntilIdle or advance
 * checks what holds at once, and one placed after it checks the deferred part. Small View
 * subclasses local to a test count the callbacks they receive. Within a test the steps build on
 * each other, since views, counters and the clock carry over from one block to the next.
 */
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "testing/TestEnvironment.h"

namespace view_tests {

using namespace ui;

namespace {

class ViewTests : public testing::TestEnvironment {};

// The superview grows by 100 across and 50 down. A part that is alone in being flexible on its
// axis takes the whole change: the left margin moves x from 10 to 110, and the top margin moves y
// from 10 to 60.
TEST_F(ViewTests, AutoresizingSharesTheChangeAmongTheFlexibleParts) {
    struct Case {
        unsigned mask;
        cg::Rect expected;
    };
    // A 100 x 100 superview grows to 200 x 150; the subview starts at (10, 10, 50, 20).
    const Case cases[] = {
        {kAutoresizingNone, cg::Rect(10, 10, 50, 20)},
        {kAutoresizingFlexibleWidth, cg::Rect(10, 10, 150, 20)},
        {kAutoresizingFlexibleLeftMargin, cg::Rect(110, 10, 50, 20)},
        {kAutoresizingFlexibleRightMargin, cg::Rect(10, 10, 50, 20)},
        {kAutoresizingFlexibleTopMargin, cg::Rect(10, 60, 50, 20)},
        {kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight, cg::Rect(10, 10, 150, 70)},
        // Left margin 10, width 50, right 40 share 100 pt as 10:50:40.
        {kAutoresizingFlexibleLeftMargin | kAutoresizingFlexibleWidth | kAutoresizingFlexibleRightMargin,
         cg::Rect(20, 10, 100, 20)},
    };
    for (const auto& c : cases) {
        auto parent = std::make_shared<View>(cg::Rect(0, 0, 100, 100));
        auto child = std::make_shared<View>(cg::Rect(10, 10, 50, 20));
        // The mask and the parent must be in place before setFrame, because the child is adjusted
        // as part of that resize.
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        parent->setFrame(cg::Rect(0, 0, 200, 150));
        EXPECT_EQ(child->frame(), c.expected) << "mask " << c.mask;
    }
    // A parent that does not autoresize its subviews leaves them alone.
    auto parent = std::make_shared<View>(cg::Rect(0, 0, 100, 100));
    parent->setAutoresizesSubviews(false);
    // With autoresizing on, this child would grow by the parent's 200 points to a width of 300, so
    // a width of 100 shows that its mask was ignored.
    auto child = std::make_shared<View>(cg::Rect(0, 0, 100, 100));
    child->setAutoresizingMask(kAutoresizingFlexibleWidth);
    parent->addSubview(child);
    parent->setFrame(cg::Rect(0, 0, 300, 100));
    EXPECT_EQ(child->frame().width(), 100);
}

TEST_F(ViewTests, SubviewsMoveBetweenParentsAndHearOfTheirWindow) {
    struct Probe : View {
        int windowMoves = 0;
        void didMoveToWindow() override { ++windowMoves; }
    };
    auto window = std::make_shared<Window>(cg::Rect(0, 0, 320, 480));
    auto a = std::make_shared<View>(cg::Rect(0, 0, 100, 100));
    auto b = std::make_shared<View>(cg::Rect(0, 0, 100, 100));
    window->addSubview(a);
    auto probe = std::make_shared<Probe>();
    std::weak_ptr<Probe> weak = probe;
    // The superview is already in the window, so joining it counts as the first move.
    a->addSubview(probe);
    EXPECT_EQ(probe->window(), window.get());
    EXPECT_EQ(probe->windowMoves, 1);
    // No removal from the old parent comes first: addSubview itself takes the view out of a. As b
    // is in no window, the probe's window becomes null and it hears a second move.
    b->addSubview(probe);  // leaves the window
    EXPECT_EQ(probe->superview(), b.get());
    EXPECT_TRUE(a->subviews().empty());
    EXPECT_EQ(probe->window(), nullptr);
    EXPECT_EQ(probe->windowMoves, 2);
    probe.reset();
    EXPECT_FALSE(weak.expired());  // owned by its superview
    // The temporary from lock() keeps the probe alive while it is being removed. It dies at the
    // end of this statement, so the next line can expect the view to be gone.
    weak.lock()->removeFromSuperview();
    EXPECT_TRUE(weak.expired());
    // A destroyed parent leaves no dangling superview pointer.
    auto orphan = std::make_shared<View>();
    {
        auto parent = std::make_shared<View>();
        parent->addSubview(orphan);
    }
    EXPECT_EQ(orphan->superview(), nullptr);
}

TEST_F(ViewTests, HitTestFindsTheDeepestInteractiveVisibleView) {
    auto root = std::make_shared<View>(cg::Rect(0, 0, 320, 480));
    auto panel = std::make_shared<View>(cg::Rect(0, 100, 320, 100));
    auto button = std::make_shared<View>(cg::Rect(10, 10, 50, 50));
    root->addSubview(panel);
    panel->addSubview(button);
    // The point is converted on the way down: (20, 120) in root is (20, 20) in the panel and (10,
    // 10) in the button, inside its 50 x 50. The next two points miss the button at x 200, and the
    // panel, which ends at y 200.
    EXPECT_EQ(root->hitTest({20, 120}), button.get());
    EXPECT_EQ(root->hitTest({200, 120}), panel.get());
    EXPECT_EQ(root->hitTest({20, 300}), root.get());
    button->setHidden(true);
    EXPECT_EQ(root->hitTest({20, 120}), panel.get());
    // Shown again first, so that zero alpha alone accounts for the next miss.
    button->setHidden(false);
    button->setAlpha(0);
    EXPECT_EQ(root->hitTest({20, 120}), panel.get());
    panel->setUserInteractionEnabled(false);
    EXPECT_EQ(root->hitTest({200, 120}), root.get());
    // Conversion adds the origins on the way up, 10 and 10 + 100, and subtracts them on the way
    // down. It still works with the button at alpha 0 and the panel disabled.
    EXPECT_EQ(button->convertPointToView({0, 0}, root.get()), (cg::Point{10, 110}));
    EXPECT_EQ(root->convertPointToView({20, 120}, button.get()), (cg::Point{10, 10}));
}

TEST_F(ViewTests, LayoutRunsOncePerTurnForViewsInAWindow) {
    struct Counting : View {
        int layouts = 0;
        void layoutSubviews() override { ++layouts; }
    };
    auto window = std::make_shared<Window>(cg::Rect(0, 0, 320, 480));
    auto v = std::make_shared<Counting>();
    window->addSubview(v);
    runUntilIdle();
    EXPECT_EQ(v->layouts, 1);
    // Two marks and a change of size in one turn cost a single layout, and not before the loop
    // runs: the count stays at 1 here and reaches 2 after it.
    v->setNeedsLayout();
    v->setNeedsLayout();
    v->setFrame(cg::Rect(0, 0, 10, 10));
    EXPECT_EQ(v->layouts, 1);
    runUntilIdle();
    EXPECT_EQ(v->layouts, 2);
    v->setNeedsLayout();
    // Lays out at once, without a turn of the loop.
    v->layoutIfNeeded();
    EXPECT_EQ(v->layouts, 3);
}

TEST_F(ViewTests, AViewThatMarksItselfAtEveryLayoutDoesNotKeepTheLoopBusy) {
    struct Restless : View {
        int layouts = 0;
        void layoutSubviews() override {
            ++layouts;
            // Marks the view again from inside its own layout, which would go on for ever if the
            // loop ran layouts until none was wanted.
            setNeedsLayout();
        }
    };
    auto window = std::make_shared<Window>(cg::Rect(0, 0, 320, 480));
    auto restless = std::make_shared<Restless>();
    auto button = std::make_shared<Button>(cg::Rect(0, 0, 100, 30));
    button->setTitle("Reload", kControlStateNormal);
    window->addSubview(restless);
    window->addSubview(button);
    EXPECT_TRUE(runUntilIdle());
    EXPECT_GE(restless->layouts, 1);
    // The exact number of passes is left open; what matters is that it is bounded and that the
    // button beside this view still gets its layout.
    EXPECT_LE(restless->layouts, 8);
    EXPECT_EQ(button->titleLabel()->text(), "Reload");
    EXPECT_FALSE(button->needsLayout());
}

TEST_F(ViewTests, AnimationsEndOnTheClockAndReportInterruption) {
    auto v = std::make_shared<View>(cg::Rect(0, 0, 10, 10));
    std::vector<std::pair<int, bool>> ends;
    View::animate(0.3, [&] { v->setAlpha(0.5f); }, [&](bool finished) { ends.push_back({1, finished}); });
    EXPECT_EQ(v->alpha(), 0.5f);  // final values at once
    EXPECT_TRUE(ends.empty());
    // 0.29 falls just short of the 0.3 second duration, and the 0.01 that follows reaches it.
    advance(0.29);
    EXPECT_TRUE(ends.empty());
    advance(0.01);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_TRUE(ends[0].second);

    // A later animation of the same view interrupts the first; another view's animation does not.
    auto other = std::make_shared<View>();
    View::animate(1, [&] { v->setFrame(cg::Rect(0, 0, 20, 20)); }, [&](bool finished) { ends.push_back({2, finished}); });
    View::animate(1, [&] { other->setAlpha(0); }, [&](bool finished) { ends.push_back({3, finished}); });
    // Changes the centre where the running animation of v changed the frame: interruption goes by
    // view, not by property.
    View::animate(0.5, [&] { v->setCenter({50, 50}); }, [&](bool finished) { ends.push_back({4, finished}); });
    EXPECT_EQ(ends.size(), 1u);  // never inside the call
    runUntilIdle();
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[1], (std::pair<int, bool>{2, false}));
    advance(1);
    ASSERT_EQ(ends.size(), 4u);
    // Completions come in order of their end times: animation 4 after 0.5 seconds, then animation
    // 3 after 1, although 3 was started first.
    EXPECT_EQ(ends[2], (std::pair<int, bool>{4, true}));
    EXPECT_EQ(ends[3], (std::pair<int, bool>{3, true}));

    // Zero duration still completes later, finished.
    bool done = false;
    View::animate(0, [&] { v->setAlpha(1); }, [&](bool finished) { done = finished; });
    EXPECT_FALSE(done);
    runUntilIdle();
    EXPECT_TRUE(done);

    // removeAllAnimations interrupts.
    bool finished = true;
    View::animate(5, [&] { v->setAlpha(0.2f); }, [&](bool f) { finished = f; });
    v->removeAllAnimations();
    runUntilIdle();
    EXPECT_FALSE(finished);
}

TEST_F(ViewTests, OutletsAreSetByNameAndUnknownKeysFailLoudly) {
    struct Owner : View {
        std::weak_ptr<Label> titleLabel;
        // Ties the name to the weak member, through which setValueForKey and valueForKey then
        // write and read.
        Owner() { registerOutlet("titleLabel", titleLabel); }
    };
    auto owner = std::make_shared<Owner>();
    // The outlet is weak, so this variable is what keeps the label alive.
    auto label = std::make_shared<Label>();
    owner->setValueForKey(label, "titleLabel");
    EXPECT_EQ(owner->titleLabel.lock(), label);
    EXPECT_EQ(owner->valueForKey("titleLabel"), label);
    EXPECT_THROW(owner->setValueForKey(label, "subtitleLabel"), UndefinedKeyError);
    // A known key with an object of the wrong type fails differently from an unknown key.
    EXPECT_THROW(owner->setValueForKey(std::make_shared<View>(), "titleLabel"), std::invalid_argument);
    // Null is accepted and clears the outlet.
    owner->setValueForKey(nullptr, "titleLabel");
    EXPECT_EQ(owner->titleLabel.lock(), nullptr);
}

TEST_F(ViewTests, LabelFitsAndShowsItsLines) {
    Label label(cg::Rect(0, 0, 70, 100));
    label.setFont(Font::systemFontOfSize(15));
    label.setText("Juventus Torino Milan");
    EXPECT_EQ(label.sizeThatFits({70, 100}).height, 18);  // one line unless told otherwise
    EXPECT_EQ(label.displayedLines().size(), 1u);
    EXPECT_NE(label.displayedLines()[0].find("\u2026"), std::string::npos);
    // Zero means no limit on lines. Each of the three words takes a line of 18, which gives the
    // height of 54.
    label.setNumberOfLines(0);
    EXPECT_EQ(label.sizeThatFits({70, 1000}).height, 54);
    EXPECT_EQ(label.displayedLines(), (std::vector<std::string>{"Juventus", "Torino", "Milan"}));
    label.setNumberOfLines(2);
    EXPECT_EQ(label.displayedLines().size(), 2u);
    // One word too wide for 40 points has nowhere to wrap, so the font must shrink; the test
    // checks that it falls below 17, not the exact size.
    Label shrinking(cg::Rect(0, 0, 40, 20));
    shrinking.setText("Sampdoria");
    shrinking.setAdjustsFontSizeToFitWidth(true);
    shrinking.setMinimumFontSize(6);
    EXPECT_LT(shrinking.displayedFontSize(), 17);
}

}  // namespace
}  // namespace view_tests
