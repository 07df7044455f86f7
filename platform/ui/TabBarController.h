#pragma once
// ui::TabBarController: screens behind the tabs of a tab bar. Keeps of the original: the
// controllers and their tab bar items, the selection by controller or index (a tap on the selected
// tab pops a navigation controller to its root), the delegate's should/did select calls, the
// "More" tab and list when there are more controllers than fit (5 on the phone, 8 on the tablet),
// the customizable list, tints, and the rotation rule of a tab bar (every controller must agree).
// A controller chosen from the More list shows inside the list's navigation controller, with a back
// button to the list (the More tab stays selected; tapping it goes back to the list): a navigation
// controller lends it its screens and holds none until the list shows again, when its first
// screen goes back to it. Main thread only.
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/ViewController.h"

namespace ui {

class TabBarController;

class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool tabBarControllerShouldSelectViewController(TabBarController&, ViewController&) { return true; }
    virtual void tabBarControllerDidSelectViewController(TabBarController&, ViewController&) {}
};

class TabBarController : public ViewController {
public:
    NS_CLASS_NAME(UITabBarController)
    static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

    TabBarController();
    ~TabBarController() override;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return controllers_; }
    // Replaces the controllers; the selection stays on the same controller when it is still there,
    // else goes to the first one.
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
    // The selected controller (the More navigation controller while the More tab is selected, its
    // list or a tab of it showing), or null.
    ViewController* selectedViewController() const { return selected_.get(); }
    void setSelectedViewController(const ViewController* controller);
    // Index in viewControllers of the selected controller, or of the one shown from the More list;
    // kNotFound while the More list shows.
    std::size_t selectedIndex() const;
    void setSelectedIndex(std::size_t index);
    // The index of the tab whose controller is `controller` or contains it, or kNotFound.
    std::size_t indexOfViewControllerContaining(const ViewController* controller) const;
    // The bar item under which `controller` shows: its tab's own item while that tab is on the bar,
    // the More tab's item for a tab in the More list; null when it is in no tab.
    std::shared_ptr<TabBarItem> tabBarItemShowingViewController(const ViewController* controller);

    const std::shared_ptr<TabBar>& tabBar();
    // The navigation controller of the More list (made on first use).
    const std::shared_ptr<NavigationController>& moreNavigationController();
    // The number of controllers the bar shows without a More tab.
    static std::size_t maximumTabCount();
    const std::vector<std::shared_ptr<ViewController>>& customizableViewControllers() const { return customizable_; }
    void setCustomizableViewControllers(std::vector<std::shared_ptr<ViewController>> controllers) {
        customizable_ = std::move(controllers);
    }

    // Held weakly.
    void setDelegate(const std::shared_ptr<TabBarControllerDelegate>& delegate) { delegate_ = delegate; }
    std::shared_ptr<TabBarControllerDelegate> delegate() const { return delegate_.lock(); }

    // A finger taps the tab bar's item at `index` (the More item included). Returns whether the
    // selection was allowed.
    bool simulateTapOnTab(std::size_t index);
    // Called when a child's tab bar item is replaced.
    void tabBarItemsChanged();

    void loadView() override;
    std::vector<ViewController*> appearanceChildren() const override;
    void layoutChildViews() override;
    InterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const override;

private:
    void select(const std::shared_ptr<ViewController>& controller);
    // Gives the selected tab's view its frame above the tab bar.
    void placeSelectedView(View& selectedView);
    bool usesMore() const { return controllers_.size() > maximumTabCount(); }
    void syncTabBar();
    void showMoreListEntry(std::size_t index);
    // Shows a controller of the More list inside the list's navigation and selects the More tab.
    void showInMore(const std::shared_ptr<ViewController>& controller, bool animated);
    // The list shows again: the controller shown from it takes its first screen back.
    void moreListShown();

    std::vector<std::shared_ptr<ViewController>> controllers_;
    std::vector<std::shared_ptr<ViewController>> customizable_;
    std::shared_ptr<ViewController> selected_;
    std::shared_ptr<TabBar> tabBar_;
    std::shared_ptr<NavigationController> moreNavigationController_;
    std::shared_ptr<ViewController> shownFromMore_;
    std::vector<std::shared_ptr<ViewController>> lentScreens_;
    std::weak_ptr<TabBarControllerDelegate> delegate_;
    friend class MoreListViewController_;
};

}  // namespace ui
