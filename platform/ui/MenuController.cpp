#include "platform/ui/MenuController.h"

#include "platform/foundation/SharedInstance.h"
#include "platform/ui/ScreenPrinter.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {
namespace {

constexpr cg::Float kMenuHeight = 44;
constexpr cg::Float kItemWidth = 60;

// The menu's bar: one part per command, a finger's tap on one performs it.
class MenuView : public View {
public:
    NS_CLASS_NAME(UICalloutBar)
    MenuView(std::vector<MenuController::Item> items, std::weak_ptr<MenuController> owner, std::weak_ptr<View> target)
        : items_(std::move(items)), owner_(std::move(owner)), target_(std::move(target)) {
        setAccessibilityLabel("edit menu");
    }

    const std::vector<MenuController::Item>& items() const { return items_; }
    // The menu goes with the view it was shown for (a screen closed or left behind).
    bool isTargetShown() const {
        auto target = target_.lock();
        return target && target->window() && superview();
    }

    std::vector<TapPart> tapParts() override {
        std::vector<TapPart> parts;
        if (!isTargetShown()) return parts;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            std::weak_ptr<ns::Object> weak = weak_from_this();
            parts.push_back({items_[i].title, [weak, i] {
                                 auto self = std::static_pointer_cast<MenuView>(weak.lock());
                                 if (!self || !self->isTargetShown()) return false;
                                 // The menu goes before the command runs, as on the device.
                                 auto perform = self->items_[i].perform;
                                 if (auto owner = self->owner_.lock()) owner->hideMenu();
                                 if (perform) perform();
                                 return true;
                             }});
        }
        return parts;
    }

    // While it shows, the menu takes every touch; a tap beside it closes it.
    bool holdsTouches() const override { return isTargetShown(); }
    bool closesAtTapOutside() const override { return isTargetShown(); }
    bool simulateTapOutside() override {
        if (!isTargetShown()) return false;
        if (auto owner = owner_.lock()) owner->hideMenu();
        return true;
    }
    // The interface turned: the menu closes rather than stay over where its target stood, shown
    // or out of sight (to come back when the target does).
    void windowDidChangeSize() override {
        if (auto owner = owner_.lock()) owner->hideMenu();
    }

    void describe(ScreenDescription& out) const override {
        if (!isTargetShown()) return;
        std::string line = "menu:";
        for (const auto& item : items_) line += " [" + item.title + "]";
        out.line(line);
    }

private:
    std::vector<MenuController::Item> items_;
    std::weak_ptr<MenuController> owner_;
    std::weak_ptr<View> target_;
};

}  // namespace

const std::vector<EditAction>& standardEditActions() {
    static const std::vector<EditAction> actions = {
        {"cut:", "Cut"}, {"copy:", "Copy"}, {"select:", "Select"}, {"selectAll:", "Select All"}, {"paste:", "Paste"}, {"delete:", "Delete"},
    };
    return actions;
}

std::shared_ptr<MenuController> MenuController::sharedMenuController() {
    static ns::SharedInstance<MenuController> shared;
    return shared.get();
}

void MenuController::showMenu(std::vector<Item> items, cg::Rect rect, View& view) {
    hideMenu();
    Window* window = view.window();
    if (items.empty() || !window) return;
    auto menu = std::make_shared<MenuView>(std::move(items), sharedAs<MenuController>(), view.sharedAs<View>());
    // Above the target when there is room, else below it; as wide as its commands.
    const cg::Rect target = view.convertRectToView(rect, nullptr);
    const cg::Rect bounds = window->bounds();
    const cg::Float width = std::min(bounds.width(), kItemWidth * static_cast<cg::Float>(menu->items().size()));
    const cg::Float x = std::clamp(target.midX() - width / 2, bounds.minX(), bounds.maxX() - width);
    const cg::Float y = target.minY() - kMenuHeight >= bounds.minY() ? target.minY() - kMenuHeight : target.maxY();
    menu->setFrame(cg::Rect(x, y, width, kMenuHeight));
    window->addSubview(menu);
    menu_ = std::move(menu);
}

void MenuController::hideMenu() {
    if (auto menu = std::move(menu_)) menu->removeFromSuperview();
    menu_.reset();
}

bool MenuController::isMenuVisible() const { return menu_ && static_cast<const MenuView&>(*menu_).isTargetShown(); }

std::vector<std::string> MenuController::itemTitles() const {
    std::vector<std::string> titles;
    if (!isMenuVisible()) return titles;
    for (const auto& item : static_cast<const MenuView&>(*menu_).items()) titles.push_back(item.title);
    return titles;
}

}  // namespace ui
