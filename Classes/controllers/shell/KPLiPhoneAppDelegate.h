#pragma once
// KPLiPhoneAppDelegate: the phone's application delegate. After the shared launch it checks the
// application's version, builds the tabs the build's parameters allow (each screen inside a
// KPLNavigationController), adds one tab per custom main content, puts them into the tab bar
// controller, selects the tab used last, shows the in-house notification box's counts as tab
// badges and keeps them current, and saves the selected tab when the application goes away.
//
// A factory that answers nil (a subclass's) leaves its tab out.
//
// Screens are found by their class name (ns::Object::className, exact). Main thread only; the
// badge observation lasts from launch to the delegate's destruction.
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/controllers/shell/KPLAppDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Orientation.h"
#include "platform/ui/TabBarController.h"

class KPLTabBarController;
class KPLCustomMainContent;
namespace ui { class TabBarItem; class ViewController; }

// The tag of each standard tab's bar item.
using KPLTabCode = int;
inline constexpr KPLTabCode KPLTabCodeGroupedSectionsNews = 100;
inline constexpr KPLTabCode KPLTabCodeTeamChannelsNews = 120;
inline constexpr KPLTabCode KPLTabCodeFansMail = 150;
inline constexpr KPLTabCode KPLTabCodeResults = 300;
inline constexpr KPLTabCode KPLTabCodePhotogalleries = 400;
inline constexpr KPLTabCode KPLTabCodeRadio = 500;
inline constexpr KPLTabCode KPLTabCodeMagazine = 600;
inline constexpr KPLTabCode KPLTabCodeSearch = 700;

class KPLiPhoneAppDelegate : public KPLAppDelegate, public ui::TabBarControllerDelegate {
public:
    NS_CLASS_NAME(KPLiPhoneAppDelegate)

    static constexpr const char* kCurrentVersion = "2.9.0";
    static constexpr const char* kLastVersionUsedKey = "LastKPLVersionUsed";
    static constexpr const char* kLastUsedTabKey = "LastUsedTab";
    static constexpr const char* kOrderedTabCodesKey = "OrderedTabCodesKey";
    // What the tab lookups answer when no tab holds the class: the greatest signed integer.
    static constexpr std::size_t kTabNotFound = static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max());

    KPLiPhoneAppDelegate() = default;
    ~KPLiPhoneAppDelegate() override;

    const std::shared_ptr<KPLTabBarController>& tabBarController() const { return tabBarController_; }
    void setTabBarController(std::shared_ptr<KPLTabBarController> controller);

    // --- Application events ---
    bool applicationDidFinishLaunchingWithOptions(ui::Application& application, const ns::Value& options) override;
    // Every orientation but upside down.
    ui::InterfaceOrientationMask supportedInterfaceOrientationsForWindow() const;
    void applicationDidEnterBackground(ui::Application& application) override;
    void applicationWillTerminate(ui::Application& application) override;
    void applicationWillEnterForeground(ui::Application& application) override;

    // --- Standard tabs, in their order (nil: not created) ---
    virtual std::shared_ptr<ui::ViewController> newGroupOfSectionsNewsViewController();
    virtual std::shared_ptr<ui::ViewController> newTeamChannelsNewsViewController();
    virtual std::shared_ptr<ui::ViewController> newSearchViewController();
    virtual std::shared_ptr<ui::ViewController> newResultsViewController();
    virtual std::shared_ptr<ui::ViewController> newPhotogalleriesViewController();
    virtual std::shared_ptr<ui::ViewController> newMagazineViewController();
    virtual std::shared_ptr<ui::ViewController> newRadioViewController();
    virtual std::shared_ptr<ui::ViewController> newFansMailViewController();
    virtual bool shouldCreateTeamChannelsNewsViewController();
    virtual bool shouldCreateSearchViewController();
    virtual bool shouldCreateResultsViewController();
    virtual bool shouldCreatePhotogalleriesViewController();
    virtual bool shouldCreateMagazineViewController();
    virtual bool shouldCreateRadioViewController();
    virtual bool shouldCreateFansMailViewController();
    // The standard screens the parameters allow, in tab order, each given its tab code.
    std::vector<std::shared_ptr<ui::ViewController>> viewControllersConfiguredInParameters();
    std::vector<std::shared_ptr<ui::ViewController>> navigationControllersWrappingViewControllers(
        const std::vector<std::shared_ptr<ui::ViewController>>& controllers);
    virtual bool shouldWrapInNavigationControllerViewController(const ui::ViewController& controller);

    // --- Custom main contents ---
    // The catalog's contents (KPLCustomMainContent::customMainContents).
    virtual std::vector<std::shared_ptr<KPLCustomMainContent>> customMainContents();
    std::vector<std::shared_ptr<ui::ViewController>> viewControllersForCustomMainContents(
        const std::vector<std::shared_ptr<KPLCustomMainContent>>& contents);
    // The content's screen, or nil when its kind yields none.
    virtual std::shared_ptr<ui::ViewController> viewControllerForCustomMainContent(const KPLCustomMainContent& content);
    // The standard tabs, then the custom ones; with at least one custom tab, the first magazine tab
    // moves to the end.
    static std::vector<std::shared_ptr<ui::ViewController>> mergeWrappedStandardViewControllers(
        std::vector<std::shared_ptr<ui::ViewController>> standard,
        const std::vector<std::shared_ptr<ui::ViewController>>& custom);

    // The main bundle's "DISCLAIMER" text, nil when the bundle has none.
    static std::optional<std::string> applicationDisclaimer();

    // --- Badges of the in-house notification box ---
    void registerToInHouseNotificationBoxNotifications();
    void unregisterFromInHouseNotificationBoxNotifications();
    void inHouseNotificationBoxUpdatedNotification(const ns::Notification& notification);
    // Kinds 1, 2 and 4 of the mask get their count (none for 0) on the tabs of the photo
    // galleries, the magazine and the results; a kind outside the mask gets no badge; a tab that
    // does not exist is skipped.
    void updateInHouseNotificationBadgesOfKinds(std::uint64_t kinds);
    void cleanInHouseNotificationBadgesOfKinds(std::uint64_t kinds);

    // --- Finding a tab ---
    // The index of the tab showing a screen of the class (itself or as its navigation controller's
    // first screen); kTabNotFound when none.
    std::size_t indexOfTabBarViewControllerOfClass(std::string_view className) const;
    std::shared_ptr<ui::ViewController> tabBarViewControllerOfClass(std::string_view className) const;
    // The tab's bar item, or the More tab's when the tab sits in the More list; nil when no tab
    // holds the class.
    std::shared_ptr<ui::TabBarItem> tabBarItemOfViewControllerOfClass(std::string_view className) const;

    // --- Version and tab memory ---
    void performVersionCheck();
    // The selected tab's index under "LastUsedTab" (-1 while the More list shows), synchronised.
    void saveLastUsedTabIndex();
    // "LastUsedTab", 0 when absent.
    std::int64_t lastUsedTabIndex() const;
    void saveCurrentTabCodesOrder();
    void deleteOrderedTabCodesCache();
    void deleteLastUsedTabIndexCache();
    // The tab bar controller's end of customising: the new order is saved when it changed.
    void tabBarControllerDidEndCustomizingViewControllers(ui::TabBarController& controller,
                                                          const std::vector<std::shared_ptr<ui::ViewController>>& controllers,
                                                          bool changed);

private:
    std::shared_ptr<KPLTabBarController> tabBarController_;
    ns::ObserverToken notificationBoxObserver_;
};
