/*
 * Declares a view that stores bar button items and look settings; replacing the items changes the
 * view tree and asks for layout, while the look setters just store their value.
 */
#pragma once
// ui::Toolbar: a bar of bar button items (44 pt high). Keeps items, tint, style and translucency.
// Main thread only.
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/BarItems.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/View.h"

namespace ui {

class Toolbar : public View {
public:
    NS_CLASS_NAME(UIToolbar)
    Toolbar() : Toolbar(cg::Rect(0, 0, 320, 44)) {}
    explicit Toolbar(cg::Rect frame) : View(frame) {}

    const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
    const std::optional<cg::Color>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<cg::Color> color) { tintColor_ = std::move(color); }
    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle style) { barStyle_ = style; }
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent) { translucent_ = translucent; }

    // Takes the width offered and 44 for the height, so sizeToFit changes just the height and
    // keeps the bar's origin and width.
    cg::Size sizeThatFits(cg::Size size) const override { return {size.width, 44}; }
    void layoutSubviews() override;
    void describe(ScreenDescription& out) const override;

private:
    std::vector<std::shared_ptr<BarButtonItem>> items_;
    // Empty until a tint is set, and again after setTintColor is given no colour.
    std::optional<cg::Color> tintColor_;
    BarStyle barStyle_ = BarStyle::Default;
    bool translucent_ = false;
};

}  // namespace ui
