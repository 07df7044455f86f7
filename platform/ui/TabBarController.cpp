/*
 * Shows one child controller above a 49 pt bar and keeps the bar's items in step with the
 * controllers. Taps and index changes lead to select, which swaps the views and sends the
 * appearance calls, or to showInMore for a tab that has no place on the bar; syncTabBar then
 * rewrites the bar. showInMore moves such a tab's screens into the More list's navigation
 * controller and moreListShown undoes that, with shownFromMore_ and lentScreens_ as the record in
 * between. While such a tab is in front, selected_ is the More navigation controller, not the tab.
 */
#include "platform/ui/TabBarController.h"

#include <algorithm>

#include "platform/ui/ContainerView.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"

namespace ui {

// The list of the controllers beyond the tab bar, shown by the More tab.
class MoreListViewController_ : public ViewController, public TableViewDataSource, public TableViewDelegate {
public:
    NS_CLASS_NAME(UIMoreListController)
    explicit MoreListViewController_(TabBarController* owner) : owner_(owner) { setTitle("More"); }

    void loadView() override {
        auto table = std::make_shared<TableView>(Screen::mainScreen().bounds());
        table->setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
        setView(table);
    }
    void viewDidLoad() override {
        // The cast relies on loadView having set a TableView as the view; change the two together.
        auto table = std::static_pointer_cast<TableView>(view());
        auto self = std::dynamic_pointer_cast<MoreListViewController_>(sharedController());
        table->setDataSource(self);
        table->setDelegate(self);
    }
    // The rows are read again each time the list comes up, since titles and badges may have
    // changed while another tab showed.
    void viewWillAppear(bool) override {
        auto table = std::static_pointer_cast<TableView>(view());
        table->reloadData();
    }
    // Back on the list: the tab shown from it goes back to where it came from.
    void viewDidAppear(bool) override {
        if (owner_) owner_->moreListShown();
    }
    // More takes the bar's last slot, so with 5 slots the tabs 0 to 3 stay on the bar and row 0 of
    // the list is controller 4.
    std::size_t firstIndex() const { return TabBarController::maximumTabCount() - 1; }
    int tableViewNumberOfRowsInSection(TableView&, int) override {
        // The size test keeps the unsigned subtraction from wrapping. With 7 controllers and 5
        // slots the list has 7 - 4 = 3 rows.
        if (!owner_ || owner_->controllers_.size() <= firstIndex()) return 0;
        return static_cast<int>(owner_->controllers_.size() - firstIndex());
    }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table, IndexPath ip) override {
        auto cell = table.dequeueReusableCellWithIdentifier("MoreCell");
        if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "MoreCell");
        auto& c = owner_->controllers_[firstIndex() + static_cast<std::size_t>(ip.row)];
        std::string title = c->tabBarItem()->title();
        if (c->tabBarItem()->badgeValue()) title += " (" + *c->tabBarItem()->badgeValue() + ")";
        cell->textLabel()->setText(title);
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
    void tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath ip) override {
        table.deselectRowAtIndexPath(ip, false);
        if (owner_) owner_->showMoreListEntry(firstIndex() + static_cast<std::size_t>(ip.row));
    }

    // A plain pointer, because the owner holds this list through its navigation controller. The
    // owner's destructor sets it to null, hence the null checks.
    TabBarController* owner_;
};

TabBarController::TabBarController() = default;
TabBarController::~TabBarController() {
    // Others may still hold the More navigation controller after this object is gone, so the list
    // at its root must lose its pointer to the owner.
    if (moreNavigationController_) {
        if (auto root = std::dynamic_pointer_cast<MoreListViewController_>(moreNavigationController_->viewControllers().empty()
                                                                                ? nullptr
                                                                                : moreNavigationController_->viewControllers()[0])) {
            root->owner_ = nullptr;
        }
    }
}

std::size_t TabBarController::maximumTabCount() { return isPad() ? 8 : 5; }

const std::shared_ptr<TabBar>& TabBarController::tabBar() {
    if (!tabBar_) {
        tabBar_ = std::make_shared<TabBar>();
        tabBar_->setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleTopMargin);
        std::weak_ptr<ns::Object> weak = weak_from_this();
        // The controller owns the bar and the bar owns this handler, so a strong reference here
        // would keep both alive for good.
        tabBar_->setTapHandler([weak](std::size_t index) {
            if (auto self = std::static_pointer_cast<TabBarController>(weak.lock())) self->simulateTapOnTab(index);
        });
        // Runs after tabBar_ is set, because syncTabBar returns at once while there is no bar.
        syncTabBar();
    }
    return tabBar_;
}

const std::shared_ptr<NavigationController>& TabBarController::moreNavigationController() {
    if (!moreNavigationController_) {
        auto list = std::make_shared<MoreListViewController_>(this);
        moreNavigationController_ = NavigationController::initWithRootViewController(list);
        moreNavigationController_->setTabBarItem(TabBarItem::initWithTabBarSystemItem(TabBarSystemItem::More, 0));
        addChildViewController(moreNavigationController_);
    }
    return moreNavigationController_;
}

// Rebuilds the bar from controllers_ and selected_. With 7 controllers and 5 slots, shown is 4:
// the bar gets tabs 0 to 3 and More, and tabs 4 to 6 become the listed items. With exactly 5 there
// is no More tab and all five are on the bar.
void TabBarController::syncTabBar() {
    if (!tabBar_) return;
    std::vector<std::shared_ptr<TabBarItem>> items;
    std::size_t shown = usesMore() ? maximumTabCount() - 1 : controllers_.size();
    for (std::size_t i = 0; i < shown; ++i) items.push_back(controllers_[i]->tabBarItem());
    if (usesMore()) items.push_back(moreNavigationController()->tabBarItem());
    tabBar_->setItems(items);
    std::vector<std::shared_ptr<TabBarItem>> listed;
    for (std::size_t i = shown; i < controllers_.size(); ++i) listed.push_back(controllers_[i]->tabBarItem());
    tabBar_->setMoreListItems(std::move(listed));
    std::size_t index = selectedIndex();
    // The More item is also marked when selected_ is itself a tab past the bar, as when
    // setViewControllers keeps a selected tab that moved there. selected_ is tested first since
    // two null pointers would compare equal, and kNotFound is ruled out since it is larger than
    // any position.
    if (selected_ && (selected_ == moreNavigationController_ || (usesMore() && index != kNotFound && index >= shown))) {
        tabBar_->setSelectedItem(moreNavigationController()->tabBarItem());
    } else if (selected_) {
        tabBar_->setSelectedItem(selected_->tabBarItem());
    } else {
        tabBar_->setSelectedItem(nullptr);
    }
}

void TabBarController::tabBarItemsChanged() { syncTabBar(); }

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool) {
    controllers.erase(std::remove(controllers.begin(), controllers.end(), nullptr), controllers.end());
    auto keepSelected = selected_;
    for (auto& c : controllers_) {
        // A controller that has moved to another parent in the meantime is left alone; it is no
        // longer ours to remove.
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end() && c->parentViewController() == this) {
            c->willMoveToParentViewController(nullptr);
            c->removeFromParentViewController();
        }
    }
    controllers_ = std::move(controllers);
    for (auto& c : controllers_) {
        if (c->parentViewController() != this) {
            addChildViewController(c);
            c->didMoveToParentViewController(this);
        }
    }
    if (shownFromMore_) {
        // The tab shown from the More list left it (or the list): it goes back to its place.
        auto at = std::find(controllers_.begin(), controllers_.end(), shownFromMore_);
        // The tab can stay in the list's navigation only while its place is past the bar: with 5
        // slots, one that moved from index 6 to 2 has its own item now. The pop comes first so
        // that the tab's screens leave the list's stack before moreListShown gives one back.
        if (at == controllers_.end() || !usesMore() || static_cast<std::size_t>(at - controllers_.begin()) < maximumTabCount() - 1) {
            moreNavigationController()->popToRootViewControllerAnimated(false);
            moreListShown();
        }
    }
    std::shared_ptr<ViewController> next;
    if (keepSelected && (std::find(controllers_.begin(), controllers_.end(), keepSelected) != controllers_.end() ||
                         keepSelected == moreNavigationController_)) {
        next = keepSelected;
    } else if (!controllers_.empty()) {
        next = controllers_.front();
    }
    // next stays null for an empty list, and select then removes the old view and clears the
    // selection. The sync below is needed as well, since an unchanged selection skips select while
    // the items may differ.
    if (next != selected_) select(next);
    syncTabBar();
}

std::size_t TabBarController::selectedIndex() const {
    // The More navigation controller is not in controllers_, so while it is selected the search
    // goes by the tab it shows. With the list itself in front nothing matches and the result is
    // kNotFound. A shownFromMore_ left over while a bar tab is selected is ignored.
    const ViewController* selected = shownFromMore_ && selected_ == moreNavigationController_ ? shownFromMore_.get() : selected_.get();
    for (std::size_t i = 0; i < controllers_.size(); ++i) {
        if (controllers_[i].get() == selected) return i;
    }
    return kNotFound;
}

void TabBarController::setSelectedIndex(std::size_t index) {
    if (index >= controllers_.size()) return;
    // A tab past the bar is reached through the list, here without animation. Selection by index
    // or controller does not ask the delegate; taps do.
    if (usesMore() && index >= maximumTabCount() - 1) {
        showInMore(controllers_[index], false);
        return;
    }
    select(controllers_[index]);
}

// A null or unknown controller leaves the selection as it is.
void TabBarController::setSelectedViewController(const ViewController* controller) {
    for (std::size_t i = 0; i < controllers_.size(); ++i) {
        if (controllers_[i].get() == controller) {
            setSelectedIndex(i);
            return;
        }
    }
    if (moreNavigationController_ && controller == moreNavigationController_.get()) select(moreNavigationController_);
}

std::size_t TabBarController::indexOfViewControllerContaining(const ViewController* controller) const {
    // Climbs from the controller through its parents until one of them is a tab, so a screen deep
    // inside a tab is found too.
    for (const ViewController* c = controller; c; c = c->parentViewController()) {
        for (std::size_t i = 0; i < controllers_.size(); ++i) {
            if (c == controllers_[i].get()) return i;
        }
        // A screen inside the More list's navigation, but the list itself, belongs to the tab shown
        // from the list.
        if (moreNavigationController_ && c == moreNavigationController_.get()) {
            const auto& stack = moreNavigationController_->viewControllers();
            const bool isList = !stack.empty() && controller == stack.front().get();
            if (!shownFromMore_ || isList || controller == c) return kNotFound;
            for (std::size_t i = 0; i < controllers_.size(); ++i) {
                if (controllers_[i] == shownFromMore_) return i;
            }
            return kNotFound;
        }
    }
    return kNotFound;
}

std::shared_ptr<TabBarItem> TabBarController::tabBarItemShowingViewController(const ViewController* controller) {
    const std::size_t index = indexOfViewControllerContaining(controller);
    if (index == kNotFound) return nullptr;
    if (usesMore() && index >= maximumTabCount() - 1) return moreNavigationController()->tabBarItem();
    return controllers_[index]->tabBarItem();
}

// Swaps the child in a fixed order: begin calls, new selection, views, bar, end calls. The
// appearance calls go out only while this controller is itself on screen or coming on.
void TabBarController::select(const std::shared_ptr<ViewController>& controller) {
    if (controller == selected_) {
        syncTabBar();
        return;
    }
    auto self = std::static_pointer_cast<TabBarController>(weak_from_this().lock());
    auto old = selected_;
    bool shown = appearState() == AppearState::Appeared || appearState() == AppearState::Appearing;
    if (shown && old) old->beginAppearanceTransition(false, false);
    // The tab that comes in has its size in the container before it is told it will appear.
    if (shown && controller && viewIfLoaded()) placeSelectedView(*controller->view());
    if (shown && controller) controller->beginAppearanceTransition(true, false);
    // Set after the begin calls, so code they run still reads the old selection, and before
    // layoutChildViews, which places the view of selected_.
    selected_ = controller;
    // Without a loaded view there is nothing to swap yet; loadView inserts the selected view
    // later.
    if (auto& v = viewIfLoaded()) {
        if (old && old->viewIfLoaded() && old->viewIfLoaded()->superview() == v.get()) old->viewIfLoaded()->removeFromSuperview();
        // Index 0 puts the view beneath the tab bar.
        if (controller) v->insertSubview(controller->view(), 0);
        layoutChildViews();
    }
    syncTabBar();
    if (shown && old) old->endAppearanceTransition();
    if (shown && controller) controller->endAppearanceTransition();
}

void TabBarController::showMoreListEntry(std::size_t index) {
    if (index >= controllers_.size()) return;
    auto c = controllers_[index];
    // A row in the list asks the delegate just as a tap on the bar does. The delegate is fetched
    // again after the change because it is held weakly and may be gone by then.
    if (auto d = delegate(); d && !d->tabBarControllerShouldSelectViewController(*this, *c)) return;
    showInMore(c, true);
    if (auto d = delegate()) d->tabBarControllerDidSelectViewController(*this, *c);
}

void TabBarController::showInMore(const std::shared_ptr<ViewController>& controller, bool animated) {
    auto self = std::static_pointer_cast<TabBarController>(weak_from_this().lock());
    auto more = moreNavigationController();
    // If this tab is already in the list's navigation, its stack is left alone, so the screens
    // pushed there stay.
    if (shownFromMore_ != controller) {
        // Another tab of the list showed: it goes back first.
        if (shownFromMore_) {
            more->popToRootViewControllerAnimated(false);
            moreListShown();
        }
        shownFromMore_ = controller;
        // The list stays at the bottom of the stack. A navigation controller with screens A and B
        // gives list, A, B; any other controller gives list, controller.
        std::vector<std::shared_ptr<ViewController>> stack{more->viewControllers().front()};
        if (auto* navigation = dynamic_cast<NavigationController*>(controller.get())) {
            // A navigation controller's screens move into the list's navigation, which then has
            // one bar with the back button to the list; it is left holding none meanwhile.
            lentScreens_ = navigation->viewControllers();
            // Emptied before the stack is handed over, so that no screen sits in two navigation
            // controllers at once.
            navigation->setViewControllers({}, false);
            stack.insert(stack.end(), lentScreens_.begin(), lentScreens_.end());
        } else {
            stack.push_back(controller);
        }
        // Animated only if More is already selected; otherwise select brings in the whole view at
        // once.
        more->setViewControllers(std::move(stack), animated && selected_ == more);
    }
    if (selected_ != more) {
        select(more);
    } else {
        syncTabBar();
    }
}

void TabBarController::moreListShown() {
    // Both fields are cleared before anything else runs, so a repeated call finds nothing to give
    // back. The list calls this every time it appears.
    auto shown = std::exchange(shownFromMore_, nullptr);
    auto lent = std::exchange(lentScreens_, {});
    if (!shown) return;
    // The first of its screens goes back to the tab's own navigation (the others were popped).
    auto* navigation = dynamic_cast<NavigationController*>(shown.get());
    // If A and B were lent, the tab gets just A. A tab that was given new screens in the meantime
    // keeps those.
    if (navigation && !lent.empty() && navigation->viewControllers().empty()) navigation->setViewControllers({lent.front()}, false);
    syncTabBar();
}

bool TabBarController::simulateTapOnTab(std::size_t index) {
    auto self = std::static_pointer_cast<TabBarController>(weak_from_this().lock());
    std::shared_ptr<ViewController> target;
    // With 7 controllers and 5 slots, indexes 0 to 3 are tabs, 4 is More and 5 returns false.
    std::size_t shown = usesMore() ? maximumTabCount() - 1 : controllers_.size();
    if (index < shown) {
        target = controllers_[index];
    } else if (usesMore() && index == shown) {
        target = moreNavigationController();
    } else {
        return false;
    }
    if (auto d = delegate(); d && !d->tabBarControllerShouldSelectViewController(*this, *target)) return false;
    if (target == selected_) {
        // On the More tab this pop leads back to the list, whose viewDidAppear then returns the
        // lent screens.
        if (auto* nav = dynamic_cast<NavigationController*>(target.get())) nav->popToRootViewControllerAnimated(true);
    } else {
        select(target);
    }
    if (auto d = delegate()) d->tabBarControllerDidSelectViewController(*this, *target);
    return true;
}

void TabBarController::loadView() {
    auto container = std::make_shared<ContainerView>(Screen::mainScreen().bounds());
    std::weak_ptr<ns::Object> weak = weak_from_this();
    // Weak, because the controller owns the container that stores this handler.
    container->setLayoutHandler([weak] {
        if (auto self = std::static_pointer_cast<TabBarController>(weak.lock())) self->layoutChildViews();
    });
    container->setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
    setView(container);
    container->addSubview(tabBar());
    // A tab may have been selected before the view existed; it goes in under the bar added above.
    if (selected_) container->insertSubview(selected_->view(), 0);
    layoutChildViews();
}

void TabBarController::layoutChildViews() {
    auto& v = viewIfLoaded();
    if (!v) return;
    cg::Rect b = v->bounds();
    // In a container of 320 by 480 the bar lies at y 431 and the tab's view gets the 431 pt above
    // it.
    tabBar()->setFrame(cg::Rect(0, b.height() - 49, b.width(), 49));
    if (selected_ && selected_->viewIfLoaded()) placeSelectedView(*selected_->viewIfLoaded());
}

void TabBarController::placeSelectedView(View& selectedView) {
    cg::Rect b = view()->bounds();
    selectedView.setFrame(cg::Rect(0, 0, b.width(), std::max(0.f, b.height() - 49)));
    selectedView.setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
}

std::vector<ViewController*> TabBarController::appearanceChildren() const {
    if (selected_) return {selected_.get()};
    return {};
}

InterfaceOrientationMask TabBarController::supportedInterfaceOrientations() const {
    // With no controllers the loop would leave every orientation allowed, so the base class
    // answers instead.
    if (controllers_.empty()) return ViewController::supportedInterfaceOrientations();
    InterfaceOrientationMask mask = kInterfaceOrientationMaskAll;
    for (auto& c : controllers_) mask &= c->supportedInterfaceOrientations();
    // A tab shown from the More list answers through its screen there.
    if (auto* lent = shownFromMore_ ? moreNavigationController_->topViewController() : nullptr) mask &= lent->supportedInterfaceOrientations();
    return mask;
}

bool TabBarController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const {
    if (controllers_.empty()) return ViewController::shouldAutorotateToInterfaceOrientation(orientation);
    // showInMore sets shownFromMore_ after making the More navigation controller, so that pointer
    // is valid here. The top screen is asked as well because a navigation controller that lent its
    // screens holds none to answer for.
    auto* lent = shownFromMore_ ? moreNavigationController_->topViewController() : nullptr;
    return (!lent || lent->shouldAutorotateToInterfaceOrientation(orientation)) &&
           std::all_of(controllers_.begin(), controllers_.end(),
                       [&](const auto& c) { return c->shouldAutorotateToInterfaceOrientation(orientation); });
}

}  // namespace ui
