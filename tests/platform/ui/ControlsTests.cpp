/*
 * Drives buttons, segmented controls, sheets, alerts, search bars, pickers and gesture recognizers
 * through their simulate calls and checks what reaches the listener. The usual pattern is a string
 * log filled by callbacks: the test sets up a control, simulates the input, then compares the
 * whole log, so a missing call, an extra one and a wrong order all fail. Callbacks capture the log
 * by reference, so it has to outlive the simulated input. Delayed gestures depend on the
 * environment's clock, which moves when a test calls advance.
 */
#include <gtest/gtest.h>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Window.h"
#include "testing/TestEnvironment.h"

namespace controls_tests {

using namespace ui;

namespace {

class ControlsTests : public testing::TestEnvironment {};

TEST_F(ControlsTests, ButtonStateValuesFallBackToNormal) {
    Button button(cg::Rect(0, 0, 100, 40));
    button.setTitle("Compose", kControlStateNormal);
    button.setTitleColor(cg::Color::black(), kControlStateNormal);
    button.setTitleColor(cg::Color::white(), kControlStateHighlighted);
    // No highlighted title was set, so the lookup falls back to the normal one.
    EXPECT_EQ(button.titleForState(kControlStateHighlighted), "Compose");
    // The current colour follows the button's state at the time of the call: black here, and white
    // below once the button is highlighted, because that state has a colour of its own.
    EXPECT_EQ(button.currentTitleColor(), cg::Color::black());
    button.setHighlighted(true);
    EXPECT_EQ(button.currentTitleColor(), cg::Color::white());
    // Clearing the normal title leaves nothing to fall back to, so the lookup gives nullopt rather
    // than an empty string.
    button.setTitle(std::nullopt, kControlStateNormal);
    EXPECT_EQ(button.titleForState(kControlStateNormal), std::nullopt);
}

TEST_F(ControlsTests, ActionsRunForTheirEventsAndGoWithTheirTarget) {
    auto button = std::make_shared<Button>(cg::Rect(0, 0, 100, 40));
    auto target = std::make_shared<ns::Object>();
    std::vector<std::string> log;
    button->addTarget(target, [&](Control&) { log.push_back("target up"); }, kControlEventTouchUpInside);
    // The text logged depends on the highlight at the moment of the call, which pins down that the
    // button is highlighted before its touch-down actions run.
    button->addAction([&](Control& c) { log.push_back(c.isHighlighted() ? "down highlighted" : "down"); }, kControlEventTouchDown);
    button->simulateTap();
    EXPECT_EQ(log, (std::vector<std::string>{"down highlighted", "target up"}));
    // Removal goes by the target's address and the event mask. The touch-down action was added
    // without a target, so it stays and is the one entry in the next log.
    button->removeTarget(target.get(), kControlEventAllEvents);
    log.clear();
    button->simulateTap();
    EXPECT_EQ(log, (std::vector<std::string>{"down highlighted"}));
    // A disabled button ignores the tap altogether, even though the touch-down action is still
    // attached.
    button->setEnabled(false);
    log.clear();
    button->simulateTap();
    EXPECT_TRUE(log.empty());
}

TEST_F(ControlsTests, SegmentedControlSelectsOrStaysMomentary) {
    auto control = std::make_shared<SegmentedControl>(std::vector<SegmentedControl::Item>{std::string("Up"), std::string("Down")});
    std::vector<int> seen;
    // The cast holds because this action is attached to a SegmentedControl. It reads the index
    // during the call, which matters for the momentary case below.
    control->addAction([&](Control& c) { seen.push_back(static_cast<SegmentedControl&>(c).selectedSegmentIndex()); },
                       kControlEventValueChanged);
    EXPECT_TRUE(control->simulateTapOnSegment(1));
    EXPECT_EQ(control->selectedSegmentIndex(), 1);
    EXPECT_FALSE(control->simulateTapOnSegment(1));  // already selected
    // In momentary mode the tapped index can be read while the action runs, and is gone
    // afterwards: seen gets 0, but the control then reports kNoSegment.
    control->setMomentary(true);
    EXPECT_TRUE(control->simulateTapOnSegment(0));
    EXPECT_EQ(control->selectedSegmentIndex(), SegmentedControl::kNoSegment);
    control->setEnabled(false, 0);
    // Segment 0 is disabled and segment 7 does not exist, as there are two. Both taps are refused
    // and send no event.
    EXPECT_FALSE(control->simulateTapOnSegment(0));
    EXPECT_FALSE(control->simulateTapOnSegment(7));
    // Of the five taps two were accepted, segment 1 and then the momentary segment 0, so there are
    // two entries.
    EXPECT_EQ(seen, (std::vector<int>{1, 0}));
    control->setWidth(35, 0);
    control->setWidth(35, 1);
    // The fitted width is the sum of the fixed segment widths, 35 + 35 = 70.
    control->sizeToFit();
    EXPECT_EQ(control->frame().width(), 70);
}

TEST_F(ControlsTests, SheetsAlertsSearchAndPickerTellTheirDelegates) {
    auto window = std::make_shared<Window>(cg::Rect(0, 0, 320, 480));
    window->makeKeyAndVisible();
    // One object plays every role, so a single log shows the order of calls across all four
    // controls.
    struct Delegate : ActionSheetDelegate, AlertViewDelegate, SearchBarDelegate, PickerViewDataSource, PickerViewDelegate {
        std::vector<std::string> log;
        void actionSheetClickedButtonAtIndex(ActionSheet&, int i) override { log.push_back("sheet " + std::to_string(i)); }
        void actionSheetDidDismissWithButtonIndex(ActionSheet&, int i) override { log.push_back("sheet gone " + std::to_string(i)); }
        void alertViewClickedButtonAtIndex(AlertView&, int i) override { log.push_back("alert " + std::to_string(i)); }
        void searchBarTextDidBeginEditing(SearchBar&) override { log.push_back("begin"); }
        void searchBarTextDidChange(SearchBar&, const std::string& t) override { log.push_back("text " + t); }
        void searchBarSearchButtonClicked(SearchBar&) override { log.push_back("search"); }
        int numberOfComponentsInPickerView(PickerView&) override { return 1; }
        int pickerViewNumberOfRowsInComponent(PickerView&, int) override { return 3; }
        void pickerViewDidSelectRow(PickerView&, int row, int) override { log.push_back("row " + std::to_string(row)); }
    };
    auto d = std::make_shared<Delegate>();
    auto sheet = std::make_shared<ActionSheet>("Share", d, "Cancel", "Delete", std::vector<std::string>{"Facebook", "Twitter"});
    // Sheet buttons are numbered from the destructive one: Delete 0, Facebook 1, Twitter 2, and
    // Cancel last at 3.
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    sheet->showInView(window.get());
    EXPECT_EQ(sheet->superview(), window.get());
    // A tap outside counts as Cancel, so the delegate hears the click and then the dismissal, both
    // with index 3.
    sheet->simulateTapOutside();
    EXPECT_FALSE(sheet->isVisible());
    auto alert = std::make_shared<AlertView>("Title", "Message", d, "OK", std::vector<std::string>{"Retry"});
    // An alert numbers its buttons differently from a sheet: the cancel button comes first at 0,
    // so Retry is 1.
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    alert->show();
    alert->simulateTapOnButton(1);
    auto search = std::make_shared<SearchBar>();
    search->setDelegate(d);
    // The first typing also starts the editing, which logs "begin" ahead of "text Roma".
    search->simulateTyping("Roma");
    search->simulateTyping("Roma");  // no change, no call
    search->simulateSearchButton();
    auto picker = std::make_shared<PickerView>();
    picker->setDataSource(d);
    picker->setDelegate(d);
    picker->selectRow(2, 0);  // in code: no call
    picker->simulateSelectRow(1, 0);
    // Three rows make 2 the last valid index. Row 3 is refused, and the selection stays on row 1.
    EXPECT_FALSE(picker->simulateSelectRow(3, 0));
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
    EXPECT_EQ(d->log, (std::vector<std::string>{"sheet 3", "sheet gone 3", "alert 1", "begin", "text Roma", "search", "row 1"}));
}

TEST_F(ControlsTests, ASingleTapWaitingForADoubleTapStaysQuietOnTheDoubleTap) {
    auto view = std::make_shared<View>(cg::Rect(0, 0, 100, 100));
    std::vector<std::string> log;
    auto single = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { log.push_back("single"); });
    auto twice = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { log.push_back("double"); });
    twice->setNumberOfTapsRequired(2);
    // The single tap has to wait until the double tap can no longer happen. Without this link both
    // recognizers could answer the first of two taps.
    single->requireGestureRecognizerToFail(twice);
    view->addGestureRecognizer(single);
    view->addGestureRecognizer(twice);
    // Two taps give "double" and no "single"; the lone tap after them gives "single", since the
    // double tap then fails.
    TapGestureRecognizer::simulateTaps(*view, {5, 5}, 2);
    TapGestureRecognizer::simulateTaps(*view, {5, 5}, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"double", "single"}));
    auto press = std::make_shared<LongPressGestureRecognizer>([&](GestureRecognizer& g) {
        // Every state other than Began is logged as ended, so this text does not tell a finished
        // press from a cancelled one.
        log.push_back(g.state() == GestureRecognizerState::Began ? "press began" : "press ended");
    });
    view->addGestureRecognizer(press);
    press->simulatePress({1, 1});
    advance(0.4);
    // After 0.4 seconds the press has not been recognized, so the log still holds just the two tap
    // entries. The next 0.1 seconds bring it to its end.
    EXPECT_EQ(log.size(), 2u);
    advance(0.1);
    EXPECT_EQ(log.back(), "press ended");
}

}  // namespace
}  // namespace controls_tests
