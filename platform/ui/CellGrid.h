#pragma once
// ui::CellGrid: what a scroll view that shows numbered cells (a grid of pages or thumbnails) lets a
// finger do to one of them, so that the screen driver can tap a cell by its number without knowing
// the view's class. Main thread only.

namespace ui {

class CellGrid {
public:
    virtual ~CellGrid() = default;
    virtual long numberOfCellsInGrid() const = 0;
    // Brings the cell into view and plays a single tap on it; false when there is no such cell.
    virtual bool simulateTapOnCell(long index) = 0;
};

}  // namespace ui
