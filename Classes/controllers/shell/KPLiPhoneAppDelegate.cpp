/*
 * Runs the phone shell as one path from launch to exit, with the tab bar controller as the state
 * that nearly everything else reads. Launch turns parameters and custom contents into a list of
 * screens, wraps and merges them into tabs, and only then restores the selection and fills in the
 * badges, since both need the finished tabs. Badge changes start from the notification box, go
 * through a kind-to-class table and reach a bar item by class name lookup. The user defaults carry
 * the selected tab and the tab order between runs, and a change of version wipes both before
 * launch reads the stored index.
 */
#include "Classes/controllers/shell/KPLiPhoneAppDelegate.h"

#include <algorithm>

#include "Classes/Models/CustomMainContent/KPLCustomMainContent.h"
#include "Classes/controllers/base/KPLNavigationController.h"
#include "Classes/controllers/base/KPLWebViewController.h"
#include "Classes/controllers/media/KPLMagazineViewController.h"
#include "Classes/controllers/media/KPLPhotogalleriesViewController.h"
#include "Classes/controllers/media/KPLRadioViewController.h"
#include "Classes/controllers/media/KPLYouTubeVideosViewController.h"
#include "Classes/controllers/news/KPLFansMailsViewController.h"
#include "Classes/controllers/news/KPLGroupedSectionsNewsViewController.h"
#include "Classes/controllers/news/KPLSearchNewsViewController.h"
#include "Classes/controllers/news/KPLTeamChannelsNewsViewController.h"
#include "Classes/controllers/results/KPLResultsViewController.h"
#include "Classes/controllers/shell/KPLTabBarController.h"
#include "Classes/services/KPLNotificationBox.h"
#include "Classes/services/KPLParameters.h"
#include "Classes/views/KPLLocalizedString.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"


namespace {

constexpr const char* kResourceBundle = "KP&L";
// The classes whose tabs carry the notification badges.
constexpr const char* kPhotogalleriesClass = "KPLPhotogalleriesViewController";
// These strings are compared with className by content, so renaming one of the screen classes
// without changing its string here makes the lookup fail silently: the tab gets no badge, and the
// magazine is no longer moved behind the custom tabs.
constexpr const char* kMagazineClass = "KPLMagazineViewController";
constexpr const char* kResultsClass = "KPLResultsViewController";

// The default decides for a parameter that is not set, so each caller's second argument says
// whether its tab is opt-in (false) or opt-out (true).
bool parameterBOOL(const char* key, bool defaultValue) {
    return KPLParameters::BOOLFromParameterValue(KPLParameters::parameterForKey(key), defaultValue);
}

// A missing parameter and one that holds something other than a string both come back as nullopt.
// The text is copied because string() gives a pointer into the local value, which ends with this
// call.
std::optional<std::string> parameterString(const char* key) {
    const ns::Value value = KPLParameters::parameterForKey(key);
    return value.string() ? std::optional<std::string>(*value.string()) : std::nullopt;
}

// The screen a tab shows: the controller itself, or a navigation controller's top screen.
const ui::ViewController* shownScreen(const ui::ViewController& tab) {
    // topViewController can be null for a navigation controller without screens, so callers have
    // to check the result.
    if (const auto* navigation = dynamic_cast<const ui::NavigationController*>(&tab)) return navigation->topViewController();
    return &tab;
}

}  // namespace

KPLiPhoneAppDelegate::~KPLiPhoneAppDelegate() { unregisterFromInHouseNotificationBoxNotifications(); }

// Replaces the controller that badge updates, tab lookups and the saving of the index work on. It
// neither touches the window nor selects a tab; launch does those steps itself.
void KPLiPhoneAppDelegate::setTabBarController(std::shared_ptr<KPLTabBarController> controller) {
    tabBarController_ = std::move(controller);
}

// --- Launch ---

bool KPLiPhoneAppDelegate::applicationDidFinishLaunchingWithOptions(ui::Application& application, const ns::Value& options) {
    KPLAppDelegate::applicationDidFinishLaunchingWithOptions(application, options);
    // Has to come before lastUsedTabIndex below: after a change of version it removes the stored
    // index, which then reads as 0, so an index saved for another set of tabs is not applied.
    performVersionCheck();
    // Standard screens are wrapped here as a group, while the custom ones arrive ready to use as
    // tabs, because viewControllerForCustomMainContent picks the wrapping for each kind.
    auto standard = navigationControllersWrappingViewControllers(viewControllersConfiguredInParameters());
    auto custom = viewControllersForCustomMainContents(customMainContents());
    auto tabs = mergeWrappedStandardViewControllers(std::move(standard), custom);

    tabBarController_ = std::make_shared<KPLTabBarController>();
    tabBarController_->setViewControllers(tabs, false);
    // With an empty list the More screen offers no tab for rearranging.
    tabBarController_->setCustomizableViewControllers({});
    // A stored index beyond today's tabs (fewer tabs than at the last run) opens the first tab.
    std::int64_t last = lastUsedTabIndex();
    std::size_t count = tabBarController_->viewControllers().size();
    // The sign is tested before the cast, as -1 cast to size_t would become a huge number. With 6
    // tabs, a stored 5 selects the sixth tab, while 6 or -1 (saved while the More list was
    // showing) selects tab 0.
    tabBarController_->setSelectedIndex(last >= 0 && static_cast<std::size_t>(last) < count ? static_cast<std::size_t>(last) : 0);

    // The first badges are set directly, as the observer registered next only reacts to later
    // updates. The tab bar controller must already hold its tabs, or the class lookup finds
    // nothing to put a badge on.
    updateInHouseNotificationBadgesOfKinds(KPLNotificationBox::supportedNotificationKinds());
    registerToInHouseNotificationBoxNotifications();
    // Fetching starts after the observer is in place, so an update posted as a result of the fetch
    // reaches the badges.
    fetchInHouseNotifications();
    // Without this parameter the tab bar keeps its own tint.
    auto tint = KPLParameters::parameterForKey("KPLTabBarColor");
    if (!tint.isNull()) tabBarController_->tabBar()->setTintColor(KPLParameters::colorFromParameterValue(tint));
    if (auto shown = window()) shown->setRootViewController(tabBarController_);
    return true;
}

ui::InterfaceOrientationMask KPLiPhoneAppDelegate::supportedInterfaceOrientationsForWindow() const {
    return ui::kInterfaceOrientationMaskAllButUpsideDown;
}

void KPLiPhoneAppDelegate::applicationDidEnterBackground(ui::Application& application) {
    KPLAppDelegate::applicationDidEnterBackground(application);
    saveLastUsedTabIndex();
}

// Saves here as well as on entering the background, so the index is also kept when the application
// ends without going there first.
void KPLiPhoneAppDelegate::applicationWillTerminate(ui::Application& application) {
    KPLAppDelegate::applicationWillTerminate(application);
    saveLastUsedTabIndex();
}

void KPLiPhoneAppDelegate::applicationWillEnterForeground(ui::Application& application) {
    KPLAppDelegate::applicationWillEnterForeground(application);
    // Takes away badges left on tabs whose kind is not supported. Supported kinds are not
    // recounted here; their badges change when the box posts an update.
    cleanInHouseNotificationBadgesOfKinds(KPLNotificationBox::unsupportedNotificationKinds());
}

// --- Standard tabs ---

std::shared_ptr<ui::ViewController> KPLiPhoneAppDelegate::newGroupOfSectionsNewsViewController() {
    auto screen = KPLGroupedSectionsNewsViewController::init();
    screen->setDisclaimer(applicationDisclaimer().value_or(""));
    return screen;
}

std::shared_ptr<ui::ViewController> KPLiPhoneAppDelegate::newTeamChannelsNewsViewController() {
    auto screen = KPLTeamChannelsNewsViewController::init();
    screen->setDisclaimer(applicationDisclaimer().value_or(""));
    return screen;
}

std::shared_ptr<ui::ViewController> KPLiPhoneAppDelegate::newSearchViewController() {
    auto screen = KPLSearchNewsViewController::init();
    screen->setDisclaimer(applicationDisclaimer().value_or(""));
    return screen;
}

std::shared_ptr<ui::ViewController> KPLiPhoneAppDelegate::newResultsViewController() {
    auto screen = std::make_shared<KPLResultsViewController>("", kResourceBundle);
    screen->setNotificationBox(notificationBox());
    return screen;
}

std::shared_ptr<ui::ViewController> KPLiPhoneAppDelegate::newPhotogalleriesViewController() {
    auto screen = std::make_shared<KPLPhotogalleriesViewController>("", kResourceBundle);
    // Without configured tags the screen gets an empty list, not a missing one.
    screen->setTags(photogalleriesTags().value_or(std::vector<std::string>{}));
    screen->setAllowsToDownloadPhotosToCameraRoll(false);
    screen->setNotificationBox(notificationBox());
    // This screen shows a disclaimer text of its own, where the news screens use
    // applicationDisclaimer.
    screen->setDisclaimer(KPLLocalizedString("PHOTOGALLERIES_DISCLAIMER", "Photogalleries Disclaimer"));
    return screen;
}

std::shared_ptr<ui::ViewController> KPLiPhoneAppDelegate::newMagazineViewController() {
    auto screen = std::make_shared<KPLMagazineViewController>("", kResourceBundle);
    screen->setNotificationBox(notificationBox());
    return screen;
}

std::shared_ptr<ui::ViewController> KPLiPhoneAppDelegate::newRadioViewController() {
    return std::make_shared<KPLRadioViewController>("", kResourceBundle);
}

std::shared_ptr<ui::ViewController> KPLiPhoneAppDelegate::newFansMailViewController() {
    // The section code is passed on as an optional. During launch it is present and not empty,
    // because shouldCreateFansMailViewController has tested the same parameter first; a direct
    // call has no such guarantee.
    auto screen = KPLFansMailsViewController::initWithSectionCode(
        parameterString("KPLFansMailSectionCode"), parameterString("KPLAppNewsCategory"), std::nullopt,
        parameterString("KPLFansMailsRecipientAddress"));
    screen->setDisclaimer(applicationDisclaimer().value_or(""));
    return screen;
}

bool KPLiPhoneAppDelegate::shouldCreateTeamChannelsNewsViewController() {
    return parameterBOOL("KPLTeamChannelsNewsSupported", false);
}
bool KPLiPhoneAppDelegate::shouldCreateSearchViewController() { return parameterBOOL("KPLSearchInTabBar", false); }
// A value that is present but no number counts YES here.
bool KPLiPhoneAppDelegate::shouldCreateResultsViewController() { return parameterBOOL("KPLResultsSupported", true); }
bool KPLiPhoneAppDelegate::shouldCreatePhotogalleriesViewController() {
    return parameterBOOL("KPLPhotogallerySupported", false);
}
bool KPLiPhoneAppDelegate::shouldCreateMagazineViewController() { return parameterBOOL("KPLMagazineSupported", true); }
bool KPLiPhoneAppDelegate::shouldCreateRadioViewController() { return parameterBOOL("KPLRadioSupported", true); }
// This tab has no on/off parameter: the section code itself switches it on. A missing code, a
// value that is not a string and an empty string each leave the tab out.
bool KPLiPhoneAppDelegate::shouldCreateFansMailViewController() {
    auto code = parameterString("KPLFansMailSectionCode");
    return code && !code->empty();
}

// Walks a table of member function pointers. The calls go through virtual dispatch, so a subclass
// that overrides a test or a factory changes the result without touching the table.
std::vector<std::shared_ptr<ui::ViewController>> KPLiPhoneAppDelegate::viewControllersConfiguredInParameters() {
    struct Tab {
        KPLTabCode code;
        bool (KPLiPhoneAppDelegate::*shouldCreate)();
        std::shared_ptr<ui::ViewController> (KPLiPhoneAppDelegate::*make)();
    };
    // The rows' order is the tabs' order, independent of the tag values: search (700) comes before
    // results (300). A new standard tab needs its own row and a distinct code.
    const Tab tabs[] = {
        {KPLTabCodeGroupedSectionsNews, nullptr, &KPLiPhoneAppDelegate::newGroupOfSectionsNewsViewController},
        {KPLTabCodeTeamChannelsNews, &KPLiPhoneAppDelegate::shouldCreateTeamChannelsNewsViewController,
         &KPLiPhoneAppDelegate::newTeamChannelsNewsViewController},
        {KPLTabCodeSearch, &KPLiPhoneAppDelegate::shouldCreateSearchViewController,
         &KPLiPhoneAppDelegate::newSearchViewController},
        {KPLTabCodeResults, &KPLiPhoneAppDelegate::shouldCreateResultsViewController,
         &KPLiPhoneAppDelegate::newResultsViewController},
        {KPLTabCodePhotogalleries, &KPLiPhoneAppDelegate::shouldCreatePhotogalleriesViewController,
         &KPLiPhoneAppDelegate::newPhotogalleriesViewController},
        {KPLTabCodeMagazine, &KPLiPhoneAppDelegate::shouldCreateMagazineViewController,
         &KPLiPhoneAppDelegate::newMagazineViewController},
        {KPLTabCodeRadio, &KPLiPhoneAppDelegate::shouldCreateRadioViewController,
         &KPLiPhoneAppDelegate::newRadioViewController},
        {KPLTabCodeFansMail, &KPLiPhoneAppDelegate::shouldCreateFansMailViewController,
         &KPLiPhoneAppDelegate::newFansMailViewController},
    };
    std::vector<std::shared_ptr<ui::ViewController>> screens;
    for (const auto& tab : tabs) {
        // A null test means the tab is unconditional, as for the grouped news in the first row; it
        // must be checked before the call through the pointer.
        if (tab.shouldCreate && !(this->*tab.shouldCreate)()) continue;
        auto screen = (this->*tab.make)();
        // A null screen has to be dropped here, since tagging it next and wrapping it later both
        // dereference it.
        if (!screen) continue;
        // The screen made its own bar item; the shell only tags it.
        screen->tabBarItem()->setTag(tab.code);
        screens.push_back(std::move(screen));
    }
    return screens;
}

std::vector<std::shared_ptr<ui::ViewController>> KPLiPhoneAppDelegate::navigationControllersWrappingViewControllers(
    const std::vector<std::shared_ptr<ui::ViewController>>& controllers) {
    std::vector<std::shared_ptr<ui::ViewController>> wrapped;
    for (const auto& controller : controllers) {
        // A screen left bare becomes the tab itself. The class lookup still finds it, but
        // saveCurrentTabCodesOrder passes over tabs that are not navigation controllers.
        if (shouldWrapInNavigationControllerViewController(*controller)) {
            wrapped.push_back(KPLNavigationController::initWithRootViewController(controller));
        } else {
            wrapped.push_back(controller);
        }
    }
    return wrapped;
}

// The base answer wraps every standard screen; a subclass can override it to leave chosen ones
// bare.
bool KPLiPhoneAppDelegate::shouldWrapInNavigationControllerViewController(const ui::ViewController&) { return true; }

// --- Custom main contents ---

std::vector<std::shared_ptr<KPLCustomMainContent>> KPLiPhoneAppDelegate::customMainContents() {
    return KPLCustomMainContent::customMainContents();
}

// Keeps the contents' order and leaves out null entries and contents that yield no screen, so the
// result can be shorter than the input but holds no null for the merge to trip over.
std::vector<std::shared_ptr<ui::ViewController>> KPLiPhoneAppDelegate::viewControllersForCustomMainContents(
    const std::vector<std::shared_ptr<KPLCustomMainContent>>& contents) {
    std::vector<std::shared_ptr<ui::ViewController>> screens;
    for (const auto& content : contents) {
        if (!content) continue;
        if (auto screen = viewControllerForCustomMainContent(*content)) screens.push_back(std::move(screen));
    }
    return screens;
}

// Keeps two pointers: tab is what goes into the tab bar, screen is what gets the title and icon.
// They are the same object for web contents and differ when a navigation controller surrounds the
// screen.
std::shared_ptr<ui::ViewController> KPLiPhoneAppDelegate::viewControllerForCustomMainContent(const KPLCustomMainContent& content) {
    std::shared_ptr<ui::ViewController> tab;
    std::shared_ptr<ui::ViewController> screen;
    switch (content.kind()) {
        case KPLCustomMainContentKindWeb: {
            const auto& info = content.userInfo();
            auto found = info.find("URLString");
            // A missing key and a value that is not a string both give null here, and the page is
            // then created without a URL instead of being skipped.
            const std::string* address = found == info.end() ? nullptr : found->second.string();
            auto page = KPLWebViewController::initWithURL(address ? ns::URL::withString(*address) : std::nullopt);
            auto opens = info.find("usesOpenInBrowserButton");
            page->setUsesOpenInBrowserButton(opens != info.end() && opens->second.toBool(false));
            page->setCustomAdvertisingBackgroundColor(KPLWebViewController::advertisingBackgroundColorOfContent(content));
            // A web page is used as a tab directly, with no navigation controller around it.
            screen = tab = page;
            break;
        }
        case KPLCustomMainContentKindYouTube: {
            const auto& info = content.userInfo();
            auto list = std::make_shared<KPLYouTubeVideosViewController>("", kResourceBundle);
            // The key and the author are set only when present as strings; otherwise the list
            // keeps its own initial values and the tab is still created.
            if (auto key = info.find("APIKey"); key != info.end() && key->second.string()) list->setAPIKey(*key->second.string());
            if (auto author = info.find("author"); author != info.end() && author->second.string()) {
                list->setAuthor(*author->second.string());
            }
            screen = list;
            tab = KPLNavigationController::initWithRootViewController(list);
            break;
        }
        default:
            break;
    }
    // A kind without a case above ends here, and the caller then adds no tab for it.
    if (!screen) return nullptr;
    screen->setTitle(content.localizedTitle());
    screen->tabBarItem()->setImage(content.icon());
    screen->tabBarItem()->setImageName(content.iconName().value_or(""));
    return tab;
}

// Works on tabs that are already wrapped, so it looks inside navigation controllers to recognise
// the magazine. For example, news, magazine, radio plus one web tab becomes news, radio, web,
// magazine.
std::vector<std::shared_ptr<ui::ViewController>> KPLiPhoneAppDelegate::mergeWrappedStandardViewControllers(
    std::vector<std::shared_ptr<ui::ViewController>> standard, const std::vector<std::shared_ptr<ui::ViewController>>& custom) {
    auto merged = std::move(standard);
    merged.insert(merged.end(), custom.begin(), custom.end());
    // Without custom tabs the magazine keeps its place from the standard table.
    if (custom.empty()) return merged;
    auto magazine = std::find_if(merged.begin(), merged.end(), [](const auto& tab) {
        const auto* screen = shownScreen(*tab);
        return screen && std::string_view(screen->className()) == kMagazineClass;
    });
    // A magazine that is already last is left alone.
    if (magazine != merged.end() && magazine + 1 != merged.end()) {
        // The pointer is copied out before the erase, which destroys the element and invalidates
        // the iterator.
        auto moved = *magazine;
        merged.erase(magazine);
        merged.push_back(std::move(moved));
    }
    return merged;
}

std::optional<std::string> KPLiPhoneAppDelegate::applicationDisclaimer() {
    // This marker is handed over as the fallback text, so getting it back means the bundle has no
    // entry. It must never be used as a real translation.
    static constexpr const char* kNotFound = "___DISCLAIMER_NOT_FOUND___";
    std::string text = ns::Bundle::mainBundle()->localizedString("DISCLAIMER", kNotFound);
    if (text == kNotFound) return std::nullopt;
    return text;
}

// --- Badges ---

void KPLiPhoneAppDelegate::registerToInHouseNotificationBoxNotifications() {
    // The handler holds a weak pointer, so the observation does not keep the delegate alive and an
    // update arriving after its end does nothing.
    std::weak_ptr<KPLiPhoneAppDelegate> weak = sharedAs<KPLiPhoneAppDelegate>();
    notificationBoxObserver_ = ns::NotificationCenter::defaultCenter()->addObserver(
        KPLNotificationBoxUpdatedNotification, nullptr, [weak](const ns::Notification& notification) {
            if (auto self = weak.lock()) self->inHouseNotificationBoxUpdatedNotification(notification);
        });
}

// Assigning an empty token lets go of the held registration. When nothing was registered this
// changes nothing, so the destructor can call it unconditionally.
void KPLiPhoneAppDelegate::unregisterFromInHouseNotificationBoxNotifications() { notificationBoxObserver_ = {}; }

// The notification's content is not used: the counts are read afresh from the box, so a repeated
// update leads to the same badges.
void KPLiPhoneAppDelegate::inHouseNotificationBoxUpdatedNotification(const ns::Notification&) {
    updateInHouseNotificationBadgesOfKinds(KPLNotificationBox::supportedNotificationKinds());
}

// Works in two steps: first it builds the texts for the kinds in the mask, then it writes all
// three badges, including those left without a text. Passing a partial mask therefore also removes
// the badges of the other kinds.
void KPLiPhoneAppDelegate::updateInHouseNotificationBadgesOfKinds(std::uint64_t kinds) {
    auto count = [this](KPLNotificationKind kind) {
        auto unread = notificationBox()->unreadNotificationsOfKind(kind);
        // The box may answer with no list at all, which counts as 0.
        return unread ? unread->size() : 0;
    };
    // An empty optional stands for no badge, so a count of 0 removes the badge instead of showing
    // "0".
    std::optional<std::string> photos, magazine, live;
    if (kinds & KPLNotificationKindPhotos) {
        if (auto n = count(KPLNotificationKindPhotos)) photos = std::to_string(n);
    }
    if (kinds & KPLNotificationKindMagazine) {
        if (auto n = count(KPLNotificationKindMagazine)) magazine = std::to_string(n);
    }
    if (kinds & KPLNotificationKindLiveMatch) {
        if (auto n = count(KPLNotificationKindLiveMatch)) {
            // A live match badge carries a word after the number: 2 unread with the text "Live"
            // give "2 Live".
            live = std::to_string(n) + " " + KPLLocalizedString("LIVE_MATCH_SHORT", "Live");
        }
    }
    const std::pair<const char*, std::optional<std::string>*> badges[] = {
        {kPhotogalleriesClass, &photos}, {kMagazineClass, &magazine}, {kResultsClass, &live}};
    for (const auto& [className, badge] : badges) {
        if (auto item = tabBarItemOfViewControllerOfClass(className)) item->setBadgeValue(*badge);
    }
}

// Unlike the update above, this leaves the tabs of kinds outside the mask untouched. A mask of 6
// (2 + 4) clears the magazine and the results and keeps the photo badge.
void KPLiPhoneAppDelegate::cleanInHouseNotificationBadgesOfKinds(std::uint64_t kinds) {
    const std::pair<KPLNotificationKind, const char*> tabs[] = {
        {KPLNotificationKindPhotos, kPhotogalleriesClass},
        {KPLNotificationKindMagazine, kMagazineClass},
        {KPLNotificationKindLiveMatch, kResultsClass}};
    for (const auto& [kind, className] : tabs) {
        if (!(kinds & kind)) continue;
        if (auto item = tabBarItemOfViewControllerOfClass(className)) item->setBadgeValue(std::nullopt);
    }
}

// --- Finding a tab ---

std::size_t KPLiPhoneAppDelegate::indexOfTabBarViewControllerOfClass(std::string_view className) const {
    // Until launch has created the controller, every lookup answers that there is no such tab.
    if (!tabBarController_) return kTabNotFound;
    const auto& tabs = tabBarController_->viewControllers();
    for (std::size_t index = 0; index < tabs.size(); ++index) {
        const auto& tab = tabs[index];
        if (className == tab->className()) return index;
        if (const auto* navigation = dynamic_cast<const ui::NavigationController*>(tab.get())) {
            const auto& stack = navigation->viewControllers();
            // The first screen is compared, not the top one, so a tab is still found after the
            // user has opened further screens in it.
            if (!stack.empty() && className == stack.front()->className()) return index;
            // Its screens are shown inside the More list: the tab's badge goes on the More tab.
            if (stack.empty() && index >= 5) return index;
        }
    }
    return kTabNotFound;
}

std::shared_ptr<ui::ViewController> KPLiPhoneAppDelegate::tabBarViewControllerOfClass(std::string_view className) const {
    std::size_t index = indexOfTabBarViewControllerOfClass(className);
    // The not-found value lies far beyond the list and must be caught before it is used as an
    // index.
    if (index == kTabNotFound) return nullptr;
    return tabBarController_->viewControllers()[index];
}

std::shared_ptr<ui::TabBarItem> KPLiPhoneAppDelegate::tabBarItemOfViewControllerOfClass(std::string_view className) const {
    std::size_t index = indexOfTabBarViewControllerOfClass(className);
    // No such tab: no item at all, rather than the More tab's.
    if (index == kTabNotFound) return nullptr;
    const auto& tabs = tabBarController_->viewControllers();
    // With six or more tabs the bar shows four of them plus More. Of 5 tabs, index 4 has its own
    // item; of 7 tabs, index 3 still has its own, while index 4 gets the More item.
    if (tabs.size() < 6 || index < 4) return tabs[index]->tabBarItem();
    return tabBarController_->moreNavigationController()->tabBarItem();
}

// --- Version and tab memory ---

void KPLiPhoneAppDelegate::performVersionCheck() {
    auto defaults = ns::UserDefaults::standardUserDefaults();
    // Any difference counts, a lower version as well as a higher one. On a first run there is no
    // stored string, which also differs, so the removals run and the version is recorded.
    if (defaults->stringForKey(kLastVersionUsedKey) == std::optional<std::string>(kCurrentVersion)) return;
    deleteOrderedTabCodesCache();
    deleteLastUsedTabIndexCache();
    (void)defaults->setObject(ns::Value(kCurrentVersion), kLastVersionUsedKey);
}

// Does nothing before the tab bar controller exists, which leaves the index of the last run in
// place.
void KPLiPhoneAppDelegate::saveLastUsedTabIndex() {
    if (!tabBarController_) return;
    std::size_t index = tabBarController_->selectedIndex();
    auto defaults = ns::UserDefaults::standardUserDefaults();
    // The not-found index is translated to -1, a value that launch recognises as no usable tab and
    // answers with the first one.
    defaults->setInteger(index == ui::TabBarController::kNotFound ? -1 : static_cast<std::int64_t>(index), kLastUsedTabKey);
    // The process may end while in the background: the choice goes to the disk now.
    defaults->synchronize();
}

std::int64_t KPLiPhoneAppDelegate::lastUsedTabIndex() const {
    return ns::UserDefaults::standardUserDefaults()->integerForKey(kLastUsedTabKey);
}

// Stores the tab codes from left to right. Tabs that are not navigation controllers, such as the
// web pages, are left out, so the list can be shorter than the tab bar and its positions are not
// tab indexes.
void KPLiPhoneAppDelegate::saveCurrentTabCodesOrder() {
    if (!tabBarController_) return;
    ns::Value::Array codes;
    for (const auto& tab : tabBarController_->viewControllers()) {
        const auto* navigation = dynamic_cast<const ui::NavigationController*>(tab.get());
        // The empty check protects front() below, which is undefined on an empty list.
        if (!navigation || navigation->viewControllers().empty()) continue;
        // The code is read from the first screen's bar item, because
        // viewControllersConfiguredInParameters tagged that screen before it was wrapped.
        codes.emplace_back(navigation->viewControllers().front()->tabBarItem()->tag());
    }
    (void)ns::UserDefaults::standardUserDefaults()->setObject(ns::Value(std::move(codes)), kOrderedTabCodesKey);
}

void KPLiPhoneAppDelegate::deleteOrderedTabCodesCache() {
    ns::UserDefaults::standardUserDefaults()->removeObjectForKey(kOrderedTabCodesKey);
}

void KPLiPhoneAppDelegate::deleteLastUsedTabIndexCache() {
    ns::UserDefaults::standardUserDefaults()->removeObjectForKey(kLastUsedTabKey);
}

void KPLiPhoneAppDelegate::tabBarControllerDidEndCustomizingViewControllers(
    ui::TabBarController&, const std::vector<std::shared_ptr<ui::ViewController>>&, bool changed) {
    if (changed) saveCurrentTabCodesOrder();
}
