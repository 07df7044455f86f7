#pragma once
// KPLGroupedNewsViewController: a section news list whose section, category and filter come from
// one group chosen among several. A button of the navigation bar slides a picker of the groups up
// from the bottom of the screen; the choice is saved in the user defaults and reloads the list; a
// hint bubble points at the button the first time ever; on the phone (unless the search has its own
// tab) a search button presents the search list modally.
//
// The list never looks inside a group: every question about one goes through the template
// operations below, which subclasses answer (the sections of the catalog, the clubs of the team
// channels). The questions that belong to the class rather than to one list (all groups, the user
// defaults keys, the title and icon) are virtual too, so a list made by the base asks its own class.
// Lists are made through `initWithGroups` (or a subclass's `init`), which runs those questions once
// the object exists.
//
// Main thread only. The picker's overlay lies over the list while the picker is shown; the hint's
// delayed fade holds the list weakly.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/controllers/news/KPLSearchNewsViewController.h"
#include "Classes/controllers/news/KPLSectionNewsViewController.h"
#include "Classes/views/KPLHintCalloutView.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Toolbar.h"

// The selected index that stands for "the last used index of the user defaults".
inline constexpr int KPLGroupedNewsLastUsedGroupIndex = -222;

class KPLGroupedNewsViewController : public KPLSectionNewsViewController,
                                     public ui::PickerViewDataSource,
                                     public ui::PickerViewDelegate,
                                     public KPLSearchNewsViewControllerDelegate {
public:
    NS_CLASS_NAME(KPLGroupedNewsViewController)
    using Group = std::shared_ptr<ns::Object>;
    using Groups = std::vector<Group>;
    static constexpr int kGroupNotFound = 0x7fffffff;
    static constexpr double kPickerAnimationDuration = 0.3;
    static constexpr float kToolbarHeight = 44;
    static constexpr double kHintInterval = 4;
    static constexpr double kHintFadeDuration = 1;

    // `initWithGroups:selectedIndex:`: nil groups take the class's `allGroups`; the index -222 takes
    // the stored last used index as it is; any other index outside the groups becomes 0. The
    // selected group's section, category and filter are set, and its titles and icons shown.
    template <class T = KPLGroupedNewsViewController>
    static std::shared_ptr<T> initWithGroups(std::optional<Groups> groups, int selectedIndex) {
        auto list = std::make_shared<T>();
        list->setUpWithGroups(std::move(groups), selectedIndex);
        return list;
    }
    // `init`: every group of the class, the last used one selected.
    static std::shared_ptr<KPLGroupedNewsViewController> init() {
        return initWithGroups<KPLGroupedNewsViewController>(std::nullopt, KPLGroupedNewsLastUsedGroupIndex);
    }
    // Use `initWithGroups`; public for std::make_shared.
    explicit KPLGroupedNewsViewController(std::string nibName = kNibName, std::string bundleName = "KP&L");
    ~KPLGroupedNewsViewController() override;

    const Groups& groups() const { return groups_; }
    int selectedGroupIndex() const { return selectedGroupIndex_; }
    const std::shared_ptr<ui::View>& overlayView() const { return overlayView_; }
    const std::shared_ptr<ui::PickerView>& groupPicker() const { return groupPicker_; }
    // Made on first use.
    const std::shared_ptr<KPLHintCalloutView>& hintView();
    const std::shared_ptr<ui::BarButtonItem>& changeGroupBarButtonItem();
    const std::shared_ptr<ui::BarButtonItem>& searchBarButtonItem();
    bool isSearchShown() const { return isSearchShown_; }
    bool isPickerShown() const { return isPickerShown_; }

    // --- Template operations (the base answers nil, 0, NO) ---
    virtual Groups allGroups() { return {}; }
    virtual std::optional<std::string> sectionForGroup(const Group&) { return std::nullopt; }
    virtual std::optional<std::string> categoryForGroup(const Group&) { return std::nullopt; }
    virtual std::optional<std::string> filterForGroup(const Group&) { return std::nullopt; }
    virtual std::shared_ptr<ui::BarButtonItem> backBarButtonItemForGroup(const Group&) { return nullptr; }
    virtual std::optional<std::string> viewControllerTitleForGroup(const Group&) { return std::nullopt; }
    virtual std::shared_ptr<cg::Image> viewControllerIconForGroup(const Group&) { return nullptr; }
    // The icon's resource name, which the tab bar shows ("" when the icon has none).
    virtual std::string viewControllerIconNameForGroup(const Group&) { return ""; }
    virtual std::optional<std::string> pickerLocalizedNameForGroup(const Group&) { return std::nullopt; }
    virtual std::shared_ptr<cg::Image> pickerIconForGroup(const Group&) { return nullptr; }
    virtual std::optional<std::string> barButtonItemLocalizedNameForGroup(const Group&) { return std::nullopt; }
    virtual std::shared_ptr<cg::Image> barButtonItemIconForGroup(const Group&) { return nullptr; }
    virtual std::optional<std::string> hintShownUserDefaultsKey() { return std::nullopt; }
    virtual std::optional<std::string> localizedHintText() { return std::nullopt; }
    virtual std::optional<std::string> lastUsedGroupIndexUserDefaultsKey() { return std::nullopt; }
    virtual int defaultLastUsedGroupIndex() { return 0; }
    virtual bool usesImagesInChangeGroupBarButtonItem() { return false; }
    virtual float changeGroupBarButtonItemMaxWidth() { return 60; }
    // At least two groups.
    virtual bool shouldInsertChangeGroupButton() { return groups_.size() >= 2; }
    virtual bool shouldShowHintAtStart() { return shouldInsertChangeGroupButton() && !isHintAlreadyShown(); }
    // On the phone, what the navigation bar leaves to the logo; -1 (natural size) on the tablet.
    virtual float applicationLogoBarButtonItemMaxWidth();

    // --- Groups ---
    Group groupAtIndex(int index) const { return groupAtIndexInGroups(index, groups_); }
    static Group groupAtIndexInGroups(int index, const Groups& groups);
    // The group's position (by identity), or kGroupNotFound.
    int indexOfGroup(const Group& group) const;
    Group selectedGroup() const { return groupAtIndex(selectedGroupIndex_); }
    Group groupSelectedInPicker() const;
    // The stored index (a missing or non-number value gives `defaultLastUsedGroupIndex`), unchecked.
    int lastUsedGroupIndex();
    // Stores the index and writes the user defaults at once.
    void saveLastUsedGroupIndex(int index);
    // The group at `lastUsedGroupIndex` of `allGroups`; nil out of range.
    Group lastUsedGroup();
    // Another group of the list: saved, then the list reloads (reason 4). The group shown, or one
    // that is not in `groups`, changes nothing.
    void loadNewsForGroup(const Group& group);
    virtual void didChangePickedGroup(const Group& group);
    void updateTitlesAndIconsForGroup(const Group& group);
    std::shared_ptr<ui::TabBarItem> tabBarItemForGroup(const Group& group);

    // --- Picker ---
    void setupGroupPicker();
    void showPickerAnimated(bool animated);
    void hidePickerAnimated(bool animated);
    cg::Rect frameOfGroupPickerWhenHidden(bool hidden);
    void toolbarCancelPressed();
    void toolbarDonePressed();
    void toolbarGoToTopPressed();
    void changeGroupButtonPressed();
    std::shared_ptr<ui::BarButtonItem> newChangeGroupBarButtonItem();
    void updateChangeGroupBarButtonItem(const std::shared_ptr<ui::BarButtonItem>& item, const Group& group);
    // The picker's container (toolbar and picker) and its toolbar, once built.
    const std::shared_ptr<ui::View>& pickerContainerView() const { return pickerContainerView_; }
    const std::shared_ptr<ui::Toolbar>& pickerToolbar() const { return pickerToolbar_; }

    // --- Hint ---
    bool isHintAlreadyShown();
    void setHintAlreadyShown(bool shown);
    void showHintAnimated(bool animated, double disappearingAfterInterval, bool animatedDisappearance);
    void setupHintView();
    void hideHint();

    // --- Navigation bar ---
    std::vector<std::shared_ptr<ui::BarButtonItem>> navigationBarButtonItems();
    void layoutNavigationBarButtonItems();
    // The phone, unless the parameter "KPLSearchInTabBar" is YES.
    bool shouldInsertSearchBarButtonItem();

    // --- Search ---
    void searchBarButtonItemPressed();
    void showSearchAnimated(bool animated);
    void dismissSearchAnimated_(bool animated);
    void searchViewControllerDidFinish(KPLSearchNewsViewController& controller) override;

    // --- Picker data source and delegate ---
    int numberOfComponentsInPickerView(ui::PickerView&) override { return 1; }
    int pickerViewNumberOfRowsInComponent(ui::PickerView&, int) override { return static_cast<int>(groups_.size()); }
    // The row's view: the reused one, or a new KPLGroupPickerRowView (0, 0, 300, 40), showing the
    // group's picker name and icon.
    std::shared_ptr<ui::View> pickerViewViewForRow(ui::PickerView& pickerView, int row, int component,
                                                   const std::shared_ptr<ui::View>& reusingView);
    // The picker name, for what the picker shows of its rows here.
    std::optional<std::string> pickerViewTitleForRow(ui::PickerView& pickerView, int row, int component) override;

    // --- Hooks of the base chain ---
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void applicationDidEnterBackground(const ns::Notification& notification) override;
    void insertApplicationLogoImageViewIfNeeded() override;
    void insertReloadBarButtonItem(const std::shared_ptr<ui::BarButtonItem>& item, bool animated) override;

protected:
    // The body of `initWithGroups` (virtual calls need the finished object).
    void setUpWithGroups(std::optional<Groups> groups, int selectedIndex);
    // Section, category and filter of the group.
    void applyGroup(const Group& group);

private:
    void setBarItemsEnabled(bool enabled);
    std::shared_ptr<KPLGroupedNewsViewController> sharedSelf();

    Groups groups_;
    int selectedGroupIndex_ = 0;
    std::shared_ptr<ui::View> overlayView_;
    std::shared_ptr<ui::View> pickerContainerView_;
    std::shared_ptr<ui::Toolbar> pickerToolbar_;
    std::shared_ptr<ui::PickerView> groupPicker_;
    std::shared_ptr<KPLHintCalloutView> hintView_;
    std::shared_ptr<ui::BarButtonItem> changeGroupBarButtonItem_;
    std::shared_ptr<ui::BarButtonItem> searchBarButtonItem_;
    bool isSearchShown_ = false;
    bool isPickerShown_ = false;
    bool groupPickerSetupInViewWillAppear_ = false;
};
