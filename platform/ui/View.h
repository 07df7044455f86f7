#pragma once
// ui::View: a rectangle of the screen in a tree of views. Nothing is drawn; the tree is the model
// that tests and the screen printer read.
// Keeps of the original: frame, bounds, centre, hidden, alpha, background colour, tag, clipping,
// user interaction, autoresizing masks applied when the superview's size changes, subviews in
// order, the layout pass (`setNeedsLayout` marks, the main run loop lays out marked views of a
// window once per turn, `layoutIfNeeded` at once), hit testing, point and rect conversion, gesture
// recognizers and block animations.
// Differs: no transforms and no layers; the superview and window are plain pointers (a view owns
// its subviews; a superview clears the pointer of the subviews it drops); animations set their final
// values at once and call their completion on the clock (see `animate`).
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Responder.h"

namespace ui {

class Window;
class GestureRecognizer;
class ScreenDescription;

enum AutoresizingMask : unsigned {
    kAutoresizingNone = 0,
    kAutoresizingFlexibleLeftMargin = 1u << 0,
    kAutoresizingFlexibleWidth = 1u << 1,
    kAutoresizingFlexibleRightMargin = 1u << 2,
    kAutoresizingFlexibleTopMargin = 1u << 3,
    kAutoresizingFlexibleHeight = 1u << 4,
    kAutoresizingFlexibleBottomMargin = 1u << 5,
};

enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// Options of block animations (the platform's values; only kept for the record, no curve is run).
using AnimationOptions = unsigned;
inline constexpr AnimationOptions kAnimationOptionAllowUserInteraction = 1u << 1;
inline constexpr AnimationOptions kAnimationOptionBeginFromCurrentState = 1u << 2;
inline constexpr AnimationOptions kAnimationOptionCurveEaseInOut = 0;
inline constexpr AnimationOptions kAnimationOptionTransitionCrossDissolve = 5u << 20;

class View : public Responder {
public:
    NS_CLASS_NAME(UIView)

    View() = default;
    explicit View(cg::Rect frame);
    ~View() override;

    // Geometry (superview coordinates for the frame and centre, own coordinates for the bounds).
    cg::Rect frame() const { return frame_; }
    virtual void setFrame(cg::Rect frame);
    cg::Rect bounds() const { return bounds_; }
    virtual void setBounds(cg::Rect bounds);
    cg::Point center() const { return {frame_.midX(), frame_.midY()}; }
    void setCenter(cg::Point center);

    bool isHidden() const { return hidden_; }
    virtual void setHidden(bool hidden) { hidden_ = hidden; }
    cg::Float alpha() const { return alpha_; }
    void setAlpha(cg::Float alpha);
    const std::optional<cg::Color>& backgroundColor() const { return backgroundColor_; }
    virtual void setBackgroundColor(std::optional<cg::Color> color);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips) { clipsToBounds_ = clips; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    // What a screen reader says for the view (a control without a title: "Close"); "" when unset.
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool autoresizes) { autoresizesSubviews_ = autoresizes; }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode) { contentMode_ = mode; }
    void setNeedsDisplay() {}
    // The part of the view (in unit coordinates) that stretches when it is resized.
    cg::Rect contentStretch() const { return contentStretch_; }
    void setContentStretch(cg::Rect stretch) { contentStretch_ = stretch; }

    // The tree.
    View* superview() const { return superview_; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    // The window the view is in, or null.
    Window* window() const;
    // Adds (or moves to the top) a subview; a view in another superview is removed from it first.
    // Overridable, as on the device: a subclass that keeps its own books sees every call.
    virtual void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, std::size_t index);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const View* sibling);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const View* sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    void exchangeSubviewAtIndex(std::size_t a, std::size_t b);
    bool isDescendantOfView(const View* view) const;
    // The view itself or the first descendant (depth first) with the tag.
    View* viewWithTag(int tag);
    // Every descendant of type T, depth first in subview order.
    template <class T>
    std::vector<T*> descendantsOfType() const {
        std::vector<T*> out;
        collectDescendants<T>(out);
        return out;
    }

    virtual void willMoveToSuperview(View*) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window*) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View*) {}
    virtual void willRemoveSubview(View*) {}

    // Layout.
    virtual void layoutSubviews() {}
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Lays out this view when marked, then its subviews (top down).
    void layoutIfNeeded();
    virtual cg::Size sizeThatFits(cg::Size size) const;
    // Takes the size `sizeThatFits` gives; overridable, as on the device.
    virtual void sizeToFit();
    // For a view shown over the screens as a subview of the window (a popover's bubble, an action
    // sheet, an edit menu): the window changed size, as it does when the interface turns, and the
    // view takes its place again at its anchor, or closes (the edit menu). The window calls it on
    // its subviews; the default does nothing.
    virtual void windowDidChangeSize() {}

    // Coordinates; a null view means the window's coordinates.
    cg::Point convertPointToView(cg::Point point, const View* view) const;
    cg::Point convertPointFromView(cg::Point point, const View* view) const;
    cg::Rect convertRectToView(cg::Rect rect, const View* view) const;
    cg::Rect convertRectFromView(cg::Rect rect, const View* view) const;

    // The deepest visible, interactive descendant containing the point (own coordinates), or null.
    virtual View* hitTest(cg::Point point);
    virtual bool pointInside(cg::Point point) const;
    // Visible on screen: in a window, neither it nor an ancestor hidden or transparent.
    bool isVisibleOnScreen() const;

    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestureRecognizers_; }

    // Called by a nib builder once the nib's objects exist and its outlets are connected.
    virtual void awakeFromNib() {}

    // The view controller whose root view this is (set by the controller), for the responder chain.
    Responder* viewDelegate() const { return viewDelegate_; }
    void setViewDelegate(Responder* controller) { viewDelegate_ = controller; }
    Responder* nextResponder() const override;

    // What the screen printer shows of this view; the default describes the visible subviews.
    virtual void describe(ScreenDescription& out) const;

    // A part of a view that draws its own parts (a custom control), by the name it prints, with
    // the tap a finger plays on it (false when the part does not respond).
    struct TapPart {
        std::string name;
        std::function<bool()> tap;
    };
    // The parts a finger can tap by name; when a view answers some, they stand for its subviews'
    // targets. The default answers none.
    virtual std::vector<TapPart> tapParts() { return {}; }
    // Whether the view takes every touch while it shows (an edit menu, an ad grown over the
    // screen): nothing else, behind it or over it, can be touched until it closes. The default: no.
    virtual bool holdsTouches() const { return false; }
    // Whether a tap beside the view closes it (an action sheet, a menu; the default: no), and a
    // finger's tap there: false when it closes nothing.
    virtual bool closesAtTapOutside() const { return false; }
    virtual bool simulateTapOutside() { return false; }
    // Whether a touch on `view`, which lies behind this one, still reaches it while this one shows
    // (a popover's passthrough views and the bar of the button it came from). The default: no.
    virtual bool passesTouchesTo(const View& view) const {
        (void)view;
        return false;
    }

    // Block animations. `animations` runs at once: the values it sets are the final ones. The
    // completion runs on the main run loop `delay + duration` seconds later (ns::Clock) with
    // finished = true, or at the next turn with finished = false when a later animation changes a
    // property of one of the same views, or `removeAllAnimations` is called on one of them. A
    // completion always runs later than the call, never inside it.
    static void animate(double duration, double delay, AnimationOptions options, const std::function<void()>& animations,
                        std::function<void(bool finished)> completion);
    static void animate(double duration, const std::function<void()>& animations,
                        std::function<void(bool finished)> completion = {});
    // Interrupts the animations that changed this view.
    void removeAllAnimations();
    // Animations in flight that changed this view.
    int animationCount() const;

protected:
    // Setters of animatable properties report the change to the animation being built, if any.
    void noteAnimatableChange();

private:
    template <class T>
    void collectDescendants(std::vector<T*>& out) const {
        for (const auto& v : subviews_) {
            if (auto* t = dynamic_cast<T*>(v.get())) out.push_back(t);
            v->collectDescendants<T>(out);
        }
    }
    void detachFromSuperview(bool notify);
    void attach(const std::shared_ptr<View>& view, std::size_t index);
    void moveToWindow(Window* oldWindow, Window* newWindow);
    void resizeSubviews(cg::Size oldSize);
    void applyAutoresizing(cg::Size oldSuperSize, cg::Size newSuperSize);
    cg::Point originInWindow() const;

    cg::Rect frame_;
    cg::Rect bounds_;
    bool hidden_ = false;
    cg::Float alpha_ = 1;
    std::optional<cg::Color> backgroundColor_;
    bool opaque_ = true;
    int tag_ = 0;
    bool clipsToBounds_ = false;
    bool userInteractionEnabled_ = true;
    std::string accessibilityLabel_;
    bool exclusiveTouch_ = false;
    unsigned autoresizingMask_ = kAutoresizingNone;
    bool autoresizesSubviews_ = true;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    cg::Rect contentStretch_{0, 0, 1, 1};
    bool needsLayout_ = true;
    View* superview_ = nullptr;
    Responder* viewDelegate_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;
};

}  // namespace ui
