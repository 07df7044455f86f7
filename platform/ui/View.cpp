/*
 * Keeps a tree of rectangles consistent while views are added, moved, resized, laid out and
 * touched. Additions and moves between parents go through attach and removals through
 * detachFromSuperview, which keep the owning list and the plain back pointer in step and run the
 * hooks in a fixed order. A size change adjusts the subviews by their masks and marks the view for
 * layout; the mark reaches the window, whose pass comes back through layoutIfNeeded. Setters of
 * animatable properties report to the animation module before they store the new value. Point
 * conversion goes through the coordinates of the root view.
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/AnimationInternal.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScreenPrinter.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

// The bounds start at (0, 0) whatever the frame's origin, as they are the view's own coordinates.
View::View(cg::Rect frame) : frame_(frame), bounds_(0, 0, frame.size.width, frame.size.height) {}

// Subviews and recognizers are shared and may outlive this view, so their plain pointers back to
// it are cleared; the animation module also drops the address.
View::~View() {
    for (auto& v : subviews_) v->superview_ = nullptr;
    for (auto& g : gestureRecognizers_) g->setView(nullptr);
    animation::forgetView(this);
}

void View::setFrame(cg::Rect frame) {
    noteAnimatableChange();
    cg::Size old = bounds_.size;
    frame_ = frame;
    // Just the size carries over: the bounds origin, which shifts the subviews, stays as it was. A
    // move without a change of size therefore touches no subview and marks no layout.
    bounds_.size = frame.size;
    if (!(old == frame.size)) {
        resizeSubviews(old);
        setNeedsLayout();
    }
}

void View::setBounds(cg::Rect bounds) {
    noteAnimatableChange();
    cg::Size old = bounds_.size;
    // The centre comes from the old frame and stays put: a frame of (10, 10, 100, 50) given bounds
    // of 60 by 30 becomes (30, 20, 60, 30). It must be read before frame_ is overwritten.
    cg::Point c = center();
    bounds_ = bounds;
    frame_ = cg::Rect(c.x - bounds.size.width / 2, c.y - bounds.size.height / 2, bounds.size.width, bounds.size.height);
    if (!(old == bounds.size)) {
        resizeSubviews(old);
        setNeedsLayout();
    }
}

void View::setCenter(cg::Point center) {
    noteAnimatableChange();
    frame_.origin = {center.x - frame_.size.width / 2, center.y - frame_.size.height / 2};
}

void View::setAlpha(cg::Float alpha) {
    noteAnimatableChange();
    alpha_ = std::clamp(alpha, cg::Float(0), cg::Float(1));
}

void View::setBackgroundColor(std::optional<cg::Color> color) {
    noteAnimatableChange();
    backgroundColor_ = std::move(color);
}

void View::noteAnimatableChange() { animation::noteChange(this); }

Window* View::window() const {
    const View* v = this;
    while (v->superview_) v = v->superview_;
    // The root of the tree counts only when it is a Window, so a detached tree gives null and a
    // window gives itself.
    return dynamic_cast<Window*>(const_cast<View*>(v));
}

void View::attach(const std::shared_ptr<View>& view, std::size_t index) {
    if (!view || view.get() == this) return;
    std::shared_ptr<View> keep = view;  // the view may be owned only by its old superview
    // Read before the move, since afterwards the parent chain leads to the new window.
    Window* oldWindow = view->window();
    if (view->superview_ == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        subviews_.erase(it);
        // The index counts positions after the erase. addSubview passes the old count, so with
        // three subviews 3 is cut to 2 and the view ends up last. This path just reorders: it runs
        // no hooks and marks no layout.
        index = std::min(index, subviews_.size());
        subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), keep);
        return;
    }
    view->willMoveToSuperview(this);
    // The quiet form skips the view's own hooks for a null superview and window, so a change of
    // parent reads as one move; the old parent still gets willRemoveSubview.
    if (view->superview_) view->detachFromSuperview(false);
    // Clamped here and not on entry, because the hooks above may have changed the list.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), keep);
    view->superview_ = this;
    Window* newWindow = window();
    // A move inside one window, or between two trees without a window, runs no window hooks.
    // superview_ is set by now, so window() already answers the new one inside them.
    if (oldWindow != newWindow) view->moveToWindow(oldWindow, newWindow);
    view->didMoveToSuperview();
    didAddSubview(view.get());
    view->setNeedsLayout();
}

void View::addSubview(const std::shared_ptr<View>& view) { attach(view, subviews_.size()); }

void View::insertSubview(const std::shared_ptr<View>& view, std::size_t index) { attach(view, index); }

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == sibling; });
    // A sibling that is not a subview here puts the view on top.
    std::size_t index = it == subviews_.end() ? subviews_.size() : static_cast<std::size_t>(it - subviews_.begin()) + 1;
    if (view->superview_ == this) {
        auto own = std::find(subviews_.begin(), subviews_.end(), view);
        // attach takes the view out before it inserts, which shifts later positions down by one.
        // In [A, B, C], putting A above B gives index 2, cut to 1, and the result is [B, A, C].
        if (own - subviews_.begin() < static_cast<std::ptrdiff_t>(index)) --index;
    }
    attach(view, index);
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == sibling; });
    // A sibling that is not a subview here puts the view at the very back.
    std::size_t index = it == subviews_.end() ? 0 : static_cast<std::size_t>(it - subviews_.begin());
    if (view->superview_ == this) {
        auto own = std::find(subviews_.begin(), subviews_.end(), view);
        if (own - subviews_.begin() < static_cast<std::ptrdiff_t>(index)) --index;
    }
    attach(view, index);
}

// Takes the view out of its parent's list and clears the back pointer. With notify false the
// caller, attach, runs the hooks of the whole move itself.
void View::detachFromSuperview(bool notify) {
    View* parent = superview_;
    if (!parent) return;
    // Must be read while superview_ is still set, as the way to the window goes through it.
    Window* oldWindow = window();
    parent->willRemoveSubview(this);
    if (notify) willMoveToSuperview(nullptr);
    std::shared_ptr<View> keep;  // keeps this view alive until the hooks below have run
    auto it = std::find_if(parent->subviews_.begin(), parent->subviews_.end(), [&](const auto& v) { return v.get() == this; });
    if (it != parent->subviews_.end()) {
        keep = *it;
        parent->subviews_.erase(it);
    }
    superview_ = nullptr;
    if (notify) {
        // superview_ is already null here, so the window hooks see the view detached from its
        // parent.
        if (oldWindow) moveToWindow(oldWindow, nullptr);
        didMoveToSuperview();
    }
}

void View::removeFromSuperview() { detachFromSuperview(true); }

void View::moveToWindow(Window* oldWindow, Window* newWindow) {
    (void)oldWindow;
    willMoveToWindow(newWindow);
    // Works on a copy, so a hook that adds or removes subviews does not upset the loop. A parent
    // hears willMoveToWindow before its children and didMoveToWindow after them.
    auto children = subviews_;
    for (auto& v : children) v->moveToWindow(oldWindow, newWindow);
    didMoveToWindow();
}

void View::bringSubviewToFront(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    // Holds a reference across the erase, which could otherwise destroy the view.
    auto keep = *it;
    subviews_.erase(it);
    subviews_.push_back(keep);
}

void View::sendSubviewToBack(const View* view) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == view; });
    if (it == subviews_.end()) return;
    auto keep = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), keep);
}

void View::exchangeSubviewAtIndex(std::size_t a, std::size_t b) {
    if (a < subviews_.size() && b < subviews_.size()) std::swap(subviews_[a], subviews_[b]);
}

bool View::isDescendantOfView(const View* view) const {
    // The walk starts at the view itself, so a view counts as its own descendant.
    for (const View* v = this; v; v = v->superview_) {
        if (v == view) return true;
    }
    return false;
}

View* View::viewWithTag(int tag) {
    if (tag_ == tag) return this;
    for (auto& v : subviews_) {
        if (View* found = v->viewWithTag(tag)) return found;
    }
    return nullptr;
}

void View::resizeSubviews(cg::Size oldSize) {
    if (!autoresizesSubviews_) return;
    auto children = subviews_;
    // bounds_ already holds the new size here, which is why callers pass the old one in.
    for (auto& v : children) v->applyAutoresizing(oldSize, bounds_.size);
}

namespace {

// Shares the change of one axis among the flexible parts in proportion to their sizes (equally when
// they are all zero), as the platform's autoresizing does.
void resizeAxis(cg::Float delta, bool flexLead, bool flexSize, bool flexTrail, cg::Float lead, cg::Float size,
                cg::Float trail, cg::Float& newLead, cg::Float& newSize) {
    // Works out the new leading margin and size; the trailing margin is whatever remains. With all
    // three flexible, lead 10, size 80, trail 10 and a delta of 100, the total is 100, so the lead
    // grows by 10 to 20 and the size by 80 to 160.
    newLead = lead;
    newSize = size;
    int count = int(flexLead) + int(flexSize) + int(flexTrail);
    if (count == 0 || delta == 0) return;
    cg::Float total = (flexLead ? std::max(lead, 0.f) : 0) + (flexSize ? std::max(size, 0.f) : 0) +
                      (flexTrail ? std::max(trail, 0.f) : 0);
    auto share = [&](bool flex, cg::Float part) -> cg::Float {
        if (!flex) return 0;
        // Avoids a division by zero: a delta of 30 over three flexible parts of zero size gives
        // each 10.
        if (total <= 0) return delta / static_cast<cg::Float>(count);
        return delta * std::max(part, 0.f) / total;
    };
    newLead = lead + share(flexLead, lead);
    newSize = std::max(0.f, size + share(flexSize, size));
}

}  // namespace

void View::applyAutoresizing(cg::Size oldSuperSize, cg::Size newSuperSize) {
    unsigned m = autoresizingMask_;
    // Without a mask the frame stays as it is, so the distances to the superview's left and top
    // edges are kept.
    if (m == kAutoresizingNone) return;
    cg::Rect f = frame_;
    cg::Float x, w, y, h;
    resizeAxis(newSuperSize.width - oldSuperSize.width, m & kAutoresizingFlexibleLeftMargin, m & kAutoresizingFlexibleWidth,
               m & kAutoresizingFlexibleRightMargin, f.origin.x, f.size.width,
               oldSuperSize.width - f.origin.x - f.size.width, x, w);
    resizeAxis(newSuperSize.height - oldSuperSize.height, m & kAutoresizingFlexibleTopMargin, m & kAutoresizingFlexibleHeight,
               m & kAutoresizingFlexibleBottomMargin, f.origin.y, f.size.height,
               oldSuperSize.height - f.origin.y - f.size.height, y, h);
    // Going through setFrame passes the change on: a view whose size changes resizes its own
    // subviews in turn.
    setFrame(cg::Rect(x, y, w, h));
}

void View::setNeedsLayout() {
    needsLayout_ = true;
    // Without a window just the mark is kept; attach marks a view again once it has joined a tree,
    // which then schedules the pass.
    if (Window* w = window()) w->scheduleLayoutPass();
}

void View::layoutIfNeeded() {
    if (needsLayout_) {
        // Cleared before layoutSubviews, so a setNeedsLayout made during the layout is kept for a
        // later pass.
        needsLayout_ = false;
        auto* controller = dynamic_cast<ViewController*>(viewDelegate_);
        if (controller) controller->viewWillLayoutSubviews();
        layoutSubviews();
        if (controller) controller->viewDidLayoutSubviews();
    }
    auto children = subviews_;
    for (auto& v : children) {
        // The layout of an earlier sibling may have removed this child; the copied list still
        // holds it, but it is no longer this view's to lay out.
        if (v->superview_ == this) v->layoutIfNeeded();
    }
}

// The default answers the current size, so sizeToFit leaves a plain view as it is.
cg::Size View::sizeThatFits(cg::Size) const { return bounds_.size; }

void View::sizeToFit() {
    cg::Size s = sizeThatFits(bounds_.size);
    setFrame(cg::Rect(frame_.origin, s));
}

cg::Point View::originInWindow() const {
    cg::Point p{0, 0};
    // Gives the frame's corner in root coordinates; the root's own frame is left out. A child at x
    // 10, in a parent at x 20 whose bounds start at x 5, gives 10 - 5 + 20 = 25 when the root's
    // bounds start at 0.
    for (const View* v = this; v->superview_; v = v->superview_) {
        p.x += v->frame_.origin.x - v->superview_->bounds_.origin.x;
        p.y += v->frame_.origin.y - v->superview_->bounds_.origin.y;
    }
    return p;
}

cg::Point View::convertPointToView(cg::Point point, const View* view) const {
    cg::Point o = originInWindow();
    // originInWindow gives the corner of the view, so the bounds origin is taken off first: with
    // bounds starting at x 5 and the corner at x 25, the point x 15 lies at 35.
    cg::Point inWindow{point.x - bounds_.origin.x + o.x, point.y - bounds_.origin.y + o.y};
    if (!view) return inWindow;
    cg::Point vo = view->originInWindow();
    return {inWindow.x - vo.x + view->bounds_.origin.x, inWindow.y - vo.y + view->bounds_.origin.y};
}

cg::Point View::convertPointFromView(cg::Point point, const View* view) const {
    // Without a view the point is taken as window coordinates already.
    cg::Point inWindow = view ? view->convertPointToView(point, nullptr) : point;
    cg::Point o = originInWindow();
    return {inWindow.x - o.x + bounds_.origin.x, inWindow.y - o.y + bounds_.origin.y};
}

cg::Rect View::convertRectToView(cg::Rect rect, const View* view) const {
    return cg::Rect(convertPointToView(rect.origin, view), rect.size);
}

cg::Rect View::convertRectFromView(cg::Rect rect, const View* view) const {
    return cg::Rect(convertPointFromView(rect.origin, view), rect.size);
}

bool View::pointInside(cg::Point point) const { return bounds_.contains(point); }

View* View::hitTest(cg::Point point) {
    // A view turned down here also shuts out its whole subtree.
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01f) return nullptr;
    if (!pointInside(point)) return nullptr;
    auto children = subviews_;
    // Later subviews lie in front, so the search runs from the last and the front one wins where
    // two overlap.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        View* child = it->get();
        cg::Point p{point.x - child->frame_.origin.x + child->bounds_.origin.x - bounds_.origin.x,
                    point.y - child->frame_.origin.y + child->bounds_.origin.y - bounds_.origin.y};
        if (View* hit = child->hitTest(p)) return hit;
    }
    return this;
}

bool View::isVisibleOnScreen() const {
    const View* v = this;
    for (; v; v = v->superview_) {
        if (v->hidden_ || v->alpha_ < 0.01f) return false;
        // Reached at the root once no view on the way was hidden or transparent; the tree still
        // has to hang in a window.
        if (!v->superview_) return dynamic_cast<const Window*>(v) != nullptr;
    }
    return false;
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    if (!recognizer) return;
    // The old view lets go first, as its removal sets the recognizer's view to null; the setView
    // at the end must come after that. Adding a recognizer twice lists it once.
    if (auto* old = recognizer->view(); old && old != this) old->removeGestureRecognizer(recognizer.get());
    if (std::find(gestureRecognizers_.begin(), gestureRecognizers_.end(), recognizer) == gestureRecognizers_.end()) {
        gestureRecognizers_.push_back(recognizer);
    }
    recognizer->setView(this);
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
    auto it = std::find_if(gestureRecognizers_.begin(), gestureRecognizers_.end(),
                           [&](const auto& g) { return g.get() == recognizer; });
    if (it == gestureRecognizers_.end()) return;
    // The list may be the last owner, and setView is still to be called after the erase.
    auto keep = *it;
    gestureRecognizers_.erase(it);
    keep->setView(nullptr);
}

Responder* View::nextResponder() const {
    // A controller's root view passes events to its controller before the superview.
    if (viewDelegate_) return viewDelegate_;
    return superview_;
}

void View::describe(ScreenDescription& out) const { out.describeSubviews(*this); }

void View::animate(double duration, double delay, AnimationOptions options, const std::function<void()>& animations,
                   std::function<void(bool)> completion) {
    animation::run(duration, delay, options, animations, std::move(completion));
}

void View::animate(double duration, const std::function<void()>& animations, std::function<void(bool)> completion) {
    animation::run(duration, 0, 0, animations, std::move(completion));
}

void View::removeAllAnimations() { animation::interrupt(this); }

int View::animationCount() const { return animation::countFor(this); }

}  // namespace ui
