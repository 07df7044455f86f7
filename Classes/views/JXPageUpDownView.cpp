/*
 * Wraps a two-segment control and passes its taps to a weakly held delegate. A tap travels from
 * the control's action to `segmentTapped`, which tells the delegate and then asks it again which
 * segments to enable, since the tap may have moved it to its first or last item. The enabled
 * states live only in the control; the view keeps no copy.
 */
#include "Classes/views/JXPageUpDownView.h"

#include "Classes/additions/UIImage+KPLAdditions.h"
#include "platform/ui/ScreenPrinter.h"

JXPageUpDownView::JXPageUpDownView(cg::Rect frame) : ui::View(frame), alive_(std::make_shared<JXPageUpDownView*>(this)) {
    segmentedControl_ = std::make_shared<ui::SegmentedControl>(std::vector<ui::SegmentedControl::Item>{
        KPLAdditions::bundledImageNamed("JXPageUpDownView_ArrowUp.png"),
        KPLAdditions::bundledImageNamed("JXPageUpDownView_ArrowDown.png")});
    segmentedControl_->setSegmentedControlStyle(ui::SegmentedControlStyle::Bar);
    segmentedControl_->setMomentary(true);
    segmentedControl_->setWidth(35, 0);
    segmentedControl_->setWidth(35, 1);
    segmentedControl_->sizeToFit();
    // The action captures only a weak reference to the cell holding this view's address, so a
    // control that outlives the view finds nothing to call.
    std::weak_ptr<JXPageUpDownView*> alive = alive_;
    segmentedControl_->addAction(
        [alive](ui::Control& control) {
            auto self = alive.lock();
            if (self && *self) (*self)->segmentTapped(static_cast<ui::SegmentedControl&>(control).selectedSegmentIndex());
        },
        ui::kControlEventValueChanged);
    // The view takes over the control's origin and size, then the control moves to the view's own
    // origin; otherwise its offset would count twice.
    setFrame(segmentedControl_->frame());
    segmentedControl_->setFrame(cg::Rect(cg::kPointZero, segmentedControl_->frame().size));
    addSubview(segmentedControl_);
}

// Clears the address for an action that has locked the cell at this moment and would otherwise
// keep a stale pointer.
JXPageUpDownView::~JXPageUpDownView() { *alive_ = nullptr; }

std::shared_ptr<JXPageUpDownView> JXPageUpDownView::initWithDelegate(const std::shared_ptr<JXPageUpDownViewDelegate>& delegate) {
    auto view = std::make_shared<JXPageUpDownView>(cg::kRectZero);
    view->setDelegate(delegate);
    // Has to follow `setDelegate`: without a delegate the call returns at once.
    view->reloadSegmentsStatus();
    return view;
}

void JXPageUpDownView::segmentTapped(int index) {
    if (index != JXPageUpDownViewSegmentUp && index != JXPageUpDownViewSegmentDown) return;
    // Keeps a shared view alive through the delegate's call, which may drop the last other
    // reference to it, so that the reload below still has an object to work on.
    auto keep = weak_from_this().lock();
    if (auto d = delegate()) d->pageUpDownViewDidSelectSegment(*this, index);
    reloadSegmentsStatus();
}

void JXPageUpDownView::reloadSegmentsStatus() {
    auto d = delegate();
    if (!d) return;
    for (int segment : {JXPageUpDownViewSegmentUp, JXPageUpDownViewSegmentDown}) {
        // Each segment is decided separately: answers of false for 0 and nullopt for 1 disable up
        // and leave down as it was.
        if (auto enabled = d->pageUpDownViewShouldEnableSegment(*this, segment)) setSegment(segment, *enabled);
    }
}

void JXPageUpDownView::setSegment(int index, bool enabled) {
    if (index != JXPageUpDownViewSegmentUp && index != JXPageUpDownViewSegmentDown) return;
    segmentedControl_->setEnabled(enabled, index);
}

void JXPageUpDownView::describe(ui::ScreenDescription& out) const {
    std::string line = "page up/down:";
    line += segmentedControl_->isEnabledForSegmentAtIndex(0) ? " [Up]" : " [Up (disabled)]";
    line += segmentedControl_->isEnabledForSegmentAtIndex(1) ? " [Down]" : " [Down (disabled)]";
    out.line(line);
}

std::vector<ui::View::TapPart> JXPageUpDownView::tapParts() {
    // Held weakly, so a tap part kept after the control is gone answers false.
    std::weak_ptr<ui::SegmentedControl> weak = segmentedControl_;
    auto tapSegment = [weak](int segment) {
        return [weak, segment] {
            auto control = weak.lock();
            return control && control->simulateTapOnSegment(segment);
        };
    };
    return {{"Up", tapSegment(JXPageUpDownViewSegmentUp)}, {"Down", tapSegment(JXPageUpDownViewSegmentDown)}};
}
