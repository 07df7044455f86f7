#pragma once
// KPLLiveMatchesViewController: the day's live matches, the live child of the results container: a
// section of the matches whose commentary runs, then one of the others, with a "more" row under
// them that loads the next page, and a table header with a spinner or the time of the last
// download. It refreshes by itself while matches are in progress; after each load it highlights the
// in-progress matches whose score changed since the previous load (the scores are kept across
// launches), and it opens again the match that was open when the program last ended. While it is
// shown, and when the user leaves it, it empties the live-match notifications and tells its delegate.
//
// Main thread only. Two files in the Caches folder, each written atomically on a queue of its own
// (the last save wins) and read on the main thread; an unreadable one reads as none.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/controllers/live/KPLLiveMatchAutoRefreshTableViewController.h"
#include "Classes/controllers/results/KPLResultsChildViewController.h"
#include "Classes/Models/LiveMatch/KPLLiveMatchesList.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/URL.h"
#include "platform/ui/ActivityIndicatorView.h"

class KPLLiveMatch;
class KPLLiveMatchesViewController;
class KPLMoreCell;
class KPLNotificationBox;
class KPLInProgressLiveMatchCell;
class KPLIdleLiveMatchCell;


class KPLLiveMatchesViewControllerDelegate {
public:
    virtual ~KPLLiveMatchesViewControllerDelegate() = default;
    virtual void liveMatchesViewControllerDidEmptyNotifications(KPLLiveMatchesViewController& controller) = 0;
};

class KPLLiveMatchesViewController : public KPLLiveMatchAutoRefreshTableViewController,
                                     public KPLResultsChildViewController {
public:
    NS_CLASS_NAME(KPLLiveMatchesViewController)
    using LiveMatches = KPLLiveMatchesList::LiveMatches;
    static constexpr int kPageSize = 20;

    explicit KPLLiveMatchesViewController(std::string nibName = "", std::string bundleName = "KP&L");
    ~KPLLiveMatchesViewController() override;

    // --- State ---
    const std::shared_ptr<KPLLiveMatchesList>& liveMatchesList() const { return liveMatchesList_; }
    // The list the table shows: the downloading list after a load, a copy of it while a load that
    // emptied it runs (and after such a load failed).
    const std::shared_ptr<KPLLiveMatchesList>& presentationLiveMatchesList() const { return presentationLiveMatchesList_; }
    // The highlighted in-progress matches; nil when none.
    const std::optional<LiveMatches>& changedCommentaryLiveMatches() const { return changedCommentaryLiveMatches_; }
    bool couldDownloadMoreLiveMatches() const { return couldDownloadMoreLiveMatches_; }
    const std::optional<ns::Date>& lastDownloadDate() const { return lastDownloadDate_; }
    const std::shared_ptr<KPLLiveMatch>& lastPushedLiveMatch() const { return lastPushedLiveMatch_; }
    const std::shared_ptr<KPLNotificationBox>& notificationBox() const { return notificationBox_; }
    void setNotificationBox(std::shared_ptr<KPLNotificationBox> box) { notificationBox_ = std::move(box); }
    std::shared_ptr<KPLLiveMatchesViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<KPLLiveMatchesViewControllerDelegate>& delegate) { delegate_ = delegate; }
    const std::shared_ptr<KPLMoreCell>& moreCell() const { return moreCell_; }
    std::shared_ptr<ui::Label> tableHeaderLabel() const { return tableHeaderLabel_.lock(); }
    std::shared_ptr<ui::ActivityIndicatorView> tableHeaderActivityIndicatorView() const {
        return tableHeaderActivityIndicatorView_.lock();
    }

    // --- Child of the results container ---
    std::shared_ptr<KPLResultsViewController> resultsViewController() const override { return resultsViewController_.lock(); }
    void setResultsViewController(const std::shared_ptr<KPLResultsViewController>& container) override {
        resultsViewController_ = container;
    }
    bool supportsTournamentsPicker() override { return false; }
    void willShowTournamentsPickerAnimated(bool) override {}

    // --- Base screens ---
    std::optional<std::string> viewWillAppearAnalyticsEventName() override { return "Live Matches"; }
    std::string crashReportScreenName() override { return "Live Matches"; }
    bool isDisplayed() override;
    std::shared_ptr<ui::BarButtonItem> reloadBarButtonItem() override;
    void insertReloadBarButtonItem(const std::shared_ptr<ui::BarButtonItem>&, bool) override {}
    bool shouldPerformAutoRefresh() override;
    bool shouldLoadContentsInViewWillAppearAfterAppDidBackgroundForDuration(double seconds) override;
    void loadContentsForReason(KPLLoadingContentsReason reason) override;
    void didFinishLoadingContents() override;
    void showLoadingContentsForReason(KPLLoadingContentsReason reason) override;
    void showLoadedContents() override;
    void showLoadingContentsError(const std::optional<ns::Error>& error) override;
    void showLoadingContentsErrorWithMessage(const std::string& message) override;
    void showTableHeaderViewAsLoading(bool loading);

    // --- Changed matches ---
    // Without previous matches every current one counts as changed; without current ones: nil;
    // else the current matches that are new or whose score differs, in current order.
    static std::optional<LiveMatches> changedCommentaryLiveMatchesFromMatches(const LiveMatches* previous,
                                                                             const LiveMatches& current);

    // --- Table ---
    bool hasTableSectionOfType(int type);
    int tableSectionIndexOfType(int type);
    int liveMatchesTypeForTableSectionIndex(int section);
    std::shared_ptr<KPLLiveMatch> liveMatchAtTableIndexPath(ui::IndexPath indexPath);
    std::optional<ui::IndexPath> tableIndexPathForLiveMatch(const KPLLiveMatch* match);
    // Section and row -1 when there is no "more" row.
    ui::IndexPath moreCellIndexPath();
    bool shouldDisplayMoreCell() { return moreCellIndexPath().section >= 0; }
    void didSelectMoreCell();
    void showLiveMatch(const std::shared_ptr<KPLLiveMatch>& match, bool animated);

    int numberOfSectionsInTableView(ui::TableView&) override;
    int tableViewNumberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;
    void tableViewWillDisplayCell(ui::TableView&, ui::TableViewCell& cell, ui::IndexPath indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) override;
    std::optional<cg::Float> tableViewHeightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;

    std::shared_ptr<KPLInProgressLiveMatchCell> createOrDequeueInProgressLiveMatchCell();
    void configureInProgressLiveMatchCell(KPLInProgressLiveMatchCell& cell, const KPLLiveMatch& match);
    std::shared_ptr<KPLIdleLiveMatchCell> createOrDequeueIdleLiveMatchCell();
    void configureIdleLiveMatchCell(KPLIdleLiveMatchCell& cell, const KPLLiveMatch& match);

    // --- Persistence ---
    static std::optional<ns::URL> previousInProgressLiveMatchesCacheURL();
    static std::optional<ns::URL> lastPushedLiveMatchFileURL();
    // Nil when there is no readable file.
    std::optional<LiveMatches> loadPreviousInProgressLiveMatchesCache();
    void savePreviousInProgressLiveMatchesCache(const LiveMatches* matches);
    std::shared_ptr<KPLLiveMatch> loadLastPushedLiveMatch();
    // The match is encoded here, on the main thread, and the archive written on the save queue; nil
    // deletes the file.
    void saveLastPushedLiveMatch(const std::shared_ptr<KPLLiveMatch>& match);
    const std::shared_ptr<ns::OperationQueue>& previousCommentaryLiveMatchesCacheSaveQueue() const {
        return previousCommentaryLiveMatchesCacheSaveQueue_;
    }
    const std::shared_ptr<ns::OperationQueue>& lastPushedLiveMatchSaveQueue() const { return lastPushedLiveMatchSaveQueue_; }

    // --- The screen's life ---
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;
    void applicationDidEnterBackground(const ns::Notification& notification) override;
    void teamIconUpdatedNotification(const std::shared_ptr<KPLTeam>& team);

private:
    std::shared_ptr<KPLLiveMatchesViewController> sharedSelf();
    void emptyNotifications();
    bool smartRefreshEnabled() const;
    void didDownloadLiveMatches(bool success, std::int64_t count, const std::optional<ns::Error>& error,
                                const std::optional<LiveMatches>& previous);

    std::shared_ptr<KPLLiveMatchesList> liveMatchesList_;
    std::shared_ptr<KPLLiveMatchesList> presentationLiveMatchesList_;
    std::optional<LiveMatches> changedCommentaryLiveMatches_;
    bool couldDownloadMoreLiveMatches_ = true;
    std::optional<ui::IndexPath> moreCellIndexPath_;
    std::shared_ptr<KPLMoreCell> moreCell_;
    std::shared_ptr<ui::View> tableHeaderView_;
    std::weak_ptr<ui::Label> tableHeaderLabel_;
    std::weak_ptr<ui::ActivityIndicatorView> tableHeaderActivityIndicatorView_;
    std::optional<ns::Date> lastDownloadDate_;
    std::shared_ptr<KPLLiveMatch> lastPushedLiveMatch_;
    std::shared_ptr<KPLNotificationBox> notificationBox_;
    std::weak_ptr<KPLLiveMatchesViewControllerDelegate> delegate_;
    std::weak_ptr<KPLResultsViewController> resultsViewController_;
    std::shared_ptr<ns::OperationQueue> previousCommentaryLiveMatchesCacheSaveQueue_;
    std::shared_ptr<ns::OperationQueue> lastPushedLiveMatchSaveQueue_;
    std::shared_ptr<ns::DateFormatter> idleLiveMatchCellsDateFormatter_;
    std::shared_ptr<ns::DateFormatter> inProgressLiveMatchCellsTimeDateFormatter_;
    std::shared_ptr<ns::DateFormatter> tableHeaderLastUpdateTimeDateFormatter_;
    bool shouldAttemptToPushLastLiveMatch_ = true;
    bool isPushingLastLiveMatch_ = false;
    bool matchesInProgressAtBackground_ = false;
    ns::ObserverToken teamIconToken_;
};
