#pragma once
// The nibs of the results feature's rows in the "KP&L" bundle: "KPLClassificationRowCell",
// "KPLClassificationRowDetailCell" and "KPLCalendarMatchCell". Builders registered
// with ui::Nib, made without an owner and awoken, like the shared ones of KPLNibs (which they
// register too). Main thread only (registration is thread-safe).
namespace KPLResultsNibs {

// Registers every builder (again: a registration replaces the previous one).
void registerAll();
// Registers them when they are not registered (the first time, or after ui::Nib::unregisterAll).
void registerIfNeeded();

}  // namespace KPLResultsNibs
