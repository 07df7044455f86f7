#pragma once
// ui::SearchBar: a text field for searching with optional cancel button and scope buttons. Keeps
// of the original: text, placeholder, prompt, the cancel button, scope titles and selection, bar
// style and tint, first-responder editing, and the delegate's calls in the platform's order
// (should begin, did begin, did change on every change, search button, cancel button, should end,
// did end). Differs: there is no keyboard; `simulateTyping`, `simulateSearchButton` and
// `simulateCancelButton` play the person. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/NavigationBar.h"
#include "platform/ui/View.h"

namespace ui {

class SearchBar;

class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar&) {}
    virtual bool searchBarShouldEndEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidEndEditing(SearchBar&) {}
    virtual void searchBarTextDidChange(SearchBar&, const std::string& /*text*/) {}
    virtual void searchBarSearchButtonClicked(SearchBar&) {}
    virtual void searchBarCancelButtonClicked(SearchBar&) {}
    virtual void searchBarSelectedScopeButtonIndexDidChange(SearchBar&, int) {}
};

class SearchBar : public View {
public:
    NS_CLASS_NAME(UISearchBar)
    SearchBar() : SearchBar(cg::Rect(0, 0, 320, 44)) {}
    explicit SearchBar(cg::Rect frame) : View(frame) {}

    const std::string& text() const { return text_; }
    // Setting the text in code does not tell the delegate.
    void setText(std::string text) { text_ = std::move(text); }
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder) { placeholder_ = std::move(placeholder); }
    const std::string& prompt() const { return prompt_; }
    void setPrompt(std::string prompt) { prompt_ = std::move(prompt); }
    bool showsCancelButton() const { return showsCancelButton_; }
    void setShowsCancelButton(bool shows, bool animated = false) { showsCancelButton_ = shows; (void)animated; }
    const std::vector<std::string>& scopeButtonTitles() const { return scopeTitles_; }
    void setScopeButtonTitles(std::vector<std::string> titles) { scopeTitles_ = std::move(titles); }
    int selectedScopeButtonIndex() const { return selectedScope_; }
    void setSelectedScopeButtonIndex(int index) { selectedScope_ = index; }
    const std::optional<cg::Color>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<cg::Color> color) { tintColor_ = std::move(color); }
    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle style) { barStyle_ = style; }

    void setDelegate(const std::shared_ptr<SearchBarDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }

    bool canBecomeFirstResponder() const override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // The person taps the field (when not editing) and types `text` in place of what it held.
    void simulateTyping(const std::string& text);
    void simulateSearchButton();
    void simulateCancelButton();

    cg::Size sizeThatFits(cg::Size size) const override { return {size.width, 44}; }
    void describe(ScreenDescription& out) const override;

private:
    std::string text_;
    std::string placeholder_;
    std::string prompt_;
    bool showsCancelButton_ = false;
    std::vector<std::string> scopeTitles_;
    int selectedScope_ = 0;
    std::optional<cg::Color> tintColor_;
    BarStyle barStyle_ = BarStyle::Default;
    std::weak_ptr<SearchBarDelegate> delegate_;
};

}  // namespace ui
