/*
 * Shows a list of buttons as a view along the bottom of the key window and reports each stage to a
 * weakly held delegate. The show methods all lead to one private present step and differ in the
 * anchor text that the screen description prints. Simulated taps report the click first and then
 * go through the same dismissal as a call from the program. The visible flag guards both ends, so
 * showing a shown sheet or dismissing a hidden one does nothing.
 */
#include "platform/ui/ActionSheet.h"

#include "platform/ui/Application.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/ScreenPrinter.h"
#include "platform/ui/Window.h"

namespace ui {

ActionSheet::ActionSheet(std::string title, const std::shared_ptr<ActionSheetDelegate>& delegate,
                         std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), delegate_(delegate) {
    if (destructiveButtonTitle) {
        destructiveIndex_ = 0;
        buttons_.push_back(std::move(*destructiveButtonTitle));
    }
    // Taken before the others are appended: with a destructive button, two others and a cancel
    // button the indexes are 0, 1 and 2, and 3, and this is 1. Without others it stays -1.
    if (!otherButtonTitles.empty()) firstOtherIndex_ = static_cast<int>(buttons_.size());
    for (auto& t : otherButtonTitles) buttons_.push_back(std::move(t));
    if (cancelButtonTitle) {
        cancelIndex_ = static_cast<int>(buttons_.size());
        buttons_.push_back(std::move(*cancelButtonTitle));
    }
}

int ActionSheet::addButtonWithTitle(std::string title) {
    buttons_.push_back(std::move(title));
    int index = static_cast<int>(buttons_.size()) - 1;
    // Only the first plain button added sets this; later ones leave it alone.
    if (firstOtherIndex_ < 0 && index != cancelIndex_ && index != destructiveIndex_) firstOtherIndex_ = index;
    return index;
}

std::string ActionSheet::buttonTitleAtIndex(int index) const {
    return index >= 0 && index < numberOfButtons() ? buttons_[static_cast<std::size_t>(index)] : "";
}

void ActionSheet::present(const std::string& anchor) {
    if (visible_) return;
    auto self = sharedAs<ActionSheet>();
    anchor_ = anchor;
    Window* window = Application::sharedApplication()->keyWindow();
    if (auto d = delegate()) d->willPresentActionSheet(*this);
    // Set between the two delegate calls, so the sheet is not yet visible in willPresent. It is
    // set even without a key window, and didPresent still follows.
    visible_ = true;
    if (window) {
        placeIn(*window);
        window->addSubview(self);
    }
    if (auto d = delegate()) d->didPresentActionSheet(*this);
}

void ActionSheet::placeIn(const View& window) {
    // Along the bottom edge, as tall as its buttons (no taller than the window).
    cg::Rect b = window.bounds();
    // Each button takes 44 points and the rest 16, or 46 with a title: three buttons under a title
    // make 178. The frame below caps this at the window's height and keeps the top edge from going
    // negative.
    cg::Float height = 44.f * static_cast<cg::Float>(buttons_.size()) + (title_.empty() ? 16.f : 46.f);
    setFrame(cg::Rect(0, std::max(0.f, b.height() - height), b.width(), std::min(height, b.height())));
}

void ActionSheet::windowDidChangeSize() {
    if (Window* shownIn = window(); visible_ && shownIn) placeIn(*shownIn);
}

void ActionSheet::showInView(View*) { present(""); }

void ActionSheet::showFromBarButtonItem(const std::shared_ptr<BarButtonItem>& item, bool) {
    present(item ? "[" + item->displayText() + "]" : "");
}

void ActionSheet::showFromRect(cg::Rect, View*, bool) { present("rect"); }

void ActionSheet::dismissWithClickedButtonIndex(int index, bool) {
    if (!visible_) return;
    // Holds the sheet for the whole call, since removal from the window may drop the last other
    // reference while the delegate still has to be told.
    auto self = sharedAs<ActionSheet>();
    if (auto d = delegate()) d->actionSheetWillDismissWithButtonIndex(*this, index);
    // Cleared before didDismiss, so the delegate may show the same sheet again from that call.
    visible_ = false;
    removeFromSuperview();
    if (auto d = delegate()) d->actionSheetDidDismissWithButtonIndex(*this, index);
}

bool ActionSheet::simulateTapOnButton(int index) {
    if (!visible_ || index < 0 || index >= numberOfButtons()) return false;
    auto self = sharedAs<ActionSheet>();
    if (auto d = delegate()) d->actionSheetClickedButtonAtIndex(*this, index);
    // Does nothing if the delegate already dismissed the sheet while handling the click.
    dismissWithClickedButtonIndex(index, true);
    return true;
}

bool ActionSheet::simulateTapOutside() {
    if (!visible_) return false;
    auto self = sharedAs<ActionSheet>();
    // Without a cancel button this index is -1, so delegates must accept it.
    if (auto d = delegate()) d->actionSheetClickedButtonAtIndex(*this, cancelIndex_);
    dismissWithClickedButtonIndex(cancelIndex_, true);
    return true;
}

void ActionSheet::describe(ScreenDescription& out) const {
    std::string line = "action sheet";
    if (!anchor_.empty()) line += " from " + anchor_;
    if (!title_.empty()) line += " " + ScreenDescription::quote(title_);
    line += ":";
    for (const auto& b : buttons_) line += " [" + b + "]";
    out.line(line);
}

}  // namespace ui
