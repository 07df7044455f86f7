#pragma once
// ui::GestureRecognizer and the tap, long-press and pinch recognizers. Keeps of the original: the
// states, the action blocks (several, in order), enabled, the delegate's should-begin and
// should-receive-touch questions, `requireGestureRecognizerToFail`, the location of the touch,
// taps and touches required, the minimum press duration, the pinch scale and velocity.
// Differs: there are no touches; `simulate…` calls play a finger on the recognizer's view: a
// recognizer that must wait for another to fail does not fire when that other one recognizes the
// same gesture (a double tap), and fires after it fails. A long press ends after its minimum
// duration on the clock. Touches are only their locations in the view: every tap recognizer of the
// view hears `touchesBegan` with them before a simulated tap is recognized. Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/graphics/Geometry.h"

namespace ui {

class View;
class GestureRecognizer;

// The fingers of a touch, by their locations in the recognizer's view.
using Touches = std::vector<cg::Point>;

enum class GestureRecognizerState { Possible = 0, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };

class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    virtual bool gestureRecognizerShouldReceiveTouchInView(GestureRecognizer&, View*) { return true; }
    virtual bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) { return false; }
};

class GestureRecognizer : public ns::Object {
public:
    NS_CLASS_NAME(UIGestureRecognizer)
    using Action = std::function<void(GestureRecognizer&)>;

    GestureRecognizer() = default;
    explicit GestureRecognizer(Action action) { addAction(std::move(action)); }

    void addAction(Action action) { if (action) actions_.push_back(std::move(action)); }
    void removeAllActions() { actions_.clear(); }
    GestureRecognizerState state() const { return state_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
    // Held weakly.
    void setDelegate(const std::shared_ptr<GestureRecognizerDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    View* view() const { return view_; }
    void setView(View* view) { view_ = view; }
    void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other) { mustFail_ = other; }
    // Where the touch was, in `view`'s coordinates (null: the recognizer's view).
    cg::Point locationInView(const View* view) const;

protected:
    // Plays one gesture: asks the delegate, waits for the recognizer that must fail, sets the
    // states and runs the actions. Returns whether it recognized.
    bool recognize(cg::Point location, const std::vector<GestureRecognizerState>& states);
    bool canBegin(cg::Point location);
    std::shared_ptr<GestureRecognizer> mustFail() const { return mustFail_.lock(); }
    void setState(GestureRecognizerState state);
    cg::Point location_;

private:
    std::vector<Action> actions_;
    GestureRecognizerState state_ = GestureRecognizerState::Possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    View* view_ = nullptr;
    std::weak_ptr<GestureRecognizer> mustFail_;
};

class TapGestureRecognizer : public GestureRecognizer {
public:
    NS_CLASS_NAME(UITapGestureRecognizer)
    using GestureRecognizer::GestureRecognizer;
    int numberOfTapsRequired() const { return taps_; }
    void setNumberOfTapsRequired(int taps) { taps_ = taps; }
    int numberOfTouchesRequired() const { return touches_; }
    void setNumberOfTouchesRequired(int touches) { touches_ = touches; }

    // `taps` taps with `touches` fingers at `location` (the view's coordinates). Every tap
    // recognizer of the view hears it; the one whose counts match recognizes.
    static void simulateTaps(View& view, cg::Point location, int taps = 1, int touches = 1);

    // Fingers came down on the view (before the tap is recognized or fails).
    virtual void touchesBegan(const Touches&) {}

private:
    int taps_ = 1;
    int touches_ = 1;
};

class LongPressGestureRecognizer : public GestureRecognizer {
public:
    NS_CLASS_NAME(UILongPressGestureRecognizer)
    using GestureRecognizer::GestureRecognizer;
    double minimumPressDuration() const { return minimumPressDuration_; }
    void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }
    // A finger held at `location`: began after the minimum duration on the clock, then ended.
    void simulatePress(cg::Point location);

private:
    double minimumPressDuration_ = 0.5;
};

class PinchGestureRecognizer : public GestureRecognizer {
public:
    NS_CLASS_NAME(UIPinchGestureRecognizer)
    using GestureRecognizer::GestureRecognizer;
    cg::Float scale() const { return scale_; }
    void setScale(cg::Float scale) { scale_ = scale; }
    cg::Float velocity() const { return velocity_; }
    // Two fingers pinch from scale 1 to `scale` around `location`: began, changed, ended.
    void simulatePinch(cg::Point location, cg::Float scale);

private:
    cg::Float scale_ = 1;
    cg::Float velocity_ = 0;
};

}  // namespace ui
