/*
 * Places a bar's custom views in one row and reports the bar to the screen printer. New items swap
 * the custom views in the view tree and mark the bar, and a later layout pass gives those views
 * their frames.
 */
#include "platform/ui/Toolbar.h"

#include "platform/ui/ScreenPrinter.h"

namespace ui {

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
    for (auto& item : items_) {
        // A view that has since moved to another superview stays there; one that is also among the
        // new items is added again below.
        if (item->customView() && item->customView()->superview() == this) item->customView()->removeFromSuperview();
    }
    items_ = std::move(items);
    for (auto& item : items_) {
        if (item->customView()) addSubview(item->customView());
    }
    setNeedsLayout();
}

void Toolbar::layoutSubviews() {
    // Custom views sit in a row from the left, 5 pt apart, centred vertically; a flexible space
    // pushes what follows to the right.
    cg::Float x = 5;
    cg::Float fixed = 0;
    int flexible = 0;
    for (auto& item : items_) {
        if (item->systemItem() == BarButtonSystemItem::FlexibleSpace) ++flexible;
        else if (item->customView()) fixed += item->customView()->frame().width() + 5;
        else fixed += (item->width() > 0 ? item->width() : 44) + 5;
    }
    // With a 320 pt bar, two 44 pt items and one flexible space, fixed is 98 and spare is 320 - 5
    // - 98 = 217. When the items do not fit, spare is 0 and the row runs past the edge.
    cg::Float spare = flexible > 0 ? std::max(0.f, bounds().width() - 5 - fixed) / static_cast<cg::Float>(flexible) : 0;
    for (auto& item : items_) {
        if (item->systemItem() == BarButtonSystemItem::FlexibleSpace) {
            x += spare;
        } else if (auto& v = item->customView()) {
            cg::Rect f = v->frame();
            v->setFrame(cg::Rect(x, (bounds().height() - f.height()) / 2, f.width(), f.height()));
            x += f.width() + 5;
        } else {
            x += (item->width() > 0 ? item->width() : 44) + 5;
        }
    }
}

void Toolbar::describe(ScreenDescription& out) const {
    std::string items = describeBarItems(items_, out);
    out.line(items.empty() ? "toolbar" : "toolbar: " + items);
}

}  // namespace ui
