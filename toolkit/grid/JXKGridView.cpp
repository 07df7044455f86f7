/*
 * Shows a scrolling grid that keeps hosts only for the cells in the visible bounds, each wrapping
 * one client view. A layout pass settles the content size and offset, enqueues the hosts that are
 * no longer wanted, then keeps, reuses or makes a host for each wanted index. Cell geometry is
 * worked out in coordinates that start after the head view, and the head's extent is added back
 * for frames. Scroll and zoom callbacks arrive through one delegate shared by the grid and its
 * hosts. The end of an animated scroll is reported only after the cells it uncovered have had a
 * layout pass.
 */
#include "toolkit/grid/JXKGridView.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/ui/ScreenPrinter.h"
#include "toolkit/grid/JXKGridCellView_.h"
#include "toolkit/utilities/JXK.h"

namespace {

// floor() of a quotient as a coordinate, kept within 32 bits whatever the operands.
std::int32_t flooredCoordinate(double quotient) {
    // Dividing by a zero cell size gives infinity or NaN, which must not be converted to an
    // integer.
    if (!std::isfinite(quotient)) return 0;
    // Rounding goes down, not towards zero: -0.5 becomes -1, so a point before the first cell does
    // not count as lying in it.
    double f = std::floor(quotient);
    return static_cast<std::int32_t>(std::clamp(f, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// A missing head or tail takes no room, so the sums below need no separate case for it.
cg::Size sizeOf(const JXKGridView::View& view) { return view ? view->frame().size : cg::kSizeZero; }

bool rectContainsRect(cg::Rect outer, cg::Rect inner) {
    // Shared edges count as inside, so a rectangle contains itself.
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}

}  // namespace

// The grid is the scroll delegate of itself and of every cell host; this object, owned by the
// grid, forwards their calls (a delegate is held weakly, and the grid cannot hand out a shared
// pointer to itself while it is being made).
class JXKGridView::ScrollDelegate final : public ui::ScrollViewDelegate {
public:
    // A plain reference is enough because the grid owns this object and clears its own delegate
    // when it is destroyed.
    explicit ScrollDelegate(JXKGridView& grid) : grid_(grid) {}

    void scrollViewDidScroll(ui::ScrollView& view) override {
        // Cell hosts share this delegate, so the comparison keeps the scrolling inside a zoomed
        // cell from being reported as the grid's.
        if (&view == &grid_ && grid_.scrollHandler) grid_.scrollHandler();
    }
    void scrollViewDidEndScrollingAnimation(ui::ScrollView& view) override {
        if (&view == &grid_) grid_.scrollingAnimationEnded_(JXKGridScrollKindAnimation);
    }
    void scrollViewDidEndDragging(ui::ScrollView& view, bool willDecelerate) override {
        // When the grid goes on decelerating, the report comes from scrollViewDidEndDecelerating
        // instead, so one swipe is not reported twice.
        if (&view == &grid_ && !willDecelerate) grid_.didFinishScrollingOfKind(JXKGridScrollKindDragging);
    }
    void scrollViewDidEndDecelerating(ui::ScrollView& view) override {
        if (&view == &grid_) grid_.didFinishScrollingOfKind(JXKGridScrollKindDeceleration);
    }
    void scrollViewDidScrollToTop(ui::ScrollView& view) override {
        // Takes the same path as an animated scroll, since the jump may end where the cells are
        // not laid out yet.
        if (&view == &grid_) grid_.scrollingAnimationEnded_(JXKGridScrollKindScrollToTop);
    }
    ui::View* viewForZoomingInScrollView(ui::ScrollView& view) override {
        // The grid is not a cell host, so the cast fails for it and the grid itself does not zoom.
        auto* host = dynamic_cast<JXKGridCellView_*>(&view);
        return host ? grid_.viewForZooming_(*host) : nullptr;
    }
    void scrollViewWillBeginZooming(ui::ScrollView& view, ui::View*) override {
        if (auto* host = dynamic_cast<JXKGridCellView_*>(&view)) grid_.willBeginZooming_(*host);
    }
    void scrollViewDidZoom(ui::ScrollView& view) override {
        if (auto* host = dynamic_cast<JXKGridCellView_*>(&view)) grid_.didZoom_(*host);
    }
    void scrollViewDidEndZooming(ui::ScrollView& view, ui::View*, cg::Float scale) override {
        if (auto* host = dynamic_cast<JXKGridCellView_*>(&view)) grid_.didEndZooming_(*host, scale);
    }

private:
    JXKGridView& grid_;
};

JXKGridView::JXKGridView(cg::Rect frame) : JXKRecyclingScrollView(frame) {
    scrollDelegate_ = std::make_shared<ScrollDelegate>(*this);
    ui::ScrollView::setDelegate(scrollDelegate_);
}

// Cleared before the members and base classes go, so that no scroll callback reaches a grid that
// is partly destroyed.
JXKGridView::~JXKGridView() { ui::ScrollView::setDelegate(nullptr); }

// Also releases whatever the handlers captured. The creation handler is not in the list, so the
// grid can still make cells afterwards.
void JXKGridView::removeAllHandlers() {
    cellEnqueuedHandler = nullptr;
    didLayoutSubviewsHandler = nullptr;
    scrollHandler = nullptr;
    scrollCompletionHandler = nullptr;
    cellWillLayoutSubviewsHandler = nullptr;
    cellDidLayoutSubviewsHandler = nullptr;
    visibleCellsBoundsHandler = nullptr;
    cellTouchedHandler = nullptr;
    cellTappedHandler = nullptr;
    cellDoubleTappedHandler = nullptr;
    cellLongPressedHandler = nullptr;
    cellOptionsHandler = nullptr;
    cellZoomViewHandler = nullptr;
    cellZoomBeginningHandler = nullptr;
    cellZoomHandler = nullptr;
    cellZoomCompletionHandler = nullptr;
    cellZoomedViewFrameHandler = nullptr;
    cellZoomedViewContentSizeHandler = nullptr;
}

void JXKGridView::setHeadView(const View& view) {
    if (view == headView_) return;
    if (headView_) headView_->removeFromSuperview();
    // The new head only enters the grid at a layout pass, in layoutHeadViewIfNeeded_.
    headView_ = view;
    // Without an identifier the recycling does not track the view, so the head is not handed out
    // as a cell.
    if (auto* recyclable = dynamic_cast<JXKRecyclable*>(view.get())) recyclable->setRecycleIdentifier(std::nullopt);
}

void JXKGridView::setTailView(const View& view) {
    if (view == tailView_) return;
    if (tailView_) tailView_->removeFromSuperview();
    tailView_ = view;
    // Cleared for the same reason as the head's.
    if (auto* recyclable = dynamic_cast<JXKRecyclable*>(view.get())) recyclable->setRecycleIdentifier(std::nullopt);
}

// --- Geometry ----------------------------------------------------------------------------------

long JXKGridView::maxCellsPerRow_(cg::Size containerSize, cg::Size cellSize, JXKGridDirection direction) {
    double across = direction == JXKGridDirectionVertical ? containerSize.width : containerSize.height;
    double cell = direction == JXKGridDirectionVertical ? cellSize.width : cellSize.height;
    // Written as negated comparisons so that a NaN is refused along with zero and negative sizes.
    if (!(cell > 0) || !(across > 0)) return 0;
    // Only whole cells count: 320 across with cells of 100 gives 3, and a cell of 400 gives 0,
    // which leaves nothing to place.
    double n = std::floor(across / cell);
    return n > static_cast<double>(INT_MAX) ? INT_MAX : static_cast<long>(n);
}

long JXKGridView::maxRows_(long cellCount, long cellsPerRow, JXKGridDirection) {
    if (cellCount <= 0 || cellsPerRow <= 0) return 0;
    // A partly filled last row counts as a row: 10 cells at 3 per row give 3 + 1 = 4.
    return cellCount / cellsPerRow + (cellCount % cellsPerRow ? 1 : 0);
}

cg::Size JXKGridView::contentSize_(JXKGridDirection direction, cg::Size cellSize, long rows, long cellsPerRow,
                                   long cellCount) {
    if (rows <= 0) return cg::kSizeZero;
    // With fewer cells than fit in one row, the content is only as wide as the cells: 2 cells of
    // 100 where 3 would fit give 200.
    auto k = static_cast<cg::Float>(std::min(cellCount, cellsPerRow));
    auto r = static_cast<cg::Float>(rows);
    if (direction == JXKGridDirectionVertical) return {cellSize.width * k, cellSize.height * r};
    if (direction == JXKGridDirectionHorizontal) return {cellSize.width * r, cellSize.height * k};
    return cg::kSizeZero;
}

cg::Rect JXKGridView::frameOfCellAtIndex_(long index, cg::Size cellSize, long cellsPerRow, JXKGridDirection direction) {
    // With 3 cells of 100 by 50 per row, index 7 is row 2, column 1. That places it at (100, 100)
    // in a vertical grid and at (200, 50) in a horizontal one.
    auto c = JXKGridCoordinateOfIndex(index, cellsPerRow);
    auto row = static_cast<cg::Float>(c.row), column = static_cast<cg::Float>(c.column);
    if (direction == JXKGridDirectionVertical) {
        return {column * cellSize.width, row * cellSize.height, cellSize.width, cellSize.height};
    }
    return {row * cellSize.width, column * cellSize.height, cellSize.width, cellSize.height};
}

// Point (250, 120) with cells of 100 by 50 in a vertical grid gives row 2.4 and column 2.5, so
// cell (2, 2). The exact quotients go out through the optional pointers, so that a caller can tell
// a point lying right on an edge. With an unknown direction they are left untouched.
JXKGridCoordinate JXKGridView::coordinateOfCellOfSize_(cg::Size cellSize, cg::Point point, JXKGridDirection direction,
                                                       double* decimalRow, double* decimalColumn) {
    double row = 0, column = 0;
    if (direction == JXKGridDirectionVertical) {
        row = static_cast<double>(point.y) / cellSize.height;
        column = static_cast<double>(point.x) / cellSize.width;
    } else if (direction == JXKGridDirectionHorizontal) {
        row = static_cast<double>(point.x) / cellSize.width;
        column = static_cast<double>(point.y) / cellSize.height;
    } else {
        return {0, 0};
    }
    if (decimalRow) *decimalRow = row;
    if (decimalColumn) *decimalColumn = column;
    return {flooredCoordinate(row), flooredCoordinate(column)};
}

// Gives the visible bounds in the coordinates of the cells, which start after the head view. With
// a head 50 high, no inset and an offset of 20, 30 of the head still show, so y becomes 0 and a
// height of 480 becomes 450. At an offset of 200 only the origin moves, to 150.
cg::Rect JXKGridView::normalizedVisibleBounds_() const {
    cg::Rect r = bounds();
    if (!headView_) return r;
    bool vertical = direction_ == JXKGridDirectionVertical;
    cg::Float inset = vertical ? contentInset().top : contentInset().left;
    cg::Float origin = vertical ? r.origin.y : r.origin.x;
    cg::Float head = vertical ? headView_->frame().height() : headView_->frame().width();
    cg::Float p = origin + inset;
    // Part of the head is still in sight below the inset, so that part is taken off the area left
    // for cells.
    if (head - p > 0) {
        if (vertical) {
            r.origin.y = -inset;
            r.size.height -= head - p;
        } else {
            r.origin.x = -inset;
            r.size.width -= head - p;
        }
    } else if (vertical) {
        r.origin.y = origin - head;
    } else {
        r.origin.x = origin - head;
    }
    return r;
}

bool JXKGridView::cellGeometry_(cg::Size& cellSize, long& cellsPerRow) const {
    // The size handler is given the area without the visible part of the head, so its answer can
    // change as the head scrolls away.
    cellSize = cellSize_ ? cellSize_->sizeRespectSize(normalizedVisibleBounds_().size) : cg::kSizeZero;
    cellsPerRow = maxCellsPerRow_(normalizedVisibleBounds_().size, cellSize, direction_);
    // No whole cell across, or a cell without extent: nothing can be placed.
    return cellsPerRow > 0 && cellSize.width > 0 && cellSize.height > 0;
}

cg::Rect JXKGridView::frameOfCellAtIndex(long index) const {
    cg::Size cellSize;
    long n = 0;
    // The result is not needed: with no cells per row, any index maps to row 0, column 0, and the
    // frame sits right after the head.
    cellGeometry_(cellSize, n);
    cg::Rect frame = frameOfCellAtIndex_(index, cellSize, n, direction_);
    if (direction_ == JXKGridDirectionVertical) frame.origin.y += sizeOf(headView_).height;
    else frame.origin.x += sizeOf(headView_).width;
    return frame;
}

void JXKGridView::adjustContentSize_() {
    cg::Size cellSize;
    long n = 0;
    cg::Size size;
    if (cellGeometry_(cellSize, n)) size = contentSize_(direction_, cellSize, maxRows_(numberOfCells_, n, direction_), n, numberOfCells_);
    // Head and tail count even when no cell can be placed.
    if (direction_ == JXKGridDirectionVertical) size.height += sizeOf(headView_).height + sizeOf(tailView_).height;
    else size.width += sizeOf(headView_).width + sizeOf(tailView_).width;
    if (!(size == contentSize())) setContentSize(size);
}

// Turns a remembered scroll ratio into an offset for a new size. With no insets, bounds 500 high
// and a ratio of 0.5, content of 2000 gives 1000. Content of 600 gives 300, pulled back to 100 so
// that the end stays at the bottom edge.
cg::Point JXKGridView::autoresizedContentOffset_(cg::Size ratio, cg::Size contentSize, cg::Size boundsSize,
                                                 cg::EdgeInsets inset) {
    // The ratio is NaN when it was recorded from 0 / 0, with no content; that counts as the start.
    double rx = std::isnan(ratio.width) ? 0 : ratio.width;
    double ry = std::isnan(ratio.height) ? 0 : ratio.height;
    double x = (contentSize.width + inset.left + inset.right) * rx - inset.left;
    if (x + boundsSize.width > contentSize.width + inset.right) x = contentSize.width + inset.right - boundsSize.width;
    // The start limit is applied last, so it wins when the content is shorter than the bounds. The
    // negated comparison also catches NaN.
    if (!(x > -inset.left)) x = -inset.left;
    double y = (contentSize.height + inset.top + inset.bottom) * ry - inset.top;
    if (y + boundsSize.height > contentSize.height + inset.bottom) y = contentSize.height + inset.bottom - boundsSize.height;
    if (!(y > -inset.top)) y = -inset.top;
    return {static_cast<cg::Float>(x), static_cast<cg::Float>(y)};
}

// Applies the remembered ratio when a size has changed, then records the ratio anew. The order
// matters: recording first would measure the old offset against the new size and lose the
// position.
bool JXKGridView::adjustContentSizeAndContentOffsetIfNeededOrForcing_(bool force) {
    bool adjusted = false;
    cg::Size boundsSize = bounds().size, headSize = sizeOf(headView_), tailSize = sizeOf(tailView_);
    if (force || !(boundsSize == lastBoundsSize_) || !(headSize == lastHeadViewSize_) || !(tailSize == lastTailViewSize_)) {
        adjustContentSize_();
        // Until the first layout pass has ended, the offset stays as it was set.
        if (autoresizesContentOffset_ && !firstLayout_) {
            cg::Point offset = autoresizedContentOffset_(contentOffsetRatio_, contentSize(), boundsSize, contentInset());
            if (!(offset == contentOffset())) setContentOffset(offset, false);
        }
        lastBoundsSize_ = boundsSize;
        lastHeadViewSize_ = headSize;
        lastTailViewSize_ = tailSize;
        adjusted = true;
    }
    if (autoresizesContentOffset_) {
        cg::EdgeInsets i = contentInset();
        cg::Size size = contentSize();
        cg::Point offset = contentOffset();
        // Recorded at each call, not only after a size change, so it follows the user's scrolling:
        // offset 1000 in content of 2000 without insets gives 0.5.
        contentOffsetRatio_ = {(offset.x + i.left) / (size.width + i.left + i.right),
                               (offset.y + i.top) / (size.height + i.top + i.bottom)};
    }
    return adjusted;
}

// --- Visible cells -----------------------------------------------------------------------------

JXKGridView::IndexSet JXKGridView::indexesOfCellsInVisibleBounds() const {
    IndexSet out;
    cg::Rect r = normalizedVisibleBounds_();
    if (visibleCellsBoundsHandler) {
        // The client may widen or narrow the area that gets cells; the zero rectangle keeps it as
        // it is.
        cg::Rect changed = visibleCellsBoundsHandler(r);
        if (!(changed == cg::kRectZero)) r = changed;
    }
    cg::Size cellSize;
    long n = 0;
    if (!cellGeometry_(cellSize, n) || numberOfCells_ <= 0) return out;
    JXKGridCoordinate first = coordinateOfCellOfSize_(cellSize, r.origin, direction_);
    double exactRow = 0, exactColumn = 0;
    JXKGridCoordinate last = coordinateOfCellOfSize_(cellSize, {r.maxX(), r.maxY()}, direction_, &exactRow, &exactColumn);
    // An end exactly on a cell boundary does not reach into the next cell: bounds 500 high from 0
    // with cells 100 high give an exact row of 5, and the last visible row is 4.
    if (std::fabs(exactRow - last.row) < 0.000001) --last.row;
    if (std::fabs(exactColumn - last.column) < 0.000001) --last.column;
    // Clamped to the grid before turning into indexes: a column beyond the row's cells would
    // otherwise stand for a cell of the next row.
    long rows = maxRows_(numberOfCells_, n, direction_);
    first.row = std::max<std::int32_t>(first.row, 0);
    first.column = std::max<std::int32_t>(first.column, 0);
    // When the bounds lie wholly past the cells, the last row ends up before the first: first 9
    // and last 4 count as an empty block, and the set stays empty.
    last.row = static_cast<std::int32_t>(std::min<long>(last.row, rows - 1));
    last.column = static_cast<std::int32_t>(std::min<long>(last.column, n - 1));
    long count = JXKGridCellCountBetweenCoordinates(first, last);
    for (const auto& c : JXKGridFillCoordinates(first, last, count)) {
        long index = JXKGridIndexOfCoordinate(c, n);
        // The last row may be incomplete: of 10 cells at 3 per row, the block can still name
        // indexes 10 and 11, which are dropped here.
        if (index >= 0 && index < numberOfCells_) out.insert(index);
    }
    return out;
}

JXKGridView::IndexSet JXKGridView::indexesOfVisibleCells() const {
    IndexSet out;
    // The base class is named because this class's own visibleViews returns the guests, which
    // carry no index.
    if (auto visible = JXKRecyclingScrollView::visibleViews()) {
        for (const auto& view : *visible) {
            if (auto host = std::dynamic_pointer_cast<JXKGridCellView_>(view)) out.insert(host->cellIndex());
        }
    }
    return out;
}

// Searches the visible hosts one by one, so a cell that is scrolled out of sight gives nil.
std::shared_ptr<JXKGridCellView_> JXKGridView::hostAtIndex_(long index) const {
    if (auto visible = JXKRecyclingScrollView::visibleViews()) {
        for (const auto& view : *visible) {
            auto host = std::dynamic_pointer_cast<JXKGridCellView_>(view);
            if (host && host->cellIndex() == index) return host;
        }
    }
    return nullptr;
}

JXKGridView::View JXKGridView::cellViewAtIndex(long index) const {
    auto host = hostAtIndex_(index);
    return host ? host->guestView() : nullptr;
}

namespace {

// The clients' views held by a set of cell hosts.
std::optional<JXKRecyclingScrollView::ViewSet> guestsOf(const std::optional<JXKRecyclingScrollView::ViewSet>& hosts) {
    // No set at all stays distinct from an empty set.
    if (!hosts) return std::nullopt;
    JXKRecyclingScrollView::ViewSet guests;
    for (const auto& view : *hosts) {
        if (auto host = std::dynamic_pointer_cast<JXKGridCellView_>(view); host && host->guestView()) {
            guests.push_back(host->guestView());
        }
    }
    return guests;
}

}  // namespace

std::optional<JXKRecyclingScrollView::ViewSet> JXKGridView::visibleViews() const {
    return guestsOf(JXKRecyclingScrollView::visibleViews());
}

std::optional<JXKRecyclingScrollView::ViewSet> JXKGridView::enqueuedViews() const {
    return guestsOf(JXKRecyclingScrollView::enqueuedViews());
}

// --- Recycling and layout ----------------------------------------------------------------------

JXKGridView::View JXKGridView::dequeueViewWithIdentifier(const std::optional<std::string>& identifier) {
    auto view = JXKRecyclingScrollView::dequeueViewWithIdentifier(identifier);
    if (auto host = std::dynamic_pointer_cast<JXKGridCellView_>(view)) {
        // The client receives only the guest, so the grid holds on to the host until
        // layoutCellAtIndex_ finds it again as the guest's superview.
        dequeuedHostCellViews_.push_back(host);
        return host->guestView();
    }
    return view;
}

bool JXKGridView::shouldEnqueueView(const ui::View& view, cg::Rect visibleBounds) const {
    // Head and tail stay in the grid even when they are scrolled out of sight.
    if (&view == headView_.get() || &view == tailView_.get()) return false;
    if (auto* host = dynamic_cast<const JXKGridCellView_*>(&view)) {
        // A wanted cell stays even where the recycling's own test would let it go, as can happen
        // when visibleCellsBoundsHandler widens the area.
        if (indexesOfCellsInVisibleBounds().contains(host->cellIndex())) return false;
    }
    return JXKRecyclingScrollView::shouldEnqueueView(view, visibleBounds);
}

void JXKGridView::enqueueView(const std::shared_ptr<ui::View>& view) {
    JXKRecyclingScrollView::enqueueView(view);
    auto host = std::dynamic_pointer_cast<JXKGridCellView_>(view);
    if (!host) return;
    // The zoom state is reset here so that a reused host starts at scale 1, whichever cell it
    // shows next.
    host->setZoomed(false);
    host->ui::ScrollView::setZoomScale(1.0f, false);
    host->setZoomView(nullptr);
    host->setContentSize(cg::kSizeZero);
    // The client hears after the reset, with the index the cell had until now.
    didEnqueueCellView(host->guestView(), host->cellIndex());
}

void JXKGridView::memoryWarningNotification_() {
    JXKRecyclingScrollView::memoryWarningNotification_();
    // Hosts that were dequeued but not yet placed are let go too.
    dequeuedHostCellViews_.clear();
}

void JXKGridView::layoutSubviews() {
    // Client handlers run during the pass and may drop the last reference to the grid; this keeps
    // it alive to the end.
    auto keep = weak_from_this().lock();
    // Done before the recycling pass, because the set of wanted cells depends on the final offset
    // and size.
    adjustContentSizeAndContentOffsetIfNeededOrForcing_(false);
    JXKRecyclingScrollView::layoutSubviews();
    if (signalScrollCompletionInLayoutSubviews_) {
        // Cleared before the hook runs, so a client that starts another scroll from it can have
        // the flag set again.
        signalScrollCompletionInLayoutSubviews_ = false;
        didFinishScrollingOfKind(scrollKindToSignal_);
    }
    firstLayout_ = false;
    if (didLayoutSubviewsHandler) didLayoutSubviewsHandler();
}

void JXKGridView::layoutHeadViewIfNeeded_() {
    if (!headView_) return;
    if (headView_->superview() != this) {
        headView_->removeFromSuperview();
        // Naming ui::View adds the head as a plain subview, outside the handling of cells.
        ui::View::addSubview(headView_);
    }
    cg::Rect frame = headView_->frame();
    // The head sits at the origin and is stretched across the grid, while its extent along the
    // scrolling direction stays its own.
    frame.origin = cg::kPointZero;
    if (direction_ == JXKGridDirectionVertical) frame.size.width = bounds().width();
    else frame.size.height = bounds().height();
    if (!(frame == headView_->frame())) headView_->setFrame(frame);
}

void JXKGridView::layoutTailViewIfNeeded_() {
    if (!tailView_) return;
    if (tailView_->superview() != this) {
        tailView_->removeFromSuperview();
        ui::View::addSubview(tailView_);
    }
    // The tail begins where the last cell ends: with a head of 40 and 10 cells 50 high at 3 per
    // row, the last row spans 190 to 240, so the tail starts at 240.
    cg::Rect last = frameOfCellAtIndex(numberOfCells_ - 1);
    cg::Size own = tailView_->frame().size;
    cg::Rect frame = direction_ == JXKGridDirectionVertical ? cg::Rect(0, last.maxY(), bounds().width(), own.height)
                                                            : cg::Rect(last.maxX(), 0, own.width, bounds().height());
    if (!(frame == tailView_->frame())) tailView_->setFrame(frame);
}

void JXKGridView::dropUntrackedHosts_() {
    // A guest without a recycle identifier makes a host the recycling never tracks: it is made
    // anew at each pass, so the one of the pass before goes.
    ViewSet untracked;
    for (const auto& view : subviews()) {
        auto host = std::dynamic_pointer_cast<JXKGridCellView_>(view);
        // Collected first and removed afterwards, since removing a view changes the list of
        // subviews being walked.
        if (host && !host->recycleIdentifier()) untracked.push_back(host);
    }
    for (const auto& host : untracked) host->removeFromSuperview();
}

void JXKGridView::layoutViews(const ViewSet& visible, cg::Rect) {
    dropUntrackedHosts_();
    layoutHeadViewIfNeeded_();
    layoutTailViewIfNeeded_();
    IndexSet wanted = indexesOfCellsInVisibleBounds();
    ViewSet kept;
    for (const auto& view : visible) {
        auto host = std::dynamic_pointer_cast<JXKGridCellView_>(view);
        // Unwanted hosts are enqueued before any wanted cell is made, so createCellViewAtIndex can
        // dequeue them within the same pass.
        if (host && !wanted.contains(host->cellIndex())) enqueueView(view);
        else kept.push_back(view);
    }
    for (long index : wanted) layoutCellAtIndex_(index, kept);
}

// Finds the host for an index in one of three ways: one already in place, one dequeued by the
// client along with its guest, or a new one around a fresh guest.
void JXKGridView::layoutCellAtIndex_(long index, const ViewSet& kept) {
    cg::Rect frame = frameOfCellAtIndex(index);
    std::shared_ptr<JXKGridCellView_> host;
    for (const auto& view : kept) {
        auto candidate = std::dynamic_pointer_cast<JXKGridCellView_>(view);
        if (candidate && candidate->cellIndex() == index && candidate->superview() == this) {
            host = candidate;
            break;
        }
    }
    if (host) {
        if (!(host->frame() == frame)) host->setFrame(frame);
    } else {
        View guest = createCellViewAtIndex(index);
        if (!guest) return;  // nothing to show for this cell
        // A guest from dequeueViewWithIdentifier still sits in its old host, so its superview
        // tells a reused cell from a new one.
        if (auto* reused = dynamic_cast<JXKGridCellView_*>(guest->superview())) {
            host = std::static_pointer_cast<JXKGridCellView_>(reused->shared_from_this());
            if (!(host->frame() == frame)) host->setFrame(frame);
            // The host is added to the grid again below, so the extra reference that kept it alive
            // is no longer needed.
            std::erase(dequeuedHostCellViews_, host);
        } else {
            host = std::make_shared<JXKGridCellView_>(frame);
            // Keeps a zoomed guest from drawing over the neighbouring cells.
            host->setClipsToBounds(true);
            host->setGuestView(guest);
            host->ui::ScrollView::setDelegate(scrollDelegate_);
            attachHandlersToNewCellView_(host);
        }
        // The index is set before the host joins the grid, because the layout handlers and
        // gestures read it from the host.
        host->setCellIndex(index);
        attachRequiredGestureRecognizersToCellView_(host);
        addSubview(host);
    }
    // Applied at each pass and to kept hosts too, so a changed answer from the options handler
    // shows at the next layout.
    host->applyOptions(*optionsOfCellAtIndex(index));
}

void JXKGridView::reloadData() {
    auto keep = weak_from_this().lock();
    // Forced because the number or size of cells may have changed while the bounds stayed the
    // same.
    adjustContentSizeAndContentOffsetIfNeededOrForcing_(true);
    dequeuedHostCellViews_.clear();
    if (auto visible = JXKRecyclingScrollView::visibleViews()) {
        // With the visible hosts enqueued, the layout below asks the client for each wanted cell
        // again.
        for (const auto& view : *visible) enqueueView(view);
    }
    layoutRecyclableSubviews();
}

// --- Scrolling ---------------------------------------------------------------------------------

void JXKGridView::scrollToCellAtIndex(long index, JXKGridScrollPosition position, bool animated) {
    scrollToCellAtIndex(index, position, true, animated);
}

void JXKGridView::scrollToCellAtIndex(long index, JXKGridScrollPosition position, bool shift, bool animated) {
    if (index < 0 || index >= numberOfCells_) return;
    // The cell count may have changed since the last layout pass, and the limits below are taken
    // from the content size.
    adjustContentSize_();
    bool vertical = direction_ == JXKGridDirectionVertical;
    cg::Rect f = frameOfCellAtIndex(index);
    cg::Rect r = normalizedVisibleBounds_();
    cg::Size c = contentSize();
    if (vertical) c.height -= sizeOf(headView_).height + sizeOf(tailView_).height;
    else c.width -= sizeOf(headView_).width + sizeOf(tailView_).width;

    int placement = 0;
    switch (position) {
    case JXKGridScrollPositionNone:
        // Position None moves only for a cell that is not wholly in view. A cell further on is
        // brought to the far edge, one further back to the near edge.
        if (!rectContainsRect(r, f)) {
            bool after = vertical ? f.origin.y > r.origin.y : f.origin.x > r.origin.x;
            placement = after ? (vertical ? JXKGeometricTransformBottomLeft : JXKGeometricTransformTopRight)
                              : JXKGeometricTransformTopLeft;
        }
        break;
    case JXKGridScrollPositionHead: placement = JXKGeometricTransformTopLeft; break;
    case JXKGridScrollPositionMiddle: placement = vertical ? JXKGeometricTransformLeft : JXKGeometricTransformTop; break;
    case JXKGridScrollPositionTail:
        placement = vertical ? JXKGeometricTransformBottomLeft : JXKGeometricTransformTopRight;
        break;
    }
    // A placement of 0 leaves the current place as the target.
    cg::Rect t = placement ? JXK::rect(cg::Rect(r.origin, r.size), static_cast<JXKGeometricTransform>(placement), f) : r;
    if (vertical) t.origin.x = 0;
    else t.origin.y = 0;
    // Kept within the cells along the direction: before them it goes to their start, past them to
    // their end. Only that extent counts: the cells are often narrower across than the grid (a
    // 320-wide grid of 100-wide cells), and a visible cell must not send the grid to its end.
    cg::Float& origin = vertical ? t.origin.y : t.origin.x;
    const cg::Float extent = vertical ? t.height() : t.width();
    const cg::Float available = vertical ? c.height : c.width;
    // With 1000 of cells and 480 in view, a target of 700 is pulled back to 520. Where the cells
    // are shorter than the view, the target is 0.
    if (origin < 0) origin = 0;
    else if (origin + extent > available) origin = std::max<cg::Float>(0, available - extent);
    cg::Point offset = t.origin;
    if (shift) {
        // Moves the target clear of the head inset: with a top inset of 64, a target of 0 becomes
        // -64.
        if (vertical) offset.y -= contentInset().top;
        else offset.x -= contentInset().left;
    }
    setContentOffset(offset, animated);
}

void JXKGridView::scrollToHeadShiftingBackByHeadContentInset(bool shift, bool animated) {
    cg::Point offset;
    if (shift) {
        if (direction_ == JXKGridDirectionVertical) offset.y -= contentInset().top;
        else offset.x -= contentInset().left;
    }
    setContentOffset(offset, animated);
}

void JXKGridView::scrollingAnimationEnded_(JXKGridScrollKind kind) {
    // When the cells in place are the ones that should show, the end is reported at once.
    if (indexesOfCellsInVisibleBounds() == indexesOfVisibleCells()) {
        signalScrollCompletionInLayoutSubviews_ = false;
        didFinishScrollingOfKind(kind);
    } else {
        // Otherwise the report waits for the next layout pass, so the client finds the new cells
        // in place. That pass reports without comparing again, so a cell with no view cannot hold
        // it back.
        signalScrollCompletionInLayoutSubviews_ = true;
        scrollKindToSignal_ = kind;
        setNeedsLayout();
    }
}

// --- For the screen driver ---------------------------------------------------------------------

long JXKGridView::indexOfCellInView() const {
    // Bounds from 0 to 480 with a top inset of 64 leave 64 to 480 in sight, so the middle is at
    // 272.
    const cg::Rect inSight = cg::insetRect(bounds(), contentInset());
    const cg::Point middle{inSight.midX(), inSight.midY()};
    long first = -1;
    for (long index : indexesOfCellsInVisibleBounds()) {
        if (frameOfCellAtIndex(index).contains(middle)) return index;
        if (first < 0) first = index;
    }
    // When no cell covers the middle, the first index of the set is the answer, or -1 when the set
    // is empty.
    return first;
}

// Returns whether the grid was moved, so false covers both an index out of range and a cell
// already in sight.
bool JXKGridView::bringCellIntoView(long index) {
    if (index < 0 || index >= numberOfCells_) return false;
    // A finger taps what it sees: a cell wholly clear of the insets (the bars over the grid) stays
    // where it is, which position None alone would not do (it always shifts by the head inset).
    const cg::Rect inSight = cg::insetRect(bounds(), contentInset());
    const cg::Rect cell = frameOfCellAtIndex(index);
    if (rectContainsRect(inSight, cell)) return false;
    const bool vertical = direction_ == JXKGridDirectionVertical;
    if (isPagingEnabled() && isScrollEnabled() && bounds().width() > 0 && bounds().height() > 0) {
        // Pages are turned by a finger, never jumped to: the drag goes past half the way and lets go,
        // and the grid comes to rest on the cell's page as after a swipe.
        const cg::Point from = contentOffset();
        cg::Point to = from;
        // The page is the one that holds the cell's middle: a middle at 1200 with pages of 500 is
        // page 2, at offset 1000.
        if (vertical) to.y = std::floor(cell.midY() / bounds().height()) * bounds().height();
        else to.x = std::floor(cell.midX() / bounds().width()) * bounds().width();
        simulateDrag({from.x + (to.x - from.x) * 0.6f, from.y + (to.y - from.y) * 0.6f}, to);
        return true;
    }
    // Any other comes in at the nearer edge, clear of the head inset when it comes in at the head.
    const bool before = vertical ? cell.origin.y < inSight.origin.y : cell.origin.x < inSight.origin.x;
    scrollToCellAtIndex(index, JXKGridScrollPositionNone, before, false);
    return true;
}

bool JXKGridView::simulateTapOnCell(long index) {
    if (index < 0 || index >= numberOfCells_) return false;
    bringCellIntoView(index);
    // The scroll may have brought in a cell that has no host yet; the layout makes it.
    layoutIfNeeded();
    auto host = hostAtIndex_(index);
    // Still nil when the client gave no view for this cell.
    if (!host) return false;
    ui::TapGestureRecognizer::simulateTaps(*host, {host->bounds().midX(), host->bounds().midY()});
    return true;
}

// --- Printout ----------------------------------------------------------------------------------

void JXKGridView::describe(ui::ScreenDescription& out) const {
    std::string line = "grid of " + std::to_string(numberOfCells_) + (numberOfCells_ == 1 ? " cell" : " cells");
    if (isPagingEnabled()) line += ", paging";
    out.line(line);
    ui::ScreenDescription::Indent indent(out);
    if (headView_) out.describeView(*headView_);
    for (long index : indexesOfVisibleCells()) {
        auto host = hostAtIndex_(index);
        // Hosts can exist beyond the bounds, for instance when visibleCellsBoundsHandler widens
        // the area, so those out of sight are left out.
        if (!host || !out.isVisible(*host) || !host->frame().intersects(bounds())) continue;
        out.line("cell " + std::to_string(index));
        ui::ScreenDescription::Indent cellIndent(out);
        out.describeView(*host);
    }
    if (tailView_) out.describeView(*tailView_);
}
