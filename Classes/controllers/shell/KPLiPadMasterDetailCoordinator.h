#pragma once
// KPLiPadMasterDetailCoordinator: the tablet's split view and what fills it. It builds the split
// view (the master list in a navigation controller, the detail pane restored from the saved state
// or a new news reader), swaps the detail screen when the user picks a news, a video or a custom
// web content, hands the split view's master button and its popover from one detail screen to the
// next (a choice in the contents closes their popover, whatever screen it replaces), and saves
// the detail screen's state when the application goes to the background or terminates.
//
// The saved state is one keyed archive, "KPLiPadSavedDetailViewControllerState___" in the Caches
// folder, written atomically. A missing or corrupt file, a class that is not registered, one that
// is no detail screen, or a state that screen refuses, restores a new news reader.
// A video picked in a video list of the master opens its page in the detail pane. Main thread
// only; the notifications are observed from creation to destruction.
#include <memory>
#include <optional>
#include <string>

#include "Classes/controllers/base/KPLiPadDetailViewController.h"
#include "Classes/controllers/news/KPLBrowsing.h"
#include "Classes/controllers/shell/KPLiPadMasterViewController.h"
#include "Classes/controllers/shell/KPLiPadMasterViewControllerDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/SplitViewController.h"

class KPLNotificationBox;
class KPLNews;
class KPLiPadNewsDetailViewController;

class KPLiPadMasterDetailCoordinator : public ns::Object,
                                       public KPLiPadMasterViewControllerDelegate,
                                       public ui::SplitViewControllerDelegate {
public:
    NS_CLASS_NAME(KPLiPadMasterDetailCoordinator)
    static constexpr const char* kSavedStateFileName = "KPLiPadSavedDetailViewControllerState___";

    // `init`: the coordinator observing the news lists, the video lists and the application.
    static std::shared_ptr<KPLiPadMasterDetailCoordinator> init();
    KPLiPadMasterDetailCoordinator() = default;
    ~KPLiPadMasterDetailCoordinator() override;

    const std::shared_ptr<KPLNotificationBox>& notificationBox() const { return notificationBox_; }
    void setNotificationBox(std::shared_ptr<KPLNotificationBox> box) { notificationBox_ = std::move(box); }
    // Made on first use.
    const std::shared_ptr<ui::SplitViewController>& splitViewController();
    const std::shared_ptr<KPLiPadMasterViewController>& masterViewController();
    const std::shared_ptr<KPLiPadDetailViewController>& detailViewController();
    const std::string& masterSectionTitle();
    std::shared_ptr<KPLBrowsing> newsSource() const { return newsSource_.lock(); }
    // The detail screen as the news reader, nil when it is another screen.
    std::shared_ptr<KPLiPadNewsDetailViewController> newsReader();

    void insertMasterViewController(const std::shared_ptr<ui::ViewController>& controller);
    void insertDetailViewController(const std::shared_ptr<KPLiPadDetailViewController>& controller, bool embedInNavigationController);

    // --- Saved state ---
    static std::string savedStatePath();
    void saveDetailViewController(KPLiPadDetailViewController& controller);
    std::shared_ptr<KPLiPadDetailViewController> savedDetailViewController();

    // --- Selections ---
    void showNews(const std::shared_ptr<KPLNews>& news);
    void openCustomWebContent(const KPLCustomMainContent& content);

    // --- Master list ---
    void masterViewControllerDidChangeToSectionTitled(KPLiPadMasterViewController& master, const std::string& title) override;
    void masterViewControllerDidChangeValidNewsSource(KPLiPadMasterViewController& master,
                                                      const std::shared_ptr<KPLBrowsing>& source) override;
    void masterViewControllerDidSelectMainCustomContent(KPLiPadMasterViewController& master,
                                                        const std::shared_ptr<KPLCustomMainContent>& content) override;

    // --- Split view ---
    void splitViewControllerWillHideViewController(ui::SplitViewController&, ui::ViewController&, ui::BarButtonItem& item,
                                                   ui::PopoverController& popover) override;
    void splitViewControllerWillShowViewController(ui::SplitViewController&, ui::ViewController&, ui::BarButtonItem&) override;
    void splitViewControllerPopoverWillPresentViewController(ui::SplitViewController&, ui::PopoverController&,
                                                             ui::ViewController&) override;

    // --- Notifications ---
    void newsListWillLoadContentsNotification(const ns::Notification& notification);
    void newsSelectionChangedNotification(const ns::Notification& notification);
    void newsDownloadedNotification(const ns::Notification& notification);
    // A video picked in a video list of the master: its page fills the detail pane.
    void youTubeVideosListSelectionChangedNotification(const ns::Notification& notification);
    void applicationWillGoAwayNotification(const ns::Notification& notification);

private:
    void registerNotifications();
    std::shared_ptr<KPLiPadNewsDetailViewController> newNewsReader();
    void reloadPageUpDownOfReader();

    std::shared_ptr<KPLNotificationBox> notificationBox_;
    std::shared_ptr<ui::SplitViewController> splitViewController_;
    std::shared_ptr<KPLiPadMasterViewController> masterViewController_;
    std::shared_ptr<KPLiPadDetailViewController> detailViewController_;
    std::optional<std::string> masterSectionTitle_;
    std::weak_ptr<KPLBrowsing> newsSource_;
    std::vector<ns::ObserverToken> observers_;
};
