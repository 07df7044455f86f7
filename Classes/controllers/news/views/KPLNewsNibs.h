#pragma once
// The nibs of the news feature's rows and views in the "KP&L" bundle: "KPLNewsCell", "KPLNewsCell_NoDisclosure",
// the team picker's "KPLTeamChannelPickerViewControllerCell" and "KPLFansMailHeaderView". Builders registered
// with ui::Nib, made without an owner and awoken, like the shared ones of KPLNibs (which they
// register too). Main thread only (registration is thread-safe).
#include "platform/graphics/Geometry.h"

namespace KPLNewsNibs {

// Where the news cells show the article's thumbnail.
inline constexpr cg::Rect kNewsCellThumbnailFrame{8, 10, 68, 68};

// Registers every builder (again: a registration replaces the previous one).
void registerAll();
// Registers them when they are not registered (the first time, or after ui::Nib::unregisterAll).
void registerIfNeeded();

}  // namespace KPLNewsNibs
