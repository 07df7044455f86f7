#pragma once
// JXKGridView: the toolkit's recycling grid. Equally sized cells in rows along one scrolling
// direction, built only while they meet the visible area and recycled by identifier; an optional
// head view before the cells and tail view after them; the offset keeps its relative place when
// the grid is resized. No data source: the client sets the cell size, the number of cells and
// handler blocks (the cell creation handler makes or dequeues each cell's guest view). Each guest
// lives in a cell host (JXKGridCellView_) that gives it zooming and tap, double-tap and long-press
// recognition.
//
// Contract: main thread. Handlers that capture their owner hold it weakly; owners call
// `removeAllHandlers` before they release the grid. Setting direction, cell size or number of
// cells asks for no layout: call `reloadData`. A layout size that holds no whole cell, or a cell
// size with a zero extent, builds no cell. A guest without a recycle identifier is never recycled:
// its host is made again at each layout pass and the previous one removed.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/ui/CellGrid.h"
#include "platform/ui/GestureRecognizer.h"
#include "toolkit/grid/JXKGridCellOptions.h"
#include "toolkit/grid/JXKGridCellSize.h"
#include "toolkit/grid/JXKGridTypes.h"
#include "toolkit/grid/JXKRecyclingScrollView.h"

class JXKGridCellView_;

class JXKGridView : public JXKRecyclingScrollView, public ui::CellGrid {
public:
    NS_CLASS_NAME(JXKGridView)
    using IndexSet = std::set<long>;
    using View = std::shared_ptr<ui::View>;
    using CellCreationHandler = std::function<View(long index)>;
    using CellHandler = std::function<void(const View& cellView, long index)>;
    using Handler = std::function<void()>;
    using ScrollCompletionHandler = std::function<void(JXKGridScrollKind kind)>;
    using VisibleCellsBoundsHandler = std::function<cg::Rect(cg::Rect visibleRect)>;
    using CellTouchedHandler = std::function<void(long index, const ui::Touches& touches)>;
    using CellIndexHandler = std::function<void(long index)>;
    using CellLongPressedHandler = std::function<void(long index, bool finished)>;
    using CellOptionsHandler = std::function<std::shared_ptr<JXKGridCellOptions>(long index)>;
    using CellZoomViewHandler = std::function<ui::View*(const View& cellView, long index)>;
    using CellZoomHandler = std::function<void(const View& cellView, ui::View* zoomView, long index, cg::Float scale)>;
    using CellZoomedViewFrameHandler =
        std::function<cg::Rect(const View& cellView, ui::View* zoomView, long index, cg::Float scale, cg::Size boundsSize)>;
    using CellZoomedViewContentSizeHandler =
        std::function<cg::Size(const View& cellView, ui::View* zoomView, long index, cg::Float scale, cg::Size boundsSize)>;

    JXKGridView() : JXKGridView(cg::Rect()) {}
    explicit JXKGridView(cg::Rect frame);
    ~JXKGridView() override;

    // Clients observe through the handlers: the scroll delegate cannot be replaced, and the grid
    // itself never zooms (its cells do), even when asked through the scroll view.
    void setDelegate(const std::shared_ptr<ui::ScrollViewDelegate>&) override {}
    void setMinimumZoomScale(cg::Float) override {}
    void setMaximumZoomScale(cg::Float) override {}

    // --- Configuration ---
    JXKGridDirection direction() const { return direction_; }
    void setDirection(JXKGridDirection direction) { direction_ = direction; }
    const std::shared_ptr<JXKGridCellSize>& cellSize() const { return cellSize_; }
    void setCellSize(std::shared_ptr<JXKGridCellSize> size) { cellSize_ = std::move(size); }
    long numberOfCells() const { return numberOfCells_; }
    void setNumberOfCells(long count) { numberOfCells_ = count < 0 ? 0 : count; }
    const View& headView() const { return headView_; }
    void setHeadView(const View& view);
    const View& tailView() const { return tailView_; }
    void setTailView(const View& view);
    bool autoresizesContentOffset() const { return autoresizesContentOffset_; }
    void setAutoresizesContentOffset(bool autoresizes) { autoresizesContentOffset_ = autoresizes; }
    bool detectsDoubleTapGesture() const { return detectsDoubleTapGesture_; }
    void setDetectsDoubleTapGesture(bool detects) { detectsDoubleTapGesture_ = detects; }
    bool detectsLongPressGesture() const { return detectsLongPressGesture_; }
    void setDetectsLongPressGesture(bool detects) { detectsLongPressGesture_ = detects; }
    cg::Float doubleTapZoomScale() const { return doubleTapZoomScale_; }
    void setDoubleTapZoomScale(cg::Float scale) { doubleTapZoomScale_ = scale; }
    bool changesZoomedViewFrameWhileZooming() const { return changesZoomedViewFrameWhileZooming_; }
    void setChangesZoomedViewFrameWhileZooming(bool changes) { changesZoomedViewFrameWhileZooming_ = changes; }

    // --- Handlers (nil by default) ---
    CellCreationHandler cellCreationHandler;
    CellHandler cellEnqueuedHandler;
    Handler didLayoutSubviewsHandler;
    Handler scrollHandler;
    ScrollCompletionHandler scrollCompletionHandler;
    CellHandler cellWillLayoutSubviewsHandler;
    CellHandler cellDidLayoutSubviewsHandler;
    VisibleCellsBoundsHandler visibleCellsBoundsHandler;
    CellTouchedHandler cellTouchedHandler;
    CellIndexHandler cellTappedHandler;
    CellIndexHandler cellDoubleTappedHandler;
    CellLongPressedHandler cellLongPressedHandler;
    CellOptionsHandler cellOptionsHandler;
    CellZoomViewHandler cellZoomViewHandler;
    CellZoomHandler cellZoomBeginningHandler;
    CellZoomHandler cellZoomHandler;
    CellZoomHandler cellZoomCompletionHandler;
    CellZoomedViewFrameHandler cellZoomedViewFrameHandler;
    CellZoomedViewContentSizeHandler cellZoomedViewContentSizeHandler;
    // Every handler but the cell creation handler.
    void removeAllHandlers();

    // --- Content ---
    // Rebuilds every visible cell through the cell creation handler.
    void reloadData();
    // For the cell creation handler: the guest of a parked host, whose host the layout then reuses.
    View dequeueViewWithIdentifier(const std::optional<std::string>& identifier) override;
    // The indexes of the cells built now, and of the cells whose frames meet the visible area.
    IndexSet indexesOfVisibleCells() const;
    IndexSet indexesOfCellsInVisibleBounds() const;
    // The guest of the built cell with that index; nil when it is not built.
    View cellViewAtIndex(long index) const;
    // Guests of the visible and of the parked hosts.
    std::optional<ViewSet> visibleViews() const override;
    std::optional<ViewSet> enqueuedViews() const override;
    // In content coordinates, after the head view.
    cg::Rect frameOfCellAtIndex(long index) const;
    // Out-of-range indexes are ignored.
    void scrollToCellAtIndex(long index, JXKGridScrollPosition position, bool animated);
    void scrollToCellAtIndex(long index, JXKGridScrollPosition position, bool shiftBackByHeadContentInset, bool animated);
    void scrollToHeadShiftingBackByHeadContentInset(bool shift, bool animated);

    // --- Cells: options and zoom ---
    std::shared_ptr<JXKGridCellOptions> optionsOfCellAtIndex(long index);
    void setOptions(const std::shared_ptr<JXKGridCellOptions>& options, long index);
    void zoomCellAtIndex(long index, cg::Rect rect, bool animated);
    void zoomCellAtIndex(long index, cg::Float scale, bool animated);
    // −1 when the cell is not built.
    cg::Float zoomScaleOfCellAtIndex(long index) const;
    // Centres a frame smaller than the bounds; a larger one sits at the origin.
    static cg::Rect centeredZoomedViewFrame(cg::Rect frame, cg::Size boundsSize);

    // --- Geometry (class operations) ---
    static long maxCellsPerRow_(cg::Size containerSize, cg::Size cellSize, JXKGridDirection direction);
    static long maxRows_(long cellCount, long cellsPerRow, JXKGridDirection direction);
    static cg::Size contentSize_(JXKGridDirection direction, cg::Size cellSize, long rows, long cellsPerRow, long cellCount);
    static cg::Rect frameOfCellAtIndex_(long index, cg::Size cellSize, long cellsPerRow, JXKGridDirection direction);
    static JXKGridCoordinate coordinateOfCellOfSize_(cg::Size cellSize, cg::Point point, JXKGridDirection direction,
                                                     double* decimalRow = nullptr, double* decimalColumn = nullptr);
    static cg::Point autoresizedContentOffset_(cg::Size ratio, cg::Size contentSize, cg::Size boundsSize, cg::EdgeInsets inset);

    // --- Overridable hooks (each calls its handler when set) ---
    virtual View createCellViewAtIndex(long index);
    virtual void willLayoutSubviewsOfCellView(const View& cellView, long index);
    virtual void didLayoutSubviewsOfCellView(const View& cellView, long index);
    virtual void didEnqueueCellView(const View& cellView, long index);
    virtual void didFinishScrollingOfKind(JXKGridScrollKind kind);
    virtual void didTouchCell(const ui::Touches& touches, long index);
    virtual void didTapCellAtIndex(long index);
    virtual void didDoubleTapCellAtIndex(long index);
    virtual void didLongPressCellAtIndex(long index, bool finished);
    virtual ui::View* viewForZoomingCellView(const View& cellView, long index);
    virtual void willBeginZoomingCellView(const View& cellView, long index, ui::View* zoomingView, cg::Float scale);
    virtual void didZoomCellView(const View& cellView, long index, ui::View* zoomingView, cg::Float scale);
    virtual void didEndZoomingCellView(const View& cellView, long index, ui::View* zoomedView, cg::Float scale);
    virtual cg::Rect frameOfZoomedView(ui::View* zoomedView, const View& cellView, long index, cg::Float scale, cg::Size boundsSize);
    virtual cg::Size contentSizeOfZoomedView(ui::View* zoomedView, const View& cellView, long index, cg::Float scale,
                                             cg::Size boundsSize);

    // --- Recycling ---
    bool shouldEnqueueView(const ui::View& view, cg::Rect bounds) const override;
    void enqueueView(const std::shared_ptr<ui::View>& view) override;
    void layoutViews(const ViewSet& visibleViews, cg::Rect bounds) override;
    void layoutSubviews() override;

    // For the screen driver: the cell in view; a cell brought into view (a cell wholly in sight is
    // not moved; a paging grid pages to it as a swipe does) and tapped.
    long numberOfCellsInGrid() const override { return numberOfCells_; }
    long indexOfCellInView() const override;
    bool bringCellIntoView(long index) override;
    bool simulateTapOnCell(long index) override;

    // The visible cells, each describing itself.
    void describe(ui::ScreenDescription& out) const override;

protected:
    void memoryWarningNotification_() override;

private:
    class ScrollDelegate;
    friend class ScrollDelegate;

    cg::Rect normalizedVisibleBounds_() const;
    // Cell size and cells per row for the current layout size; false when no cell can be built.
    bool cellGeometry_(cg::Size& cellSize, long& cellsPerRow) const;
    void adjustContentSize_();
    bool adjustContentSizeAndContentOffsetIfNeededOrForcing_(bool force);
    void layoutHeadViewIfNeeded_();
    void layoutTailViewIfNeeded_();
    // Removes the hosts of guests without a recycle identifier, which no pass would find again.
    void dropUntrackedHosts_();
    void layoutCellAtIndex_(long index, const ViewSet& visible);
    void attachHandlersToNewCellView_(const std::shared_ptr<JXKGridCellView_>& host);
    void attachRequiredGestureRecognizersToCellView_(const std::shared_ptr<JXKGridCellView_>& host);
    void handleCellTap_(ui::GestureRecognizer& recognizer);
    void handleCellDoubleTap_(ui::GestureRecognizer& recognizer);
    void handleCellLongPress_(ui::GestureRecognizer& recognizer);
    std::shared_ptr<JXKGridCellView_> hostAtIndex_(long index) const;
    void scrollingAnimationEnded_(JXKGridScrollKind kind);
    // Zoom callbacks of the hosts.
    ui::View* viewForZooming_(JXKGridCellView_& host);
    void willBeginZooming_(JXKGridCellView_& host);
    void didZoom_(JXKGridCellView_& host);
    void didEndZooming_(JXKGridCellView_& host, cg::Float scale);

    std::shared_ptr<ScrollDelegate> scrollDelegate_;
    JXKGridDirection direction_ = JXKGridDirectionHorizontal;
    std::shared_ptr<JXKGridCellSize> cellSize_;
    long numberOfCells_ = 0;
    View headView_;
    View tailView_;
    bool autoresizesContentOffset_ = true;
    bool detectsDoubleTapGesture_ = true;
    bool detectsLongPressGesture_ = false;
    cg::Float doubleTapZoomScale_ = 2.0f;
    bool changesZoomedViewFrameWhileZooming_ = true;
    bool firstLayout_ = true;
    cg::Size contentOffsetRatio_;
    cg::Size lastBoundsSize_;
    cg::Size lastHeadViewSize_;
    cg::Size lastTailViewSize_;
    bool signalScrollCompletionInLayoutSubviews_ = false;
    JXKGridScrollKind scrollKindToSignal_ = JXKGridScrollKindAnimation;
    std::vector<std::shared_ptr<JXKGridCellView_>> dequeuedHostCellViews_;
};
