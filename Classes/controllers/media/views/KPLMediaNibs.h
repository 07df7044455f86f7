#pragma once
// The nibs of the media feature's rows in the "KP&L" bundle: "KPLPhotogalleryCell", "KPLYouTubeCell" and
// "KPLMagazineCell". Builders registered
// with ui::Nib, made without an owner and awoken, like the shared ones of KPLNibs (which they
// register too). Main thread only (registration is thread-safe).
#include "platform/graphics/Geometry.h"

namespace KPLMediaNibs {

// Where the cells show their thumbnail.
inline constexpr cg::Rect kPhotogalleryCellThumbnailFrame{6, 6, 48, 48};
inline constexpr cg::Rect kYouTubeCellThumbnailFrame{6, 6, 64, 48};

// Registers every builder (again: a registration replaces the previous one).
void registerAll();
// Registers them when they are not registered (the first time, or after ui::Nib::unregisterAll).
void registerIfNeeded();

}  // namespace KPLMediaNibs
