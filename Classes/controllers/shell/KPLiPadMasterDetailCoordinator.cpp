/*
 * Keeps the two panes of the split view in step. Choices in the master list arrive as delegate
 * calls or notifications, and either update the news reader already in the detail pane or put a
 * new screen there through insertDetailViewController. The section title, the news source and the
 * notification box are kept here because detail screens come and go, and each new one is given
 * what it needs from them. The split view, the master list and the first detail screen are built
 * on first use, so the notification box has to be set before that.
 */
#include "Classes/controllers/shell/KPLiPadMasterDetailCoordinator.h"

#include "Classes/controllers/base/KPLLoadingViewController.h"
#include "Classes/controllers/base/KPLWebViewController.h"
#include "Classes/controllers/media/KPLYouTubeVideoViewController.h"
#include "Classes/controllers/media/KPLYouTubeVideosViewController.h"
#include "Classes/controllers/news/KPLNewsViewController.h"
#include "Classes/controllers/shell/KPLCachesArchive.h"
#include "Classes/controllers/shell/KPLiPadNewsDetailViewController.h"
#include "Classes/views/KPLLocalizedString.h"
#include "Classes/views/KPLNibs.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"

// Observing is a second step because registerNotifications calls sharedAs, which needs an object
// already owned by a shared pointer; the constructor could not do it.
std::shared_ptr<KPLiPadMasterDetailCoordinator> KPLiPadMasterDetailCoordinator::init() {
    auto coordinator = std::make_shared<KPLiPadMasterDetailCoordinator>();
    coordinator->registerNotifications();
    return coordinator;
}

KPLiPadMasterDetailCoordinator::~KPLiPadMasterDetailCoordinator() {
    observers_.clear();
    // Others may still hold the split view and the master list, so neither is left with a delegate
    // that is going away.
    if (splitViewController_) splitViewController_->setDelegate(nullptr);
    if (masterViewController_) masterViewController_->setDelegate(nullptr);
}

void KPLiPadMasterDetailCoordinator::registerNotifications() {
    // The observer blocks hold only this weak pointer. A strong one would let the notification
    // center keep the coordinator alive, and its destructor would not run.
    std::weak_ptr<KPLiPadMasterDetailCoordinator> weak = sharedAs<KPLiPadMasterDetailCoordinator>();
    const auto observe = [this, weak](const char* name, void (KPLiPadMasterDetailCoordinator::*handler)(const ns::Notification&)) {
        observers_.push_back(ns::NotificationCenter::defaultCenter()->addObserver(name, nullptr, [weak, handler](const ns::Notification& n) {
            // Locking keeps the coordinator alive until the handler returns, and a block called
            // after its end does nothing.
            if (auto self = weak.lock()) ((*self).*handler)(n);
        }));
    };
    observe(KPLLoadingViewControllerWillLoadContentsNotification, &KPLiPadMasterDetailCoordinator::newsListWillLoadContentsNotification);
    observe(KPLNewsViewControllerSelectionChangedNotification, &KPLiPadMasterDetailCoordinator::newsSelectionChangedNotification);
    observe(KPLNewsViewControllerNewsDownloadedNotification, &KPLiPadMasterDetailCoordinator::newsDownloadedNotification);
    observe(KPLYouTubeVideosViewControllerSelectionChangedNotification,
            &KPLiPadMasterDetailCoordinator::youTubeVideosListSelectionChangedNotification);
    // Both events share one handler, so going to the background and then terminating saves twice,
    // the second state replacing the first.
    observe(ui::kApplicationDidEnterBackgroundNotification, &KPLiPadMasterDetailCoordinator::applicationWillGoAwayNotification);
    observe(ui::kApplicationWillTerminateNotification, &KPLiPadMasterDetailCoordinator::applicationWillGoAwayNotification);
}

// --- Parts made on first use ---

const std::shared_ptr<ui::SplitViewController>& KPLiPadMasterDetailCoordinator::splitViewController() {
    if (splitViewController_) return splitViewController_;
    // The field is set before anything else because the insert methods below call
    // splitViewController() again; with the field still empty they would start a second build.
    splitViewController_ = std::make_shared<ui::SplitViewController>();
    splitViewController_->setDelegate(sharedAs<KPLiPadMasterDetailCoordinator>());
    // Two empty controllers hold places 0 and 1 until the real panes replace them.
    splitViewController_->setViewControllers({std::make_shared<ui::ViewController>(), std::make_shared<ui::ViewController>()});
    insertMasterViewController(ui::NavigationController::initWithRootViewController(masterViewController()));
    // The screen is already in detailViewController_ when it is inserted, so the insertion reads
    // the master button and popover from this same screen and hands them back to it.
    auto detail = detailViewController();
    // A web screen goes in without a navigation controller, as openCustomWebContent does it; a
    // restored one is treated the same way.
    const bool isWebContent = dynamic_cast<KPLWebViewController*>(&detail->detailScreen()) != nullptr;
    insertDetailViewController(detail, !isWebContent);
    // Null when the restored screen is of another kind, which has no news source or page control
    // to set.
    if (auto reader = newsReader()) {
        reader->pageUpDown()->reloadSegmentsStatus();
        reader->setMasterBarButtonItemTitle(masterSectionTitle());
        reader->setNewsSource(newsSource());
        reader->setShowsPageUpDown(newsSource() != nullptr);
        reader->layoutTopToolbarAnimated(false);
    }
    return splitViewController_;
}

const std::shared_ptr<KPLiPadMasterViewController>& KPLiPadMasterDetailCoordinator::masterViewController() {
    if (!masterViewController_) {
        masterViewController_ = std::make_shared<KPLiPadMasterViewController>();
        masterViewController_->setDelegate(sharedAs<KPLiPadMasterDetailCoordinator>());
    }
    return masterViewController_;
}

const std::shared_ptr<KPLiPadDetailViewController>& KPLiPadMasterDetailCoordinator::detailViewController() {
    if (!detailViewController_) {
        auto restored = savedDetailViewController();
        // newNewsReader gives the box to readers it makes; a reader restored from the saved state
        // has to get it here.
        if (auto reader = std::dynamic_pointer_cast<KPLiPadNewsDetailViewController>(restored)) reader->setNotificationBox(notificationBox_);
        detailViewController_ = restored ? restored : newNewsReader();
    }
    return detailViewController_;
}

const std::string& KPLiPadMasterDetailCoordinator::masterSectionTitle() {
    // The optional tells "not set yet" from an empty title: a section titled "" stays empty and
    // does not fall back to the default.
    if (!masterSectionTitle_) masterSectionTitle_ = KPLLocalizedString("CONTENTS", "Contents");
    return *masterSectionTitle_;
}

std::shared_ptr<KPLiPadNewsDetailViewController> KPLiPadMasterDetailCoordinator::newsReader() {
    // Reads the field and not detailViewController(), so asking for the reader never restores or
    // makes a screen.
    return std::dynamic_pointer_cast<KPLiPadNewsDetailViewController>(detailViewController_);
}

std::shared_ptr<KPLiPadNewsDetailViewController> KPLiPadMasterDetailCoordinator::newNewsReader() {
    auto reader = KPLiPadNewsDetailViewController::init();
    reader->setNotificationBox(notificationBox_);
    return reader;
}

void KPLiPadMasterDetailCoordinator::reloadPageUpDownOfReader() {
    if (auto reader = newsReader()) reader->pageUpDown()->reloadSegmentsStatus();
}

// --- Insertions ---

void KPLiPadMasterDetailCoordinator::insertMasterViewController(const std::shared_ptr<ui::ViewController>& controller) {
    // Works on a copy of the list and sets it back whole; the call also builds the split view if
    // there is none, so the field can be used directly afterwards.
    auto controllers = splitViewController()->viewControllers();
    if (controllers.empty()) controllers.resize(1);
    controllers[0] = controller;
    splitViewController_->setViewControllers(std::move(controllers));
}

void KPLiPadMasterDetailCoordinator::insertDetailViewController(const std::shared_ptr<KPLiPadDetailViewController>& controller,
                                                                bool embedInNavigationController) {
    if (!controller) return;
    std::shared_ptr<ui::BarButtonItem> masterItem;
    std::shared_ptr<ui::PopoverController> masterPopover;
    bool showsMasterItem = false;
    // The outgoing screen is the only holder of the master button, its popover and the showing
    // flag, so they are read before the field is replaced.
    if (detailViewController_) {
        masterItem = detailViewController_->masterBarButtonItem();
        masterPopover = detailViewController_->masterPopoverController();
        showsMasterItem = detailViewController_->showsMasterBarButtonItem();
    }
    // Replaced before splitViewController() is called below: if the split view has yet to be
    // built, its build then finds this screen and does not restore the saved one.
    detailViewController_ = controller;
    controller->setMasterBarButtonItem(masterItem);
    // The new screen takes the master popover too, so that it can close it as the old one could (a
    // feature's popover never opens over it), until the next rotation hands out another.
    controller->setMasterPopoverController(masterPopover);
    controller->setMasterBarButtonItemTitle(masterSectionTitle());
    controller->setShowsMasterBarButtonItem(showsMasterItem);
    std::shared_ptr<ui::ViewController> screen = controller->detailScreen().sharedController();
    std::shared_ptr<ui::ViewController> pane =
        embedInNavigationController ? ui::NavigationController::initWithRootViewController(screen) : screen;
    screen->view()->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
    auto controllers = splitViewController()->viewControllers();
    // A list {master} grows to {master, null} and then becomes {master, pane}; place 0 is left as
    // it was.
    if (controllers.size() < 2) controllers.resize(2);
    controllers[1] = pane;
    splitViewController_->setViewControllers(std::move(controllers));
    // Laid out last, when the button, its title and the showing flag have all been set on the new
    // screen.
    controller->layoutMasterBarButtonItem();
    // A screen comes in when the person chose something in the contents: their popover has done its
    // job, whatever screen the pane held.
    if (masterPopover) masterPopover->dismissPopoverAnimated(true);
}

// --- Saved state ---

std::string KPLiPadMasterDetailCoordinator::savedStatePath() { return KPLCachesArchive::pathOfFile(kSavedStateFileName); }

void KPLiPadMasterDetailCoordinator::saveDetailViewController(KPLiPadDetailViewController& controller) {
    auto state = controller.instanceState();
    // A screen without a state writes nothing, so the file keeps whatever was saved before.
    if (!state) return;
    // A failed write leaves the earlier state in place.
    (void)KPLCachesArchive::write(state, kSavedStateFileName);
}

std::shared_ptr<KPLiPadDetailViewController> KPLiPadMasterDetailCoordinator::savedDetailViewController() {
    // The cast gives null both when nothing could be read and when the root object is of another
    // class, so one test covers both.
    auto state = std::dynamic_pointer_cast<KPLInstanceState>(KPLCachesArchive::read(kSavedStateFileName));
    if (!state || !state->instanceClass()) return nullptr;
    // Only a registered class that is a detail screen; anything else is treated as no state.
    auto made = ns::ClassRegistry::shared().make(*state->instanceClass());
    auto screen = std::dynamic_pointer_cast<KPLiPadDetailViewController>(made);
    // The class name comes from the file, so the made object must prove to be a detail screen and
    // then accept the state; a null result makes detailViewController() fall back to a new reader.
    if (!screen || !screen->restoreWithInstanceState(*state)) return nullptr;
    return screen;
}

// --- Selections ---

void KPLiPadMasterDetailCoordinator::showNews(const std::shared_ptr<KPLNews>& news) {
    if (!news) return;
    // A reader already in the pane is reused: it gets the news in place, with no insertion, so the
    // popover, title and toolbar are handled here.
    if (auto reader = newsReader()) {
        // Screens pushed over the reader are popped first, otherwise the news would change
        // underneath them.
        if (ui::NavigationController* navigation = reader->navigationController()) navigation->popToRootViewControllerAnimated(true);
        reader->setNews(news);
        // Must follow setNews, since it downloads whatever news is current.
        reader->downloadCurrentNews();
        reader->pageUpDown()->reloadSegmentsStatus();
        if (const auto& popover = reader->masterPopoverController()) popover->dismissPopoverAnimated(true);
        reader->setMasterBarButtonItemTitle(masterSectionTitle());
        reader->setNewsSource(newsSource());
        // The page control shows only while the list that supplied the news still exists;
        // newsSource() is null once that list is gone.
        reader->setShowsPageUpDown(newsSource() != nullptr);
        reader->layoutTopToolbarAnimated(false);
        return;
    }
    // Another screen, or none, is in the pane. The new reader is filled first, and
    // insertDetailViewController then gives it the title and master button and closes the popover.
    auto reader = newNewsReader();
    reader->setNews(news);
    reader->downloadCurrentNews();
    reader->setNewsSource(newsSource());
    reader->setShowsPageUpDown(newsSource() != nullptr);
    insertDetailViewController(reader, true);
}

void KPLiPadMasterDetailCoordinator::openCustomWebContent(const KPLCustomMainContent& content) {
    const auto& info = content.userInfo();
    auto opens = info.find("usesOpenInBrowserButton");
    auto address = info.find("URLString");
    // Stays empty when "URLString" is missing or is no string; the browser is still made and shown
    // with its title.
    std::optional<ns::URL> url;
    if (address != info.end() && address->second.string()) url = ns::URL::withString(*address->second.string());
    auto browser = KPLWebViewController::initWithURL(url);
    browser->setCustomAdvertisingBackgroundColor(KPLWebViewController::advertisingBackgroundColorOfContent(content));
    browser->setUsesOpenInBrowserButton(opens != info.end() && opens->second.toBool(false));
    browser->setTitle(content.localizedTitle());
    // Set before the insertion, which copies masterSectionTitle() to the new screen's master
    // button.
    masterSectionTitle_ = content.localizedTitle();
    // Web content belongs to no news list, so the old source must not be offered to a later
    // reader.
    newsSource_.reset();
    insertDetailViewController(browser, false);
}

// --- Master list ---

void KPLiPadMasterDetailCoordinator::masterViewControllerDidChangeToSectionTitled(KPLiPadMasterViewController&, const std::string& title) {
    // Remembered even when there is no detail screen yet; the next one inserted picks it up.
    masterSectionTitle_ = title;
    if (detailViewController_) detailViewController_->setMasterBarButtonItemTitle(title);
}

void KPLiPadMasterDetailCoordinator::masterViewControllerDidChangeValidNewsSource(KPLiPadMasterViewController&,
                                                                                 const std::shared_ptr<KPLBrowsing>& source) {
    // Held weakly, so the coordinator does not keep a list alive after the master has dropped it.
    newsSource_ = source;
    if (auto reader = newsReader()) {
        reader->setNewsSource(source);
        // The page control stays hidden after a change of source until showNews turns it on again
        // for a news that is picked.
        reader->setShowsPageUpDown(false);
        reader->layoutTopToolbarAnimated(false);
    }
}

void KPLiPadMasterDetailCoordinator::masterViewControllerDidSelectMainCustomContent(KPLiPadMasterViewController&,
                                                                                   const std::shared_ptr<KPLCustomMainContent>& content) {
    // Content of any other kind, or null, leaves the detail pane as it is.
    if (content && content->kind() == KPLCustomMainContentKindWeb) openCustomWebContent(*content);
}

// --- Split view ---

void KPLiPadMasterDetailCoordinator::splitViewControllerWillHideViewController(ui::SplitViewController&, ui::ViewController&,
                                                                              ui::BarButtonItem& item, ui::PopoverController& popover) {
    // Makes the detail screen if there is none, so the button and popover always have a holder
    // from which the next screen can take them.
    auto& detail = detailViewController();
    // The split view passes plain references; shared_from_this gives a pointer that shares
    // ownership, so the screen can keep the item after this call.
    detail->setMasterBarButtonItem(std::static_pointer_cast<ui::BarButtonItem>(item.shared_from_this()));
    detail->setMasterPopoverController(std::static_pointer_cast<ui::PopoverController>(popover.shared_from_this()));
    detail->setShowsMasterBarButtonItem(true);
    detail->layoutMasterBarButtonItem();
}

void KPLiPadMasterDetailCoordinator::splitViewControllerWillShowViewController(ui::SplitViewController&, ui::ViewController&,
                                                                              ui::BarButtonItem&) {
    auto& detail = detailViewController();
    detail->setShowsMasterBarButtonItem(false);
    // Laid out with the flag off while the screen still holds the item; only then are the item and
    // popover let go. Clearing them also means that a screen inserted later inherits no stale
    // button.
    detail->layoutMasterBarButtonItem();
    detail->setMasterBarButtonItem(nullptr);
    detail->setMasterPopoverController(nullptr);
}

void KPLiPadMasterDetailCoordinator::splitViewControllerPopoverWillPresentViewController(ui::SplitViewController&,
                                                                                        ui::PopoverController&, ui::ViewController&) {
    detailViewController()->willDisplayMasterPopover();
}

// --- Notifications ---

void KPLiPadMasterDetailCoordinator::newsListWillLoadContentsNotification(const ns::Notification& notification) {
    // Other loading screens post the same notification; only news lists matter to the reader's
    // page control.
    if (!std::dynamic_pointer_cast<KPLNewsViewController>(notification.object)) return;
    auto reason = notification.userInfo.find(KPLLoadingViewControllerLoadingContentsReasonKey);
    if (reason == notification.userInfo.end() || !reason->second.isNumber()) return;
    // Loading more is left out; for any other reason the page control is reloaded as the load
    // begins.
    if (reason->second.toInteger() == KPLLoadingContentsReasonMore) return;
    reloadPageUpDownOfReader();
}

void KPLiPadMasterDetailCoordinator::newsSelectionChangedNotification(const ns::Notification& notification) {
    auto found = notification.userInfo.find(KPLNewsViewControllerNewsKey);
    if (found == notification.userInfo.end()) return;
    // A null news is dropped by showNews, which leaves the present screen in place.
    showNews(found->second.objectAs<KPLNews>());
}

void KPLiPadMasterDetailCoordinator::newsDownloadedNotification(const ns::Notification&) { reloadPageUpDownOfReader(); }

void KPLiPadMasterDetailCoordinator::youTubeVideosListSelectionChangedNotification(const ns::Notification& notification) {
    auto found = notification.userInfo.find(KPLYouTubeVideosViewControllerVideoKey);
    if (found == notification.userInfo.end()) return;
    auto video = found->second.objectAs<KPLYouTubeVideo>();
    if (!video) return;
    // Set before the insertion, so that the page's master button already reads "YouTube".
    masterSectionTitle_ = "YouTube";
    // The page takes the old screen's master button and its showing (insertDetailViewController).
    auto page = KPLYouTubeVideoViewController::initWithVideoURL(video->URL());
    // A video has no news source; with the old one cleared, a reader opened later shows no page
    // control until a list supplies a source.
    newsSource_.reset();
    insertDetailViewController(page, true);
}

void KPLiPadMasterDetailCoordinator::applicationWillGoAwayNotification(const ns::Notification&) {
    // Tests the field and not detailViewController(), so that leaving the application never
    // creates a screen merely to save it.
    if (detailViewController_) saveDetailViewController(*detailViewController_);
}
