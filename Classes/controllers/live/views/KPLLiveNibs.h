#pragma once
// The nibs of the live match screen's scoreboard, rows, key event footers and
// information rows in the "KP&L" bundle: "KPLLiveMatchScoreboardView",
// "KPLLiveMatchCommentaryEventCell", "KPLLiveMatchKeyEventFooterView" and "KPLLiveMatchInfoCell". Builders registered
// with ui::Nib, made without an owner and awoken, like the shared ones of KPLNibs (which they
// register too). Main thread only (registration is thread-safe).
namespace KPLLiveNibs {

// Registers every builder (again: a registration replaces the previous one).
void registerAll();
// Registers them when they are not registered (the first time, or after ui::Nib::unregisterAll).
void registerIfNeeded();

}  // namespace KPLLiveNibs
