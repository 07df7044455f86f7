#pragma once
// ui::TabBar: the bar of tabs at the bottom (49 pt). Keeps items, the selected item, tint colours.
// `simulateTapOnItem` plays a tap (the owner decides what it selects). Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/BarItems.h"
#include "platform/ui/View.h"

namespace ui {

class TabBar : public View {
public:
    NS_CLASS_NAME(UITabBar)
    TabBar() : TabBar(cg::Rect(0, 0, 320, 49)) {}
    explicit TabBar(cg::Rect frame) : View(frame) {}

    const std::vector<std::shared_ptr<TabBarItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool animated = false);
    const std::shared_ptr<TabBarItem>& selectedItem() const { return selectedItem_; }
    void setSelectedItem(std::shared_ptr<TabBarItem> item) { selectedItem_ = std::move(item); }
    const std::optional<cg::Color>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<cg::Color> color) { tintColor_ = std::move(color); }
    const std::optional<cg::Color>& selectedImageTintColor() const { return selectedImageTintColor_; }
    void setSelectedImageTintColor(std::optional<cg::Color> color) { selectedImageTintColor_ = std::move(color); }

    // The items of the tabs that did not fit, which its More item lists (set by the owner).
    const std::vector<std::shared_ptr<TabBarItem>>& moreListItems() const { return moreListItems_; }
    void setMoreListItems(std::vector<std::shared_ptr<TabBarItem>> items) { moreListItems_ = std::move(items); }

    // A tap on the item at `index`: runs the tap handler with the index when the item is enabled.
    bool simulateTapOnItem(std::size_t index);
    void setTapHandler(std::function<void(std::size_t)> handler) { tapHandler_ = std::move(handler); }

    cg::Size sizeThatFits(cg::Size size) const override { return {size.width, 49}; }
    void describe(ScreenDescription& out) const override;

private:
    std::vector<std::shared_ptr<TabBarItem>> items_;
    std::vector<std::shared_ptr<TabBarItem>> moreListItems_;
    std::shared_ptr<TabBarItem> selectedItem_;
    std::optional<cg::Color> tintColor_;
    std::optional<cg::Color> selectedImageTintColor_;
    std::function<void(std::size_t)> tapHandler_;
};

}  // namespace ui
