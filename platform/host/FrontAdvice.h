#pragma once
// The screen driver's words on the view that holds the front: what a person would call it, and
// what closes it now (its Done, Close or Cancel, the way back to one, dismiss). Internal to
// platform/host; main thread only.
#include <string>

#include "platform/foundation/Error.h"
#include "platform/host/ScreenScan.h"

namespace host::driver {

// What holds the front, by name, and what to do first to reach what lies behind it ("answer it
// first: tap ...", "close it first: ...").
struct FrontAdvice {
    std::string name;
    std::string first;
};

FrontAdvice adviceOnFront(const Scan& scan, ui::Window& window);

// The error of a call that cannot reach what it wants because a view holds the front: it names
// that view and says how to close it.
ns::Error blockedBy(const Scan& scan, ui::Window& window);

// The error of a call that found nothing it could act on: what holds the front when a view does
// (a presented screen hides what it covers, which a finger cannot reach then), unless the caller
// knows that nothing it wants lies out of reach (`outOfReach` false), else `what`.
ns::Error nothingToTouch(const Scan& scan, ui::Window& window, const std::string& what, bool outOfReach = true);

}  // namespace host::driver
