/*
 * Scrolls by moving the origin of its own bounds, and plays drags, scrolls to the top and zooms as
 * direct calls that tell the delegate about each stage. The offset moves at once; only the
 * callback that ends an animation or deceleration waits on the main run loop. motionGeneration_
 * links the two: a later drag, scroll to the top or animated move raises it, and a waiting
 * callback whose number no longer matches stays silent. Drags and zooms clamp their offsets to the
 * content and insets, while setContentOffset takes the value as given.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Window.h"

namespace ui {

ScrollView::ScrollView(cg::Rect frame) : View(frame) { setClipsToBounds(true); }

ScrollView::~ScrollView() = default;

void ScrollView::setContentSize(cg::Size size) { contentSize_ = size; }

void ScrollView::setFrame(cg::Rect frame) {
    View::setFrame(frame);
    contentOffsetDidChange();
}

void ScrollView::setContentOffset(cg::Point offset) {
    cg::Rect b = bounds();
    // An unchanged offset causes no layout and no delegate call.
    if (b.origin == offset) return;
    b.origin = offset;
    View::setBounds(b);
    setNeedsLayout();
    contentOffsetDidChange();
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(cg::Point offset, bool animated) {
    if (!animated) {
        ++motionGeneration_;
        setContentOffset(offset);
        return;
    }
    // Returning before the counter is raised leaves an earlier animation's end callback pending;
    // this call gets none of its own.
    if (contentOffset() == offset) return;
    unsigned generation = ++motionGeneration_;
    setContentOffset(offset);
    std::weak_ptr<ns::Object> weak = weak_from_this();
    ns::RunLoop::main().performAfter(kScrollingAnimationDuration, [weak, generation] {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!self || self->motionGeneration_ != generation) return;
        if (auto d = self->delegate()) d->scrollViewDidEndScrollingAnimation(*self);
    });
}

cg::Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

cg::Point ScrollView::maximumContentOffset() const {
    cg::Point min = minimumContentOffset();
    // With content 1000 high, a bottom inset of 50 and bounds 480 high, the largest y is 570.
    // Content shorter than the bounds would give less than the minimum, so the minimum is used;
    // clamped() relies on that order.
    return {std::max(min.x, contentSize_.width + contentInset_.right - bounds().width()),
            std::max(min.y, contentSize_.height + contentInset_.bottom - bounds().height())};
}

cg::Point ScrollView::clamped(cg::Point p) const {
    cg::Point lo = minimumContentOffset(), hi = maximumContentOffset();
    return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

void ScrollView::scrollRectToVisible(cg::Rect rect, bool animated) {
    cg::Point o = contentOffset();
    cg::Rect b = bounds();
    // Moves no further than needed: at offset 0 with a height of 480, a rectangle from 500 to 540
    // gives offset 60.
    if (rect.minY() < o.y) o.y = rect.minY();
    else if (rect.maxY() > o.y + b.height()) o.y = rect.maxY() - b.height();
    if (rect.minX() < o.x) o.x = rect.minX();
    else if (rect.maxX() > o.x + b.width()) o.x = rect.maxX() - b.width();
    setContentOffset(clamped(o), animated);
}

void ScrollView::moveInSteps(cg::Point to) {
    cg::Point from = contentOffset();
    // A step is at most half the shorter side. In a 320 by 480 view that is 160, so a move of 500
    // takes 4 steps of 125.
    cg::Float step = std::max(cg::Float(1), std::min(bounds().height(), bounds().width()) / 2);
    cg::Float distance = std::max(std::fabs(to.x - from.x), std::fabs(to.y - from.y));
    int steps = std::max(1, static_cast<int>(std::ceil(distance / step)));
    for (int i = 1; i <= steps; ++i) {
        cg::Float t = static_cast<cg::Float>(i) / static_cast<cg::Float>(steps);
        // The last step uses the target itself, so rounding cannot leave the view slightly off.
        // The others are measured from the starting offset, so an offset set by the delegate
        // midway is overwritten by the next step.
        setContentOffset(i == steps ? to : cg::Point{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        // Each step is a frame of the device: the views are laid out before the next movement, so
        // what comes into view (a page of a recycling grid) is there when the next step is told.
        if (Window* w = window()) {
            w->runLayoutPass();
        } else {
            layoutIfNeeded();
        }
    }
}

void ScrollView::simulateDrag(cg::Point offset, std::optional<cg::Point> decelerateTo) {
    if (!scrollEnabled_ || isHidden()) return;
    // Holds the view alive through the delegate calls, which may drop the last other reference to
    // it.
    auto keep = weak_from_this().lock();
    ++motionGeneration_;
    if (decelerating_) decelerating_ = false;
    tracking_ = true;
    dragging_ = true;
    if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
    moveInSteps(clamped(offset));
    cg::Point target = decelerateTo ? clamped(*decelerateTo) : contentOffset();
    if (pagingEnabled_ && bounds().width() > 0 && bounds().height() > 0) {
        // Snaps to the nearest page: with a width of 320, a target of 500 becomes 640. The clamp
        // afterwards covers content that ends before a full page.
        target.x = std::round(target.x / bounds().width()) * bounds().width();
        target.y = std::round(target.y / bounds().height()) * bounds().height();
        target = clamped(target);
    }
    // This is the distance still to go, not a speed: from 100 to a target of 320 it is 220.
    cg::Point velocity{target.x - contentOffset().x, target.y - contentOffset().y};
    if (auto d = delegate()) d->scrollViewWillEndDragging(*this, velocity, target);
    tracking_ = false;
    dragging_ = false;
    bool decelerate = !(target == contentOffset());
    if (auto d = delegate()) d->scrollViewDidEndDragging(*this, decelerate);
    if (!decelerate) return;
    decelerating_ = true;
    if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
    // Taken before the steps, so a new motion started by the delegate during them also silences
    // the end callback.
    unsigned generation = motionGeneration_;
    moveInSteps(target);
    std::weak_ptr<ns::Object> weak = weak_from_this();
    ns::RunLoop::main().performAfter(kDecelerationDuration, [weak, generation] {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!self || self->motionGeneration_ != generation || !self->decelerating_) return;
        self->decelerating_ = false;
        if (auto d = self->delegate()) d->scrollViewDidEndDecelerating(*self);
    });
}

bool ScrollView::simulateScrollToTop() {
    if (!scrollsToTop_ || isHidden()) return false;
    auto keep = weak_from_this().lock();
    if (auto d = delegate(); d && !d->scrollViewShouldScrollToTop(*this)) return false;
    unsigned generation = ++motionGeneration_;
    decelerating_ = false;
    setContentOffset({contentOffset().x, -contentInset_.top});
    std::weak_ptr<ns::Object> weak = weak_from_this();
    // Scheduled even when the view was already at the top, so the delegate hears the end in that
    // case too.
    ns::RunLoop::main().performAfter(kScrollingAnimationDuration, [weak, generation] {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!self || self->motionGeneration_ != generation) return;
        if (auto d = self->delegate()) d->scrollViewDidScrollToTop(*self);
    });
    return true;
}

void ScrollView::setZoomScale(cg::Float scale, bool) {
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp does
    // not allow.
    scale = std::clamp(scale, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
    if (scale == zoomScale_) return;
    auto d = delegate();
    View* zoomed = d ? d->viewForZoomingInScrollView(*this) : nullptr;
    if (zoomed && zoomScale_ > 0) {
        // The content size follows the change in scale: going from 1 to 2 turns 320 by 480 into
        // 640 by 960. Without a view to zoom, only the scale is stored.
        cg::Float ratio = scale / zoomScale_;
        contentSize_ = {contentSize_.width * ratio, contentSize_.height * ratio};
    }
    zoomScale_ = scale;
    if (d) d->scrollViewDidZoom(*this);
}

void ScrollView::zoomToRect(cg::Rect rect, bool animated) {
    auto keep = weak_from_this().lock();
    auto d = delegate();
    View* zoomed = d ? d->viewForZoomingInScrollView(*this) : nullptr;
    if (!zoomed || rect.width() <= 0 || rect.height() <= 0) return;
    // The smaller ratio makes the whole rectangle fit: 160 by 160 in bounds of 320 by 480 gives 2,
    // not 3.
    cg::Float scale = std::min(bounds().width() / rect.width(), bounds().height() / rect.height());
    scale = std::clamp(scale, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
    if (animated) {
        zooming_ = true;
        d->scrollViewWillBeginZooming(*this, zoomed);
    }
    // The scale must be set before the offset, because clamped() needs the enlarged content size.
    // The rectangle is in unzoomed coordinates, so at scale 2 an origin of (100, 50) becomes
    // offset (200, 100).
    setZoomScale(scale);
    cg::Float ratio = zoomScale_;
    setContentOffset(clamped({rect.x() * ratio, rect.y() * ratio}));
    if (animated) {
        zooming_ = false;
        if (auto after = delegate()) after->scrollViewDidEndZooming(*this, zoomed, zoomScale_);
    }
}

void ScrollView::simulatePinch(cg::Float scale) {
    auto keep = weak_from_this().lock();
    auto d = delegate();
    View* zoomed = d ? d->viewForZoomingInScrollView(*this) : nullptr;
    // Equal limits leave no range to zoom in, so the pinch ends without any zooming callback.
    if (!zoomed || minimumZoomScale_ == maximumZoomScale_) return;
    zooming_ = true;
    d->scrollViewWillBeginZooming(*this, zoomed);
    setZoomScale(scale);
    zooming_ = false;
    d->scrollViewDidEndZooming(*this, zoomed, zoomScale_);
}

}  // namespace ui
