/*
 * Models a spinner and a progress bar as plain state, with no timer or drawing behind them. The
 * spinner ties its hidden flag to whether it is animating, and its style decides its size. The bar
 * keeps its progress within 0 and 1, and both print their state to the screen description.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ScreenPrinter.h"

namespace ui {
namespace {
cg::Float sideOf(ActivityIndicatorViewStyle style) { return style == ActivityIndicatorViewStyle::WhiteLarge ? 37 : 20; }
}

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style)
    : View(cg::Rect(0, 0, sideOf(style), sideOf(style))), style_(style) {
    setOpaque(false);
    setUserInteractionEnabled(false);
    // A new spinner is stopped and hides when stopped by default, so it has to start out hidden.
    setHidden(true);
}

// The given frame is kept as it is; the style's size applies once a style is set.
ActivityIndicatorView::ActivityIndicatorView(cg::Rect frame) : View(frame), style_(ActivityIndicatorViewStyle::White) {
    setOpaque(false);
    setUserInteractionEnabled(false);
    setHidden(true);
}

void ActivityIndicatorView::setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style) {
    style_ = style;
    cg::Float side = sideOf(style);
    // The spinner grows or shrinks about its centre: a large one centred at (50, 50) goes from
    // origin 31.5 and side 37 to origin 40 and side 20.
    cg::Point c = center();
    setFrame(cg::Rect(c.x - side / 2, c.y - side / 2, side, side));
}

void ActivityIndicatorView::startAnimating() {
    animating_ = true;
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // While animating, the new setting waits for stopAnimating; when stopped it applies at once,
    // and false reveals the spinner.
    if (!animating_) setHidden(hides);
}

cg::Size ActivityIndicatorView::sizeThatFits(cg::Size) const { return {sideOf(style_), sideOf(style_)}; }

void ActivityIndicatorView::describe(ScreenDescription& out) const {
    if (animating_) out.line("spinner");
}

ProgressView::ProgressView(ProgressViewStyle style)
    : View(cg::Rect(0, 0, 150, style == ProgressViewStyle::Bar ? 11 : 9)), style_(style) {}

ProgressView::ProgressView(cg::Rect frame) : View(frame), style_(ProgressViewStyle::Default) {}

void ProgressView::setProgress(float progress, bool) {
    // NaN fails every comparison and would pass through clamp unchanged, leaving describe no
    // number to round.
    if (std::isnan(progress)) progress = 0;
    progress_ = std::clamp(progress, 0.f, 1.f);
}

void ProgressView::describe(ScreenDescription& out) const {
    out.line("progress " + std::to_string(static_cast<int>(std::lround(progress_ * 100))) + "%");
}

}  // namespace ui
