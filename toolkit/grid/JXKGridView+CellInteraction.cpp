// JXKGridView's cells as a finger and the client meet them: the overridable hooks that call the
// handlers, the cells' options and zoom, and the gestures recognised on each cell host.
#include <cmath>

#include "toolkit/grid/JXKGridCellView_.h"
#include "toolkit/grid/JXKGridView.h"

// --- Hooks -------------------------------------------------------------------------------------

JXKGridView::View JXKGridView::createCellViewAtIndex(long index) {
    // With no handler or a nil answer, layoutCellAtIndex_ adds no host for the index and asks
    // again at a later pass.
    return cellCreationHandler ? cellCreationHandler(index) : nullptr;
}
void JXKGridView::willLayoutSubviewsOfCellView(const View& cell, long index) {
    if (cellWillLayoutSubviewsHandler) cellWillLayoutSubviewsHandler(cell, index);
}
void JXKGridView::didLayoutSubviewsOfCellView(const View& cell, long index) {
    if (cellDidLayoutSubviewsHandler) cellDidLayoutSubviewsHandler(cell, index);
}
void JXKGridView::didEnqueueCellView(const View& cell, long index) {
    // Runs once enqueueView has reset the host's zoom. The index is still the one the cell had,
    // because a host gets its next index only when it is placed again.
    if (cellEnqueuedHandler) cellEnqueuedHandler(cell, index);
}
void JXKGridView::didFinishScrollingOfKind(JXKGridScrollKind kind) {
    if (scrollCompletionHandler) scrollCompletionHandler(kind);
}
void JXKGridView::didTouchCell(const ui::Touches& touches, long index) {
    // Reported as touches begin, before a tap is recognised, so a touch can be reported without a
    // tap following it.
    if (cellTouchedHandler) cellTouchedHandler(index, touches);
}
void JXKGridView::didTapCellAtIndex(long index) {
    if (cellTappedHandler) cellTappedHandler(index);
}
void JXKGridView::didDoubleTapCellAtIndex(long index) {
    if (cellDoubleTappedHandler) cellDoubleTappedHandler(index);
}
void JXKGridView::didLongPressCellAtIndex(long index, bool finished) {
    if (cellLongPressedHandler) cellLongPressedHandler(index, finished);
}
ui::View* JXKGridView::viewForZoomingCellView(const View& cell, long index) {
    ui::View* view = cellZoomViewHandler ? cellZoomViewHandler(cell, index) : nullptr;
    // The whole guest zooms unless the client names another view.
    return view ? view : cell.get();
}
void JXKGridView::willBeginZoomingCellView(const View& cell, long index, ui::View* zooming, cg::Float scale) {
    // The zoom handlers take the zooming view before the index, the reverse of the hooks' own
    // parameter order.
    if (cellZoomBeginningHandler) cellZoomBeginningHandler(cell, zooming, index, scale);
}
void JXKGridView::didZoomCellView(const View& cell, long index, ui::View* zooming, cg::Float scale) {
    if (cellZoomHandler) cellZoomHandler(cell, zooming, index, scale);
}
void JXKGridView::didEndZoomingCellView(const View& cell, long index, ui::View* zoomed, cg::Float scale) {
    if (cellZoomCompletionHandler) cellZoomCompletionHandler(cell, zoomed, index, scale);
}
cg::Rect JXKGridView::frameOfZoomedView(ui::View* zoomed, const View& cell, long index, cg::Float scale, cg::Size boundsSize) {
    // The zero rectangle stands for no answer from the handler, so a client cannot ask for a zero
    // frame this way; it gets the centred one.
    cg::Rect frame = cellZoomedViewFrameHandler ? cellZoomedViewFrameHandler(cell, zoomed, index, scale, boundsSize) : cg::kRectZero;
    if (frame == cg::kRectZero && zoomed) frame = centeredZoomedViewFrame(zoomed->frame(), boundsSize);
    return frame;
}
cg::Size JXKGridView::contentSizeOfZoomedView(ui::View* zoomed, const View& cell, long index, cg::Float scale,
                                              cg::Size boundsSize) {
    cg::Size size = cellZoomedViewContentSizeHandler ? cellZoomedViewContentSizeHandler(cell, zoomed, index, scale, boundsSize)
                                                     : cg::kSizeZero;
    // As with the frame, the zero size means no answer. The fallback reads the view's current
    // frame, which is why didZoom_ settles the frame before it asks for the content size.
    if (size == cg::kSizeZero && zoomed) size = zoomed->frame().size;
    return size;
}

cg::Rect JXKGridView::centeredZoomedViewFrame(cg::Rect frame, cg::Size boundsSize) {
    // Each axis is centred on its own: a view 200 wide in bounds 320 wide starts at x = 60, while
    // one 400 wide starts at 0 and is reached by scrolling.
    frame.origin.x = frame.width() < boundsSize.width ? (boundsSize.width - frame.width()) * 0.5f : 0;
    frame.origin.y = frame.height() < boundsSize.height ? (boundsSize.height - frame.height()) * 0.5f : 0;
    return frame;
}

// --- Cell options and zoom ---------------------------------------------------------------------

std::shared_ptr<JXKGridCellOptions> JXKGridView::optionsOfCellAtIndex(long index) {
    auto options = cellOptionsHandler ? cellOptionsHandler(index) : nullptr;
    // Callers dereference the result without a check, so a missing answer becomes default options,
    // which leave zooming off.
    return options ? options : std::make_shared<JXKGridCellOptions>();
}

// Reaches only a cell that has a visible host, and lasts until the next layout pass, when
// layoutCellAtIndex_ applies the answer of optionsOfCellAtIndex again.
void JXKGridView::setOptions(const std::shared_ptr<JXKGridCellOptions>& options, long index) {
    auto host = hostAtIndex_(index);
    if (!host) return;
    if (options) host->applyOptions(*options);
    else host->applyOptions(JXKGridCellOptions());
}

void JXKGridView::zoomCellAtIndex(long index, cg::Rect rect, bool animated) {
    auto host = hostAtIndex_(index);
    if (!host) return;
    host->zoomToRect(rect, animated);
    // Zooming to the host's whole area, such as (0, 0, 320, 480) in a host of that size, is the
    // unzoomed state. An animated zoom leaves the flag to willBeginZooming_ and didEndZooming_.
    if (!animated) host->setZoomed(!(rect == cg::Rect(0, 0, host->frame().width(), host->frame().height())));
}

void JXKGridView::zoomCellAtIndex(long index, cg::Float scale, bool animated) {
    auto host = hostAtIndex_(index);
    if (!host) return;
    host->setZoomScale(scale, animated);
    if (!animated) host->setZoomed(std::fabs(scale - 1) > 0.000001f);
}

cg::Float JXKGridView::zoomScaleOfCellAtIndex(long index) const {
    auto host = hostAtIndex_(index);
    // The value -1 tells the caller that the cell has no visible host.
    return host ? host->zoomScale() : -1.0f;
}

ui::View* JXKGridView::viewForZooming_(JXKGridCellView_& host) {
    // Equal zoom limits give the scroll view nothing to zoom, and the client is not asked.
    if (!host.isZoomingEnabled()) return nullptr;
    ui::View* view = viewForZoomingCellView(host.guestView(), host.cellIndex());
    // Remembered here so that the later zoom callbacks hand the client the same view.
    host.setZoomView(view);
    return view;
}

void JXKGridView::willBeginZooming_(JXKGridCellView_& host) {
    // The client hears first, so during its hook the host's zoomed flag still tells the state
    // before this zoom.
    willBeginZoomingCellView(host.guestView(), host.cellIndex(), host.zoomView(), host.zoomScale());
    if (!host.isZoomed()) host.setZoomed(true);
}

void JXKGridView::didZoom_(JXKGridCellView_& host) {
    // Held weakly by the host, so it may be nil by now. The frame step is then skipped, and the
    // content size is the handler's answer or zero.
    ui::View* zoomView = host.zoomView();
    cg::Float scale = host.zoomScale();
    cg::Size boundsSize = host.bounds().size;
    if (changesZoomedViewFrameWhileZooming_ && zoomView) {
        cg::Rect frame = frameOfZoomedView(zoomView, host.guestView(), host.cellIndex(), scale, boundsSize);
        // The frame is set only when it differs, which spares the view a needless change at each
        // step of the zoom.
        if (!(frame == zoomView->frame())) zoomView->setFrame(frame);
    }
    cg::Size size = contentSizeOfZoomedView(zoomView, host.guestView(), host.cellIndex(), scale, boundsSize);
    if (!(size == host.contentSize())) host.setContentSize(size);
    // The client hears last, once the frame and the content size fit the new scale.
    didZoomCellView(host.guestView(), host.cellIndex(), zoomView, scale);
}

void JXKGridView::didEndZooming_(JXKGridCellView_& host, cg::Float scale) {
    // The hook goes first because the zoom view may be forgotten two lines below.
    didEndZoomingCellView(host.guestView(), host.cellIndex(), host.zoomView(), scale);
    // The tolerance absorbs rounding: a zoom that ends at 1.000004 counts as back to normal, and
    // its zoom view is released.
    host.setZoomed(std::fabs(scale - 1) > 0.00001f);
    if (!host.isZoomed()) host.setZoomView(nullptr);
}

// --- Gestures ----------------------------------------------------------------------------------

void JXKGridView::attachHandlersToNewCellView_(const std::shared_ptr<JXKGridCellView_>& host) {
    // The host stores these closures, so a strong reference to the host would form a cycle and
    // keep it alive. The grid is held weakly too, and once either is gone the call does nothing.
    std::weak_ptr<ns::Object> weakGrid = weak_from_this();
    std::weak_ptr<ns::Object> weakHost = host->weak_from_this();
    auto call = [weakGrid, weakHost](bool will) {
        auto grid = std::static_pointer_cast<JXKGridView>(weakGrid.lock());
        auto cell = std::static_pointer_cast<JXKGridCellView_>(weakHost.lock());
        if (!grid || !cell) return;
        // The guest and the index are read at the time of the call, since a recycled host takes a
        // new index while keeping these handlers.
        if (will) grid->willLayoutSubviewsOfCellView(cell->guestView(), cell->cellIndex());
        else grid->didLayoutSubviewsOfCellView(cell->guestView(), cell->cellIndex());
    };
    host->setWillLayoutSubviewsHandler([call] { call(true); });
    host->setDidLayoutSubviewsHandler([call] { call(false); });
}

void JXKGridView::attachRequiredGestureRecognizersToCellView_(const std::shared_ptr<JXKGridCellView_>& host) {
    std::weak_ptr<ns::Object> weakGrid = weak_from_this();
    // Turns a member function of the grid into a recognizer action that does nothing once the grid
    // is gone.
    auto action = [weakGrid](void (JXKGridView::*handle)(ui::GestureRecognizer&)) {
        return [weakGrid, handle](ui::GestureRecognizer& recognizer) {
            if (auto grid = std::static_pointer_cast<JXKGridView>(weakGrid.lock())) (grid.get()->*handle)(recognizer);
        };
    };
    // Runs each time a host is placed, new or reused. A recognizer is added only when it is
    // missing, so reuse does not pile them up, and a changed detection setting reaches a host when
    // it is next placed.
    if (detectsDoubleTapGesture_ && !host->doubleTapGestureRecognizer()) {
        auto doubleTap = std::make_shared<ui::TapGestureRecognizer>(action(&JXKGridView::handleCellDoubleTap_));
        doubleTap->setNumberOfTapsRequired(2);
        host->addGestureRecognizer(doubleTap);
        host->setDoubleTapGestureRecognizer(doubleTap);
    } else if (!detectsDoubleTapGesture_ && host->doubleTapGestureRecognizer()) {
        // The recognizer is removed before the host's reference is cleared, because the pointer
        // passed here comes from that reference.
        host->removeGestureRecognizer(host->doubleTapGestureRecognizer().get());
        host->setDoubleTapGestureRecognizer(nullptr);
    }
    // The single tap has no setting to turn it off, so each host gets this recognizer once and
    // keeps it.
    if (!host->singleTapGestureRecognizer()) {
        auto tap = std::make_shared<JXKGridCellViewTapGestureRecognizer_>(action(&JXKGridView::handleCellTap_));
        std::weak_ptr<ns::Object> weakHost = host->weak_from_this();
        // The recognizer belongs to the host, so this closure holds the host weakly to avoid a
        // cycle. The index is read when the touch comes, which keeps it right after reuse.
        tap->setTouchesBeganHandler([weakGrid, weakHost](const ui::Touches& touches) {
            auto grid = std::static_pointer_cast<JXKGridView>(weakGrid.lock());
            auto cell = std::static_pointer_cast<JXKGridCellView_>(weakHost.lock());
            if (grid && cell) grid->didTouchCell(touches, cell->cellIndex());
        });
        host->addGestureRecognizer(tap);
        host->setSingleTapGestureRecognizer(tap);
    }
    // A double tap never also reports a single tap.
    host->singleTapGestureRecognizer()->requireGestureRecognizerToFail(host->doubleTapGestureRecognizer());
    // Follows the same rule as the double tap: added when wanted and missing, removed when present
    // and unwanted.
    if (detectsLongPressGesture_ && !host->longPressGestureRecognizer()) {
        auto press = std::make_shared<ui::LongPressGestureRecognizer>(action(&JXKGridView::handleCellLongPress_));
        host->addGestureRecognizer(press);
        host->setLongPressGestureRecognizer(press);
    } else if (!detectsLongPressGesture_ && host->longPressGestureRecognizer()) {
        host->removeGestureRecognizer(host->longPressGestureRecognizer().get());
        host->setLongPressGestureRecognizer(nullptr);
    }
}

void JXKGridView::handleCellTap_(ui::GestureRecognizer& recognizer) {
    auto* host = dynamic_cast<JXKGridCellView_*>(recognizer.view());
    // The recognizer's view is the host it was added to, which gives the index. Only the end of
    // the gesture counts as a tap.
    if (host && recognizer.state() == ui::GestureRecognizerState::Ended) didTapCellAtIndex(host->cellIndex());
}

void JXKGridView::handleCellDoubleTap_(ui::GestureRecognizer& recognizer) {
    auto* host = dynamic_cast<JXKGridCellView_*>(recognizer.view());
    if (!host || recognizer.state() != ui::GestureRecognizerState::Ended) return;
    // Keeps the host alive to the end of this method, since the zoom can call client code that
    // lets go of it, and its index is still read below.
    auto keep = host->shared_from_this();
    if (host->isZoomed()) {
        // A double tap on a zoomed cell brings the whole host area back into view.
        host->zoomToRect(cg::Rect(0, 0, host->frame().width(), host->frame().height()), true);
    } else if (std::fabs(doubleTapZoomScale_ - 1) > 0.0001f) {
        cg::Float s = doubleTapZoomScale_;
        // The area to show is the host's size divided by the scale, centred on the tap. In a 320
        // by 480 host with scale 2 it is 160 by 240, so a tap at (200, 300) gives an origin of
        // (120, 180).
        cg::Float w = host->frame().width() / s, h = host->frame().height() / s;
        // The tap is measured in the zoom view when one is known, otherwise in the host.
        cg::Point p = recognizer.locationInView(host->zoomView() ? host->zoomView() : host);
        host->zoomToRect(cg::Rect(p.x - w * 0.5f, p.y - h * 0.5f, w, h), true);
    }
    didDoubleTapCellAtIndex(host->cellIndex());
}

void JXKGridView::handleCellLongPress_(ui::GestureRecognizer& recognizer) {
    auto* host = dynamic_cast<JXKGridCellView_*>(recognizer.view());
    if (!host) return;
    // A long press is reported twice, with false when it is recognised and true when the finger
    // lifts. Other states, such as moves in between, report nothing.
    if (recognizer.state() == ui::GestureRecognizerState::Began) didLongPressCellAtIndex(host->cellIndex(), false);
    else if (recognizer.state() == ui::GestureRecognizerState::Ended) didLongPressCellAtIndex(host->cellIndex(), true);
}
