#pragma once
// KPLAdditions on image views: the navigation bar logo as a view. Main thread only.
#include <memory>

namespace ui { class ImageView; }

namespace KPLAdditions {

// A new image view of the navigation bar logo (KPLAdditions::imageOfNavigationBarLogo), sized to
// the image and scaled aspect-fit; it shows nothing when the build has no logo.
std::shared_ptr<ui::ImageView> imageViewOfNavigationBarLogo();

}  // namespace KPLAdditions
