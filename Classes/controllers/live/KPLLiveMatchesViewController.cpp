/*
 * Drives a table screen of live matches with matches in progress in a first section and idle ones
 * below. Downloads fill liveMatchesList_, while the table reads presentationLiveMatchesList_; both
 * are one object at rest and part during a load that starts from an empty list, so the old rows
 * stay until didFinishLoadingContents joins them again. Each successful load is compared with the
 * earlier in-progress matches, from memory or from a cache file, to find the rows to highlight.
 * The last opened match is also kept on disk, so that the screen can reopen it on its first
 * appearance.
 */
#include "Classes/controllers/live/KPLLiveMatchesViewController.h"

#include <algorithm>

#include "Classes/Models/LiveMatch/KPLLiveMatch.h"
#include "Classes/additions/NSKeyedUnarchiver+KPLAdditions.h"
#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/controllers/live/KPLLiveMatchViewController.h"
#include "Classes/controllers/live/views/KPLIdleLiveMatchCell.h"
#include "Classes/controllers/live/views/KPLInProgressLiveMatchCell.h"
#include "Classes/controllers/live/views/KPLLiveNibs.h"
#include "Classes/controllers/results/KPLResultsViewController.h"
#include "Classes/networking/KPLSavingOperation.h"
#include "Classes/services/KPLNotificationBox.h"
#include "Classes/services/KPLTeam.h"
#include "Classes/views/KPLLocalizedString.h"
#include "Classes/views/KPLMoreCell.h"
#include "Classes/views/KPLNibs.h"
#include "platform/foundation/BlockOperation.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "toolkit/utilities/JXK.h"


namespace {

constexpr const char* kNibName = "KPLLiveMatchesViewController";
constexpr const char* kBundle = "KP&L";
// Both file names are looked up in the caches directory. They are the only link to what an earlier
// run saved, so after a rename the old file is no longer found and loading starts from nothing.
constexpr const char* kPreviousInProgressFileName = "KPLLiveMatchesViewControllerPreviousInProgressLiveMatchesCache";
constexpr const char* kLastPushedFileName = "KPLLiveMatchesViewControllerLastPushedLiveMatch";

std::shared_ptr<ui::Label> makeLabel(cg::Rect frame, ui::Font font, cg::Color color) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(font);
    label->setTextColor(color);
    label->setBackgroundColor(cg::Color::clear());
    return label;
}

// Builds a match cell in code on a 320-point-wide row. The columns mirror each other: icon at 4 to
// 32, home name at 34 to 138, score at 138 to 182, away name at 182 to 286, icon at 288 to 316,
// leaving 4 points at both ends. The home name is right-aligned so that both names sit against the
// score.
template <class Cell>
std::vector<std::shared_ptr<ns::Object>> matchCell(float height, const char* line1, const char* line2) {
    auto cell = std::make_shared<Cell>();
    cell->setFrame(cg::Rect(0, 0, 320, height));
    auto dark = KPLAdditions::darkTitleColor();
    // The view joins the hierarchy and is then handed to the cell under its key, so each key has
    // to be one that the cell type accepts.
    auto add = [&](const char* key, std::shared_ptr<ui::View> view) {
        cell->contentView()->addSubview(view);
        cell->setValueForKey(view, key);
    };
    auto image = [](cg::Rect frame) {
        auto view = std::make_shared<ui::ImageView>(frame);
        view->setContentMode(ui::ContentMode::ScaleAspectFit);
        return view;
    };
    add("homeImageView", image(cg::Rect(4, 4, 28, 28)));
    auto home = makeLabel(cg::Rect(34, 0, 104, 36), ui::Font::boldSystemFontOfSize(13), dark);
    home->setTextAlignment(ui::TextAlignment::Right);
    add("homeLabel", home);
    auto score = makeLabel(cg::Rect(138, 0, 44, 36), ui::Font::boldSystemFontOfSize(15), dark);
    score->setTextAlignment(ui::TextAlignment::Center);
    add("scoreLabel", score);
    add("awayLabel", makeLabel(cg::Rect(182, 0, 104, 36), ui::Font::boldSystemFontOfSize(13), dark));
    add("awayImageView", image(cg::Rect(288, 4, 28, 28)));
    auto first = makeLabel(cg::Rect(10, 34, 300, 14), ui::Font::systemFontOfSize(11), KPLAdditions::lightTitleColor());
    first->setTextAlignment(ui::TextAlignment::Center);
    add(line1, first);
    // A second key selects the layout with two centred lines, at 34 to 48 and 48 to 62 points;
    // null selects the layout with a minute and a caption side by side.
    if (line2) {
        auto second = makeLabel(cg::Rect(10, 48, 300, 14), ui::Font::systemFontOfSize(11), KPLAdditions::lightTitleColor());
        second->setTextAlignment(ui::TextAlignment::Center);
        add(line2, second);
    } else {
        // The in-progress cell's minute sits beside its caption.
        first->setFrame(cg::Rect(10, 36, 60, 14));
        first->setTextAlignment(ui::TextAlignment::Left);
        // Starts at 70, exactly where the 60-point minute label that begins at 10 ends. A wider
        // minute label needs this frame moved with it.
        auto caption = makeLabel(cg::Rect(70, 36, 240, 14), ui::Font::systemFontOfSize(11), KPLAdditions::lightTitleColor());
        add("captionLabel", caption);
    }
    // Called by hand because no nib file is decoded here, and only after all views are set, so
    // that the cell's own setup finds them in place.
    cell->awakeFromNib();
    return {cell};
}

// Finding the screen's nib already registered stands for all three builders below, so they are
// registered together on the first call and skipped afterwards. The constructor calls this for
// each screen it makes.
void registerNibsIfNeeded() {
    KPLLiveNibs::registerIfNeeded();
    if (ui::Nib::nibWithName(kNibName, kBundle)) return;
    ui::Nib::registerBuilder(kBundle, kNibName, [](const std::shared_ptr<ns::Object>& owner, const ns::Value&) {
        auto objects = KPLNibs::loadingTableScreen(owner, true);
        auto header = std::make_shared<ui::View>(cg::Rect(0, 0, 320, 30));
        header->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
        auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
        spinner->setFrame(cg::Rect(10, 5, 20, 20));
        auto label = makeLabel(cg::Rect(36, 0, 274, 30), ui::Font::systemFontOfSize(12), KPLAdditions::lightTitleColor());
        header->addSubview(spinner);
        header->addSubview(label);
        // The three outlet names have to match those the constructor gives to registerOutlet.
        ui::Nib::connectOutlet(owner, "tableHeaderView", header);
        ui::Nib::connectOutlet(owner, "tableHeaderLabel", label);
        ui::Nib::connectOutlet(owner, "tableHeaderActivityIndicatorView", spinner);
        // Returned with the other top-level objects. The spinner and the label need no entry,
        // since they are subviews of the header.
        objects.push_back(header);
        return objects;
    });
    ui::Nib::registerBuilder(kBundle, "KPLInProgressLiveMatchCell", [](const std::shared_ptr<ns::Object>&, const ns::Value&) {
        return matchCell<KPLInProgressLiveMatchCell>(KPLInProgressLiveMatchCell::height(), "timeLabel", nullptr);
    });
    ui::Nib::registerBuilder(kBundle, "KPLIdleLiveMatchCell", [](const std::shared_ptr<ns::Object>&, const ns::Value&) {
        return matchCell<KPLIdleLiveMatchCell>(KPLIdleLiveMatchCell::height(), "dateLabel", "otherInfosLabel");
    });
}

// Gives nothing when there is no caches directory; the load and save methods then return without
// touching the disk.
std::optional<ns::URL> cachesFile(const char* name) {
    auto caches = JXK::URLForCachesDirectory();
    if (!caches) return std::nullopt;
    return caches->appendingPathComponent(name);
}

// "2 - 1"; nothing while either score is not given, so no sentinel reaches the screen.
std::string scoreText(const KPLLiveMatch& match) {
    if (match.homeScore() < 0 || match.awayScore() < 0) return "";
    return std::to_string(match.homeScore()) + " - " + std::to_string(match.awayScore());
}

// Sets the colours that are the same for every match, so it runs once when a cell is made and not
// again when the cell is reused.
void styleMatchCell(KPLLiveMatchCell& cell) {
    for (const auto& label : {cell.homeLabel(), cell.awayLabel(), cell.scoreLabel()}) {
        if (!label) continue;
        label->setTextColor(KPLAdditions::darkTitleColor());
        label->setShadowColor(KPLAdditions::lightTitleShadowColor());
    }
}

// Writes every field the two cell kinds share, with empty text for a missing team or score.
// Skipping an empty value instead would leave the previous match's text in a reused cell.
void fillMatchCell(KPLLiveMatchCell& cell, const KPLLiveMatch& match) {
    if (auto l = cell.homeLabel()) l->setText(match.homeTeam() ? match.homeTeam()->name() : "");
    if (auto l = cell.awayLabel()) l->setText(match.awayTeam() ? match.awayTeam()->name() : "");
    if (auto v = cell.homeImageView()) v->setImage(KPLTeam::iconOrPlaceholder(match.homeTeam()));
    if (auto v = cell.awayImageView()) v->setImage(KPLTeam::iconOrPlaceholder(match.awayTeam()));
    if (auto l = cell.scoreLabel()) l->setText(scoreText(match));
}

// The white argument is a grey level from 0 to 1. Callers pass 0.4 for the first line and 0.5 for
// the second, which makes the second a little lighter.
void styleSecondaryLabel(const std::shared_ptr<ui::Label>& label, float white) {
    if (!label) return;
    label->setTextColor(cg::Color(white, white, white, 1));
    label->setShadowColor(KPLAdditions::lightTitleShadowColor());
}

}  // namespace

// An empty nib name falls back to this screen's own. The outlets are registered here so that the
// nib builder can connect them when the view is loaded.
KPLLiveMatchesViewController::KPLLiveMatchesViewController(std::string nibName, std::string bundleName)
    : KPLLiveMatchAutoRefreshTableViewController(nibName.empty() ? kNibName : std::move(nibName), std::move(bundleName)) {
    registerNibsIfNeeded();
    registerOutlet("moreCell", moreCell_);
    registerOutlet("tableHeaderView", tableHeaderView_);
    registerOutlet("tableHeaderLabel", tableHeaderLabel_);
    registerOutlet("tableHeaderActivityIndicatorView", tableHeaderActivityIndicatorView_);
    setTitle(KPLLocalizedString("LIVE_MATCHES", "Live"));
    // The callback holds a bare this, so the token must not outlive the screen; the destructor
    // drops it before anything else.
    teamIconToken_ = KPLTeam::observeIconUpdates([this](const std::shared_ptr<KPLTeam>& team) { teamIconUpdatedNotification(team); });
    liveMatchesList_ = std::make_shared<KPLLiveMatchesList>();
    // The same object, not a copy. loadContentsForReason compares the two pointers to tell whether
    // the table already has a copy of its own.
    presentationLiveMatchesList_ = liveMatchesList_;
    previousCommentaryLiveMatchesCacheSaveQueue_ = std::make_shared<ns::OperationQueue>();
    previousCommentaryLiveMatchesCacheSaveQueue_->setName("it.kpl.KPLLiveMatchesViewController.previousCommentaryLiveMatches.cache.save");
    // One operation at a time keeps writes to the same file in the order they were added.
    previousCommentaryLiveMatchesCacheSaveQueue_->setMaxConcurrentOperationCount(1);
    // Read before the first viewWillAppear, which decides whether to push this match.
    lastPushedLiveMatch_ = loadLastPushedLiveMatch();
}

// The icon observer goes first, so that no update can call into a screen being torn down; then a
// download still running is stopped.
KPLLiveMatchesViewController::~KPLLiveMatchesViewController() {
    teamIconToken_.reset();
    liveMatchesList_->stopDownloadingMatches();
}

// Callbacks that may run after the screen is gone take a weak pointer from this shared one instead
// of capturing this.
std::shared_ptr<KPLLiveMatchesViewController> KPLLiveMatchesViewController::sharedSelf() {
    return std::static_pointer_cast<KPLLiveMatchesViewController>(sharedController());
}

void KPLLiveMatchesViewController::viewDidLoad() {
    KPLLiveMatchAutoRefreshTableViewController::viewDidLoad();
    if (auto more = moreCell()) {
        more->setCaption(KPLLocalizedString("LIVE_MATCHES_LOAD_MORE", "Load More Live Matches..."));
        if (auto spinner = more->spinner()) spinner->stopAnimating();
    }
    auto table = tableView();
    if (tableHeaderView_ && table) tableHeaderView_->setBackgroundColor(table->backgroundColor());
    if (auto label = tableHeaderLabel()) {
        label->setTextColor(cg::Color(0.5f, 0.5f, 0.5f, 1));
        label->setShadowColor(KPLAdditions::darkTitleShadowColor());
    }
    if (table && tableHeaderView_) table->setTableHeaderView(tableHeaderView_);
}

// --- Base screens -------------------------------------------------------------------------------

bool KPLLiveMatchesViewController::isDisplayed() { return isDisplayedInResultsContainer(*this); }

std::shared_ptr<ui::BarButtonItem> KPLLiveMatchesViewController::reloadBarButtonItem() { return resultsContainerReloadBarButtonItem(*this); }

// Adds a condition to the base rule: without a match in progress on the table there is nothing to
// refresh by itself. The count comes from the presentation list, so it does not drop to zero while
// a reload refills the other one.
bool KPLLiveMatchesViewController::shouldPerformAutoRefresh() {
    return KPLLiveMatchAutoRefreshTableViewController::shouldPerformAutoRefresh() &&
           presentationLiveMatchesList_->countMatchesOfType(KPLLiveMatchesTypeCommentaryLive) > 0;
}

// If matches were in progress when the app left the foreground, their scores are taken as stale
// however short the absence was. Otherwise the base class decides from the duration.
bool KPLLiveMatchesViewController::shouldLoadContentsInViewWillAppearAfterAppDidBackgroundForDuration(double seconds) {
    return matchesInProgressAtBackground_ ||
           KPLLiveMatchAutoRefreshTableViewController::shouldLoadContentsInViewWillAppearAfterAppDidBackgroundForDuration(seconds);
}

// --- Loading ------------------------------------------------------------------------------------

void KPLLiveMatchesViewController::loadContentsForReason(KPLLoadingContentsReason reason) {
    KPLLiveMatchAutoRefreshTableViewController::loadContentsForReason(reason);
    // One download at a time: a running one makes way, and nothing of it reaches this load.
    liveMatchesList_->stopDownloadingMatches();

    // Taken before the list is emptied, and from the presentation list, so that it still counts
    // the full table when an earlier load was cut short halfway.
    const std::int64_t shown = presentationLiveMatchesList_->countMatchesOfType(KPLLiveMatchesTypeAll);
    std::int64_t start = 0;
    std::int64_t count = kPageSize;
    bool empty = true;
    std::optional<LiveMatches> previous;
    auto shownInProgress = [&]() -> std::optional<LiveMatches> {
        // The list's own match objects, which the match screen updates in place: a score the person
        // already watched change there is not marked again.
        const auto* matches = presentationLiveMatchesList_->liveMatchesOfType(KPLLiveMatchesTypeCommentaryLive);
        // The vector is copied because the comparison happens after the download, when the
        // presentation list has been replaced. The matches inside stay shared.
        return matches ? std::optional<LiveMatches>(*matches) : std::nullopt;
    };
    // Each case picks where the download starts, how much it asks for and what the result is
    // compared with. The cached scores have to be read here, since didDownloadLiveMatches
    // overwrites that file with the new ones.
    switch (reason) {
    case KPLLoadingContentsReasonFirstLoad:
        previous = loadPreviousInProgressLiveMatchesCache();
        break;
    case KPLLoadingContentsReasonForeground:
        previous = loadPreviousInProgressLiveMatchesCache();
        // Asks for at least as many matches as are shown, so the table does not shrink on return.
        // If a page held 20, then 45 rows would ask for 45, and 8 rows for 20.
        count = std::max<std::int64_t>(kPageSize, shown);
        break;
    case KPLLoadingContentsReasonMore:
        // Continues after the matches already held and keeps them, so this is the one reason that
        // does not empty the list. The offset comes from the list being extended, not from the
        // presentation list.
        start = liveMatchesList_->countMatchesOfType(KPLLiveMatchesTypeAll);
        empty = false;
        previous = shownInProgress();
        break;
    default:
        // A reload under automatic refresh keeps the current length, because the person did not
        // ask for it and may be far down the table. Other reloads go back to a single page.
        if (reason == KPLLoadingContentsReasonReload && willAutoRefresh()) count = std::max<std::int64_t>(kPageSize, shown);
        previous = shownInProgress();
        break;
    }
    if (empty) {
        // The table keeps showing the old matches while the list fills again; a copy taken already
        // (an emptying load cut short) is kept rather than replaced by the half-filled list.
        if (presentationLiveMatchesList_ == liveMatchesList_) presentationLiveMatchesList_ = liveMatchesList_->copy();
        // Has to follow the copy above: while both pointers name one object, removing the matches
        // first would empty the table as well.
        liveMatchesList_->removeAllLiveMatches();
    }
    // The download may finish after the screen has been released; the callback then does nothing.
    std::weak_ptr<KPLLiveMatchesViewController> weakSelf = sharedSelf();
    liveMatchesList_->downloadLiveMatchesFromIndex(
        start, count, [weakSelf, previous](bool success, std::int64_t downloaded, const std::optional<ns::Error>& error) {
            if (auto self = weakSelf.lock()) self->didDownloadLiveMatches(success, downloaded, error, previous);
        });
}

// Ends a load. A failure leaves the presentation list, the highlights and the cache file as they
// were, so the old rows stay on screen. A success saves, compares and then publishes the new list,
// in that order.
void KPLLiveMatchesViewController::didDownloadLiveMatches(bool success, std::int64_t count,
                                                          const std::optional<ns::Error>& error,
                                                          const std::optional<LiveMatches>& previous) {
    if (!success) {
        didFailLoadingContentsWithError(error);
        return;
    }
    const auto* current = liveMatchesList_->liveMatchesOfType(KPLLiveMatchesTypeCommentaryLive);
    const LiveMatches currentMatches = current ? *current : LiveMatches();
    // Saved even when no match is in progress, so that scores of finished matches do not remain in
    // the file for the next comparison.
    savePreviousInProgressLiveMatchesCache(&currentMatches);
    // Set before didFinishLoadingContents, because both showLoadedContents and the drawing of the
    // rows read it.
    changedCommentaryLiveMatches_ = changedCommentaryLiveMatchesFromMatches(previous ? &*previous : nullptr, currentMatches);
    // A download that brings fewer matches than a page is taken as the end of the list, and the
    // row for loading more goes away.
    couldDownloadMoreLiveMatches_ = count >= kPageSize;
    didFinishLoadingContents();
}

// Publishes the filled list to the table. The cached position of the more row belongs to the old
// counts, so it is dropped before the base class goes on, as is the old download time.
void KPLLiveMatchesViewController::didFinishLoadingContents() {
    presentationLiveMatchesList_ = liveMatchesList_;
    moreCellIndexPath_.reset();
    lastDownloadDate_ = ns::Date::now();
    KPLLiveMatchAutoRefreshTableViewController::didFinishLoadingContents();
}

// Returns the current matches that are new or whose score differs, paired by match code. Given
// match 7 at 1-0 and match 8 at 0-0 before, and 7 at 1-1, 8 at 0-0 and 9 at 0-0 now, the result is
// 7 and 9. With nothing to compare against, all current matches count as changed. The callers
// treat no value and an empty list alike.
std::optional<KPLLiveMatchesViewController::LiveMatches> KPLLiveMatchesViewController::changedCommentaryLiveMatchesFromMatches(
    const LiveMatches* previous, const LiveMatches& current) {
    if (!previous || previous->empty()) return current;
    if (current.empty()) return std::nullopt;
    LiveMatches changed;
    for (const auto& match : current) {
        auto before = std::ranges::find_if(*previous, [&](const auto& p) { return p->hasSameCodeOfLiveMatch(match.get()); });
        if (before == previous->end() || !(*before)->hasSameScoreOfLiveMatch(match.get())) changed.push_back(match);
    }
    return changed;
}

// --- Showing the states -------------------------------------------------------------------------

void KPLLiveMatchesViewController::showLoadingContentsForReason(KPLLoadingContentsReason reason) {
    KPLLiveMatchAutoRefreshTableViewController::showLoadingContentsForReason(reason);
    auto spinner = moreCell() ? moreCell()->spinner() : nullptr;
    // Loading more shows its progress in the more row alone; the table header keeps the time of
    // the last download.
    if (reason == KPLLoadingContentsReasonMore) {
        if (spinner) spinner->startAnimating();
        return;
    }
    // This load may have cut short one that was fetching more, whose spinner would otherwise keep
    // turning.
    if (spinner) spinner->stopAnimating();
    if (reason == KPLLoadingContentsReasonFirstLoad) return;
    // Only the first load blanks the screen; later ones keep the rows under a loading header.
    if (auto table = tableView()) table->setHidden(false);
    if (auto label = loadingLabel()) label->setHidden(true);
    showTableHeaderViewAsLoading(true);
}

void KPLLiveMatchesViewController::showLoadedContents() {
    KPLLiveMatchAutoRefreshTableViewController::showLoadedContents();
    if (auto more = moreCell(); more && more->spinner()) more->spinner()->stopAnimating();
    showTableHeaderViewAsLoading(false);
    const auto reason = lastLoadContentsReason();
    // Scrolls up only when a refresh brought changed matches, which sit in the first section.
    // After loading more, the new rows are at the bottom, and jumping to the top would take the
    // person away from them.
    if (smartRefreshEnabled() && reason != KPLLoadingContentsReasonFirstLoad && reason != KPLLoadingContentsReasonMore &&
        changedCommentaryLiveMatches_ && !changedCommentaryLiveMatches_->empty()) {
        scrollTableToTopAnimated(true);
    }
}

bool KPLLiveMatchesViewController::smartRefreshEnabled() const { return isSmartRefreshEnabled(); }

// A cancelled download is not reported to the person: no message appears and the screen stays as
// it is.
void KPLLiveMatchesViewController::showLoadingContentsError(const std::optional<ns::Error>& error) {
    if (error && error->isCancellation()) return;
    KPLLiveMatchAutoRefreshTableViewController::showLoadingContentsError(error);
}

// Stops both loading signs. The header then shows the time of the last successful download, since
// a failure does not change lastDownloadDate_.
void KPLLiveMatchesViewController::showLoadingContentsErrorWithMessage(const std::string& message) {
    KPLLiveMatchAutoRefreshTableViewController::showLoadingContentsErrorWithMessage(message);
    if (auto more = moreCell(); more && more->spinner()) more->spinner()->stopAnimating();
    showTableHeaderViewAsLoading(false);
}

void KPLLiveMatchesViewController::showTableHeaderViewAsLoading(bool loading) {
    auto spinner = tableHeaderActivityIndicatorView();
    auto label = tableHeaderLabel();
    if (loading) {
        if (spinner) spinner->startAnimating();
        if (label) label->setText(KPLLocalizedString("Loading...", "Loading..."));
        return;
    }
    if (spinner) spinner->stopAnimating();
    // Made on first use and kept for later calls. The style gives the time without a date, in the
    // short form of the formatter's locale.
    if (!tableHeaderLastUpdateTimeDateFormatter_) {
        tableHeaderLastUpdateTimeDateFormatter_ = std::make_shared<ns::DateFormatter>();
        tableHeaderLastUpdateTimeDateFormatter_->setDateStyle(ns::DateFormatter::Style::None);
        tableHeaderLastUpdateTimeDateFormatter_->setTimeStyle(ns::DateFormatter::Style::Short);
    }
    const std::string time = lastDownloadDate_ ? tableHeaderLastUpdateTimeDateFormatter_->stringFromDate(*lastDownloadDate_) : "";
    if (label) label->setText(KPLLocalizedString("LIVE_MATCHES_LAST_DOWNLOAD_AT", "Last download at") + " " + time);
}

// --- Table --------------------------------------------------------------------------------------

bool KPLLiveMatchesViewController::hasTableSectionOfType(int type) {
    // A type without matches has no section at all, so section numbers shift with the contents and
    // have to be computed each time.
    return presentationLiveMatchesList_->countMatchesOfType(type) > 0;
}

// Matches in progress come first whenever there are some. With 2 in progress and 5 idle the idle
// section is 1; with none in progress it is 0. A type without matches gives -1.
int KPLLiveMatchesViewController::tableSectionIndexOfType(int type) {
    if (!hasTableSectionOfType(type)) return -1;
    if (type == KPLLiveMatchesTypeCommentaryLive) return 0;
    if (type == KPLLiveMatchesTypeIdle) return hasTableSectionOfType(KPLLiveMatchesTypeCommentaryLive) ? 1 : 0;
    return -1;
}

// The inverse of tableSectionIndexOfType. An absent type has index -1, which no real table section
// equals, so it cannot be picked by mistake.
int KPLLiveMatchesViewController::liveMatchesTypeForTableSectionIndex(int section) {
    if (section == tableSectionIndexOfType(KPLLiveMatchesTypeCommentaryLive)) return KPLLiveMatchesTypeCommentaryLive;
    if (section == tableSectionIndexOfType(KPLLiveMatchesTypeIdle)) return KPLLiveMatchesTypeIdle;
    return KPLLiveMatchesTypeNone;
}

// Gives null for a row outside the list. That includes the more row, which lies one past the last
// idle match, so callers check for that row first or accept null.
std::shared_ptr<KPLLiveMatch> KPLLiveMatchesViewController::liveMatchAtTableIndexPath(ui::IndexPath indexPath) {
    const auto* matches = presentationLiveMatchesList_->liveMatchesOfType(liveMatchesTypeForTableSectionIndex(indexPath.section));
    if (!matches || indexPath.row < 0 || indexPath.row >= static_cast<int>(matches->size())) return nullptr;
    return (*matches)[static_cast<std::size_t>(indexPath.row)];
}

// Searches by match code and not by pointer, because a match kept from an earlier load or read
// from disk is a different object from the one in the list. Matches in progress are searched
// first.
std::optional<ui::IndexPath> KPLLiveMatchesViewController::tableIndexPathForLiveMatch(const KPLLiveMatch* match) {
    if (!match) return std::nullopt;
    for (int type : {KPLLiveMatchesTypeCommentaryLive, KPLLiveMatchesTypeIdle}) {
        const auto* matches = presentationLiveMatchesList_->liveMatchesOfType(type);
        if (!matches) continue;
        for (std::size_t i = 0; i < matches->size(); ++i) {
            if ((*matches)[i]->hasSameCodeOfLiveMatch(match)) return ui::IndexPath{tableSectionIndexOfType(type), static_cast<int>(i)};
        }
    }
    return std::nullopt;
}

// The more row follows the last idle match: with 2 matches in progress and 5 idle it is section 1,
// row 5. Without idle matches, or when the last download reached the end, the result is -1, -1,
// which equals no real row. The answer is cached, so code that changes the presentation list or
// its counts has to reset it.
ui::IndexPath KPLLiveMatchesViewController::moreCellIndexPath() {
    if (!moreCellIndexPath_) {
        const int section = tableSectionIndexOfType(KPLLiveMatchesTypeIdle);
        if (section >= 0 && couldDownloadMoreLiveMatches_) {
            moreCellIndexPath_ = ui::IndexPath{section, static_cast<int>(presentationLiveMatchesList_->countMatchesOfType(KPLLiveMatchesTypeIdle))};
        } else {
            moreCellIndexPath_ = ui::IndexPath{-1, -1};
        }
    }
    return *moreCellIndexPath_;
}

void KPLLiveMatchesViewController::didSelectMoreCell() {
    std::weak_ptr<KPLLiveMatchesViewController> weakSelf = sharedSelf();
    // Taken now, because a load that finishes within the delay may move the row.
    const ui::IndexPath more = moreCellIndexPath();
    ns::RunLoop::main().performAfter(0.1, [weakSelf, more] {
        auto self = weakSelf.lock();
        if (auto table = self ? self->tableView() : nullptr) table->deselectRowAtIndexPath(more, true);
    });
    // Loading more would stop the running download. If that were a refresh refilling the emptied
    // list, the next page would start from a half-filled one, so the tap is ignored.
    if (liveMatchesList_->isDownloadingMatches()) return;
    willLoadContentsForReason(KPLLoadingContentsReasonMore);
    loadContentsForReason(KPLLoadingContentsReasonMore);
}

int KPLLiveMatchesViewController::numberOfSectionsInTableView(ui::TableView&) {
    // Must agree with tableSectionIndexOfType, which numbers the sections from the same two
    // checks.
    return (hasTableSectionOfType(KPLLiveMatchesTypeCommentaryLive) ? 1 : 0) + (hasTableSectionOfType(KPLLiveMatchesTypeIdle) ? 1 : 0);
}

int KPLLiveMatchesViewController::tableViewNumberOfRowsInSection(ui::TableView&, int section) {
    const int type = liveMatchesTypeForTableSectionIndex(section);
    int rows = static_cast<int>(presentationLiveMatchesList_->countMatchesOfType(type));
    // The extra row gets the index that moreCellIndexPath computes: with 5 idle matches, rows 0 to
    // 4 are matches and row 5 loads more.
    if (type == KPLLiveMatchesTypeIdle && shouldDisplayMoreCell()) ++rows;
    return rows;
}

std::shared_ptr<ui::TableViewCell> KPLLiveMatchesViewController::tableViewCellForRowAtIndexPath(ui::TableView&,
                                                                                             ui::IndexPath indexPath) {
    // Tested first because this row has no match behind it. The table must still get a cell when
    // the outlet is missing, so the code then goes on to return an idle cell.
    if (indexPath == moreCellIndexPath()) {
        if (auto more = moreCell()) return more;
    }
    auto match = liveMatchAtTableIndexPath(indexPath);
    if (liveMatchesTypeForTableSectionIndex(indexPath.section) == KPLLiveMatchesTypeCommentaryLive) {
        auto cell = createOrDequeueInProgressLiveMatchCell();
        if (match) configureInProgressLiveMatchCell(*cell, *match);
        return cell;
    }
    auto cell = createOrDequeueIdleLiveMatchCell();
    if (match) configureIdleLiveMatchCell(*cell, *match);
    return cell;
}

// Highlights a match in progress that the last comparison reported as changed. Both the colour and
// the flag are set in either case, since a reused cell may still carry the highlight of another
// row.
void KPLLiveMatchesViewController::tableViewWillDisplayCell(ui::TableView&, ui::TableViewCell& cell, ui::IndexPath indexPath) {
    bool changed = false;
    if (liveMatchesTypeForTableSectionIndex(indexPath.section) == KPLLiveMatchesTypeCommentaryLive &&
        changedCommentaryLiveMatches_ && !changedCommentaryLiveMatches_->empty()) {
        if (auto match = liveMatchAtTableIndexPath(indexPath)) {
            changed = std::ranges::any_of(*changedCommentaryLiveMatches_,
                                          [&](const auto& m) { return m->hasSameCodeOfLiveMatch(match.get()); });
        }
    }
    cell.setBackgroundColor(changed ? KPLAdditions::notificationLightBackgroundColor() : KPLAdditions::lightBackgroundColor());
    if (auto* matchCell = dynamic_cast<KPLLiveMatchCell*>(&cell)) matchCell->setShowsChange(changed);
}

std::optional<cg::Float> KPLLiveMatchesViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) {
    // The more row lies in the idle section and so gets the height of an idle cell.
    switch (liveMatchesTypeForTableSectionIndex(indexPath.section)) {
    case KPLLiveMatchesTypeIdle: return KPLIdleLiveMatchCell::height();
    case KPLLiveMatchesTypeCommentaryLive: return KPLInProgressLiveMatchCell::height();
    default: return KPLLiveMatchCell::height();
    }
}

// The more row is handled first, as it has no match to open. An opened match is remembered and
// saved at once, so that a later start can return to it.
void KPLLiveMatchesViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) {
    if (indexPath == moreCellIndexPath()) {
        didSelectMoreCell();
        return;
    }
    auto match = liveMatchAtTableIndexPath(indexPath);
    if (!match) return;
    showLiveMatch(match, true);
    lastPushedLiveMatch_ = match;
    saveLastPushedLiveMatch(match);
}

// Works through the parent, because this screen sits inside a container and the container's
// navigation item supplies the back button. The button is set before the push, and without a
// parent nothing happens.
void KPLLiveMatchesViewController::showLiveMatch(const std::shared_ptr<KPLLiveMatch>& match, bool animated) {
    auto* parent = parentViewController();
    if (!parent || !match) return;
    parent->navigationItem()->setBackBarButtonItem(ui::BarButtonItem::initWithTitle(title(), ui::BarButtonItemStyle::Bordered));
    auto screen = std::make_shared<KPLLiveMatchViewController>("", kBundle);
    screen->setLiveMatch(match);
    if (auto* navigation = parent->navigationController()) navigation->pushViewController(screen, animated);
}

// Tries a reusable cell, then the nib, then a bare cell, so the result is never null. A bare cell
// may lack its labels, which is why the styling and filling code checks each one.
std::shared_ptr<KPLInProgressLiveMatchCell> KPLLiveMatchesViewController::createOrDequeueInProgressLiveMatchCell() {
    auto table = tableView();
    auto cell = table ? std::dynamic_pointer_cast<KPLInProgressLiveMatchCell>(
                            table->dequeueReusableCellWithIdentifier(KPLInProgressLiveMatchCellReuseIdentifier))
                      : nullptr;
    if (cell) return cell;
    cell = JXK::objectOfClass<KPLInProgressLiveMatchCell>(std::string("KPLInProgressLiveMatchCell"),
                                                          ns::Bundle::bundleNamed(kBundle), nullptr, ns::Value());
    if (!cell) cell = std::make_shared<KPLInProgressLiveMatchCell>();
    styleMatchCell(*cell);
    styleSecondaryLabel(cell->timeLabel(), 0.4f);
    styleSecondaryLabel(cell->captionLabel(), 0.5f);
    return cell;
}

void KPLLiveMatchesViewController::configureInProgressLiveMatchCell(KPLInProgressLiveMatchCell& cell, const KPLLiveMatch& match) {
    fillMatchCell(cell, match);
    // The match's own time text wins. Without it, a match whose date is still ahead shows its
    // start time, so one due at 20:45 shows that time at 20:30. Once the date has passed, the
    // label stays empty.
    std::string time = match.formattedTime().value_or("");
    if (time.empty() && match.date() && match.date()->timeIntervalSinceReferenceDate() > ns::Date::now().timeIntervalSinceReferenceDate()) {
        if (!inProgressLiveMatchCellsTimeDateFormatter_) {
            inProgressLiveMatchCellsTimeDateFormatter_ = std::make_shared<ns::DateFormatter>();
            inProgressLiveMatchCellsTimeDateFormatter_->setDateStyle(ns::DateFormatter::Style::None);
            inProgressLiveMatchCellsTimeDateFormatter_->setTimeStyle(ns::DateFormatter::Style::Short);
        }
        time = inProgressLiveMatchCellsTimeDateFormatter_->stringFromDate(*match.date());
    }
    if (auto l = cell.timeLabel()) l->setText(time);
    // An empty caption counts as missing and gives way to the status description.
    const auto& caption = match.caption() && !match.caption()->empty() ? match.caption() : match.statusDescription();
    if (auto l = cell.captionLabel()) l->setText(JXK::string(caption, JXKStringTransformCapitalizeFirstLetter).value_or(""));
}

// Follows the same steps as the in-progress cell: reuse, nib, bare cell, with colours set just for
// a newly made one.
std::shared_ptr<KPLIdleLiveMatchCell> KPLLiveMatchesViewController::createOrDequeueIdleLiveMatchCell() {
    auto table = tableView();
    auto cell = table ? std::dynamic_pointer_cast<KPLIdleLiveMatchCell>(
                            table->dequeueReusableCellWithIdentifier(KPLIdleLiveMatchCellReuseIdentifier))
                      : nullptr;
    if (cell) return cell;
    cell = JXK::objectOfClass<KPLIdleLiveMatchCell>(std::string("KPLIdleLiveMatchCell"), ns::Bundle::bundleNamed(kBundle),
                                                    nullptr, ns::Value());
    if (!cell) cell = std::make_shared<KPLIdleLiveMatchCell>();
    styleMatchCell(*cell);
    styleSecondaryLabel(cell->dateLabel(), 0.4f);
    styleSecondaryLabel(cell->otherInfosLabel(), 0.5f);
    return cell;
}

void KPLLiveMatchesViewController::configureIdleLiveMatchCell(KPLIdleLiveMatchCell& cell, const KPLLiveMatch& match) {
    fillMatchCell(cell, match);
    if (!idleLiveMatchCellsDateFormatter_) {
        idleLiveMatchCellsDateFormatter_ = std::make_shared<ns::DateFormatter>();
        // A fixed pattern, unlike the short styles used elsewhere: weekday, day without a leading
        // zero, short month, year and a 24-hour time.
        idleLiveMatchCellsDateFormatter_->setDateFormat("E d MMM yyyy, HH:mm");
    }
    if (auto l = cell.dateLabel()) l->setText(match.date() ? idleLiveMatchCellsDateFormatter_->stringFromDate(*match.date()) : "");
    std::string infos = match.tournamentName().value_or("");
    if (match.stadiumName() && !match.stadiumName()->empty()) {
        // The bullet appears only between two parts: a cup and a ground give both with the bullet
        // between them, while a ground alone stands without it.
        if (!infos.empty()) infos += "  \u2023  ";
        infos += match.formattedStadiumName().value_or(*match.stadiumName());
    }
    if (auto l = cell.otherInfosLabel()) l->setText(infos);
}

// --- Persistence --------------------------------------------------------------------------------

std::optional<ns::URL> KPLLiveMatchesViewController::previousInProgressLiveMatchesCacheURL() {
    return cachesFile(kPreviousInProgressFileName);
}

std::optional<ns::URL> KPLLiveMatchesViewController::lastPushedLiveMatchFileURL() { return cachesFile(kLastPushedFileName); }

// All or nothing: a missing file, or a single entry of another kind, gives no value. The
// comparison then has no earlier scores and marks every match in progress as changed.
std::optional<KPLLiveMatchesViewController::LiveMatches> KPLLiveMatchesViewController::loadPreviousInProgressLiveMatchesCache() {
    auto url = previousInProgressLiveMatchesCacheURL();
    if (!url) return std::nullopt;
    auto archived = KPLAdditions::unarchiveKeptValueWithFile(url->path());
    if (!archived || !archived->isArray()) return std::nullopt;
    LiveMatches matches;
    for (const auto& value : *archived->array()) {
        // A file of another shape is no list of scores: none.
        auto match = value.objectAs<KPLLiveMatch>();
        if (!match) return std::nullopt;
        matches.push_back(std::move(match));
    }
    return matches;
}

// Stores reduced copies that serve the score comparison. Null writes an empty list and does not
// delete the file. The archive is built here, so the queue receives finished data and does not
// touch the matches.
void KPLLiveMatchesViewController::savePreviousInProgressLiveMatchesCache(const LiveMatches* matches) {
    auto url = previousInProgressLiveMatchesCacheURL();
    if (!url) return;
    ns::Value::Array scores;
    if (matches) {
        for (const auto& match : *matches) scores.emplace_back(match->copyOnlyWithScores());
    }
    auto archive = ns::KeyedArchiver::archivedDataWithRootObject(ns::Value(std::move(scores)));
    if (!archive) return;
    auto operation = std::make_shared<KPLSavingOperation>();
    operation->setArchive(std::move(*archive));
    operation->setDestinationFileURL(*url);
    // A newer set of scores replaces those still waiting, so older saves are dropped before this
    // one is added.
    previousCommentaryLiveMatchesCacheSaveQueue_->cancelAllOperations();
    previousCommentaryLiveMatchesCacheSaveQueue_->addOperation(operation);
}

// Null covers a missing directory, a file that cannot be unarchived and an object of another
// class; the screen then simply starts on its list.
std::shared_ptr<KPLLiveMatch> KPLLiveMatchesViewController::loadLastPushedLiveMatch() {
    auto url = lastPushedLiveMatchFileURL();
    if (!url) return nullptr;
    auto archived = KPLAdditions::unarchiveKeptObjectWithFile(url->path());
    return archived ? std::dynamic_pointer_cast<KPLLiveMatch>(*archived) : nullptr;
}

// Saves the match, or removes the file when given null. Earlier operations are cancelled first,
// and the queue runs one at a time, so a save still waiting cannot bring the file back after its
// removal.
void KPLLiveMatchesViewController::saveLastPushedLiveMatch(const std::shared_ptr<KPLLiveMatch>& match) {
    if (!lastPushedLiveMatchSaveQueue_) {
        lastPushedLiveMatchSaveQueue_ = std::make_shared<ns::OperationQueue>();
        lastPushedLiveMatchSaveQueue_->setName("it.kpl.livematches.lastpushedlivematch.saving");
        lastPushedLiveMatchSaveQueue_->setMaxConcurrentOperationCount(1);
    } else {
        lastPushedLiveMatchSaveQueue_->cancelAllOperations();
    }
    auto url = lastPushedLiveMatchFileURL();
    if (!url) return;
    if (!match) {
        // The block gets its own copy of the path, since it runs later on the queue.
        const std::string path = url->path();
        lastPushedLiveMatchSaveQueue_->addOperation(ns::BlockOperation::make(
            [path] { (void)ns::FileManager::defaultManager()->removeFileAtPath(path); }));
        return;
    }
    // Encoded now, on the main thread where the match changes, so that the save queue never reads
    // a match that an update is merging into.
    auto archive = ns::KeyedArchiver::archivedDataWithRootObject(ns::Value(std::static_pointer_cast<ns::Object>(match)));
    if (!archive) return;
    auto operation = std::make_shared<KPLSavingOperation>();
    operation->setArchive(std::move(*archive));
    operation->setDestinationFileURL(*url);
    lastPushedLiveMatchSaveQueue_->addOperation(operation);
}

// --- The screen's life --------------------------------------------------------------------------

void KPLLiveMatchesViewController::viewWillAppear(bool animated) {
    KPLLiveMatchAutoRefreshTableViewController::viewWillAppear(animated);
    // Runs once: the flag is cleared even when there is no match to reopen, so later appearances
    // go on to the row update below.
    if (shouldAttemptToPushLastLiveMatch_) {
        shouldAttemptToPushLastLiveMatch_ = false;
        if (lastPushedLiveMatch_) {
            // Set before the push, because the appearance callbacks that follow read it to tell
            // this automatic push from a visit by the person.
            isPushingLastLiveMatch_ = true;
            showLiveMatch(lastPushedLiveMatch_, false);
        }
        return;
    }
    auto table = tableView();
    // On return from a match, its row is drawn again, because the match screen updates the same
    // object in place. Rows out of sight are skipped; they are filled when they scroll in.
    auto indexPath = tableIndexPathForLiveMatch(lastPushedLiveMatch_.get());
    if (table && indexPath) {
        auto visible = table->indexPathsForVisibleRows();
        if (std::ranges::find(visible, *indexPath) != visible.end()) {
            table->reloadRowsAtIndexPaths({*indexPath}, ui::TableViewRowAnimation::None);
        }
    }
}

void KPLLiveMatchesViewController::viewDidAppear(bool animated) {
    KPLLiveMatchAutoRefreshTableViewController::viewDidAppear(animated);
    // The list is only passing by while the remembered match is reopened. Going on would forget
    // that match and delete its file just as it is being shown. Whichever of viewDidAppear and
    // viewDidDisappear comes first uses up the flag.
    if (isPushingLastLiveMatch_) {
        isPushingLastLiveMatch_ = false;
        return;
    }
    // Reaching this point means the person is back on the list, so the match stops updating and is
    // forgotten in memory and on disk, and the next start opens the list. This waits until now
    // because viewWillAppear still needs the match to find its row.
    if (lastPushedLiveMatch_) {
        lastPushedLiveMatch_->stopDownloadingUpdates();
        lastPushedLiveMatch_->clean();
    }
    lastPushedLiveMatch_.reset();
    saveLastPushedLiveMatch(nullptr);
    emptyNotifications();
}

void KPLLiveMatchesViewController::viewDidDisappear(bool animated) {
    KPLLiveMatchAutoRefreshTableViewController::viewDidDisappear(animated);
    if (isPushingLastLiveMatch_) {
        isPushingLastLiveMatch_ = false;
        return;
    }
    // Leaving the list counts as having seen it, so the notifications are emptied here as they are
    // on arrival.
    emptyNotifications();
}

// Clears the tab badge and the stored live-match notifications before telling the delegate, so the
// delegate finds them already gone.
void KPLLiveMatchesViewController::emptyNotifications() {
    clearTabBarBadge();
    if (notificationBox_) notificationBox_->emptyNotificationsOfKind(KPLNotificationKindLiveMatch);
    if (auto d = delegate()) d->liveMatchesViewControllerDidEmptyNotifications(*this);
}

void KPLLiveMatchesViewController::applicationDidEnterBackground(const ns::Notification& notification) {
    KPLLiveMatchAutoRefreshTableViewController::applicationDidEnterBackground(notification);
    if (isDisplayed()) emptyNotifications();
    // Remembered for the return to the foreground, where it forces a load whatever the time away.
    matchesInProgressAtBackground_ = presentationLiveMatchesList_->countMatchesOfType(KPLLiveMatchesTypeCommentaryLive) > 0;
    if (matchesInProgressAtBackground_) {
        // The old highlights are dropped and the loading header is put up now, so that on return
        // the rows do not pass for fresh scores before the new download ends.
        changedCommentaryLiveMatches_.reset();
        showLoadingContentsForReason(KPLLoadingContentsReasonForeground);
    }
    // Both are rebuilt on their next use, the date formatter with the settings in force by then.
    moreCellIndexPath_.reset();
    idleLiveMatchCellsDateFormatter_.reset();
}

// Drops values that can be made again on demand; the lists stay, since the table still reads them.
void KPLLiveMatchesViewController::didReceiveMemoryWarning() {
    KPLLiveMatchAutoRefreshTableViewController::didReceiveMemoryWarning();
    moreCellIndexPath_.reset();
    idleLiveMatchCellsDateFormatter_.reset();
    inProgressLiveMatchCellsTimeDateFormatter_.reset();
}

// Replaces the icon directly in the cells on screen, without reloading rows. Matches whose cell is
// not at hand are skipped, as fillMatchCell asks for the icon when their cell is filled.
void KPLLiveMatchesViewController::teamIconUpdatedNotification(const std::shared_ptr<KPLTeam>& team) {
    auto table = tableView();
    if (!table) return;
    const auto* matches = presentationLiveMatchesList_->liveMatchesContainingTeam(team.get());
    if (!matches) return;
    for (const auto& match : *matches) {
        auto indexPath = tableIndexPathForLiveMatch(match.get());
        if (!indexPath) continue;
        auto cell = std::dynamic_pointer_cast<KPLLiveMatchCell>(table->cellForRowAtIndexPath(*indexPath));
        if (!cell) continue;
        // The list holds matches that contain this team, so when it is not the home side it is
        // taken to be the away side.
        auto view = ns::objectsEqual(match->homeTeam().get(), team.get()) ? cell->homeImageView() : cell->awayImageView();
        if (view) view->setImage(KPLTeam::iconOrPlaceholder(team));
    }
}
