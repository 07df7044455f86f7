#pragma once
// ui::CellGrid: what a scroll view that shows numbered cells (a grid of pages or thumbnails) lets a
// finger do to one of them, so that the screen driver can tap a cell by its number without knowing
// the view's class. Main thread only.

namespace ui {

class CellGrid {
public:
    virtual ~CellGrid() = default;
    virtual long numberOfCellsInGrid() const = 0;
    // The cell a finger touches to touch what shows (the page at rest of a paging grid, else the
    // first cell in sight); -1 when no cell shows.
    virtual long indexOfCellInView() const = 0;
    // Brings the cell into view as a finger does: a paging grid pages to it, coming to rest on its
    // page as after a swipe (so whatever follows the paging hears of it once the page settles);
    // another grid scrolls it in. Answers whether the grid moved (false for a cell in sight or no
    // such cell).
    virtual bool bringCellIntoView(long index) = 0;
    // Brings the cell into view when it is not and plays a single tap on it; false when there is
    // no such cell.
    virtual bool simulateTapOnCell(long index) = 0;
};

}  // namespace ui
