/*
 * Stores the bar's items and selection, hands a tap to the owner's handler and prints the bar as
 * one line of text; a tap by itself changes no selection here.
 */
#include "platform/ui/TabBar.h"

#include "platform/ui/ScreenPrinter.h"

namespace ui {

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool) {
    items_ = std::move(items);
    if (selectedItem_ && std::find(items_.begin(), items_.end(), selectedItem_) == items_.end()) selectedItem_.reset();
}

bool TabBar::simulateTapOnItem(std::size_t index) {
    if (index >= items_.size() || !items_[index]->isEnabled() || !tapHandler_) return false;
    // The bar and a copy of the handler are held for the call, as the handler may release the bar
    // or replace itself.
    auto keep = weak_from_this().lock();
    auto handler = tapHandler_;
    handler(index);
    return true;
}

void TabBar::describe(ScreenDescription& out) const {
    std::string line = "tab bar:";
    bool first = true;
    for (const auto& item : items_) {
        std::string text = ScreenDescription::quote(item->title());
        if (item->badgeValue()) text += " (" + *item->badgeValue() + ")";
        if (item == selectedItem_) text = "[" + text + "]";
        line += (first ? " " : " | ") + text;
        first = false;
    }
    out.line(line);
}

}  // namespace ui
