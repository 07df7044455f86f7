/*
 * Keeps a stack of navigation items and derives from its top two what the bar shows: the last
 * gives title and buttons, the one below it the back button. A tap on the back button changes no
 * items here; it runs the owner's handler, which decides what happens. The tint falls back to one
 * shared by the bars, looked up at each call. For the screen printer, describe joins back button,
 * left items, title and right items into one line, using describeBarItems for both sides.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/foundation/SharedInstance.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScreenPrinter.h"

namespace ui {

namespace {

ns::SharedInstance<cg::Color>& appearanceTint() {
    static ns::SharedInstance<cg::Color> instance;
    return instance;
}

}  // namespace

NavigationBar::NavigationBar(cg::Rect frame) : View(frame) {
    setAutoresizingMask(kAutoresizingFlexibleWidth);
}

// The shared tint is not copied into the bar, so a later change to it reaches existing bars that
// have no tint of their own.
std::optional<cg::Color> NavigationBar::tintColor() const { return tintColor_ ? tintColor_ : appearanceTintColor(); }

std::optional<cg::Color> NavigationBar::appearanceTintColor() {
    // The maker supplies null instead of a default colour, so a tint nobody has set reads as nil.
    auto tint = appearanceTint().get([] { return std::shared_ptr<cg::Color>(); });
    if (!tint) return std::nullopt;
    return *tint;
}

void NavigationBar::setAppearanceTintColor(std::optional<cg::Color> color) {
    appearanceTint().set(color ? std::make_shared<cg::Color>(*color) : nullptr);
}

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool) { items_ = std::move(items); }

void NavigationBar::pushNavigationItem(std::shared_ptr<NavigationItem> item, bool) {
    // A null item is ignored, leaving the top item as it was.
    if (item) items_.push_back(std::move(item));
}

std::shared_ptr<NavigationItem> NavigationBar::popNavigationItemAnimated(bool) {
    if (items_.empty()) return nullptr;
    auto top = items_.back();
    items_.pop_back();
    return top;
}

bool NavigationBar::showsBackButton() const {
    auto top = topItem();
    // With items A and B, B is on top and A is the back item; with A alone there is nothing to go
    // back to.
    if (!top || !backItem() || top->hidesBackButton()) return false;
    // Left items take the back button's place unless the top item says they stand beside it.
    return top->leftBarButtonItems().empty() || top->leftItemsSupplementBackButton();
}

std::string NavigationBar::backButtonTitle() const {
    auto back = backItem();
    if (!back) return "";
    // An empty title on the back item's own button counts as none, and the search moves on to the
    // item's title.
    if (back->backBarButtonItem() && !back->backBarButtonItem()->title().empty()) return back->backBarButtonItem()->title();
    if (!back->title().empty()) return back->title();
    return "Back";
}

bool NavigationBar::simulateBackTap() {
    if (!showsBackButton() || !backHandler_) return false;
    // The handler may release the bar or set another handler. Holding a reference to the bar and
    // calling a copy of the function keeps both alive until the call returns.
    auto keep = weak_from_this().lock();
    auto handler = backHandler_;
    handler();
    return true;
}

// Joins the items that have something to show, in order: an enabled Done and a disabled Refresh
// give "[Done] [Refresh (disabled)]".
std::string describeBarItems(const std::vector<std::shared_ptr<BarButtonItem>>& items, const ScreenDescription& out) {
    std::string s;
    for (const auto& item : items) {
        std::string text = item->displayText();
        if (item->customView()) {
            // A custom view prints its texts, else its own description (a control that draws its parts).
            // A button always tells itself: its title and image, and what it carries (a badge).
            std::string shown;
            if (auto* image = dynamic_cast<const ImageView*>(item->customView().get()); image && image->image()) {
                std::string name = nameOfImage(image->image().get());
                shown = name.empty() ? "image" : "image " + name;
            }
            // Texts are not collected from a button, so that shown stays empty and the inline
            // description below is used for it.
            if (!dynamic_cast<const Button*>(item->customView().get())) {
                for (const auto& t : out.textsIn(*item->customView())) shown += (shown.empty() ? "" : " ") + t;
            }
            if (shown.empty()) shown = out.inlineDescription(*item->customView());
            // A view that shows nothing (an idle spinner, an unmarked tap area) is left out.
            text = shown;
        }
        // What a custom view shows has replaced the item's display text even when empty, so such
        // an item is skipped here without a fallback.
        if (text.empty()) continue;
        if (!item->isEnabled()) text += " (disabled)";
        s += (s.empty() ? "" : " ") + ("[" + text + "]");
    }
    return s;
}

void NavigationBar::describe(ScreenDescription& out) const {
    std::string line = "navigation bar:";
    auto top = topItem();
    if (showsBackButton()) line += " < " + ScreenDescription::quote(backButtonTitle());
    if (top) {
        std::string left = describeBarItems(top->leftBarButtonItems(), out);
        if (!left.empty()) line += " " + left;
        // A title view wins over the title text: if it yields no description, no title is printed,
        // even when the item has one.
        if (const auto& titleView = top->titleView()) {
            std::string title;
            if (auto* image = dynamic_cast<const ImageView*>(titleView.get())) {
                std::string name = nameOfImage(image->image().get());
                title = name.empty() ? "[image]" : "[image " + name + "]";
            } else {
                // The view's texts are joined with spaces; the inline description is used only
                // when there are none.
                for (const auto& t : out.textsIn(*titleView)) title += (title.empty() ? "" : " ") + t;
                if (title.empty()) title = out.inlineDescription(*titleView);
            }
            if (!title.empty()) line += " title " + title;
        } else if (!top->title().empty()) {
            line += " title " + ScreenDescription::quote(top->title());
        }
        std::string right = describeBarItems(top->rightBarButtonItems(), out);
        if (!right.empty()) line += " right " + right;
    }
    out.line(line);
}

}  // namespace ui
