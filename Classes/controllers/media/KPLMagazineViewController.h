#pragma once
// KPLMagazineViewController: the magazine tab. It lists the magazine service's issues 20 a page in
// the service's order, shows each issue's cover, title, date (or its download's progress), size and
// a "downloaded" badge, highlights the issues the notification box reports as new, and lets the
// person download an issue's PDF, stop a download, delete a downloaded issue, open it in the viewer
// and see its details page, through alerts and an action sheet.
//
// An issue is downloaded when its PDF is in the Caches folder, downloading while this screen holds
// a download for its code, else not downloaded; nothing else is stored. The screen owns its
// downloads and follows their notifications for its whole life.
//
// Requests: one page at a time. A reload (button, return after a long stay in the background, the
// network back) cancels the page request under way and drops any page decoded for it, so the list
// never mixes two loads; going to the background cancels the page request, silently, and the page is
// asked for again on the return. PDF downloads go on in the background.
// Main thread only, but for the decoding of a page on the screen's own queue.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Classes/Models/MagazineIssue/KPLMagazineIssue.h"
#include "Classes/Models/MagazineIssue/KPLMagazineIssueDownload.h"
#include "Classes/controllers/base/KPLLoadingZebraPagedTableViewController.h"
#include "Classes/controllers/media/KPLMagazineIssueDetailViewController.h"
#include "Classes/controllers/media/KPLMagazineIssueViewController.h"
#include "Classes/controllers/media/KPLPageRequestTag.h"
#include "Classes/services/KPLNotificationBox.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/NumberFormatter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"

class KPLMagazineCell;

class KPLMagazineViewController : public KPLLoadingZebraPagedTableViewController,
                                  public ui::AlertViewDelegate,
                                  public ui::ActionSheetDelegate,
                                  public KPLMagazineIssueDetailViewControllerDelegate,
                                  public KPLMagazineIssueViewControllerDelegate {
public:
    NS_CLASS_NAME(KPLMagazineViewController)
    static constexpr int kIssuesPageSize = 20;
    static constexpr float kRowHeight = 60;
    // The alerts' tags.
    static constexpr int kBeginDownloadAlertTag = 77;
    static constexpr int kStopDownloadAlertTag = 88;
    static constexpr int kDeleteAlertTag = 99;

    // `initWithNibName:bundle:`: the nib name is ignored (the class's own nib of the bundle).
    explicit KPLMagazineViewController(std::string nibName = "", std::string bundleName = "KP&L");
    ~KPLMagazineViewController() override;

    const std::shared_ptr<KPLNotificationBox>& notificationBox() const { return notificationBox_; }
    // A different box replaces the highlighted codes with its unread magazine identifiers.
    void setNotificationBox(std::shared_ptr<KPLNotificationBox> box);

    const std::vector<std::shared_ptr<KPLMagazineIssue>>& issues() const { return issues_; }
    const std::map<std::string, std::shared_ptr<KPLMagazineIssueDownload>>& issuesDownloadsDict() const { return issuesDownloadsDict_; }
    bool isUpdatingIssues() const { return updatingIssues_; }
    const std::optional<std::set<std::string>>& magazineNotifications() const { return magazineNotifications_; }
    int lastDownloadedIssuesCount() const { return lastDownloadedIssuesCount_; }
    const std::shared_ptr<KPLMagazineIssue>& selectedIssue() const { return selectedIssue_; }
    const std::shared_ptr<ui::AlertView>& issueAlertView() const { return issueAlertView_; }
    const std::shared_ptr<ui::ActionSheet>& issueActionSheet() const { return issueActionSheet_; }

    // --- Issues and their states ---
    std::shared_ptr<KPLMagazineIssue> issueAtIndex(int index) const;
    int issuesCount() const { return static_cast<int>(issues_.size()); }
    std::shared_ptr<KPLMagazineIssueDownload> issueDownloadForIssue(const KPLMagazineIssue& issue) const;
    // The first issue with the download's code; -1 when none.
    int indexOfIssueForIssueDownload(const KPLMagazineIssueDownload& download) const;
    bool isIssueDownloaded(const KPLMagazineIssue& issue) const { return issue.hasBeenDownloaded(); }
    bool isIssueDownloading(const KPLMagazineIssue& issue) const;
    // Downloaded, but its file cannot be opened (cut short, damaged, unreadable, a folder): shown
    // as damaged, it offers to be deleted and so downloaded again, and never opens the viewer.
    bool isIssueDamaged(const KPLMagazineIssue& issue) const;
    bool deleteIssue(const KPLMagazineIssue& issue) { return issue.deleteDownloadedFile(); }
    void showDetailsOfIssue(const std::shared_ptr<KPLMagazineIssue>& issue, bool animated);
    void showActionSheetForIssue(const std::shared_ptr<KPLMagazineIssue>& issue);
    // Only for a downloaded issue; answers whether the viewer was shown.
    bool showIssue(const std::shared_ptr<KPLMagazineIssue>& issue, bool animated);
    void beginDownloadingIssue(const std::shared_ptr<KPLMagazineIssue>& issue);
    void stopDownloadingIssue(const std::shared_ptr<KPLMagazineIssue>& issue);

    // --- The list's pages ---
    // GET of the magazine client's base address with "start" and "step" 20.
    static std::optional<net::URLRequest> APIURLRequestToDownloadIssuesFromIndex(int index);
    void beginDownloadingIssuesFromIndex(int index);
    void stopDownloadingIssues();
    void didFinishDownloadingIssuesWithData(const ns::Data& data);
    void didFailDownloadingIssuesWithError(const ns::Error& error);
    void beginDecodingIssuesData(const ns::Data& data);
    void didFinishDecodingIssues(const std::optional<std::vector<std::shared_ptr<KPLMagazineIssue>>>& issues);
    void updateCell(KPLMagazineCell& cell, const std::shared_ptr<KPLMagazineIssueDownload>& forIssueDownload);
    // The downloaded badge of a downloaded issue: "DOWNLOADED", or "DAMAGED" for a damaged one.
    void showDownloadedBadge(KPLMagazineCell& cell, const KPLMagazineIssue& issue) const;

    // --- Alerts and the action sheet (about `selectedIssue`) ---
    void showBeginIssueDownloadAlert_();
    void showStopIssueDownloadAlert_();
    void showDeleteIssueAlert_();
    void showDeleteDamagedIssueAlert_();
    std::shared_ptr<ui::ActionSheet> newIssueActionSheet_(std::vector<std::string> buttons, std::optional<std::string> destructive);
    void showDownloadedIssueActionSheet_();
    void showDamagedIssueActionSheet_();
    void showDownloadingIssueActionSheet_();
    void showNotDownloadedIssueActionSheet_();

    // --- Notifications ---
    void issueDownloadProgressNotification(const ns::Notification& notification);
    void issueDownloadErrorNotification(const ns::Notification& notification);
    void issueDownloadSuccessNotification(const ns::Notification& notification);
    void inHouseNotificationBoxUpdatedNotification(const ns::Notification& notification);

    // --- Delegates ---
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int index) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int index) override;
    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, int index) override;
    void tableViewAccessoryButtonTappedForRowWithIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void magazineIssueDetailViewController(KPLMagazineIssueDetailViewController& page, long didFinishWithAction,
                                           const std::shared_ptr<KPLMagazineIssue>& onIssue) override;
    void magazineIssueViewControllerDidFinish(KPLMagazineIssueViewController& viewer) override;

    // --- Hooks of the base chain ---
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;
    void applicationDidEnterBackground(const ns::Notification& notification) override;
    void applicationWillEnterForeground(const ns::Notification& notification) override;
    std::optional<std::string> viewWillAppearAnalyticsEventName() override { return std::string("Magazine Issues"); }
    std::string crashReportScreenName() override { return "Magazine Issues"; }
    bool shouldPostponeToViewWillAppearLoadingContentsForReason(KPLLoadingContentsReason reason) override;
    void willLoadContentsForReason(KPLLoadingContentsReason reason) override;
    void loadContentsForReason(KPLLoadingContentsReason reason) override;
    void didFinishLoadingContents() override;
    void didFailLoadingContentsWithError(const std::optional<ns::Error>& error) override;
    bool shouldDisplayReloadBarButtonItem() override { return true; }
    bool usesThumbnails() override { return true; }
    // kThumbnailsCacheFolderName in the Caches folder.
    static constexpr const char* kThumbnailsCacheFolderName = "KPLMagazineViewController-ThumbsCache";
    ns::URL thumbnailsFileCacheContainerURL() override;
    std::optional<ns::URL> thumbnailURLForRowAtIndexPath(ui::IndexPath indexPath) override;
    std::shared_ptr<cg::Image> thumbnailPlaceholderImage() override;
    void updateCell(ui::TableViewCell& cell, const std::shared_ptr<cg::Image>& thumbnail) override;
    int numberOfSectionsOfContent() override { return 1; }
    int numberOfRowsOfContentInSection(int) override { return issuesCount(); }
    int indexOfMoreSection() override { return 1; }
    bool shouldDisplayMoreRow() override { return lastDownloadedIssuesCount_ > 19; }
    std::shared_ptr<ui::TableViewCell> cellForContentAtIndexPath(ui::IndexPath indexPath) override;
    void didSelectContentAtIndexPath(ui::IndexPath indexPath) override;
    cg::Color backgroundColorForRowAtIndexPath(ui::IndexPath indexPath, bool odd) override;
    void setCell(ui::TableViewCell& cell, const cg::Color& backgroundColor, const cg::Color& textShadowColor,
                 ui::IndexPath atIndexPath, bool odd) override;

    const std::shared_ptr<ns::DateFormatter>& dateFormatter_();
    const std::shared_ptr<ns::NumberFormatter>& megabytesNumberFormatter_();

private:
    // The tab's badge (where it shows) and the box's new issues, as the list appears or leaves.
    void clearBadgeAndBox();
    struct ActionSheetButtonIndexes {
        int deleteIndex = -1, open = -1, details = -1, stop = -1, download = -1;
    };
    std::shared_ptr<KPLMagazineCell> visibleCellOfIssueDownload(const KPLMagazineIssueDownload& download) const;
    void showAlert(const std::string& title, int tag);
    void reloadSelectedIssueRow();
    void forgetSelectedIssueHighlight();
    void cancelDecoding();

    std::shared_ptr<KPLNotificationBox> notificationBox_;
    std::vector<std::shared_ptr<KPLMagazineIssue>> issues_;
    std::map<std::string, std::shared_ptr<KPLMagazineIssueDownload>> issuesDownloadsDict_;
    bool updatingIssues_ = false;
    std::weak_ptr<net::HTTPRequestOperation> issuesDownloadOperation_;
    std::shared_ptr<ns::OperationQueue> issuesDecodingQueue_;
    KPLPageRequestTag issuesRequest_;
    std::optional<std::set<std::string>> magazineNotifications_;
    std::shared_ptr<ns::DateFormatter> dateFormatter__;
    std::shared_ptr<ns::NumberFormatter> megabytesNumberFormatter__;
    int lastDownloadedIssuesCount_ = 0;
    std::shared_ptr<KPLMagazineIssue> selectedIssue_;
    std::shared_ptr<ui::AlertView> issueAlertView_;
    int issueAlertTag_ = 0;
    std::shared_ptr<ui::ActionSheet> issueActionSheet_;
    ActionSheetButtonIndexes issueActionSheetButtonIndexes_;
    std::vector<ns::ObserverToken> downloadTokens_;
    ns::ObserverToken notificationBoxToken_;
};
