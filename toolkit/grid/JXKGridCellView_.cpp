/*
 * Keeps one guest view filling a small scroll view and tracks whether that guest is zoomed. The
 * grid drives it from outside: it sets the guest, copies options in, and hears of each layout
 * through the two layout handlers.
 */
#include "toolkit/grid/JXKGridCellView_.h"

#include <cmath>

#include "platform/ui/ScreenPrinter.h"

JXKGridCellView_::JXKGridCellView_(cg::Rect frame) : ui::ScrollView(frame) {
    // A tap on the status bar scrolls the grid, never a cell.
    setScrollsToTop(false);
}

void JXKGridCellView_::setGuestView(const std::shared_ptr<ui::View>& guest) {
    if (guest == guestView_) return;
    if (guestView_) guestView_->removeFromSuperview();
    guestView_ = guest;
    // The old zoom view belonged to the old guest, so it is forgotten even when no new guest
    // follows.
    zoomView_.reset();
    if (!guest) return;
    guest->setFrame(bounds());
    guest->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
    addSubview(guest);
}

void JXKGridCellView_::setZoomScale(cg::Float scale, bool animated) {
    ui::ScrollView::setZoomScale(scale, animated);
    // An animated change leaves the flag to the grid's willBeginZooming_ and didEndZooming_.
    if (!animated) zoomed_ = std::fabs(scale - 1) > 0.00001f;
}

bool JXKGridCellView_::isZoomingEnabled() const { return std::fabs(minimumZoomScale() - maximumZoomScale()) > 0.00001f; }

void JXKGridCellView_::applyOptions(const JXKGridCellOptions& options) {
    setMinimumZoomScale(options.minimumZoomScale());
    setMaximumZoomScale(options.maximumZoomScale());
    setScrollIndicatorInsets(options.scrollIndicatorInsets());
    setIndicatorStyle(options.indicatorStyle());
    setShowsHorizontalScrollIndicator(options.showsHorizontalScrollIndicator());
    setShowsVerticalScrollIndicator(options.showsVerticalScrollIndicator());
}

void JXKGridCellView_::layoutSubviews() {
    // Both handlers are optional and enclose the scroll view's own layout.
    if (willLayoutSubviewsHandler_) willLayoutSubviewsHandler_();
    ui::ScrollView::layoutSubviews();
    if (didLayoutSubviewsHandler_) didLayoutSubviewsHandler_();
}

void JXKGridCellView_::setRecycleIdentifier(std::optional<std::string> identifier) {
    // The identifier is dropped when the guest is missing or is not recyclable.
    if (auto* recyclable = dynamic_cast<JXKRecyclable*>(guestView_.get())) recyclable->setRecycleIdentifier(std::move(identifier));
}

void JXKGridCellView_::describe(ui::ScreenDescription& out) const { out.describeSubviewsInOrder(*this); }
