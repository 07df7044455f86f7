#pragma once
// ui::ActionSheet: a list of choices that slides over the screen (a popover on the tablet when
// shown from a bar item or a rect). Keeps of the original: the title, buttons in the platform's
// order (destructive first, then the others, then cancel), the button indexes, showing from a view,
// a bar item, a rect, a tab bar or a toolbar, dismissal with a button index, the delegate's calls
// (will/did present, clicked, will/did dismiss). `simulateTapOnButton` and `simulateTapOutside`
// play the person (outside: the cancel button's index). Shown sheets are views on top of the key
// window; a turn of the interface leaves a shown sheet shown, placed again for the window's new
// size. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class ActionSheet;
class BarButtonItem;

class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(ActionSheet&, int) {}
    virtual void willPresentActionSheet(ActionSheet&) {}
    virtual void didPresentActionSheet(ActionSheet&) {}
    virtual void actionSheetCancel(ActionSheet&) {}
    virtual void actionSheetWillDismissWithButtonIndex(ActionSheet&, int) {}
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet&, int) {}
};

class ActionSheet : public View {
public:
    NS_CLASS_NAME(UIActionSheet)
    ActionSheet(std::string title, const std::shared_ptr<ActionSheetDelegate>& delegate,
                std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
                std::vector<std::string> otherButtonTitles);

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ActionSheetDelegate>& delegate) { delegate_ = delegate; }
    int addButtonWithTitle(std::string title);
    int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
    std::string buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(int index) { cancelIndex_ = index; }
    int destructiveButtonIndex() const { return destructiveIndex_; }
    void setDestructiveButtonIndex(int index) { destructiveIndex_ = index; }
    int firstOtherButtonIndex() const { return firstOtherIndex_; }

    void showInView(View* view);
    void showFromBarButtonItem(const std::shared_ptr<BarButtonItem>& item, bool animated);
    void showFromRect(cg::Rect rect, View* view, bool animated);
    void showFromTabBar(View* tabBar) { showInView(tabBar); }
    void showFromToolbar(View* toolbar) { showInView(toolbar); }
    bool isVisible() const { return visible_; }
    void dismissWithClickedButtonIndex(int index, bool animated);

    bool simulateTapOnButton(int index);
    bool closesAtTapOutside() const override { return visible_; }
    bool simulateTapOutside() override;

    void describe(ScreenDescription& out) const override;
    // Shown, it stays across a turn: placed again along the window's new bottom edge.
    void windowDidChangeSize() override;

private:
    void present(const std::string& anchor);
    void placeIn(const View& window);

    std::string title_;
    std::weak_ptr<ActionSheetDelegate> delegate_;
    std::vector<std::string> buttons_;
    int cancelIndex_ = -1;
    int destructiveIndex_ = -1;
    int firstOtherIndex_ = -1;
    bool visible_ = false;
    std::string anchor_;
};

}  // namespace ui
