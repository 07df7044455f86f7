#include "advertising/ad-network-client/UI4WBannerNibs.h"

#include "advertising/ad-network-client/UI4WBannerPrivateController.h"
#include "advertising/ad-network-client/UI4WBannerView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Nib.h"

namespace UI4WBannerNibs {

namespace {

std::shared_ptr<ui::Label> label(cg::Rect frame, cg::Float size, bool bold) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setFont(bold ? ui::Font::boldSystemFontOfSize(size) : ui::Font::systemFontOfSize(size));
    l->setBackgroundColor(cg::Color::clear());
    l->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
    return l;
}

enum class Layout { Small, Large, Dynamic };

// `height` is the banner's; the title, description and link lines sit right of the small image.
// The large banner shows its three lines at once. The others show the title and link first and
// the description in their place once the texts rotate: the small banner's description waits,
// transparent, one banner height below its line (the rotation lifts all three lines by that height
// and swaps their transparency); the dynamic banner's container is two banners high with the
// description in its upper half, and sits a banner height up so that its lower half shows until
// the rotation moves it down.
std::vector<std::shared_ptr<ns::Object>> build(const std::shared_ptr<ns::Object>& owner, cg::Float height, Layout layout) {
    const cg::Float width = 320;
    auto root = std::make_shared<UI4WBannerView>(cg::Rect{0, 0, width, height});
    root->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
    root->setClipsToBounds(true);
    auto backImage = std::make_shared<ui::ImageView>(root->bounds());
    backImage->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
    root->addSubview(backImage);

    // The part of the container that shows while the texts have not rotated starts at `top`.
    const cg::Float top = layout == Layout::Dynamic ? height : 0;
    auto container = std::make_shared<ui::View>(cg::Rect{0, -top, width, height + top});
    // The dynamic banner's halves keep the banner's height.
    const unsigned flexibleHeight = layout == Layout::Dynamic ? 0u : unsigned{ui::kAutoresizingFlexibleHeight};
    container->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | flexibleHeight);
    root->addSubview(container);
    const cg::Rect shown{0, top, width, height};
    auto overlay = std::make_shared<ui::ImageView>(shown);
    container->addSubview(overlay);
    cg::Float imageSide = height - 4;
    auto adImage = std::make_shared<ui::ImageView>(cg::Rect{2, top + 2, imageSide, imageSide});
    container->addSubview(adImage);
    auto big = std::make_shared<ui::ImageView>(shown);
    big->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | flexibleHeight);
    container->addSubview(big);
    cg::Float x = imageSide + 8;
    cg::Float line = (height - 6) / 3;
    auto title = label({x, top + 2, width - x - 4, line}, 13, true);
    auto url = label({x, top + 2 + 2 * line, width - x - 4, line}, 10, false);
    cg::Rect descriptionFrame{x, top + 2 + line, width - x - 4, line};
    if (layout == Layout::Small) descriptionFrame.origin.y += height;
    if (layout == Layout::Dynamic) descriptionFrame.origin.y -= height;
    auto description = label(descriptionFrame, 11, false);
    if (layout == Layout::Small) description->setAlpha(0);
    container->addSubview(title);
    container->addSubview(description);
    container->addSubview(url);
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    spinner->setFrame({2 + imageSide / 2 - 10, top + height / 2 - 10, 20, 20});
    container->addSubview(spinner);

    auto message = label({width - 80, height - 12, 78, 11}, 8, false);
    message->setAutoresizingMask(ui::kAutoresizingFlexibleLeftMargin);
    root->addSubview(message);
    auto provider = label({2, height - 12, 80, 11}, 8, false);
    provider->setHidden(true);
    root->addSubview(provider);
    auto bannerSpinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    bannerSpinner->setFrame({width / 2 - 10, height / 2 - 10, 20, 20});
    bannerSpinner->setAutoresizingMask(ui::kAutoresizingFlexibleLeftMargin | ui::kAutoresizingFlexibleRightMargin);
    bannerSpinner->startAnimating();
    root->addSubview(bannerSpinner);

    // The whole banner is the tap target.
    auto tap = std::make_shared<ui::Button>(root->bounds());
    tap->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
    root->addSubview(tap);

    if (auto controller = std::dynamic_pointer_cast<UI4WBannerPrivateController>(owner)) {
        controller->setView(root);
        controller->setValueForKey(container, "container");
        controller->setValueForKey(title, "adTitle");
        controller->setValueForKey(description, "adDescription");
        controller->setValueForKey(url, "adUrl");
        controller->setValueForKey(message, "l4wMessage");
        controller->setValueForKey(adImage, "adImage");
        controller->setValueForKey(backImage, "backImage");
        controller->setValueForKey(provider, "adProvider");
        controller->setValueForKey(spinner, "activityIndicator");
        controller->setValueForKey(bannerSpinner, "bannerActivityIndicator");
        controller->setValueForKey(big, "adBigImageView");
        controller->setValueForKey(overlay, "backgroundOverlayImageView");
        std::weak_ptr<UI4WBannerPrivateController> weak = controller;
        tap->addTarget(controller, [weak](ui::Control&) {
            if (auto self = weak.lock()) self->goToTheInsertionist();
        }, ui::kControlEventTouchUpInside);
    }
    return {root};
}

}  // namespace

void registerNibsIfNeeded() {
    const char* bundle = UI4WBannerPrivateController::kBundleName;
    if (ui::Nib::nibWithName("adViewSmallModel", bundle)) return;
    ui::Nib::registerBuilder(bundle, "adViewSmallModel", [](const auto& owner, const ns::Value&) {
        return build(owner, 50, Layout::Small);
    });
    ui::Nib::registerBuilder(bundle, "adViewLargeModel", [](const auto& owner, const ns::Value&) {
        return build(owner, 100, Layout::Large);
    });
    ui::Nib::registerBuilder(bundle, "adViewDynamicModel", [](const auto& owner, const ns::Value&) {
        return build(owner, 50, Layout::Dynamic);
    });
}

}  // namespace UI4WBannerNibs
