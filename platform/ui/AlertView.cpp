/*
 * Shows a message with buttons as a view centred on the key window and tells a weakly held
 * delegate about each stage. A simulated tap reports the click and then dismisses with the same
 * index, the path a program's own dismissal also takes. The visible flag makes a second show or
 * dismissal do nothing.
 */
#include "platform/ui/AlertView.h"

#include "platform/ui/Application.h"
#include "platform/ui/ScreenPrinter.h"
#include "platform/ui/Window.h"

namespace ui {

AlertView::AlertView(std::string title, std::string message, const std::shared_ptr<AlertViewDelegate>& delegate,
                     std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : title_(std::move(title)), message_(std::move(message)), delegate_(delegate) {
    if (cancelButtonTitle) {
        cancelIndex_ = 0;
        buttons_.push_back(std::move(*cancelButtonTitle));
    }
    // Cancel comes first here, so with a cancel button and two others the indexes are 0, then 1
    // and 2, and this is 1. Without a cancel button the others start at 0.
    if (!otherButtonTitles.empty()) firstOtherIndex_ = static_cast<int>(buttons_.size());
    for (auto& t : otherButtonTitles) buttons_.push_back(std::move(t));
}

int AlertView::addButtonWithTitle(std::string title) {
    buttons_.push_back(std::move(title));
    int index = static_cast<int>(buttons_.size()) - 1;
    if (firstOtherIndex_ < 0 && index != cancelIndex_) firstOtherIndex_ = index;
    return index;
}

std::string AlertView::buttonTitleAtIndex(int index) const {
    // An index out of range, such as the -1 of an absent cancel button, gives an empty title.
    return index >= 0 && index < numberOfButtons() ? buttons_[static_cast<std::size_t>(index)] : "";
}

void AlertView::show() {
    if (visible_) return;
    auto self = sharedAs<AlertView>();
    if (auto d = delegate()) d->willPresentAlertView(*this);
    visible_ = true;
    if (Window* window = Application::sharedApplication()->keyWindow()) {
        cg::Rect b = window->bounds();
        // The offsets are half of the 284 by 180 size: in a 320 by 480 window the origin is (18,
        // 150).
        setFrame(cg::Rect(b.midX() - 142, b.midY() - 90, 284, 180));
        window->addSubview(self);
    }
    if (auto d = delegate()) d->didPresentAlertView(*this);
}

void AlertView::dismissWithClickedButtonIndex(int index, bool) {
    if (!visible_) return;
    // Keeps the alert alive until didDismiss returns, as leaving the window may release the last
    // other reference.
    auto self = sharedAs<AlertView>();
    if (auto d = delegate()) d->alertViewWillDismissWithButtonIndex(*this, index);
    // Cleared before didDismiss, so the delegate can show this alert again from there.
    visible_ = false;
    removeFromSuperview();
    if (auto d = delegate()) d->alertViewDidDismissWithButtonIndex(*this, index);
}

bool AlertView::simulateTapOnButton(int index) {
    if (!visible_ || index < 0 || index >= numberOfButtons()) return false;
    auto self = sharedAs<AlertView>();
    if (auto d = delegate()) d->alertViewClickedButtonAtIndex(*this, index);
    // If the click handler already dismissed the alert, this call returns at once and the
    // dismissal is reported a single time.
    dismissWithClickedButtonIndex(index, true);
    return true;
}

void AlertView::describe(ScreenDescription& out) const {
    std::string line = "alert";
    if (!title_.empty()) line += " " + ScreenDescription::quote(title_);
    if (!message_.empty()) line += " " + ScreenDescription::quote(message_);
    line += ":";
    for (const auto& b : buttons_) line += " [" + b + "]";
    out.line(line);
}

}  // namespace ui
