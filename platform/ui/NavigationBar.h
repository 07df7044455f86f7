#pragma once
// ui::NavigationBar: the bar at the top of a navigation stack: a stack of navigation items whose
// top item gives the title and buttons and whose item below gives the back button. Keeps of the
// original: items, top and back items, tint colour, bar style, translucency, the 44 pt height;
// of the appearance proxy, only the tint shared by every bar.
// `simulateBackTap` plays a tap on the back button (the owner decides what it does).
// Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/BarItems.h"
#include "platform/ui/View.h"

namespace ui {

enum class BarStyle { Default = 0, Black = 1, BlackTranslucent = 2 };

class NavigationBar : public View {
public:
    NS_CLASS_NAME(UINavigationBar)
    NavigationBar() : NavigationBar(cg::Rect(0, 0, 320, 44)) {}
    explicit NavigationBar(cg::Rect frame);

    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool animated = false);
    void pushNavigationItem(std::shared_ptr<NavigationItem> item, bool animated = false);
    std::shared_ptr<NavigationItem> popNavigationItemAnimated(bool animated = false);
    std::shared_ptr<NavigationItem> topItem() const { return items_.empty() ? nullptr : items_.back(); }
    std::shared_ptr<NavigationItem> backItem() const {
        return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
    }
    // The bar's own tint, else the appearance tint shared by every bar; nil when neither is set.
    std::optional<cg::Color> tintColor() const;
    void setTintColor(std::optional<cg::Color> color) { tintColor_ = std::move(color); }
    // The appearance tint of the bars without a tint of their own, those made before it was set
    // too (process-wide, dropped with the shared instances; nil by default).
    static std::optional<cg::Color> appearanceTintColor();
    static void setAppearanceTintColor(std::optional<cg::Color> color);
    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle style) { barStyle_ = style; }
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent) { translucent_ = translucent; }

    // The back button shows when there is a back item and the top item neither hides it nor
    // replaces it with a left item (unless its left items supplement it).
    bool showsBackButton() const;
    // The back button's text: the back item's own back button title, else its title, else "Back".
    std::string backButtonTitle() const;
    // Runs the back handler when the back button shows; returns whether it did.
    bool simulateBackTap();
    void setBackHandler(std::function<void()> handler) { backHandler_ = std::move(handler); }

    cg::Size sizeThatFits(cg::Size size) const override { return {size.width, 44}; }
    void describe(ScreenDescription& out) const override;

private:
    std::vector<std::shared_ptr<NavigationItem>> items_;
    std::optional<cg::Color> tintColor_;
    BarStyle barStyle_ = BarStyle::Default;
    bool translucent_ = false;
    std::function<void()> backHandler_;
};

// What a bar shows of its items, for the screen printer: "[Done] [Refresh]".
std::string describeBarItems(const std::vector<std::shared_ptr<BarButtonItem>>& items, const ScreenDescription& out);

}  // namespace ui
