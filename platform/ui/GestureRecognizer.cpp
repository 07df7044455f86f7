/*
 * Plays gestures without real touches. Each simulator passes through canBegin, which stores the
 * location and asks the delegate, and then through setState, which runs the actions. Taps and
 * pinches finish within the call, while a long press finishes later on the main run loop.
 */
#include "platform/ui/GestureRecognizer.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

namespace ui {

cg::Point GestureRecognizer::locationInView(const View* view) const {
    if (!view_ || !view || view == view_) return location_;
    return view_->convertPointToView(location_, view);
}

void GestureRecognizer::setState(GestureRecognizerState state) {
    state_ = state;
    // Recognized has the same value as Ended, so a tap passes this test. Possible and Failed
    // change the state without running actions.
    if (state == GestureRecognizerState::Began || state == GestureRecognizerState::Changed ||
        state == GestureRecognizerState::Ended || state == GestureRecognizerState::Cancelled) {
        // An action may release the recognizer or change its action list, so both are held for the
        // length of the loop.
        auto keep = weak_from_this().lock();
        auto actions = actions_;
        for (auto& a : actions) a(*this);
    }
}

bool GestureRecognizer::canBegin(cg::Point location) {
    if (!enabled_ || !view_) return false;
    // Stored before the delegate is asked, so that its answers can depend on locationInView.
    location_ = location;
    if (auto d = delegate()) {
        if (!d->gestureRecognizerShouldReceiveTouchInView(*this, view_)) return false;
        if (!d->gestureRecognizerShouldBegin(*this)) return false;
    }
    return true;
}

bool GestureRecognizer::recognize(cg::Point location, const std::vector<GestureRecognizerState>& states) {
    if (!canBegin(location)) {
        return false;
    }
    for (auto s : states) setState(s);
    state_ = GestureRecognizerState::Possible;
    return true;
}

void TapGestureRecognizer::simulateTaps(View& view, cg::Point location, int taps, int touches) {
    auto recognizers = view.gestureRecognizers();
    // Which recognizers match the gesture; one that waits for a matching one to fail stays quiet.
    std::vector<std::shared_ptr<TapGestureRecognizer>> matching;
    for (auto& g : recognizers) {
        auto tap = std::dynamic_pointer_cast<TapGestureRecognizer>(g);
        if (tap && tap->isEnabled()) tap->touchesBegan(Touches(static_cast<std::size_t>(std::max(1, touches)), location));
        if (tap && tap->taps_ == taps && tap->touches_ == touches && tap->isEnabled()) matching.push_back(tap);
    }
    for (auto& tap : matching) {
        // Waiting is settled by comparing counts, not by time. For one tap, a single-tap
        // recognizer that waits for a double-tap one fires at once, since 2 is not 1; it stays
        // quiet only if the other wants the same taps and touches.
        auto other = std::dynamic_pointer_cast<TapGestureRecognizer>(tap->mustFail());
        bool otherRecognizes = other && other->isEnabled() && other->view() == tap->view() && other->taps_ == taps &&
                               other->touches_ == touches;
        if (otherRecognizes) continue;
        tap->recognize(location, {GestureRecognizerState::Recognized});
    }
}

void LongPressGestureRecognizer::simulatePress(cg::Point location) {
    if (!canBegin(location)) return;
    // The pending press holds no ownership: if the recognizer goes before the time is up, nothing
    // fires.
    std::weak_ptr<ns::Object> weak = weak_from_this();
    ns::RunLoop::main().performAfter(minimumPressDuration_, [weak] {
        auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock());
        if (!self) return;
        self->setState(GestureRecognizerState::Began);
        self->setState(GestureRecognizerState::Ended);
        self->setState(GestureRecognizerState::Possible);
    });
}

void PinchGestureRecognizer::simulatePinch(cg::Point location, cg::Float scale) {
    if (!canBegin(location)) return;
    // Actions run at Began read scale 1 and velocity 0, whatever the last pinch left behind.
    scale_ = 1;
    velocity_ = 0;
    setState(GestureRecognizerState::Began);
    // Both values are set before Changed because its actions read them. A pinch to 2 gives
    // velocity 1, one to 0.5 gives -0.5.
    velocity_ = scale - 1;
    scale_ = scale;
    setState(GestureRecognizerState::Changed);
    setState(GestureRecognizerState::Ended);
    velocity_ = 0;
}

}  // namespace ui
