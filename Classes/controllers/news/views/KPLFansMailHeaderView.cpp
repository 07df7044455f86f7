/*
 * Styles the compose button that the nib connects to the header, each time the view is laid out.
 * The look is set here and not in the constructor because the outlet is still empty there.
 */
#include "Classes/controllers/news/views/KPLFansMailHeaderView.h"

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/additions/UIImage+KPLAdditions.h"
#include "Classes/views/KPLLocalizedString.h"
#include "platform/ui/Image.h"

std::shared_ptr<cg::Image> KPLFansMailHeaderView::composeButtonBackgroundImage() {
    return ui::stretchableImage(KPLAdditions::bundledImageNamed("KPLFansMailHeaderViewButtonBackground.png"), 12, 0);
}

void KPLFansMailHeaderView::layoutSubviews() {
    ui::View::layoutSubviews();
    auto button = composeButton();
    // The outlet is weak, so a header created without its nib, or whose button is gone, is laid
    // out unstyled.
    if (!button) return;
    button->setBackgroundImage(composeButtonBackgroundImage(), ui::kControlStateNormal);
    button->setTitle(KPLLocalizedString("FANS_MAIL_COMPOSE", "Compose New Message..."), ui::kControlStateNormal);
    button->setTitleColor(KPLAdditions::darkTitleColor(), ui::kControlStateNormal);
    button->setTitleShadowColor(KPLAdditions::lightTitleShadowColor(), ui::kControlStateNormal);
    // No colours are given for the highlighted state, so the normal ones set above are not
    // repeated for it.
    button->setTitleColor(std::nullopt, ui::kControlStateHighlighted);
    button->setTitleShadowColor(std::nullopt, ui::kControlStateHighlighted);
    button->titleLabel()->setShadowOffset({0, 1});
}
