#pragma once
// KPLMainInterface: the main interface files of the main bundle, the nibs that Info.plist names
// ("MainWindow_iPhone" under "NSMainNibFile", "MainWindow_iPad" under "NSMainNibFile~ipad").
// Instantiating the phone's makes the application delegate KPLiPhoneAppDelegate, the tablet's
// KPLiPadAppDelegate.
// Registration is thread-safe; call it before the application main function.
namespace KPLMainInterface {

inline constexpr const char* kPhoneNibName = "MainWindow_iPhone";
inline constexpr const char* kTabletNibName = "MainWindow_iPad";

// Registers the builders (again: a registration replaces the previous one).
void registerAll();
// Registers them when they are not registered (the first time, or after ui::Nib::unregisterAll).
void registerIfNeeded();

}  // namespace KPLMainInterface
