/*
 * Fetches the magazine list page by page, shows it as table rows and runs the download, opening
 * and deletion of single issues. A page goes from an HTTP request to a background decoding queue
 * and back to the main thread, where it is appended to the rows. The updating flag spans that
 * whole path, and a request generation taken at its start lets late results of a replaced request
 * be dropped. Issue downloads are held apart, keyed by issue code, and report through
 * notifications that update the row on screen. Taps go through the selected issue, which alerts
 * and action sheets act on later.
 */
#include "Classes/controllers/media/KPLMagazineViewController.h"

#include <algorithm>

#include "Classes/additions/NSError+KPLAdditions.h"
#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/additions/UIImage+KPLAdditions.h"
#include "Classes/controllers/base/KPLNavigationController.h"
#include "Classes/controllers/media/views/KPLMagazineCell.h"
#include "Classes/controllers/media/views/KPLMediaNibs.h"
#include "Classes/networking/KPLMagazineFeedHTTPClient.h"
#include "Classes/operations/KPLMagazineIssuesDecoding.h"
#include "Classes/views/KPLLocalizedString.h"
#include "Classes/views/KPLMoreCell.h"
#include "Classes/views/KPLNibs.h"
#include "platform/foundation/BlockOperation.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/net/URLError.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TabBarController.h"
#include "toolkit/utilities/JXK.h"

namespace {

constexpr const char* kNibName = "KPLMagazineViewController";
// Title of the alert that issueDownloadErrorNotification shows; it is used as it stands, without
// going through KPLLocalizedString.
constexpr const char* kAlertTitle = "MAGAZINE DOWNLOAD";

// Runs for each screen created; both registrations are of the "if needed" kind, so repeated calls
// are expected.
void registerNibIfNeeded() {
    KPLMediaNibs::registerIfNeeded();
    KPLNibs::registerScreenIfNeeded(kNibName, [](const std::shared_ptr<ns::Object>& owner) { return KPLNibs::loadingTableScreen(owner, true); });
}

}  // namespace

// --- Creation ---

KPLMagazineViewController::KPLMagazineViewController(std::string, std::string bundleName)
    : KPLLoadingZebraPagedTableViewController(kNibName, std::move(bundleName)) {
    // The nib name given by the caller is ignored: the base always receives kNibName, which is the
    // name registered here.
    registerNibIfNeeded();
    const std::string title = KPLLocalizedString("MAGAZINE", "Magazine");
    setTitle(title);
    setTabBarItem(ui::TabBarItem::initWithTitle(title, KPLAdditions::bundledImageNamed("KPLMagazineViewControllerTabBarIcon.png"), 0));
    // The tokens are members: destroying the screen removes the observers, so `this` stays valid.
    auto center = ns::NotificationCenter::defaultCenter();
    // The null object means that notifications of any download are received, so the handlers look
    // up the row by the download's issue code.
    downloadTokens_.push_back(center->addObserver(KPLMagazineIssueDownloadProgressNotification, nullptr,
                                                  [this](const ns::Notification& n) { issueDownloadProgressNotification(n); }));
    downloadTokens_.push_back(center->addObserver(KPLMagazineIssueDownloadErrorNotification, nullptr,
                                                  [this](const ns::Notification& n) { issueDownloadErrorNotification(n); }));
    downloadTokens_.push_back(center->addObserver(KPLMagazineIssueDownloadSuccessNotification, nullptr,
                                                  [this](const ns::Notification& n) { issueDownloadSuccessNotification(n); }));
    notificationBoxToken_ = center->addObserver(KPLNotificationBoxUpdatedNotification, nullptr,
                                                [this](const ns::Notification& n) { inHouseNotificationBoxUpdatedNotification(n); });
}

// The observers go first, so that nothing done during the teardown can call back into a screen
// that is half destroyed. The page request and the decoding are then cancelled; their blocks hold
// only weak references and find no screen if they still run. A sheet or alert that is still up
// loses its delegate.
KPLMagazineViewController::~KPLMagazineViewController() {
    downloadTokens_.clear();
    notificationBoxToken_ = ns::ObserverToken();
    stopDownloadingIssues();
    cancelDecoding();
    if (issueActionSheet_) issueActionSheet_->setDelegate(nullptr);
    if (issueAlertView_) issueAlertView_->setDelegate(nullptr);
}

// Cancels what is queued but does not wait. A decoding block that has already started runs to its
// end, and the generation check on the main thread decides whether its page is used.
void KPLMagazineViewController::cancelDecoding() {
    if (issuesDecodingQueue_) issuesDecodingQueue_->cancelAllOperations();
}

void KPLMagazineViewController::setNotificationBox(std::shared_ptr<KPLNotificationBox> box) {
    // Setting the same box again must not rebuild the set, or highlights already removed by
    // forgetSelectedIssueHighlight would come back.
    if (box == notificationBox_) return;
    notificationBox_ = std::move(box);
    // An empty set replaces the old codes even when the new box is null or has no unread magazine
    // notifications, so highlights of the previous box do not linger. The codes are copied:
    // removing one here leaves the box as it is.
    magazineNotifications_ = std::set<std::string>();
    if (notificationBox_) {
        if (auto unread = notificationBox_->unreadNotificationsOfKind(KPLNotificationKindMagazine)) *magazineNotifications_ = *unread;
    }
}

// Built on first use and kept, as rows ask for it while the table scrolls. didReceiveMemoryWarning
// drops it and the next row builds it again, so fetch it through this method instead of keeping
// the reference. In English the pattern gives, for example, "Sat, 5 March 2011".
const std::shared_ptr<ns::DateFormatter>& KPLMagazineViewController::dateFormatter_() {
    if (!dateFormatter__) {
        dateFormatter__ = std::make_shared<ns::DateFormatter>();
        dateFormatter__->setDateFormat("EEE, d MMMM yyyy");
    }
    return dateFormatter__;
}

// Created lazily and dropped on a memory warning, like the date formatter. It expects a value
// already converted to megabytes: 1.25 becomes "1.25 MB" in English, and a large value is written
// without thousands separators.
const std::shared_ptr<ns::NumberFormatter>& KPLMagazineViewController::megabytesNumberFormatter_() {
    if (!megabytesNumberFormatter__) {
        megabytesNumberFormatter__ = std::make_shared<ns::NumberFormatter>();
        megabytesNumberFormatter__->setRoundingMode(ns::NumberFormatter::RoundingMode::HalfUp);
        megabytesNumberFormatter__->setMaximumFractionDigits(2);
        megabytesNumberFormatter__->setPositiveSuffix(" MB");
        megabytesNumberFormatter__->setUsesGroupingSeparator(false);
    }
    return megabytesNumberFormatter__;
}

// --- Issues ---

std::shared_ptr<KPLMagazineIssue> KPLMagazineViewController::issueAtIndex(int index) const {
    // Out-of-range indexes give null instead of failing. Callers rely on this, for instance when
    // they pass on the -1 of indexOfIssueForIssueDownload.
    if (index < 0 || index >= issuesCount()) return nullptr;
    return issues_[static_cast<std::size_t>(index)];
}

// The code is the only key of the downloads, so an issue without one never counts as downloading;
// beginDownloadingIssue refuses such an issue for the same reason.
std::shared_ptr<KPLMagazineIssueDownload> KPLMagazineViewController::issueDownloadForIssue(const KPLMagazineIssue& issue) const {
    if (!issue.code()) return nullptr;
    auto found = issuesDownloadsDict_.find(*issue.code());
    return found == issuesDownloadsDict_.end() ? nullptr : found->second;
}

// Matches by code and not by object, because a reload replaces the issue objects while a download
// goes on. The first match wins, and -1 means that the list does not hold the issue at present.
int KPLMagazineViewController::indexOfIssueForIssueDownload(const KPLMagazineIssueDownload& download) const {
    for (int index = 0; index < issuesCount(); ++index) {
        if (issues_[static_cast<std::size_t>(index)]->code() == download.issueCode()) return index;
    }
    return -1;
}

// The file on disk wins over the dictionary: once the issue has been downloaded it no longer
// counts as downloading, even if its entry has not been removed yet.
bool KPLMagazineViewController::isIssueDownloading(const KPLMagazineIssue& issue) const {
    return !issue.hasBeenDownloaded() && issueDownloadForIssue(issue) != nullptr;
}

void KPLMagazineViewController::beginDownloadingIssue(const std::shared_ptr<KPLMagazineIssue>& issue) {
    // Asking twice is harmless: an issue that is already downloading or downloaded is left alone,
    // which keeps at most one download per code.
    if (!issue || !issue->code() || issueDownloadForIssue(*issue) || issue->hasBeenDownloaded()) return;
    auto download = KPLMagazineIssueDownload::initWithIssue(*issue);
    // Stored before it starts, so that the entry is already there to be removed if the download
    // reports its end at once. The dictionary also keeps the download alive while it runs.
    issuesDownloadsDict_[*issue->code()] = download;
    download->startDownload();
}

void KPLMagazineViewController::stopDownloadingIssue(const std::shared_ptr<KPLMagazineIssue>& issue) {
    if (!issue) return;
    // This local reference keeps the download alive while its own code is used to erase the
    // dictionary entry, which may be the last other owner.
    auto download = issueDownloadForIssue(*issue);
    if (!download) return;
    download->stopDownload();
    issuesDownloadsDict_.erase(download->issueCode());
}

// Damaged is a special case of downloaded, so isIssueDownloaded is true for such an issue as well.
// Code that tells the states apart has to test for damage first, as the chains below do.
bool KPLMagazineViewController::isIssueDamaged(const KPLMagazineIssue& issue) const {
    return isIssueDownloaded(issue) && !issue.downloadedFileOpens();
}

void KPLMagazineViewController::showDetailsOfIssue(const std::shared_ptr<KPLMagazineIssue>& issue, bool animated) {
    auto navigation = navigationController();
    if (!issue || !navigation) return;
    auto page = std::make_shared<KPLMagazineIssueDetailViewController>("", KPLNibs::kBundleName);
    page->setIssue(issue);
    page->setDelegate(std::dynamic_pointer_cast<KPLMagazineIssueDetailViewControllerDelegate>(shared_from_this()));
    // The order matters: a damaged issue also counts as downloaded and would otherwise be offered
    // for opening. A damaged or downloading issue gets a page without an action, and any other
    // issue that is not downloaded may be downloaded from there.
    if (isIssueDamaged(*issue)) page->setPermissibleActionOnIssue(KPLMagazineIssueActionNone);
    else if (isIssueDownloaded(*issue)) page->setPermissibleActionOnIssue(KPLMagazineIssueActionOpen);
    else if (isIssueDownloading(*issue)) page->setPermissibleActionOnIssue(KPLMagazineIssueActionNone);
    else page->setPermissibleActionOnIssue(KPLMagazineIssueActionDownload);
    navigation->pushViewController(page, animated);
}

bool KPLMagazineViewController::showIssue(const std::shared_ptr<KPLMagazineIssue>& issue, bool animated) {
    // The state is tested again here because time may pass between offering "Open" and the tap.
    // False means that nothing was presented.
    if (!issue || !isIssueDownloaded(*issue) || isIssueDamaged(*issue)) return false;
    auto viewer = std::make_shared<KPLMagazineIssueViewController>("", KPLNibs::kBundleName);
    viewer->setDelegate(std::dynamic_pointer_cast<KPLMagazineIssueViewControllerDelegate>(shared_from_this()));
    viewer->setIssue(issue);
    // The viewer is wrapped in a navigation controller of its own, which supplies the bar for its
    // title and Done button.
    presentViewController(KPLNavigationController::initWithRootViewController(viewer), animated);
    return true;
}

void KPLMagazineViewController::magazineIssueDetailViewController(KPLMagazineIssueDetailViewController& page, long action,
                                                                  const std::shared_ptr<KPLMagazineIssue>& issue) {
    // Popping the page can release its last owner while the page's own method is still calling us;
    // this reference keeps it alive until the return.
    auto keep = page.shared_from_this();
    if (action == KPLMagazineIssueActionDownload) beginDownloadingIssue(issue);
    else if (action == KPLMagazineIssueActionOpen) showIssue(issue, true);
    // Clearing the delegate makes this the page's only report, even if its button is tapped again
    // during the pop animation.
    page.setDelegate(nullptr);
    // Pops back to this screen whatever the action was, so an action of none simply closes the
    // page.
    if (auto navigation = navigationController()) navigation->popToViewController(this, true);
}

void KPLMagazineViewController::magazineIssueViewControllerDidFinish(KPLMagazineIssueViewController& viewer) {
    // The delegate goes first, so that a second tap on Done during the animation does not ask for
    // another dismissal.
    viewer.setDelegate(nullptr);
    dismissViewControllerAnimated(true);
}

// --- Pages of the list ---

std::optional<net::URLRequest> KPLMagazineViewController::APIURLRequestToDownloadIssuesFromIndex(int index) {
    // The start parameter is a zero-based offset in issues, not a page number: with 40 issues
    // already listed, the next page is asked for with start 40.
    ns::Value::Dictionary parameters;
    parameters["start"] = ns::Value(index);
    parameters["step"] = ns::Value(kIssuesPageSize);
    return KPLMagazineFeedHTTPClient::sharedClient()->requestWithMethod("GET", "", parameters);
}

void KPLMagazineViewController::beginDownloadingIssuesFromIndex(int index) {
    // One page at a time. The flag is raised here and stays up through the download and the
    // decoding; it falls in didFinishLoadingContents, didFailLoadingContentsWithError or
    // stopDownloadingIssues. A path that ended without one of these would block further pages.
    if (updatingIssues_) return;
    updatingIssues_ = true;
    // Marks this request as the current one. The callbacks carry the value along and do nothing
    // once another request has begun or stopDownloadingIssues has invalidated it.
    const std::uint64_t generation = issuesRequest_.begin();
    auto request = APIURLRequestToDownloadIssuesFromIndex(index);
    if (!request) {
        // Goes through the normal failure path, which also lowers the updating flag raised above.
        didFailDownloadingIssuesWithError(net::makeURLError(ns::kURLErrorBadURL, ""));
        return;
    }
    std::weak_ptr<ns::Object> weak = weak_from_this();
    auto client = KPLMagazineFeedHTTPClient::sharedClient();
    // Both blocks hold the screen weakly, so a slow request does not keep it alive, and both check
    // the generation before they touch it.
    auto operation = client->HTTPRequestOperationWithRequest(
        *request,
        [weak, generation](net::HTTPRequestOperation&, const ns::Data& body) {
            auto self = std::static_pointer_cast<KPLMagazineViewController>(weak.lock());
            if (self && self->issuesRequest_.isCurrent(generation)) self->didFinishDownloadingIssuesWithData(body);
        },
        [weak, generation](net::HTTPRequestOperation&, const ns::Error& error) {
            // Only this screen cancels its requests (a reload replaced it, or the application went to
            // the background): that is no failure to show.
            if (error.isCancellation()) return;
            auto self = std::static_pointer_cast<KPLMagazineViewController>(weak.lock());
            if (self && self->issuesRequest_.isCurrent(generation)) self->didFailDownloadingIssuesWithError(error);
        });
    // Only a weak reference is kept, for stopDownloadingIssues to cancel with; once the operation
    // is gone there is nothing left to cancel.
    issuesDownloadOperation_ = operation;
    client->enqueueHTTPRequestOperation(operation);
}

void KPLMagazineViewController::stopDownloadingIssues() {
    // Nothing is under way when the flag is down, so repeated calls do nothing, and the destructor
    // can call this unconditionally.
    if (!updatingIssues_) return;
    updatingIssues_ = false;
    // The generation is invalidated before the cancel, so a callback set off by the cancel already
    // counts as outdated. It also covers the decoding phase, when the request itself has ended:
    // the decoded page is then dropped on its return to the main thread.
    issuesRequest_.invalidate();
    if (auto operation = issuesDownloadOperation_.lock()) operation->cancel();
    issuesDownloadOperation_.reset();
}

// Receiving the body does not end the load: the updating flag stays up until the decoding has
// delivered its result.
void KPLMagazineViewController::didFinishDownloadingIssuesWithData(const ns::Data& data) { beginDecodingIssuesData(data); }

// Request errors join the screen's general failure path, the same one that an unreadable body
// takes after decoding.
void KPLMagazineViewController::didFailDownloadingIssuesWithError(const ns::Error& error) { didFailLoadingContentsWithError(error); }

void KPLMagazineViewController::beginDecodingIssuesData(const ns::Data& data) {
    // The queue is created on demand because applicationDidEnterBackground discards it. It runs
    // one operation at a time, so pages are decoded in the order they were queued.
    if (!issuesDecodingQueue_) {
        issuesDecodingQueue_ = std::make_shared<ns::OperationQueue>();
        issuesDecodingQueue_->setMaxConcurrentOperationCount(1);
        issuesDecodingQueue_->setName("KPLMagazineViewController.decoding");
    }
    std::weak_ptr<ns::Object> weak = weak_from_this();
    // The caller has just checked that its request is current, so the generation read here is that
    // request's. It has to be read now, on the main thread, and not inside the block.
    const std::uint64_t generation = issuesRequest_.generation();
    issuesDecodingQueue_->addOperation(ns::BlockOperation::make([weak, generation, data] {
        // The result has two levels. An empty outer value means that the body could not be read as
        // a list; an empty inner value means a readable list without issues. Only the first is an
        // error.
        auto issues = KPLMagazineIssuesDecoding::issuesFromXMLData(data);
        // Whether each downloaded issue opens is found out here, off the main thread, so that
        // drawing the rows only reads the answer kept with the issue.
        if (issues && *issues) {
            for (const auto& issue : **issues) {
                if (issue->hasBeenDownloaded()) issue->checkDownloadedFile();
            }
        }
        // Back to the main thread, as the list of issues and the views are used only there. The
        // screen may have been destroyed during the decoding, hence the weak reference is locked
        // only at this point.
        ns::RunLoop::main().perform([weak, generation, issues = std::move(issues)] {
            auto self = std::static_pointer_cast<KPLMagazineViewController>(weak.lock());
            // A page of a request that a reload replaced meanwhile is dropped.
            if (!self || !self->issuesRequest_.isCurrent(generation)) return;
            // A body that is not the list fails as the request would; a list without issues adds none.
            if (issues) {
                self->didFinishDecodingIssues(*issues);
            } else {
                self->didFailLoadingContentsWithError(KPLAdditions::unreadableAnswerError());
            }
        });
    }));
}

void KPLMagazineViewController::didFinishDecodingIssues(const std::optional<std::vector<std::shared_ptr<KPLMagazineIssue>>>& issues) {
    // The count and the new rows are both set before didFinishLoadingContents hands control to the
    // base chain, so whatever it reads is already up to date.
    lastDownloadedIssuesCount_ = issues ? static_cast<int>(issues->size()) : 0;
    // A page is appended and never merged. A load that starts at 0 again therefore depends on
    // willLoadContentsForReason having emptied the list, or the issues would appear twice.
    if (issues) issues_.insert(issues_.end(), issues->begin(), issues->end());
    didFinishLoadingContents();
}

// --- Cells ---

std::shared_ptr<ui::TableViewCell> KPLMagazineViewController::cellForContentAtIndexPath(ui::IndexPath indexPath) {
    std::shared_ptr<KPLMagazineCell> cell;
    // A reused cell still shows its previous issue, so the texts, badge, progress bar and image
    // are set again below for each issue. The text colours are the same for all rows and are set
    // only when a cell is created.
    if (auto table = tableView()) cell = std::dynamic_pointer_cast<KPLMagazineCell>(table->dequeueReusableCellWithIdentifier(KPLMagazineCellReuseIdentifier));
    if (!cell) {
        cell = JXK::objectOfClass<KPLMagazineCell>("KPLMagazineCell", ns::Bundle::bundleNamed(KPLNibs::kBundleName), nullptr, ns::Value());
        // Falls back to a plain cell when the nib gives none, so that the table gets a cell in any
        // case. Its outlets may then be missing, which is why each view is tested before use.
        if (!cell) cell = std::make_shared<KPLMagazineCell>();
        if (auto label = cell->titleLabel()) label->setTextColor(KPLAdditions::darkTitleColor());
        if (auto label = cell->dateLabel()) label->setTextColor(KPLAdditions::lightTitleColor());
        if (auto label = cell->fileSizeLabel()) label->setTextColor(KPLAdditions::lightTitleColor());
    }
    auto issue = issueAtIndex(indexPath.row);
    if (!issue) return cell;
    if (auto label = cell->titleLabel()) label->setText(issue->title().value_or(""));
    if (auto label = cell->dateLabel()) label->setText(issue->date() ? dateFormatter_()->stringFromDate(*issue->date()) : "");
    // The badge and the progress bar are set separately, because updateCell without a download
    // leaves the badge alone. A downloaded issue shows the badge and no progress; any other hides
    // the badge, and shows progress only if a download is found for it.
    if (isIssueDownloaded(*issue)) {
        showDownloadedBadge(*cell, *issue);
        updateCell(*cell, std::shared_ptr<KPLMagazineIssueDownload>());
    } else {
        if (auto badge = cell->downloadedView()) badge->setHidden(true);
        updateCell(*cell, issueDownloadForIssue(*issue));
    }
    if (auto label = cell->fileSizeLabel()) {
        // A size of zero or less is treated as unknown and shown as "-". Otherwise it is divided
        // by 1024 twice: 1310720 bytes are 1.25, shown as "1.25 MB".
        const auto bytes = issue->remoteFileBytesCount();
        label->setText(bytes <= 0 ? std::string("-")
                                  : megabytesNumberFormatter_()->stringFromNumber(static_cast<double>(bytes) / 1024.0 / 1024.0));
    }
    if (auto image = cell->thumbnailImageView()) image->setImage(thumbnailForRowAtIndexPath(indexPath, true));
    return cell;
}

void KPLMagazineViewController::showDownloadedBadge(KPLMagazineCell& cell, const KPLMagazineIssue& issue) const {
    // An issue whose file cannot be opened says so where a downloaded one says it is there.
    if (auto label = cell.downloadedLabel()) {
        label->setText(ns::uppercase(isIssueDamaged(issue) ? KPLLocalizedString("MAGAZINE_ISSUE_DAMAGED", "Damaged")
                                                        : KPLLocalizedString("MAGAZINE_ISSUE_DOWNLOADED", "Downloaded")));
    }
    if (auto badge = cell.downloadedView()) badge->setHidden(false);
}

// Switches a row between its two layouts. With a download the progress bar takes the place of the
// date and the badge is hidden; without one the bar is hidden and the date returns. In the second
// case the badge is not touched, so the caller has to set it.
void KPLMagazineViewController::updateCell(KPLMagazineCell& cell, const std::shared_ptr<KPLMagazineIssueDownload>& download) {
    if (download) {
        if (auto progress = cell.progressView()) {
            progress->setHidden(false);
            progress->setProgress(download->progress());
        }
        if (auto date = cell.dateLabel()) date->setHidden(true);
        if (auto badge = cell.downloadedView()) badge->setHidden(true);
    } else {
        if (auto progress = cell.progressView()) progress->setHidden(true);
        if (auto date = cell.dateLabel()) date->setHidden(false);
    }
}

cg::Color KPLMagazineViewController::backgroundColorForRowAtIndexPath(ui::IndexPath indexPath, bool odd) {
    // Only rows of section 0 are issues. While the set is absent, as after a reload, or lacks the
    // issue's code, the usual stripe colours of the base apply.
    if (indexPath.section == 0 && magazineNotifications_) {
        auto issue = issueAtIndex(indexPath.row);
        if (issue && issue->code() && magazineNotifications_->contains(*issue->code())) {
            return odd ? KPLAdditions::notificationDarkBackgroundColor() : KPLAdditions::notificationLightBackgroundColor();
        }
    }
    return KPLLoadingZebraPagedTableViewController::backgroundColorForRowAtIndexPath(indexPath, odd);
}

void KPLMagazineViewController::setCell(ui::TableViewCell& cell, const cg::Color& backgroundColor, const cg::Color& textShadowColor,
                                        ui::IndexPath atIndexPath, bool odd) {
    KPLLoadingZebraPagedTableViewController::setCell(cell, backgroundColor, textShadowColor, atIndexPath, odd);
    // The exact type is compared, so a subclass of either cell would be skipped here and keep only
    // the base class's colours.
    if (typeid(cell) == typeid(KPLMagazineCell)) {
        auto& magazine = static_cast<KPLMagazineCell&>(cell);
        // These subviews have backgrounds of their own, which must follow the row's stripe or
        // highlight colour to avoid showing as patches.
        if (auto v = magazine.thumbnailImageView()) v->setBackgroundColor(backgroundColor);
        if (auto v = magazine.progressView()) v->setBackgroundColor(backgroundColor);
        for (const auto& label : {magazine.titleLabel(), magazine.dateLabel(), magazine.fileSizeLabel()}) {
            if (!label) continue;
            label->setBackgroundColor(backgroundColor);
            label->setShadowColor(textShadowColor);
        }
    } else if (typeid(cell) == typeid(KPLMoreCell)) {
        if (auto label = static_cast<KPLMoreCell&>(cell).moreLabel()) label->setShadowColor(textShadowColor);
    }
}

// --- Touches, alerts and the action sheet ---

void KPLMagazineViewController::forgetSelectedIssueHighlight() {
    if (selectedIssue_ && selectedIssue_->code() && magazineNotifications_) magazineNotifications_->erase(*selectedIssue_->code());
}

void KPLMagazineViewController::didSelectContentAtIndexPath(ui::IndexPath indexPath) {
    auto issue = issueAtIndex(indexPath.row);
    if (!issue) return;
    // Has to be set before the branches below: the alert's answer arrives later, and its handler
    // knows the issue only through this member.
    selectedIssue_ = issue;
    // Damage is tested first because a damaged issue also counts as downloaded. A tap then offers
    // deletion, opens the issue, offers to stop its download or offers to start one.
    if (isIssueDamaged(*issue)) showDeleteDamagedIssueAlert_();
    else if (isIssueDownloaded(*issue)) showIssue(issue, true);
    else if (isIssueDownloading(*issue)) showStopIssueDownloadAlert_();
    else showBeginIssueDownloadAlert_();
    forgetSelectedIssueHighlight();
}

void KPLMagazineViewController::tableViewAccessoryButtonTappedForRowWithIndexPath(ui::TableView&, ui::IndexPath indexPath) {
    // Rows outside section 0 are not issues, and their row number would otherwise pick an
    // unrelated one.
    if (indexPath.section != 0) return;
    auto issue = issueAtIndex(indexPath.row);
    if (!issue) return;
    selectedIssue_ = issue;
    showActionSheetForIssue(issue);
    forgetSelectedIssueHighlight();
}

// All yes/no questions come through here. The tag tells alertViewClickedButtonAtIndex which action
// a "Yes" stands for, and the issue concerned is the selected one. "No" is the cancel button.
void KPLMagazineViewController::showAlert(const std::string& title, int tag) {
    // An alert that is replaced must not report any more: its answer would be applied to the issue
    // selected since.
    if (issueAlertView_) issueAlertView_->setDelegate(nullptr);
    issueAlertView_ = std::make_shared<ui::AlertView>(title, "", std::dynamic_pointer_cast<ui::AlertViewDelegate>(shared_from_this()),
                                                      KPLLocalizedString("NO", "No"),
                                                      std::vector<std::string>{KPLLocalizedString("YES", "Yes")});
    issueAlertView_->setTag(tag);
    issueAlertView_->show();
}

void KPLMagazineViewController::showBeginIssueDownloadAlert_() {
    showAlert(KPLLocalizedString("MAGAZINE_ISSUE_DOWNLOAD_PERMISSION", "Are you sure to download this issue?"), kBeginDownloadAlertTag);
}

void KPLMagazineViewController::showStopIssueDownloadAlert_() {
    showAlert(KPLLocalizedString("MAGAZINE_ISSUE_STOP_DOWNLOAD_PERMISSION", "Are you sure to stop downloading this issue?"),
              kStopDownloadAlertTag);
}

void KPLMagazineViewController::showDeleteIssueAlert_() {
    showAlert(KPLLocalizedString("MAGAZINE_ISSUE_DELETE_PERMISSION", "Are you sure to delete this issue?"), kDeleteAlertTag);
}

// Uses the tag of the ordinary delete question: the wording differs, but "Yes" leads to the same
// deletion.
void KPLMagazineViewController::showDeleteDamagedIssueAlert_() {
    showAlert(KPLLocalizedString("MAGAZINE_ISSUE_DAMAGED_DELETE_PERMISSION", "This issue cannot be opened. Delete it?"), kDeleteAlertTag);
}

void KPLMagazineViewController::reloadSelectedIssueRow() {
    if (!selectedIssue_) return;
    // Looks for the same object, not for an equal code. An issue that a reload has removed from
    // the list is not found, and no row is reloaded. The position in the list is the row: the
    // fourth issue is row 3 of section 0.
    auto found = std::find(issues_.begin(), issues_.end(), selectedIssue_);
    auto table = tableView();
    if (found == issues_.end() || !table) return;
    table->reloadRowsAtIndexPaths({ui::IndexPath::forRow(static_cast<int>(found - issues_.begin()), 0)}, ui::TableViewRowAnimation::None);
}

void KPLMagazineViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) {
    // Keeps the screen alive until the end of this method, whatever the actions below release.
    auto keep = shared_from_this();
    if (index != alert.cancelButtonIndex()) {
        // The issue's state may have changed while the question was up. The methods called check
        // it again: if a download has ended meanwhile, for example, "Yes" to stopping it finds no
        // entry and does nothing.
        switch (alert.tag()) {
            case kBeginDownloadAlertTag: beginDownloadingIssue(selectedIssue_); break;
            case kStopDownloadAlertTag: stopDownloadingIssue(selectedIssue_); break;
            // The test for null comes first because deleteIssue needs an object. Its result is not
            // used, since the row is reloaded in either case.
            case kDeleteAlertTag: (void)(selectedIssue_ && deleteIssue(*selectedIssue_)); break;
            default: break;
        }
    }
    // Done after "No" as well: the tap has already removed the issue's highlight from the set, and
    // this redraw makes that visible.
    reloadSelectedIssueRow();
}

void KPLMagazineViewController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int) {
    // Only the current alert may clear the member; a late dismissal of one that has been replaced
    // must leave its successor in place.
    if (&alert != issueAlertView_.get()) return;
    issueAlertView_->setDelegate(nullptr);
    issueAlertView_.reset();
}

// Creates the sheet without showing it, so that the caller can record the button positions first.
// The previous sheet loses its delegate, since its buttons would be read against the new sheet's
// positions.
std::shared_ptr<ui::ActionSheet> KPLMagazineViewController::newIssueActionSheet_(std::vector<std::string> buttons,
                                                                                  std::optional<std::string> destructive) {
    if (issueActionSheet_) issueActionSheet_->setDelegate(nullptr);
    issueActionSheet_ = std::make_shared<ui::ActionSheet>("", std::dynamic_pointer_cast<ui::ActionSheetDelegate>(shared_from_this()),
                                                          KPLLocalizedString("CANCEL", "Cancel"), std::move(destructive),
                                                          std::move(buttons));
    // Each kind of sheet fills in only the buttons it has, so positions left from the previous
    // sheet must go, or a tap could match an action that this one does not offer.
    issueActionSheetButtonIndexes_ = ActionSheetButtonIndexes();
    return issueActionSheet_;
}

void KPLMagazineViewController::showActionSheetForIssue(const std::shared_ptr<KPLMagazineIssue>& issue) {
    if (!issue) return;
    // Same order of tests as for a tap on the row: damage comes before downloaded, as a damaged
    // issue is both.
    if (isIssueDamaged(*issue)) showDamagedIssueActionSheet_();
    else if (isIssueDownloaded(*issue)) showDownloadedIssueActionSheet_();
    else if (isIssueDownloading(*issue)) showDownloadingIssueActionSheet_();
    else showNotDownloadedIssueActionSheet_();
}

namespace {

// Shows the sheet from the tab bar of the screen's tab bar controller (on the screen's view when
// there is none).
void present(ui::ActionSheet& sheet, ui::ViewController& screen) {
    if (auto* tabs = screen.tabBarController()) sheet.showFromTabBar(tabs->tabBar().get());
    else sheet.showInView(screen.view().get());
}

}  // namespace

void KPLMagazineViewController::showDownloadedIssueActionSheet_() {
    auto sheet = newIssueActionSheet_({KPLLocalizedString("MAGAZINE_ISSUE_OPEN", "Open"), KPLLocalizedString("MAGAZINE_ISSUE_DETAILS", "Details")},
                                      KPLLocalizedString("MAGAZINE_ISSUE_DELETE", "Delete"));
    issueActionSheetButtonIndexes_.deleteIndex = sheet->destructiveButtonIndex();
    // The positions follow the order of the titles passed above, "Open" and then "Details": if the
    // first other button has index 1, they are 1 and 2. Reordering the titles means changing these
    // lines too.
    issueActionSheetButtonIndexes_.open = sheet->firstOtherButtonIndex();
    issueActionSheetButtonIndexes_.details = sheet->firstOtherButtonIndex() + 1;
    present(*sheet, *this);
}

// "Open" is left out, as showIssue would refuse a damaged issue; "Details" is then the first of
// the other buttons.
void KPLMagazineViewController::showDamagedIssueActionSheet_() {
    auto sheet = newIssueActionSheet_({KPLLocalizedString("MAGAZINE_ISSUE_DETAILS", "Details")}, KPLLocalizedString("MAGAZINE_ISSUE_DELETE", "Delete"));
    issueActionSheetButtonIndexes_.deleteIndex = sheet->destructiveButtonIndex();
    issueActionSheetButtonIndexes_.details = sheet->firstOtherButtonIndex();
    present(*sheet, *this);
}

void KPLMagazineViewController::showDownloadingIssueActionSheet_() {
    auto sheet = newIssueActionSheet_({KPLLocalizedString("MAGAZINE_ISSUE_DETAILS", "Details")},
                                      KPLLocalizedString("MAGAZINE_ISSUE_DOWNLOAD_STOP", "Stop"));
    // "Stop" takes the destructive place that "Delete" has on other sheets, so the same button
    // index means another action here. This is why the positions are recorded for each sheet.
    issueActionSheetButtonIndexes_.stop = sheet->destructiveButtonIndex();
    issueActionSheetButtonIndexes_.details = sheet->firstOtherButtonIndex();
    present(*sheet, *this);
}

void KPLMagazineViewController::showNotDownloadedIssueActionSheet_() {
    auto sheet = newIssueActionSheet_({KPLLocalizedString("MAGAZINE_ISSUE_DOWNLOAD", "Download"), KPLLocalizedString("MAGAZINE_ISSUE_DETAILS", "Details")},
                                      std::nullopt);
    // This sheet has no destructive button. As on the downloaded issue's sheet, the positions
    // follow the order of the titles.
    issueActionSheetButtonIndexes_.download = sheet->firstOtherButtonIndex();
    issueActionSheetButtonIndexes_.details = sheet->firstOtherButtonIndex() + 1;
    present(*sheet, *this);
}

void KPLMagazineViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int index) {
    // Ignores a sheet that is no longer the current one, a negative index and the cancel button,
    // so that only a real choice is compared with the recorded positions.
    if (&sheet != issueActionSheet_.get() || index < 0 || index == sheet.cancelButtonIndex()) return;
    auto keep = shared_from_this();
    const auto& b = issueActionSheetButtonIndexes_;
    // Deleting and stopping ask for confirmation in an alert first. Downloading starts at once,
    // without the question that a tap on the row brings up.
    if (index == b.deleteIndex) showDeleteIssueAlert_();
    else if (index == b.details) showDetailsOfIssue(selectedIssue_, true);
    else if (index == b.download) beginDownloadingIssue(selectedIssue_);
    else if (index == b.open) showIssue(selectedIssue_, true);
    else if (index == b.stop) showStopIssueDownloadAlert_();
}

void KPLMagazineViewController::actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, int) {
    // As with alerts, only the current sheet clears the member.
    if (&sheet != issueActionSheet_.get()) return;
    issueActionSheet_->setDelegate(nullptr);
    issueActionSheet_.reset();
}

// --- Downloads' notifications ---

std::shared_ptr<KPLMagazineCell> KPLMagazineViewController::visibleCellOfIssueDownload(const KPLMagazineIssueDownload& download) const {
    const int index = indexOfIssueForIssueDownload(download);
    auto table = tableView();
    if (index < 0 || !table) return nullptr;
    auto cell = table->cellForRowAtIndexPath(ui::IndexPath::forRow(index, 0));
    return std::dynamic_pointer_cast<KPLMagazineCell>(cell);
}

// Touches just the one cell instead of reloading the row, as progress may be reported many times
// during a download.
void KPLMagazineViewController::issueDownloadProgressNotification(const ns::Notification& notification) {
    auto download = std::dynamic_pointer_cast<KPLMagazineIssueDownload>(notification.object);
    if (!download) return;
    if (auto cell = visibleCellOfIssueDownload(*download)) updateCell(*cell, download);
}

void KPLMagazineViewController::issueDownloadSuccessNotification(const ns::Notification& notification) {
    auto download = std::dynamic_pointer_cast<KPLMagazineIssueDownload>(notification.object);
    if (!download) return;
    // The entry goes before any drawing, so that the issue no longer has a running download. The
    // local reference keeps the download usable after the dictionary lets go of it.
    issuesDownloadsDict_.erase(download->issueCode());
    // The new file is looked at once, now, whether its row shows or not.
    auto issue = issueAtIndex(indexOfIssueForIssueDownload(*download));
    // Comes before the badge is drawn, as its text depends on whether the file opens: a file that
    // arrived but cannot be opened is labelled "Damaged" at once.
    if (issue) issue->checkDownloadedFile();
    if (auto cell = visibleCellOfIssueDownload(*download)) {
        // Takes the progress bar away and brings the date back; the badge needs the separate call
        // that follows.
        updateCell(*cell, std::shared_ptr<KPLMagazineIssueDownload>());
        if (issue) showDownloadedBadge(*cell, *issue);
    }
}

void KPLMagazineViewController::issueDownloadErrorNotification(const ns::Notification& notification) {
    auto download = std::dynamic_pointer_cast<KPLMagazineIssueDownload>(notification.object);
    if (!download) return;
    // Without its entry the issue counts as not downloading, so the person can start it again.
    issuesDownloadsDict_.erase(download->issueCode());
    auto error = KPLMagazineIssueDownload::errorOfNotification(notification);
    // A download that ends without an error ended on an answer that is no PDF (an error page, an
    // empty or cut body): the alert says so rather than leaving the person with a bare title.
    const std::string message = error ? error->localizedDescription()
                                      : KPLLocalizedString("MAGAZINE_ISSUE_NOT_PDF",
                                                           "The server did not send the issue: what it sent is not a PDF file. Please try again later.");
    // Has no delegate and is not kept in issueAlertView_, as it asks nothing. It therefore leaves
    // a pending question and its answer undisturbed.
    auto alert = std::make_shared<ui::AlertView>(kAlertTitle, message, nullptr, std::nullopt, std::vector<std::string>{"OK"});
    alert->show();
    if (auto cell = visibleCellOfIssueDownload(*download)) {
        // Returns the row to its look before the download: date visible, progress bar and badge
        // hidden.
        updateCell(*cell, std::shared_ptr<KPLMagazineIssueDownload>());
        if (auto badge = cell->downloadedView()) badge->setHidden(true);
    }
}

void KPLMagazineViewController::inHouseNotificationBoxUpdatedNotification(const ns::Notification&) {
    // The set is rebuilt from the box rather than added to, so codes that are no longer unread
    // lose their highlight. Nothing is redrawn here; rows pick up the change when they are next
    // drawn.
    magazineNotifications_ = std::set<std::string>();
    if (notificationBox_) {
        if (auto unread = notificationBox_->unreadNotificationsOfKind(KPLNotificationKindMagazine)) *magazineNotifications_ = *unread;
    }
}

// --- Hooks of the base chain ---

void KPLMagazineViewController::viewDidLoad() {
    KPLLoadingZebraPagedTableViewController::viewDidLoad();
    if (auto table = tableView()) table->setRowHeight(kRowHeight);
    if (auto more = moreCell()) more->setCaption(KPLLocalizedString("MAGAZINE_MORE", "More Issues..."));
}

// Empties the box of magazine notifications, while the rows take their highlights from the
// screen's own set of codes and not from the box.
void KPLMagazineViewController::clearBadgeAndBox() {
    clearTabBarBadge();
    if (notificationBox_) notificationBox_->emptyNotificationsOfKind(KPLNotificationKindMagazine);
}

void KPLMagazineViewController::viewDidAppear(bool animated) {
    KPLLoadingZebraPagedTableViewController::viewDidAppear(animated);
    clearBadgeAndBox();
}

void KPLMagazineViewController::viewDidDisappear(bool animated) {
    KPLLoadingZebraPagedTableViewController::viewDidDisappear(animated);
    // Repeated on leaving, so that notifications that arrived while the list was on screen do not
    // stay behind as unread.
    clearBadgeAndBox();
}

void KPLMagazineViewController::didReceiveMemoryWarning() {
    KPLLoadingZebraPagedTableViewController::didReceiveMemoryWarning();
    // Both formatters can be rebuilt at any time; their accessors do so when the next row needs
    // them.
    dateFormatter__.reset();
    megabytesNumberFormatter__.reset();
}

void KPLMagazineViewController::applicationDidEnterBackground(const ns::Notification& notification) {
    KPLLoadingZebraPagedTableViewController::applicationDidEnterBackground(notification);
    // The start index is recorded before the request is stopped. A further page appends its issues
    // only after decoding, so issuesCount() is still the offset the request was made with: with 40
    // issues listed it records 40. Any other load is recorded as starting at 0. The flag is also
    // up during decoding, so a page caught in that phase is asked for again as well.
    if (updatingIssues_) {
        // The page is asked for again on the return (when no reload replaces it by then).
        issuesRequest_.setCancelledInBackground(lastLoadContentsReason() == KPLLoadingContentsReasonMore ? issuesCount() : 0);
        stopDownloadingIssues();
    }
    cancelDecoding();
    // Dropped along with its cancelled operations; beginDecodingIssuesData creates a new queue for
    // the next page.
    issuesDecodingQueue_.reset();
    if (issueAlertView_) {
        // The local reference keeps the alert alive through its dismissal, after the member has
        // been cleared. With the delegate removed first, the cancel is not taken for an answer and
        // no row is reloaded.
        auto alert = issueAlertView_;
        alert->setDelegate(nullptr);
        issueAlertView_.reset();
        alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
    }
    // Handled like the alert: delegate off, member cleared, then closed as cancelled without
    // animation.
    if (issueActionSheet_) {
        auto sheet = issueActionSheet_;
        sheet->setDelegate(nullptr);
        issueActionSheet_.reset();
        sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
    }
}

void KPLMagazineViewController::applicationWillEnterForeground(const ns::Notification& notification) {
    KPLLoadingZebraPagedTableViewController::applicationWillEnterForeground(notification);
    // The base runs first and may start a reload. That either raises the updating flag or has the
    // recorded index forgotten, and the old page is then not asked for a second time.
    if (auto index = issuesRequest_.cancelledInBackgroundStartIndex(); index && !updatingIssues_) beginDownloadingIssuesFromIndex(*index);
}

bool KPLMagazineViewController::shouldPostponeToViewWillAppearLoadingContentsForReason(KPLLoadingContentsReason reason) {
    auto* tabs = tabBarController();
    // With six or more tabs, the system's tab bar shows the first four and puts the rest, from
    // index 4 on, behind its More tab.
    if (tabs && tabs->viewControllers().size() >= 6) {
        const auto& controllers = tabs->viewControllers();
        for (std::size_t index = 0; index < controllers.size(); ++index) {
            auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(controllers[index]);
            if (!navigation) continue;
            const auto& stack = navigation->viewControllers();
            // The tab is recognised by the class of its root screen. A navigation controller from
            // index 4 on with an empty stack also counts, as its screen may have been moved into
            // the More tab's own stack.
            const bool mine = !stack.empty() && std::string_view(stack.front()->className()) == className();
            const bool emptiedIntoMore = stack.empty() && index >= 4;
            if (!mine && !emptiedIntoMore) continue;
            // The first tab that matches decides. With seven tabs, for example, this screen at
            // index 5 and selected loads at once; at index 2, or when another tab is selected, the
            // base makes the decision.
            if (index >= 4 && tabs->selectedIndex() == index) return false;
            break;
        }
    }
    return KPLLoadingZebraPagedTableViewController::shouldPostponeToViewWillAppearLoadingContentsForReason(reason);
}

void KPLMagazineViewController::willLoadContentsForReason(KPLLoadingContentsReason reason) {
    KPLLoadingZebraPagedTableViewController::willLoadContentsForReason(reason);
    // Only these three reasons start the list afresh. For any other, "More" among them, the rows
    // stay and the new page is added after them.
    if (reason == KPLLoadingContentsReasonForeground || reason == KPLLoadingContentsReasonNetwork || reason == KPLLoadingContentsReasonReload) {
        // A reload replaces whatever page is under way.
        stopDownloadingIssues();
        // The request's generation is already invalid at this point, so a decoding block that can
        // no longer be cancelled has its page dropped.
        cancelDecoding();
        issuesRequest_.forgetCancelledInBackground();
        selectedIssue_.reset();
        magazineNotifications_.reset();
        // The dictionary of issue downloads is deliberately not cleared here: running downloads go
        // on, and the reloaded issues find them again by code.
        issues_.clear();
    }
}

void KPLMagazineViewController::loadContentsForReason(KPLLoadingContentsReason reason) {
    KPLLoadingZebraPagedTableViewController::loadContentsForReason(reason);
    // "More" continues after the last listed issue and every other reason starts at 0. The call
    // does nothing if a page is still under way, which is why a reload stops that page first in
    // willLoadContentsForReason.
    beginDownloadingIssuesFromIndex(reason == KPLLoadingContentsReasonMore ? issuesCount() : 0);
}

void KPLMagazineViewController::didFinishLoadingContents() {
    KPLLoadingZebraPagedTableViewController::didFinishLoadingContents();
    // Lowered only after the base has finished, so a page requested from within the base call
    // would be refused by beginDownloadingIssuesFromIndex.
    updatingIssues_ = false;
}

void KPLMagazineViewController::didFailLoadingContentsWithError(const std::optional<ns::Error>& error) {
    KPLLoadingZebraPagedTableViewController::didFailLoadingContentsWithError(error);
    // Needed on failure too, or no further page could be requested afterwards.
    updatingIssues_ = false;
}

ns::URL KPLMagazineViewController::thumbnailsFileCacheContainerURL() {
    auto caches = JXK::URLForCachesDirectory();
    // Magazine thumbnails get a folder of their own in the caches directory; if that directory
    // cannot be found, the base's location is used.
    return caches ? caches->appendingPathComponent(kThumbnailsCacheFolderName)
                  : KPLLoadingZebraPagedTableViewController::thumbnailsFileCacheContainerURL();
}

std::optional<ns::URL> KPLMagazineViewController::thumbnailURLForRowAtIndexPath(ui::IndexPath indexPath) {
    // No URL for rows outside section 0, for a row beyond the list or for an issue without a
    // thumbnail.
    if (indexPath.section != 0) return std::nullopt;
    auto issue = issueAtIndex(indexPath.row);
    return issue ? issue->thumbnailURL() : std::nullopt;
}

std::shared_ptr<cg::Image> KPLMagazineViewController::thumbnailPlaceholderImage() {
    return KPLAdditions::bundledImageNamed("KPLMagazineCellPlaceholder.png");
}

void KPLMagazineViewController::updateCell(ui::TableViewCell& cell, const std::shared_ptr<cg::Image>& thumbnail) {
    // This overload only sets the image. The cast leaves cells of other kinds untouched, and
    // unlike the exact type test in setCell it also accepts subclasses.
    if (auto* magazine = dynamic_cast<KPLMagazineCell*>(&cell)) {
        if (auto image = magazine->thumbnailImageView()) image->setImage(thumbnail);
    }
}
