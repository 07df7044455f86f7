#pragma once
// KPLAdditions on images: images of the resource bundle "KP&L" and the navigation bar logo of the
// main bundle, through the platform's named-image lookup (and its cache). Any thread.
#include <memory>
#include <string_view>

namespace cg { class Image; }

namespace KPLAdditions {

// The named image "KP&L.bundle/<name>" (the @2x rule applies); nil when the bundle lacks it.
std::shared_ptr<cg::Image> bundledImageNamed(std::string_view name);
// The main bundle's image "navBarLogo.png"; nil when the build has none.
std::shared_ptr<cg::Image> imageOfNavigationBarLogo();

}  // namespace KPLAdditions
