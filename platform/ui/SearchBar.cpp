/*
 * Plays a search field's editing by hand: taking or leaving first-responder status asks the
 * delegate first, changes the status through View, and then reports it. Simulated typing starts
 * editing by that same path, so a refusal there leaves the text untouched. The two button
 * simulations only notify the delegate and change neither text nor editing state themselves.
 */
#include "platform/ui/SearchBar.h"

#include "platform/ui/ScreenPrinter.h"

namespace ui {

bool SearchBar::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    // A delegate call may drop the last outside reference to this bar; the strong one held here
    // keeps it alive until the method returns.
    auto keep = weak_from_this().lock();
    auto d = delegate();
    if (d && !d->searchBarShouldBeginEditing(*this)) return false;
    if (!View::becomeFirstResponder()) return false;
    if (d) d->searchBarTextDidBeginEditing(*this);
    return true;
}

bool SearchBar::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    auto keep = weak_from_this().lock();
    auto d = delegate();
    if (d && !d->searchBarShouldEndEditing(*this)) return false;
    View::resignFirstResponder();
    if (d) d->searchBarTextDidEndEditing(*this);
    return true;
}

void SearchBar::simulateTyping(const std::string& text) {
    auto keep = weak_from_this().lock();
    if (!isFirstResponder() && !becomeFirstResponder()) return;
    // Compared only after editing has begun, since the delegate may set the text during that call.
    // Typing "cat" over "cat" reports no change.
    if (text == text_) return;
    text_ = text;
    if (auto d = delegate()) d->searchBarTextDidChange(*this, text_);
}

void SearchBar::simulateSearchButton() {
    auto keep = weak_from_this().lock();
    if (auto d = delegate()) d->searchBarSearchButtonClicked(*this);
}

void SearchBar::simulateCancelButton() {
    if (!showsCancelButton_) return;
    auto keep = weak_from_this().lock();
    if (auto d = delegate()) d->searchBarCancelButtonClicked(*this);
}

void SearchBar::describe(ScreenDescription& out) const {
    std::string line = "search bar";
    if (!text_.empty()) line += " " + ScreenDescription::quote(text_);
    else if (!placeholder_.empty()) line += " placeholder " + ScreenDescription::quote(placeholder_);
    if (isFirstResponder()) line += " (editing)";
    if (showsCancelButton_) line += " [Cancel]";
    out.line(line);
}

}  // namespace ui
