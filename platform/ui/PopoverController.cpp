/*
 * Shows a view controller's view in a bubble hung below an anchor, either a bar button or a
 * rectangle in a view. Both present calls record the anchor and go on to present(), which places
 * the bubble, adds it to the key window and brings the content in with its appearance calls. The
 * bubble hands outside taps and window size changes back to its popover. visible_ and the list in
 * shown() go together: present() enters the popover in both, dismissal takes it out of both, and
 * the destructor removes an entry that is left.
 */
#include "platform/ui/PopoverController.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ScreenPrinter.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {
namespace {

// These pointers own nothing, so a popover must take itself out before it is gone.
std::vector<PopoverController*>& shown() {
    static std::vector<PopoverController*> popovers;
    return popovers;
}

// The bubble: prints the popover's anchor, then its content.
class PopoverView_ : public View {
public:
    NS_CLASS_NAME(UIPopoverView)
    PopoverView_(cg::Rect frame, PopoverController* owner) : View(frame), owner_(owner) { setClipsToBounds(true); }
    void describe(ScreenDescription& out) const override {
        std::string anchor = owner_ ? owner_->anchorDescription() : "";
        out.line(anchor.empty() ? "popover" : "popover from " + anchor);
        ScreenDescription::Indent indent(out);
        out.describeSubviews(*this);
    }
    // A tap beside the bubble is the popover's tap outside: its delegate is asked and told.
    bool closesAtTapOutside() const override { return owner_ && owner_->isPopoverVisible(); }
    bool simulateTapOutside() override {
        auto self = sharedAs<View>();  // the popover may let go of its bubble as it closes
        return owner_ && owner_->simulateTapOutside();
    }
    void windowDidChangeSize() override {
        // The frame depends on the window's bounds and on where the anchor stands, so both are
        // worked out again.
        if (owner_ && owner_->isPopoverVisible()) owner_->placeBubble();
    }
    bool passesTouchesTo(const View& view) const override {
        if (!owner_) return false;
        for (const auto& passthrough : owner_->passthroughViews()) {
            // Matched by identity: a subview of a listed view does not match here.
            if (passthrough.get() == &view) return true;
        }
        // A popover shown from a bar's button leaves that bar's buttons working.
        auto item = owner_->anchorItem();
        if (!item) return false;
        auto holds = [&](const std::vector<std::shared_ptr<BarButtonItem>>& items) { return std::ranges::find(items, item) != items.end(); };
        if (auto* toolbar = dynamic_cast<const Toolbar*>(&view)) return holds(toolbar->items());
        if (auto* bar = dynamic_cast<const NavigationBar*>(&view)) {
            auto top = bar->topItem();
            // The bar shows the buttons of its top item only, so an anchor in a covered item does
            // not count.
            return top && (holds(top->leftBarButtonItems()) || holds(top->rightBarButtonItems()));
        }
        return false;
    }
    PopoverController* owner_;
};

}  // namespace

std::shared_ptr<PopoverController> PopoverController::initWithContentViewController(std::shared_ptr<ViewController> content) {
    return std::make_shared<PopoverController>(std::move(content));
}

PopoverController::PopoverController(std::shared_ptr<ViewController> content) : content_(std::move(content)) {}

PopoverController::~PopoverController() {
    // No shared pointer to an object can be taken once its destructor runs, so the closing steps
    // are done here and not through dismissPopoverAnimated(), which takes one.
    if (visible_) {
        auto& s = shown();
        s.erase(std::remove(s.begin(), s.end(), this), s.end());
        if (content_) {
            content_->beginAppearanceTransition(false, false);
            content_->endAppearanceTransition();
        }
        removeBubble();
    }
}

cg::Size PopoverController::popoverContentSize() const {
    // A size stored here goes before the content's own; 320 by 1100 serves when there is no
    // content. placeBubble() cuts the result to the room there is.
    if (hasContentSize_) return contentSize_;
    return content_ ? content_->contentSizeForViewInPopover() : cg::Size{320, 1100};
}

void PopoverController::setContentViewController(std::shared_ptr<ViewController> content, bool) {
    if (content == content_) return;
    // Keeps the replaced controller alive until its end call below.
    auto old = content_;
    content_ = std::move(content);
    // While the popover is hidden the new content is only stored; present() loads and adds its
    // view.
    if (!visible_) return;
    if (old) old->beginAppearanceTransition(false, false);
    if (old && old->viewIfLoaded()) old->viewIfLoaded()->removeFromSuperview();
    if (content_ && bubble_) {
        auto& v = content_->view();
        v->setFrame(bubble_->bounds());
        bubble_->addSubview(v);
        content_->beginAppearanceTransition(true, false);
    }
    // Both appearances end after the views have been exchanged, so the end calls find the new view
    // in place.
    if (old) old->endAppearanceTransition();
    if (content_) content_->endAppearanceTransition();
}

void PopoverController::presentPopoverFromBarButtonItem(const std::shared_ptr<BarButtonItem>& item,
                                                        PopoverArrowDirection arrows, bool) {
    anchorItem_ = item;
    // A null item leaves the description empty, and the bubble is then labelled just "popover".
    // Placement goes by anchoredToItem_ and does not change.
    anchor_ = item ? "[" + item->displayText() + "]" : "";
    anchoredToItem_ = true;
    anchorView_.reset();
    present(arrows);
}

void PopoverController::presentPopoverFromRect(cg::Rect rect, View* view, PopoverArrowDirection arrows, bool) {
    anchorItem_.reset();
    anchor_ = "rect";
    anchoredToItem_ = false;
    // Kept in the view's coordinates too, so that the bubble follows the view when the window turns.
    anchorInView_ = rect;
    anchorView_ = view ? view->weak_from_this() : std::weak_ptr<ns::Object>();
    // Without a view the rectangle is taken to be in window coordinates already.
    anchorInWindow_ = view ? view->convertRectToView(rect, nullptr) : rect;
    present(arrows);
}

cg::Rect PopoverController::anchorInWindow() {
    if (anchoredToItem_) {
        // The bar's buttons stand along the top of the screen below the status bar.
        Window* window = Application::sharedApplication()->keyWindow();
        cg::Rect frame = window ? window->applicationFrame() : cg::Rect(0, 20, 768, 1004);
        // The button's own position is not used: the anchor is a strip at the middle of the frame.
        // The fallback frame gives (384, 20, 1, 44), so the bubble starts at y 64.
        return cg::Rect(frame.midX(), frame.minY(), 1, 44);
    }
    // Where the view stands now; where it stood last once it has left the window.
    auto view = std::static_pointer_cast<View>(anchorView_.lock());
    if (view && view->window()) anchorInWindow_ = view->convertRectToView(anchorInView_, nullptr);
    return anchorInWindow_;
}

void PopoverController::present(PopoverArrowDirection arrows) {
    auto self = sharedAs<PopoverController>();
    Window* window = Application::sharedApplication()->keyWindow();
    // Up wins whenever it is among the allowed directions, which fits a bubble placed below its
    // anchor; otherwise the given ones are kept.
    arrowDirection_ = arrows & kPopoverArrowDirectionUp ? kPopoverArrowDirectionUp : (arrows & kPopoverArrowDirectionAny);
    bool wasVisible = visible_;
    // Made once and kept after dismissal, so later presentations reuse it.
    if (!bubble_) bubble_ = std::make_shared<PopoverView_>(cg::Rect(), this);
    bubble_->setAccessibilityLabel(anchor_.empty() ? "popover" : "popover from " + anchor_);
    placeBubble();
    if (window) window->addSubview(bubble_);
    // Presenting a visible popover again only moves it to the new anchor; a second pass here would
    // list it twice and repeat the appearance calls.
    if (!wasVisible) {
        visible_ = true;
        shown().push_back(this);
        if (content_) {
            auto& v = content_->view();
            // placeBubble() has run, so the content has its size before it is told it will appear.
            v->setFrame(bubble_->bounds());
            v->setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
            bubble_->addSubview(v);
            content_->beginAppearanceTransition(true, false);
            content_->endAppearanceTransition();
        }
    }
}

void PopoverController::placeBubble() {
    if (!bubble_) return;
    // The content's size, as much of it as the window has room for below the anchor.
    Window* window = Application::sharedApplication()->keyWindow();
    cg::Rect anchor = anchorInWindow();
    cg::Size size = popoverContentSize();
    cg::Rect area = window ? window->bounds() : cg::Rect(0, 0, 768, 1024);
    size.width = std::min(size.width, area.width());
    // Leaves 10 points free at the bottom. In a window of 768 by 1024 with the anchor ending at
    // 64, content 1100 high is cut to 1024 - 64 - 10 = 950; max() stops the room from going
    // negative.
    size.height = std::min(size.height, std::max(0.f, area.maxY() - anchor.maxY() - 10));
    // Centred on the anchor but kept inside the window: 320 wide at an anchor centre of 700 would
    // start at 540 and is moved back to 448. std::clamp needs an upper bound no smaller than the
    // lower one, hence the inner max().
    cg::Float x = std::clamp(anchor.midX() - size.width / 2, area.minX(), std::max(area.minX(), area.maxX() - size.width));
    bubble_->setFrame(cg::Rect(x, anchor.maxY(), size.width, size.height));
}

void PopoverController::removeBubble() {
    if (bubble_) {
        // The content's view may have been put elsewhere since, and is then left where it is.
        if (content_ && content_->viewIfLoaded() && content_->viewIfLoaded()->superview() == bubble_.get()) {
            content_->viewIfLoaded()->removeFromSuperview();
        }
        bubble_->removeFromSuperview();
    }
}

// Closes without asking or telling the delegate; simulateTapOutside() does both around this call.
void PopoverController::dismissPopoverAnimated(bool) {
    if (!visible_) return;
    auto self = sharedAs<PopoverController>();
    // Cleared before any callback, so a dismissal started from one returns at once and the bubble
    // stops placing itself.
    visible_ = false;
    auto& s = shown();
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    if (content_) content_->beginAppearanceTransition(false, false);
    removeBubble();
    if (content_) content_->endAppearanceTransition();
}

bool PopoverController::simulateTapOutside() {
    if (!visible_) return false;
    auto self = sharedAs<PopoverController>();
    // The delegate can refuse, which leaves the popover open and returns false; with no delegate
    // it closes.
    if (auto d = delegate(); d && !d->popoverControllerShouldDismissPopover(*this)) return false;
    dismissPopoverAnimated(true);
    // Told after the closing, so the delegate finds the popover hidden and can present it again.
    if (auto d = delegate()) d->popoverControllerDidDismissPopover(*this);
    return true;
}

std::vector<std::shared_ptr<PopoverController>> PopoverController::visiblePopovers() {
    std::vector<std::shared_ptr<PopoverController>> out;
    for (auto* p : shown()) {
        // A popover that no shared_ptr owns gives a null lock and is left out. The others come
        // back as owning pointers in the order they were shown, so closing one while walking the
        // result does not disturb the walk.
        if (auto s = std::static_pointer_cast<PopoverController>(p->weak_from_this().lock())) out.push_back(std::move(s));
    }
    return out;
}

}  // namespace ui
