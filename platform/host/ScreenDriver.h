#pragma once
// host::ScreenDriver: a finger on the key window. It finds what a person would tap by what the
// screen shows (a title, a text, a row) among the views that are visible now, the front-most first,
// and plays the tap through the views' own `simulate…` calls, so the application reacts as to a
// real touch. It knows nothing of the application: only views, bars, tables and controls.
//
// A text matches the same way for tabs and taps: a target that shows exactly that text; else one
// that shows it in other case; else the first whose text contains it (case and accents aside). A
// control that shows only a picture goes by the picture's name without scale suffix and extension
// ("forwardToolbarArrow"), or by its accessibility label where the screen gives one; a control of
// neither is not a target. When several targets could be meant, the first is tapped and a note
// says which and how to name the others: "NAME 2" taps the second. Every call answers an error
// that says what was not found and lists what is there; it changes nothing then.
//
// As on the device, a view that holds the front takes every touch: an alert, an action sheet, a
// popover (but for the bar of the button it came from and its passthrough views, which take their
// own touches), a presented screen, a view laid over the whole window (an ad's landing page, an
// interstitial), or a view that takes every touch while it shows (an edit menu, an ad grown over
// the screen). Only what lies in it (or over it, but for the last kind) can be touched, and its
// own targets are matched first; a call that wants something behind it fails with an error naming
// it by its title and saying what closes it now (an enabled Done, Close or Cancel; the way back to
// one; what enables a disabled one; the tap that brings hidden bars back; dismiss for a popover),
// and a text that names nothing
// lists what it offers. Tapping a segment already selected changes nothing; tapping the tab
// already selected is the owner's to answer (a navigation goes back to its first screen), as on
// the device. Main thread only; the key window must exist.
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

    // The tab of that title in the tab bar in front; one in the More list is reached through it
    // (the More tab, then the list's row). A title that names no tab changes nothing.
    ns::Result<void> tapTab(const std::string& title);
    // What shows the text: an alert's or sheet's button, a bar button (the back button included), a
    // tab, a segment, a picker's row (its wheel is turned to it), a button or a visible table row.
    ns::Result<void> tap(const std::string& text);
    // The row of the table in front, brought into view first as a finger drags the list there (the
    // list hears the drag and loads what comes into view, as after `scroll`). A row that cannot
    // take the touch (no accessory button, no menu, a list that takes no taps) is an error found
    // before the list moves: it stays where it was.
    ns::Result<void> tapRow(int section, int row);
    ns::Result<void> tapAccessory(int section, int row);
    // A long press on the row of the table in front, brought into view as above: its edit menu
    // shows (an error when the row has none).
    ns::Result<void> holdRow(int section, int row);
    // The last row of the table in front (where a paged list keeps its "more" row).
    ns::Result<void> tapLastRow();
    // Cell `index` of the grid in front (a ui::CellGrid), brought into view first as a finger
    // brings it (a paging grid turns to its page), with what follows the move settled before the tap.
    ns::Result<void> tapCell(long index);
    // A finger sweeps the paging scroll view in front: towards the left shows the next page, towards
    // the right the previous one; at either end nothing moves.
    ns::Result<void> swipe(bool towardsLeft);
    ns::Result<void> tapBack();
    // Closes the action sheet (its cancel button's answer), the edit menu or the popover in front as
    // a tap beside it does: a popover's delegate is asked and told, as for a finger's tap; one whose
    // delegate keeps it open is an error.
    ns::Result<void> dismiss();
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
