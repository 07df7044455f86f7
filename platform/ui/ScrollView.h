#pragma once
// ui::ScrollView: a view whose bounds origin is the content offset. Keeps of the original: content
// size, offset and inset, indicator insets, scrolling and paging switches, scroll-to-top, the
// dragging/decelerating/zooming states, zoom scale and its limits, and the delegate's calls in the
// platform's order. Differs: nothing moves by itself; `simulateDrag`, `simulateScrollToTop` and
// `simulatePinch` play a finger. Animated offsets and decelerations put the final offset at once
// and end on the clock (scrolling animation 0.3 s, deceleration 0.5 s). Zooming scales the content
// size but no view (there are no transforms); `zoomToRect` picks the scale that fits the rectangle
// and moves its origin to the offset. Main thread only.
#include <memory>
#include <optional>

#include "platform/ui/View.h"

namespace ui {

class ScrollView;

// Every method is optional: the defaults do nothing (scroll-to-top answers YES, zooming has no view).
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewWillEndDragging(ScrollView&, cg::Point /*velocity*/, cg::Point& /*targetContentOffset*/) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
    virtual View* viewForZoomingInScrollView(ScrollView&) { return nullptr; }
    virtual void scrollViewWillBeginZooming(ScrollView&, View*) {}
    virtual void scrollViewDidZoom(ScrollView&) {}
    virtual void scrollViewDidEndZooming(ScrollView&, View*, cg::Float /*scale*/) {}
    virtual bool scrollViewShouldScrollToTop(ScrollView&) { return true; }
    virtual void scrollViewDidScrollToTop(ScrollView&) {}
};

inline constexpr double kScrollingAnimationDuration = 0.3;
inline constexpr double kDecelerationDuration = 0.5;

class ScrollView : public View {
public:
    NS_CLASS_NAME(UIScrollView)
    ScrollView() : ScrollView(cg::Rect()) {}
    explicit ScrollView(cg::Rect frame);
    ~ScrollView() override;

    // Held weakly.
    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    // Overridable, as on the device, like the zoom limits below.
    virtual void setDelegate(const std::shared_ptr<ScrollViewDelegate>& delegate) { delegate_ = delegate; }

    cg::Size contentSize() const { return contentSize_; }
    void setContentSize(cg::Size size);
    cg::Point contentOffset() const { return bounds().origin; }
    void setContentOffset(cg::Point offset);
    void setContentOffset(cg::Point offset, bool animated);
    cg::EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(cg::EdgeInsets inset) { contentInset_ = inset; }
    cg::EdgeInsets scrollIndicatorInsets() const { return scrollIndicatorInsets_; }
    void setScrollIndicatorInsets(cg::EdgeInsets inset) { scrollIndicatorInsets_ = inset; }
    void scrollRectToVisible(cg::Rect rect, bool animated);
    // The offsets a finger can reach (from minus the top/left inset to the end of the content).
    cg::Point minimumContentOffset() const;
    cg::Point maximumContentOffset() const;

    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool b) { alwaysBounceVertical_ = b; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool b) { alwaysBounceHorizontal_ = b; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool scrolls) { scrollsToTop_ = scrolls; }
    bool showsVerticalScrollIndicator() const { return showsVerticalScrollIndicator_; }
    void setShowsVerticalScrollIndicator(bool shows) { showsVerticalScrollIndicator_ = shows; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontalScrollIndicator_; }
    void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontalScrollIndicator_ = shows; }
    bool isDirectionalLockEnabled() const { return directionalLockEnabled_; }
    void setDirectionalLockEnabled(bool enabled) { directionalLockEnabled_ = enabled; }
    cg::Float decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(cg::Float rate) { decelerationRate_ = rate; }
    bool delaysContentTouches() const { return delaysContentTouches_; }
    void setDelaysContentTouches(bool delays) { delaysContentTouches_ = delays; }
    bool canCancelContentTouches() const { return canCancelContentTouches_; }
    void setCanCancelContentTouches(bool can) { canCancelContentTouches_ = can; }
    void flashScrollIndicators() { ++flashCount_; }
    int flashScrollIndicatorsCount() const { return flashCount_; }

    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }
    bool isZooming() const { return zooming_; }

    cg::Float zoomScale() const { return zoomScale_; }
    void setZoomScale(cg::Float scale, bool animated = false);
    cg::Float minimumZoomScale() const { return minimumZoomScale_; }
    virtual void setMinimumZoomScale(cg::Float scale) { minimumZoomScale_ = scale; }
    cg::Float maximumZoomScale() const { return maximumZoomScale_; }
    virtual void setMaximumZoomScale(cg::Float scale) { maximumZoomScale_ = scale; }
    // Zooms so that `rect` (in the zoomed view's coordinates) fills the bounds, within the zoom
    // limits. Animated, the delegate hears the zoom begin and end; not animated, only each step.
    void zoomToRect(cg::Rect rect, bool animated);
    int indicatorStyle() const { return indicatorStyle_; }
    void setIndicatorStyle(int style) { indicatorStyle_ = style; }
    bool bouncesZoom() const { return bouncesZoom_; }
    void setBouncesZoom(bool bounces) { bouncesZoom_ = bounces; }

    // A finger drags the content until the offset is `offset` (limited to the reachable range),
    // passing through intermediate offsets no more than half a screen apart, with a layout pass
    // after each (as a frame of the device lays out what moved in). With `decelerateTo`
    // the content goes on after the finger lifts, to that offset (paging: to the nearest page),
    // and the deceleration ends `kDecelerationDuration` later on the clock.
    // Nothing happens when scrolling is disabled.
    void simulateDrag(cg::Point offset, std::optional<cg::Point> decelerateTo = std::nullopt);
    // A tap on the status bar: scrolls to the top (animated) when allowed; returns whether it did.
    bool simulateScrollToTop();
    // Two fingers pinch to `scale` (limited to the zoom limits): nothing without a view to zoom.
    void simulatePinch(cg::Float scale);

    void setFrame(cg::Rect frame) override;

protected:
    // Runs after every change of the offset (before the delegate hears of it) and of the frame.
    virtual void contentOffsetDidChange() {}

private:
    void moveInSteps(cg::Point to);
    cg::Point clamped(cg::Point p) const;

    std::weak_ptr<ScrollViewDelegate> delegate_;
    cg::Size contentSize_;
    cg::EdgeInsets contentInset_;
    cg::EdgeInsets scrollIndicatorInsets_;
    bool scrollEnabled_ = true;
    bool pagingEnabled_ = false;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool scrollsToTop_ = true;
    bool showsVerticalScrollIndicator_ = true;
    bool showsHorizontalScrollIndicator_ = true;
    bool directionalLockEnabled_ = false;
    cg::Float decelerationRate_ = 0.998f;
    bool delaysContentTouches_ = true;
    bool canCancelContentTouches_ = true;
    int flashCount_ = 0;
    bool tracking_ = false;
    bool dragging_ = false;
    bool decelerating_ = false;
    bool zooming_ = false;
    cg::Float zoomScale_ = 1;
    cg::Float minimumZoomScale_ = 1;
    cg::Float maximumZoomScale_ = 1;
    bool bouncesZoom_ = true;
    int indicatorStyle_ = 0;
    // Tells the end of an animation or deceleration from one that a later move replaced.
    unsigned motionGeneration_ = 0;
};

}  // namespace ui
