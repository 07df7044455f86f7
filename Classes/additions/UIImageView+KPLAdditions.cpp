/*
 * Wraps the navigation bar logo in a new image view per call, so callers share the image but not
 * the view.
 */
#include "Classes/additions/UIImageView+KPLAdditions.h"

#include "Classes/additions/UIImage+KPLAdditions.h"
#include "platform/ui/ImageView.h"

namespace KPLAdditions {

std::shared_ptr<ui::ImageView> imageViewOfNavigationBarLogo() {
    auto view = std::make_shared<ui::ImageView>(imageOfNavigationBarLogo());
    view->setContentMode(ui::ContentMode::ScaleAspectFit);
    return view;
}

}  // namespace KPLAdditions
