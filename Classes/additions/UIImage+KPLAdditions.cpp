/*
 * Turns short names into platform named-image lookups, prefixing the bundle folder for bundled
 * images but not for the logo.
 */
#include "Classes/additions/UIImage+KPLAdditions.h"

#include <string>

#include "platform/ui/Image.h"

namespace KPLAdditions {

std::shared_ptr<cg::Image> bundledImageNamed(std::string_view name) {
    return ui::imageNamed("KP&L.bundle/" + std::string(name));
}

std::shared_ptr<cg::Image> imageOfNavigationBarLogo() { return ui::imageNamed("navBarLogo.png"); }

}  // namespace KPLAdditions
