#pragma once
// host::ScreenDriver: a finger on the key window. It finds what a person would tap by what the
// screen shows (a title, a text, a row) among the views that are visible now, the front-most first,
// and plays the tap through the views' own `simulate…` calls, so the application reacts as to a
// real touch. It knows nothing of the application: only views, bars, tables and controls.
//
// A text matches the same way for tabs and taps: a target that shows exactly that text; else one
// that shows it in other case; else the first whose text contains it (case and accents aside).
// When several targets could be meant, the first is tapped and a note says which and what else
// matched (`takeNotes`). Every call answers an error that says what was not found and lists what
// is there; it changes nothing then. While an alert shows, as on the device, nothing behind it can
// be touched: only its buttons answer, and every other call says how to answer it. Main thread
// only; the key window must exist.
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/ui/Orientation.h"

namespace ui { class Window; }

namespace host {

class ScreenDriver {
public:
    // `settle` lets the application finish what a tap started (animations, loads) before a
    // follow-up tap of the same gesture (the More tab's list, the search field that opens).
    explicit ScreenDriver(std::function<void()> settle);

    // The tab of that title in the tab bar in front; one in the More list is reached through it.
    ns::Result<void> tapTab(const std::string& title);
    // What shows the text: an alert's or sheet's button, a bar button (the back button included), a
    // tab, a segment, a picker's row (its wheel is turned to it), a button or a visible table row.
    ns::Result<void> tap(const std::string& text);
    // The row of the table in front, scrolled into view first.
    ns::Result<void> tapRow(int section, int row);
    ns::Result<void> tapAccessory(int section, int row);
    // A long press on the row of the table in front, scrolled into view first: its edit menu shows
    // (an error when the row has none).
    ns::Result<void> holdRow(int section, int row);
    // The last row of the table in front (where a paged list keeps its "more" row).
    ns::Result<void> tapLastRow();
    // Cell `index` of the grid in front (a ui::CellGrid), brought into view first.
    ns::Result<void> tapCell(long index);
    // A finger sweeps the paging scroll view in front: towards the left shows the next page, towards
    // the right the previous one; at either end nothing moves.
    ns::Result<void> swipe(bool towardsLeft);
    ns::Result<void> tapBack();
    // A link of the web page in front: by its number in the printout (from 1) or by its address,
    // which must be one of the page's links.
    ns::Result<void> tapLink(const std::string& numberOrURL);
    enum class ScrollDirection { Down, Up, Top, Bottom };
    // A finger drags the table (else the scroll view) in front a screen down or up, or to an end.
    ns::Result<void> scroll(ScrollDirection direction);
    // Types into the search field in front and taps its search button; with no field showing, a
    // search bar button is tapped first to bring one.
    ns::Result<void> search(const std::string& text);
    // The person turns the device; returns whether the screen turned with it (a screen that keeps
    // one orientation stays as it is).
    bool rotate(ui::InterfaceOrientation orientation);

    // What the calls since the last take have to say besides their result (what a text matched).
    std::vector<std::string> takeNotes();

private:
    std::function<void()> settle_;
    std::vector<std::string> notes_;
};

}  // namespace host
