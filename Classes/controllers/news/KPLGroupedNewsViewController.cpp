/*
 * Lets one news list switch between groups, where the selected group supplies the section,
 * category and filter of the base list as well as its titles and icons. The shared state is
 * groups_ with selectedGroupIndex_, set up by setUpWithGroups. The bar button slides in a picker;
 * Done goes through didChangePickedGroup to loadNewsForGroup, which saves the index, applies the
 * group and asks the base to reload. The class also places its buttons and logo in the navigation
 * bar, presents the search screen and shows a hint that fades out by itself.
 */
#include "Classes/controllers/news/KPLGroupedNewsViewController.h"

#include <algorithm>

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/controllers/base/KPLNavigationController.h"
#include "Classes/controllers/news/views/KPLGroupPickerRowView.h"
#include "Classes/services/KPLParameters.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TextMetrics.h"

KPLGroupedNewsViewController::KPLGroupedNewsViewController(std::string nibName, std::string bundleName)
    : KPLSectionNewsViewController(std::move(nibName), std::move(bundleName)) {}

// The view tree may hold the picker longer than this controller exists, so the picker is detached
// from it first.
KPLGroupedNewsViewController::~KPLGroupedNewsViewController() {
    if (groupPicker_) {
        groupPicker_->setDelegate(nullptr);
        groupPicker_->setDataSource(nullptr);
    }
}

std::shared_ptr<KPLGroupedNewsViewController> KPLGroupedNewsViewController::sharedSelf() {
    return std::static_pointer_cast<KPLGroupedNewsViewController>(sharedController());
}

void KPLGroupedNewsViewController::setUpWithGroups(std::optional<Groups> groups, int selectedIndex) {
    // No list means allGroups(), while a list that is given but empty is kept empty.
    groups_ = groups ? std::move(*groups) : allGroups();
    const int count = static_cast<int>(groups_.size());
    if (selectedIndex == KPLGroupedNewsLastUsedGroupIndex) {
        // The stored index is taken as it is: a subclass may store one outside the groups to mean
        // that none was chosen yet.
        selectedGroupIndex_ = lastUsedGroupIndex();
    } else {
        // An index outside the list falls back to the first group: with 4 groups, 7 becomes 0 and
        // 3 stays 3.
        selectedGroupIndex_ = (selectedIndex < 0 || selectedIndex >= count) ? 0 : selectedIndex;
    }
    applyGroup(selectedGroup());
    updateTitlesAndIconsForGroup(selectedGroup());
}

void KPLGroupedNewsViewController::applyGroup(const Group& group) {
    // The group is null when the stored index lies outside the groups, so the three hooks have to
    // accept null.
    setSection(sectionForGroup(group));
    setCategory(categoryForGroup(group));
    setFilter(filterForGroup(group));
}

// --- Groups ---

KPLGroupedNewsViewController::Group KPLGroupedNewsViewController::groupAtIndexInGroups(int index, const Groups& groups) {
    // The range is checked on the signed value, because a negative index would turn into a huge
    // one in the cast below.
    if (index < 0 || index >= static_cast<int>(groups.size())) return nullptr;
    return groups[static_cast<std::size_t>(index)];
}

int KPLGroupedNewsViewController::indexOfGroup(const Group& group) const {
    auto found = std::find(groups_.begin(), groups_.end(), group);
    // A null group is reported as not found, even if the list held a null entry. For a group
    // listed twice the first position is returned.
    if (!group || found == groups_.end()) return kGroupNotFound;
    return static_cast<int>(found - groups_.begin());
}

KPLGroupedNewsViewController::Group KPLGroupedNewsViewController::groupSelectedInPicker() const {
    if (!groupPicker_) return nullptr;
    return groupAtIndex(groupPicker_->selectedRowInComponent(0));
}

int KPLGroupedNewsViewController::lastUsedGroupIndex() {
    auto key = lastUsedGroupIndexUserDefaultsKey();
    // A controller without a key remembers nothing and starts from its default, as does one whose
    // stored value gives no integer.
    if (!key) return defaultLastUsedGroupIndex();
    auto stored = ns::UserDefaults::standardUserDefaults()->objectForKey(*key).integerValue();
    if (!stored) return defaultLastUsedGroupIndex();
    // Clamping keeps the narrowing cast from wrapping: a stored 3000000000 becomes 2147483647,
    // which is then outside the groups instead of a random valid row.
    return static_cast<int>(std::clamp<std::int64_t>(*stored, INT32_MIN, INT32_MAX));
}

void KPLGroupedNewsViewController::saveLastUsedGroupIndex(int index) {
    auto key = lastUsedGroupIndexUserDefaultsKey();
    if (!key) return;
    auto defaults = ns::UserDefaults::standardUserDefaults();
    defaults->setInteger(index, *key);
    (void)defaults->synchronize();
}

KPLGroupedNewsViewController::Group KPLGroupedNewsViewController::lastUsedGroup() {
    // The saved position is looked up in allGroups(), not in groups_, so this also works before
    // setUpWithGroups. It names the group that was saved when both lists have the same order.
    return groupAtIndexInGroups(lastUsedGroupIndex(), allGroups());
}

void KPLGroupedNewsViewController::loadNewsForGroup(const Group& group) {
    const int index = indexOfGroup(group);
    // A null or unknown group changes nothing, and neither does the group already selected, so
    // confirming the current row causes no reload.
    if (index == kGroupNotFound || index == selectedGroupIndex_) return;
    saveLastUsedGroupIndex(index);
    selectedGroupIndex_ = index;
    // The section, category and filter have to be replaced before the reload below is requested,
    // or it would run with those of the previous group.
    applyGroup(group);
    updateTitlesAndIconsForGroup(group);
    willLoadContentsForReason(KPLLoadingContentsReasonReload);
    loadContentsForReason(KPLLoadingContentsReasonReload);
}

void KPLGroupedNewsViewController::didChangePickedGroup(const Group& group) {
    hidePickerAnimated(true);
    loadNewsForGroup(group);
    // loadNewsForGroup returns early for the current group, so the titles are refreshed here as
    // well. The layout follows because the group button's width decides how much room the logo
    // gets.
    updateTitlesAndIconsForGroup(group);
    layoutNavigationBarButtonItems();
}

std::shared_ptr<ui::TabBarItem> KPLGroupedNewsViewController::tabBarItemForGroup(const Group& group) {
    // The controller's existing item is changed in place and returned, so a tab bar that already
    // holds it keeps the same object.
    const auto& item = tabBarItem();
    item->setTitle(viewControllerTitleForGroup(group).value_or(""));
    item->setImage(viewControllerIconForGroup(group));
    item->setImageName(viewControllerIconNameForGroup(group));
    return item;
}

void KPLGroupedNewsViewController::updateTitlesAndIconsForGroup(const Group& group) {
    setTitle(viewControllerTitleForGroup(group).value_or(""));
    setTabBarItem(tabBarItemForGroup(group));
    navigationItem()->setBackBarButtonItem(backBarButtonItemForGroup(group));
    // The field is tested and not the accessor, which would create the button just to update it.
    if (changeGroupBarButtonItem_) updateChangeGroupBarButtonItem(changeGroupBarButtonItem_, group);
}

// --- Picker ---

cg::Rect KPLGroupedNewsViewController::frameOfGroupPickerWhenHidden(bool hidden) {
    // Before the picker exists, 216 by 320 is assumed. In a view 416 points high, the hidden
    // container starts at 416, just below the edge, and the shown one at 416 - 216 = 200 less the
    // toolbar's height.
    const cg::Float pickerHeight = groupPicker_ ? groupPicker_->frame().height() : 216;
    const cg::Float pickerWidth = groupPicker_ ? groupPicker_->frame().width() : 320;
    const cg::Float viewHeight = view()->bounds().height();
    const cg::Float y = hidden ? viewHeight : viewHeight - pickerHeight - kToolbarHeight;
    return cg::Rect(0, y, pickerWidth, pickerHeight + kToolbarHeight);
}

// Nests the views as overlay, container, then picker and toolbar. The overlay starts transparent
// with the container below its lower edge, so nothing is visible until showPickerAnimated moves
// the container and raises the alpha. Only the overlay is added to the root view, so the whole
// picker fades with it.
void KPLGroupedNewsViewController::setupGroupPicker() {
    const auto& root = view();
    // The buttons made below are held by views that belong to this controller, so their actions
    // take a weak pointer to avoid a cycle.
    std::weak_ptr<KPLGroupedNewsViewController> weakSelf = sharedSelf();

    overlayView_ = std::make_shared<ui::View>(root->bounds());
    overlayView_->setBackgroundColor(cg::Color(0, 0, 0, 0.45f));
    overlayView_->setAlpha(0);
    overlayView_->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
    root->addSubview(overlayView_);

    pickerToolbar_ = std::make_shared<ui::Toolbar>(cg::Rect(0, 0, overlayView_->frame().width(), kToolbarHeight));
    pickerToolbar_->setBarStyle(ui::BarStyle::BlackTranslucent);
    pickerToolbar_->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
    auto goToTopButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    goToTopButton->setFrame(cg::Rect(0, 0, 150, 40));
    goToTopButton->addAction(
        [weakSelf](ui::Control&) {
            if (auto self = weakSelf.lock()) self->toolbarGoToTopPressed();
        },
        ui::kControlEventTouchUpInside);
    pickerToolbar_->setItems({
        ui::BarButtonItem::initWithBarButtonSystemItem(ui::BarButtonSystemItem::Cancel,
                                                       [weakSelf](ui::BarButtonItem&) {
                                                           if (auto self = weakSelf.lock()) self->toolbarCancelPressed();
                                                       }),
        ui::BarButtonItem::flexibleSpace(),
        ui::BarButtonItem::initWithCustomView(goToTopButton),
        ui::BarButtonItem::flexibleSpace(),
        ui::BarButtonItem::initWithBarButtonSystemItem(ui::BarButtonSystemItem::Done,
                                                       [weakSelf](ui::BarButtonItem&) {
                                                           if (auto self = weakSelf.lock()) self->toolbarDonePressed();
                                                       }),
    });

    if (groupPicker_) groupPicker_->removeFromSuperview();
    groupPicker_ = std::make_shared<ui::PickerView>();
    // Moved down by the toolbar's height, because the toolbar fills the top of the same container.
    groupPicker_->setFrame(groupPicker_->frame().offsetBy(0, kToolbarHeight));
    groupPicker_->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
    // The rows come from this controller, so delegate and data source are set before the reload,
    // and the reload comes before a row is selected.
    groupPicker_->setDelegate(sharedSelf());
    groupPicker_->setDataSource(sharedSelf());
    groupPicker_->setShowsSelectionIndicator(true);
    groupPicker_->reloadAllComponents();
    // A stored index outside the groups selects no group; the picker then shows its first row.
    if (selectedGroup()) groupPicker_->selectRow(selectedGroupIndex_, 0, false);

    // The frame is computed from the picker's size, so the picker has to exist by now.
    pickerContainerView_ = std::make_shared<ui::View>(frameOfGroupPickerWhenHidden(true));
    pickerContainerView_->setBackgroundColor(cg::Color::clear());
    pickerContainerView_->addSubview(groupPicker_);
    pickerContainerView_->addSubview(pickerToolbar_);
    // The flexible top margin keeps the container at the lower edge when the overlay's height
    // changes.
    pickerContainerView_->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleTopMargin);
    overlayView_->addSubview(pickerContainerView_);
}

void KPLGroupedNewsViewController::setBarItemsEnabled(bool enabled) {
    // Buttons that were not created yet are skipped; the accessors would create them.
    if (changeGroupBarButtonItem_) changeGroupBarButtonItem_->setEnabled(enabled);
    if (searchBarButtonItem_) searchBarButtonItem_->setEnabled(enabled);
    reloadBarButtonItem()->setEnabled(enabled);
}

void KPLGroupedNewsViewController::showPickerAnimated(bool animated) {
    if (!pickerContainerView_) setupGroupPicker();
    // The bar's buttons stay disabled while the picker is open, so it cannot be opened twice or
    // the list reloaded underneath it. hidePickerAnimated enables them again.
    setBarItemsEnabled(false);
    // A cancelled visit may have left the wheel on another row, so it is put back on the group in
    // use.
    if (selectedGroup()) groupPicker_->selectRow(selectedGroupIndex_, 0, false);
    isPickerShown_ = true;
    // The animation captures the two views and not the controller, so it can finish even if the
    // controller goes away.
    auto container = pickerContainerView_;
    auto overlay = overlayView_;
    cg::Rect shown = frameOfGroupPickerWhenHidden(false);
    ui::View::animate(animated ? kPickerAnimationDuration : 0, [container, overlay, shown] {
        container->setFrame(shown);
        overlay->setAlpha(1);
    });
}

void KPLGroupedNewsViewController::hidePickerAnimated(bool animated) {
    // The buttons and the flag are reset before the check below, so the call is valid even when
    // the picker was never built.
    setBarItemsEnabled(true);
    isPickerShown_ = false;
    if (!pickerContainerView_) return;
    auto container = pickerContainerView_;
    auto overlay = overlayView_;
    cg::Rect hidden = frameOfGroupPickerWhenHidden(true);
    ui::View::animate(animated ? kPickerAnimationDuration : 0, [container, overlay, hidden] {
        container->setFrame(hidden);
        overlay->setAlpha(0);
    });
}

void KPLGroupedNewsViewController::toolbarCancelPressed() { hidePickerAnimated(true); }

// With no row to pick, groupSelectedInPicker gives null; loadNewsForGroup then leaves the
// selection alone.
void KPLGroupedNewsViewController::toolbarDonePressed() { didChangePickedGroup(groupSelectedInPicker()); }

void KPLGroupedNewsViewController::toolbarGoToTopPressed() {
    // This only turns the wheel to the first row; the group changes when Done is pressed.
    if (groupPicker_ && !groups_.empty()) groupPicker_->selectRow(0, 0, true);
}

void KPLGroupedNewsViewController::changeGroupButtonPressed() { showPickerAnimated(true); }

std::shared_ptr<ui::BarButtonItem> KPLGroupedNewsViewController::newChangeGroupBarButtonItem() {
    std::weak_ptr<KPLGroupedNewsViewController> weakSelf = sharedSelf();
    // Without images the button is a plain item with a title. With images it is a segmented
    // control with a single segment, wrapped in an item, whose icon is set later by
    // updateChangeGroupBarButtonItem.
    if (!usesImagesInChangeGroupBarButtonItem()) {
        auto item = ui::BarButtonItem::initWithTitle("", ui::BarButtonItemStyle::Bordered, [weakSelf](ui::BarButtonItem&) {
            if (auto self = weakSelf.lock()) self->changeGroupButtonPressed();
        });
        item->setWidth(changeGroupBarButtonItemMaxWidth());
        return item;
    }
    auto control = std::make_shared<ui::SegmentedControl>(std::vector<ui::SegmentedControl::Item>{std::string("Item")});
    // A momentary segment does not stay selected, so each tap counts as a change. Otherwise a
    // second tap on the only segment would send no event.
    control->setMomentary(true);
    control->setSegmentedControlStyle(ui::SegmentedControlStyle::Bar);
    control->setTintColor(KPLAdditions::navigationBarTintColor());
    control->addAction(
        [weakSelf](ui::Control&) {
            if (auto self = weakSelf.lock()) self->changeGroupButtonPressed();
        },
        ui::kControlEventValueChanged);
    return ui::BarButtonItem::initWithCustomView(control);
}

void KPLGroupedNewsViewController::updateChangeGroupBarButtonItem(const std::shared_ptr<ui::BarButtonItem>& item,
                                                                 const Group& group) {
    if (!item) return;
    if (!usesImagesInChangeGroupBarButtonItem()) {
        item->setTitle(barButtonItemLocalizedNameForGroup(group).value_or(""));
        return;
    }
    // An item whose custom view is not a segmented control is left as it is.
    if (auto control = std::dynamic_pointer_cast<ui::SegmentedControl>(item->customView())) {
        control->setImage(barButtonItemIconForGroup(group), 0);
    }
}

const std::shared_ptr<ui::BarButtonItem>& KPLGroupedNewsViewController::changeGroupBarButtonItem() {
    if (!changeGroupBarButtonItem_) {
        changeGroupBarButtonItem_ = newChangeGroupBarButtonItem();
        // A new button has no group name or icon yet, so it is filled at once; later changes
        // arrive through updateTitlesAndIconsForGroup.
        updateChangeGroupBarButtonItem(changeGroupBarButtonItem_, selectedGroup());
    }
    return changeGroupBarButtonItem_;
}

const std::shared_ptr<ui::BarButtonItem>& KPLGroupedNewsViewController::searchBarButtonItem() {
    if (!searchBarButtonItem_) {
        std::weak_ptr<KPLGroupedNewsViewController> weakSelf = sharedSelf();
        searchBarButtonItem_ =
            ui::BarButtonItem::initWithBarButtonSystemItem(ui::BarButtonSystemItem::Search, [weakSelf](ui::BarButtonItem&) {
                if (auto self = weakSelf.lock()) self->searchBarButtonItemPressed();
            });
        searchBarButtonItem_->setStyle(ui::BarButtonItemStyle::Bordered);
        searchBarButtonItem_->setWidth(40);
    }
    return searchBarButtonItem_;
}

// --- Hint ---

bool KPLGroupedNewsViewController::isHintAlreadyShown() {
    auto key = hintShownUserDefaultsKey();
    // Without a key the answer is false, and setHintAlreadyShown stores nothing either, so such a
    // controller has no memory of its hint.
    return key && ns::UserDefaults::standardUserDefaults()->boolForKey(*key);
}

void KPLGroupedNewsViewController::setHintAlreadyShown(bool shown) {
    auto key = hintShownUserDefaultsKey();
    if (!key) return;
    auto defaults = ns::UserDefaults::standardUserDefaults();
    defaults->setBool(shown, *key);
    (void)defaults->synchronize();
}

const std::shared_ptr<KPLHintCalloutView>& KPLGroupedNewsViewController::hintView() {
    if (!hintView_) setupHintView();
    return hintView_;
}

void KPLGroupedNewsViewController::setupHintView() {
    if (hintView_) return;
    hintView_ = std::make_shared<KPLHintCalloutView>(cg::Rect(0, 0, 200, 150));
    hintView_->textLabel()->setText(localizedHintText().value_or(""));
    hintView_->setAlpha(0);
    const auto& root = view();
    // Inserted under the overlay when that is a direct child of the root, so an open picker covers
    // the hint. The hint starts transparent, and showHintAnimated makes it visible.
    if (overlayView_ && overlayView_->superview() == root.get()) {
        root->insertSubviewBelow(hintView_, overlayView_.get());
    } else {
        root->addSubview(hintView_);
    }
}

void KPLGroupedNewsViewController::hideHint() {
    if (hintView_) hintView_->setAlpha(0);
}

void KPLGroupedNewsViewController::showHintAnimated(bool animated, double disappearingAfterInterval,
                                                    bool animatedDisappearance) {
    // Marked first, so that a hint cut short (the application killed meanwhile) is never shown again.
    setHintAlreadyShown(true);
    setupHintView();
    auto hint = hintView_;
    ui::View::animate(animated ? kHintFadeDuration : 0, [hint] { hint->setAlpha(1); });
    // The fade-out starts once the interval has passed (a delayed animation would take its final
    // value at once here, hiding the hint as soon as it appeared).
    std::weak_ptr<KPLGroupedNewsViewController> weakSelf = sharedSelf();
    // The run loop keeps this block until the interval has passed. The weak pointer lets the
    // controller go in the meantime, and the block then does nothing.
    ns::RunLoop::main().performAfter(disappearingAfterInterval, [weakSelf, animatedDisappearance] {
        auto self = weakSelf.lock();
        if (!self) return;
        if (!animatedDisappearance) {
            self->hideHint();
            return;
        }
        if (auto shown = self->hintView_) ui::View::animate(kHintFadeDuration, [shown] { shown->setAlpha(0); });
    });
}

// --- Navigation bar ---

bool KPLGroupedNewsViewController::shouldInsertSearchBarButtonItem() {
    if (ui::isPad()) return false;
    // The phone shows the button unless the parameter says that search has its own tab; a missing
    // parameter counts as no.
    return !KPLParameters::BOOLFromParameterValue(KPLParameters::parameterForKey("KPLSearchInTabBar"), false);
}

// Starts from the bar's width and subtracts the margins and each button that will be shown. With a
// 320-point bar, a 60-point group control, search and reload, 320 - 5 - 60 - 8 - 48 - 47 - 4
// leaves 148. The -1 for the iPad is not used by navigationBarButtonItems, which returns before it
// reaches the logo.
float KPLGroupedNewsViewController::applicationLogoBarButtonItemMaxWidth() {
    if (ui::isPad()) return -1;
    cg::Float width = 320;
    if (auto* navigation = navigationController()) width = navigation->navigationBar()->frame().width();
    width -= 5;
    if (shouldInsertChangeGroupButton()) {
        const auto& item = changeGroupBarButtonItem();
        if (item->customView()) {
            width -= item->customView()->frame().width();
        } else {
            width -= ui::TextMetrics::widthOfLine(item->title(), ui::Font::boldSystemFontOfSize(8)) + 48;
        }
    }
    width -= 8;
    if (shouldInsertSearchBarButtonItem()) width -= 48;
    if (shouldDisplayReloadBarButtonItem()) width -= 47;
    width -= 4;
    return static_cast<float>(width);
}

std::vector<std::shared_ptr<ui::BarButtonItem>> KPLGroupedNewsViewController::navigationBarButtonItems() {
    std::vector<std::shared_ptr<ui::BarButtonItem>> items;
    if (ui::isPad()) {
        // The iPad row includes the reload button, while on the phone it is placed through
        // insertReloadBarButtonItem.
        if (shouldDisplayReloadBarButtonItem()) items.push_back(reloadBarButtonItem());
        if (shouldInsertChangeGroupButton()) items.push_back(changeGroupBarButtonItem());
        items.push_back(ui::BarButtonItem::flexibleSpace());
        return items;
    }
    if (shouldInsertChangeGroupButton()) items.push_back(changeGroupBarButtonItem());
    if (shouldInsertSearchBarButtonItem()) items.push_back(searchBarButtonItem());
    items.push_back(ui::BarButtonItem::flexibleSpace());
    if (showsApplicationLogo()) {
        // The buttons come from their fields and are reused at each layout, but the logo view is
        // made anew because its width depends on the current group button.
        items.push_back(ui::BarButtonItem::initWithCustomView(newApplicationLogoImageViewWithWidth(applicationLogoBarButtonItemMaxWidth())));
    }
    return items;
}

void KPLGroupedNewsViewController::layoutNavigationBarButtonItems() {
    auto items = navigationBarButtonItems();
    if (ui::isPad()) {
        // Right-hand items are placed from the edge inwards, so on the iPad the first one, reload
        // when it is shown, ends up outermost.
        navigationItem()->setRightBarButtonItems(std::move(items));
    } else {
        navigationItem()->setLeftBarButtonItems(std::move(items));
    }
}

void KPLGroupedNewsViewController::insertApplicationLogoImageViewIfNeeded() {
    layoutNavigationBarButtonItems();
    // The logo sits among the bar's items: an empty title view keeps the base from adding another.
    if (!navigationItem()->titleView()) {
        auto empty = std::make_shared<ui::View>(cg::Rect(0, 0, 1, 1));
        empty->setBackgroundColor(cg::Color::clear());
        navigationItem()->setTitleView(empty);
    }
}

void KPLGroupedNewsViewController::insertReloadBarButtonItem(const std::shared_ptr<ui::BarButtonItem>& item, bool animated) {
    if (ui::isPad()) {
        // On the iPad the reload button is already part of the laid-out row, so rebuilding the row
        // inserts it and the base is not asked to add it.
        layoutNavigationBarButtonItems();
        return;
    }
    KPLSectionNewsViewController::insertReloadBarButtonItem(item, animated);
}

// --- Search ---

void KPLGroupedNewsViewController::searchBarButtonItemPressed() { showSearchAnimated(true); }

void KPLGroupedNewsViewController::showSearchAnimated(bool animated) {
    // The flag stops a second tap from presenting another search screen; dismissSearchAnimated_
    // clears it.
    if (isSearchShown_) return;
    isSearchShown_ = true;
    auto search = KPLSearchNewsViewController::init();
    search->setSearchDelegate(sharedSelf());
    // The search takes over the list's current category, which applyGroup set from the selected
    // group.
    search->setCategory(category());
    presentViewController(KPLNavigationController::initWithRootViewController(search), animated);
}

void KPLGroupedNewsViewController::dismissSearchAnimated_(bool animated) {
    if (!isSearchShown_) return;
    isSearchShown_ = false;
    dismissViewControllerAnimated(animated);
}

void KPLGroupedNewsViewController::searchViewControllerDidFinish(KPLSearchNewsViewController&) { dismissSearchAnimated_(true); }

// --- Picker rows ---

std::shared_ptr<ui::View> KPLGroupedNewsViewController::pickerViewViewForRow(ui::PickerView&, int row, int,
                                                                            const std::shared_ptr<ui::View>& reusingView) {
    // The offered view may be null or of another class; in both cases the cast gives null and a
    // new row is made.
    auto rowView = std::dynamic_pointer_cast<KPLGroupPickerRowView>(reusingView);
    if (!rowView) rowView = std::make_shared<KPLGroupPickerRowView>(cg::Rect(0, 0, 300, 40));
    auto group = groupAtIndex(row);
    // Text and image are both set even when the group has none, so a reused row does not keep
    // those of its former group.
    rowView->textLabel()->setText(pickerLocalizedNameForGroup(group).value_or(""));
    rowView->imageView()->setImage(pickerIconForGroup(group));
    return rowView;
}

std::optional<std::string> KPLGroupedNewsViewController::pickerViewTitleForRow(ui::PickerView&, int row, int) {
    return pickerLocalizedNameForGroup(groupAtIndex(row));
}

// --- Hooks of the base chain ---

void KPLGroupedNewsViewController::viewWillAppear(bool animated) {
    KPLSectionNewsViewController::viewWillAppear(animated);
    // This hook runs at each appearance, so the flag limits the building of the picker to the
    // first one. Later appearances only refresh the bar and the titles.
    if (!groupPickerSetupInViewWillAppear_) {
        groupPickerSetupInViewWillAppear_ = true;
        setupGroupPicker();
    }
    layoutNavigationBarButtonItems();
    updateTitlesAndIconsForGroup(selectedGroup());
}

void KPLGroupedNewsViewController::viewDidAppear(bool animated) {
    KPLSectionNewsViewController::viewDidAppear(animated);
    // Started after the view has appeared, so the fade-in can be seen. showHintAnimated records
    // the hint as shown.
    if (shouldShowHintAtStart()) showHintAnimated(true, kHintInterval, true);
}

void KPLGroupedNewsViewController::applicationDidEnterBackground(const ns::Notification& notification) {
    KPLSectionNewsViewController::applicationDidEnterBackground(notification);
    // Closed without animation, so the list is back in its normal state, with its bar buttons
    // enabled, when the user returns.
    hidePickerAnimated(false);
}
