/*
 * Loads a tournament's standings over HTTP, decodes the XML on a private queue and shows the rows
 * as a table coloured by zone. A load runs from the request to the decoding operation and back to
 * the main run loop, where the result is stored and handed to the base screen as finished or
 * failed. The stored standings feed the table, the previous/next browsing and the icon updates
 * alike, so clearing them empties all three. Both asynchronous steps carry the request generation
 * they started under, and a result whose generation is no longer current is dropped.
 */
#include "Classes/controllers/results/KPLClassificationViewController.h"

#include "Classes/additions/NSError+KPLAdditions.h"
#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/controllers/results/KPLClassificationRowDetailTableViewController.h"
#include "Classes/controllers/results/KPLResultsViewController.h"
#include "Classes/controllers/results/views/KPLClassificationRowCell.h"
#include "Classes/controllers/results/views/KPLResultsNibs.h"
#include "Classes/networking/KPLDBQuintaHTTPClient.h"
#include "Classes/operations/KPLClassificationOperation.h"
#include "Classes/views/KPLLocalizedString.h"
#include "Classes/views/KPLNibs.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "toolkit/utilities/JXK.h"

namespace {

constexpr const char* kNibName = "KPLClassificationViewController";
constexpr const char* kBundle = "KP&L";

// Called from the constructor, so the nib is registered under the default name before the screen's
// view is needed.
void registerNibsIfNeeded() {
    KPLResultsNibs::registerIfNeeded();
    KPLNibs::registerScreenIfNeeded(kNibName, [](const std::shared_ptr<ns::Object>& owner) { return KPLNibs::loadingTableScreen(owner, false); });
}

// Turns 0-255 channels into fractions: 194 becomes about 0.76. The divisor must stay a float,
// since integer division would turn each channel below 255 into 0.
cg::Color rgb(int r, int g, int b) { return cg::Color(r / 255.0f, g / 255.0f, b / 255.0f, 1); }

}  // namespace

cg::Color KPLClassificationViewController::winnerColor() { return rgb(194, 207, 194); }
cg::Color KPLClassificationViewController::championsLeagueQualifiedColor() { return rgb(206, 198, 198); }
cg::Color KPLClassificationViewController::preliminaryOfChampionsLeagueQualifiedColor() { return rgb(207, 207, 194); }
cg::Color KPLClassificationViewController::europaLeagueQualifiedColor() { return rgb(198, 202, 206); }
// Shares the Champions League colour, so on screen only the zone name tells the two zones apart.
cg::Color KPLClassificationViewController::promotedColor() { return championsLeagueQualifiedColor(); }
cg::Color KPLClassificationViewController::demotedColor() { return cg::Color(0.76f, 0.76f, 0.76f, 1); }
cg::Color KPLClassificationViewController::baseColor() { return KPLAdditions::lightBackgroundColor(); }

// The first matching test wins, so a row that is both winning and qualified for the Champions
// League gets the winner's colour. zoneNameOfRow() runs the same tests in the same order; change
// both together, or a row's colour and its zone name will disagree.
cg::Color KPLClassificationViewController::colorOfRow(const KPLClassificationRow& row, const KPLClassification& c) {
    if (row.isWinningInClassification(c)) return winnerColor();
    if (row.isQualifiedForChampionsLeagueInClassification(c)) return championsLeagueQualifiedColor();
    if (row.isQualifiedForPreliminaryOfChampionsLeagueInClassification(c)) return preliminaryOfChampionsLeagueQualifiedColor();
    if (row.isQualifiedForEuropaLeagueInClassification(c)) return europaLeagueQualifiedColor();
    if (row.isPromotedInClassification(c)) return promotedColor();
    if (row.isDemotedInClassification(c)) return demotedColor();
    return baseColor();
}

std::optional<std::string> KPLClassificationViewController::zoneNameOfRow(const KPLClassificationRow& row,
                                                                          const KPLClassification& c) {
    if (row.isWinningInClassification(c)) return "Winner";
    if (row.isQualifiedForChampionsLeagueInClassification(c)) return "Champions League";
    if (row.isQualifiedForPreliminaryOfChampionsLeagueInClassification(c)) return "Champions League preliminary";
    if (row.isQualifiedForEuropaLeagueInClassification(c)) return "Europa League";
    if (row.isPromotedInClassification(c)) return "Promoted";
    if (row.isDemotedInClassification(c)) return "Relegated";
    return std::nullopt;
}

// An empty nib name selects this screen's own nib; any other name is passed on as given.
KPLClassificationViewController::KPLClassificationViewController(std::string nibName, std::string bundleName)
    : KPLLoadingTableViewController(nibName.empty() ? kNibName : std::move(nibName), std::move(bundleName)) {
    registerNibsIfNeeded();
    setTitle(KPLLocalizedString("CLASSIFICATION", "Classification"));
    queue_ = std::make_shared<ns::OperationQueue>();
    // One operation at a time: a decoding that was cancelled but is still running finishes before
    // the next one starts.
    queue_->setMaxConcurrentOperationCount(1);
    queue_->setName("KPLClassificationViewController.decoding");
    // The callback captures a bare this, so the token must not outlive the screen; the destructor
    // resets it before anything else.
    teamIconToken_ = KPLTeam::observeIconUpdates([this](const std::shared_ptr<KPLTeam>& team) { teamIconUpdated_(team); });
}

KPLClassificationViewController::~KPLClassificationViewController() {
    teamIconToken_.reset();
    cancelDownloadAndDecoding_();
}

std::shared_ptr<KPLClassificationViewController> KPLClassificationViewController::sharedSelf() {
    return std::static_pointer_cast<KPLClassificationViewController>(sharedController());
}

void KPLClassificationViewController::viewDidLoad() {
    KPLLoadingTableViewController::viewDidLoad();
    if (auto table = tableView()) {
        // A table's background view is drawn over its background colour, so it has to go for the
        // colour taken from the screen's view to show.
        table->setBackgroundView(nullptr);
        if (auto content = view()) table->setBackgroundColor(content->backgroundColor());
    }
}

bool KPLClassificationViewController::isDisplayed() { return isDisplayedInResultsContainer(*this); }

std::shared_ptr<ui::BarButtonItem> KPLClassificationViewController::reloadBarButtonItem() { return resultsContainerReloadBarButtonItem(*this); }

// --- Loading ------------------------------------------------------------------------------------

void KPLClassificationViewController::cancelDownloadAndDecoding_() {
    // Cancelling alone is not enough, because a callback may already be waiting on the main run
    // loop. Moving the generation on makes it stale: a block that captured 4 finds 5 and returns
    // without touching the screen.
    ++requestGeneration_;
    // The reference is weak, so an operation that has finished and been released leaves nothing to
    // cancel.
    if (auto operation = downloadOperation_.lock()) operation->cancel();
    downloadOperation_.reset();
    if (queue_) queue_->cancelAllOperations();
    // Cleared here because the dropped callbacks return before they reach their own reset of the
    // flag.
    isDownloading_ = false;
}

// The season argument is ignored: the request depends only on the nation and tournament the
// container holds at the time of the call. Without a container both lookups receive null.
std::optional<net::URLRequest> KPLClassificationViewController::downloadURLRequestForSeason(const std::optional<std::string>&) {
    auto container = resultsViewController();
    ns::Value::Dictionary parameters;
    parameters["method"] = ns::Value("getClassificaAttuale");
    parameters["naz"] = ns::Value(KPLNation::APIURLValueForNationIdentifier(container ? container->nation() : nullptr));
    parameters["serie"] = ns::Value(KPLTournament::APIURLValueForTournamentIdentifier(container ? container->tournament() : nullptr));
    parameters["rest"] = ns::Value(0);
    parameters["thumbsize"] = ns::Value(36);
    return KPLDBQuintaHTTPClient::sharedClient()->requestWithMethod("GET", "classifica/", parameters);
}

void KPLClassificationViewController::willLoadContentsForReason(KPLLoadingContentsReason reason) {
    KPLLoadingTableViewController::willLoadContentsForReason(reason);
    // Dropping the old standings first leaves the table without rows and the browsing without
    // neighbours until the new ones arrive. A load for more keeps the current rows meanwhile.
    if (reason != KPLLoadingContentsReasonMore) classification_.reset();
}

void KPLClassificationViewController::loadContentsForReason(KPLLoadingContentsReason reason) {
    KPLLoadingTableViewController::loadContentsForReason(reason);
    // A running load asked for what may now be another tournament: it makes way for this one.
    cancelDownloadAndDecoding_();
    isDownloading_ = true;
    auto request = downloadURLRequestForSeason(std::nullopt);
    // No operation will run in this case, so the flag is cleared and the failure reported right
    // here.
    if (!request) {
        isDownloading_ = false;
        didFailLoadingContentsWithError(net::makeURLError(ns::kURLErrorBadURL, ""));
        return;
    }
    // The callbacks hold the screen weakly, so a pending request does not keep it alive after it
    // has been closed.
    std::weak_ptr<KPLClassificationViewController> weakSelf = sharedSelf();
    // Read after the cancellation above, which advances the counter. Captured earlier, it would
    // already be out of date and this load would discard its own answer.
    const std::uint64_t generation = requestGeneration_;
    auto client = KPLDBQuintaHTTPClient::sharedClient();
    auto operation = client->HTTPRequestOperationWithRequest(
        *request,
        [weakSelf, generation](net::HTTPRequestOperation&, const ns::Data& body) {
            auto self = weakSelf.lock();
            if (self && generation == self->requestGeneration_) self->beginDecodingXMLData(body);
        },
        [weakSelf, generation](net::HTTPRequestOperation&, const ns::Error& error) {
            auto self = weakSelf.lock();
            // The error of a replaced request ends here too, so it can neither clear the flag of
            // the newer load nor show its failure.
            if (!self || generation != self->requestGeneration_) return;
            self->isDownloading_ = false;
            self->didFailLoadingContentsWithError(error);
        });
    // Kept before the operation is enqueued, so that a cancellation can reach it from the moment
    // it may run.
    downloadOperation_ = operation;
    client->enqueueHTTPRequestOperation(operation);
}

// Second half of a load: isDownloading_ stays true through the decoding, so a memory warning at
// this stage still restarts the whole load.
void KPLClassificationViewController::beginDecodingXMLData(const ns::Data& data) {
    auto operation = std::make_shared<KPLClassificationOperation>();
    operation->setXMLData(data);
    // The operation owns its completion block; a strong reference inside the block would form a
    // cycle and neither would be freed.
    std::weak_ptr<KPLClassificationOperation> weakOperation = operation;
    std::weak_ptr<KPLClassificationViewController> weakSelf = sharedSelf();
    const std::uint64_t generation = requestGeneration_;
    operation->setCompletionBlock([weakOperation, weakSelf, generation] {
        auto finished = weakOperation.lock();
        if (!finished) return;
        // The results are copied out here and travel to the main run loop by value, so the second
        // block does not need the operation to be alive.
        auto classification = finished->classification();
        const bool cancelled = finished->isCancelled();
        const bool unreadable = finished->isUnreadable();
        ns::RunLoop::main().perform([weakSelf, generation, classification, cancelled, unreadable] {
            auto self = weakSelf.lock();
            // Checked on the main thread, where the generation is changed, so a load started
            // between the end of the decoding and this block is noticed.
            if (!self || cancelled || generation != self->requestGeneration_) return;
            if (unreadable) {
                // Not the standings at all: "No classification" would say the tournament has none.
                self->isDownloading_ = false;
                self->didFailLoadingContentsWithError(KPLAdditions::unreadableAnswerError());
                return;
            }
            self->didDecodeClassification(classification);
        });
    });
    queue_->addOperation(operation);
}

// Ends a load whose answer could be read. Null standings and standings without rows both count as
// a failure with a "No classification" message, so a stored classification has at least one row.
void KPLClassificationViewController::didDecodeClassification(const std::shared_ptr<KPLClassification>& classification) {
    isDownloading_ = false;
    if (classification && !classification->rows().empty()) {
        // Stored before the base screen is told, because the table methods it leads to read their
        // rows from here.
        classification_ = classification;
        didFinishLoadingContents();
    } else {
        didFailLoadingContentsWithError(
            KPLAdditions::genericErrorWithLocalizedMessage(KPLLocalizedString("NO_CLASSIFICATION", "No classification")));
    }
}

void KPLClassificationViewController::showLoadingContentsError(const std::optional<ns::Error>& error) {
    // This screen's own cancellations (another tournament, a memory warning) are no failure to show.
    if (error && error->isCancellation()) return;
    KPLLoadingTableViewController::showLoadingContentsError(error);
}

void KPLClassificationViewController::didReceiveMemoryWarning() {
    KPLLoadingTableViewController::didReceiveMemoryWarning();
    // Only a load in progress is affected; standings already on screen are kept.
    if (!isDownloading_) return;
    cancelDownloadAndDecoding_();
    const KPLLoadingContentsReason reason = lastLoadContentsReason();
    if (shouldPostponeToViewWillAppearLoadingContentsForReason(reason)) {
        // The load cut short runs again when the screen next appears.
        postponeLoadingContentsToViewWillAppearForReason(KPLLoadingContentsReasonFirstLoad);
        return;
    }
    // On screen it runs again at once, as the fixtures do on their return: "Loading..." never
    // stays up without a request under it.
    willLoadContentsForReason(reason);
    // This cancels once more, which does no harm: it only moves the generation on again before the
    // new request captures it.
    loadContentsForReason(reason);
}

// --- Browsing -----------------------------------------------------------------------------------

long KPLClassificationViewController::indexOfItem_(const std::shared_ptr<ns::Object>& item) const {
    auto row = std::dynamic_pointer_cast<KPLClassificationRow>(item);
    // Yields -1 for a null item, an object that is not a row, or when no standings are loaded. An
    // index of 0 or more therefore guarantees that classification_ is set, which the methods below
    // rely on.
    return row && classification_ ? classification_->indexOfRow(*row) : -1;
}

bool KPLClassificationViewController::isFirstItem(const std::shared_ptr<ns::Object>& item) { return indexOfItem_(item) == 0; }

bool KPLClassificationViewController::isLastItem(const std::shared_ptr<ns::Object>& item) {
    long index = indexOfItem_(item);
    // The test for a negative index matters: with no rows, -1 + 1 would equal the size 0 and an
    // unknown item would pass for the last. With 20 rows, only index 19 matches.
    return index >= 0 && classification_ && index + 1 == static_cast<long>(classification_->rows().size());
}

std::shared_ptr<ns::Object> KPLClassificationViewController::itemFollowingItem(const std::shared_ptr<ns::Object>& item) {
    long index = indexOfItem_(item);
    // The negative index is tested first, since classification_ may be null in that case and must
    // not be dereferenced.
    if (index < 0 || index + 1 >= static_cast<long>(classification_->rows().size())) return nullptr;
    return classification_->rows()[static_cast<std::size_t>(index + 1)];
}

std::shared_ptr<ns::Object> KPLClassificationViewController::itemPrecedingItem(const std::shared_ptr<ns::Object>& item) {
    long index = indexOfItem_(item);
    // Covers both the first row, which has nothing before it, and an item not found.
    if (index <= 0) return nullptr;
    return classification_->rows()[static_cast<std::size_t>(index - 1)];
}

// --- Rows ---------------------------------------------------------------------------------------

int KPLClassificationViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return classification_ ? static_cast<int>(classification_->rows().size()) : 0;
}

std::shared_ptr<ui::TableViewCell> KPLClassificationViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                                 ui::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<KPLClassificationRowCell>(
        table.dequeueReusableCellWithIdentifier(KPLClassificationRowCellReuseIdentifier));
    // Shadows and text colours are the same for every row, so they are set once, when a cell is
    // created. Whatever depends on the row is set below on each call, replacing what a reused cell
    // last showed.
    if (!cell) {
        cell = JXK::objectOfClass<KPLClassificationRowCell>(std::string("KPLClassificationRowCell"), ns::Bundle::bundleNamed(kBundle),
                                                            nullptr, ns::Value());
        // Falls back to a plain cell when the nib gives none; its labels may be null, hence the
        // checks around each of them.
        if (!cell) cell = std::make_shared<KPLClassificationRowCell>();
        for (const auto& label : {cell->positionLabel(), cell->nameLabel(), cell->pointsLabel()}) {
            if (!label) continue;
            label->setShadowColor(KPLAdditions::lightTitleShadowColor());
            label->setShadowOffset({0, 1});
        }
        if (auto l = cell->positionLabel()) l->setTextColor(KPLAdditions::lightTitleColor());
        if (auto l = cell->pointsLabel()) l->setTextColor(KPLAdditions::lightTitleColor());
        if (auto l = cell->nameLabel()) l->setTextColor(KPLAdditions::darkTitleColor());
    }
    // An index beyond the current rows still gets a cell, as the table needs one, but without new
    // contents.
    if (!classification_ || indexPath.row < 0 || indexPath.row >= static_cast<int>(classification_->rows().size())) return cell;
    const auto& row = classification_->rows()[static_cast<std::size_t>(indexPath.row)];
    // The position shown is the row's place in the decoded order, counted from one: row 0 reads
    // "1.".
    if (auto l = cell->positionLabel()) l->setText(std::to_string(indexPath.row + 1) + ".");
    if (auto l = cell->nameLabel()) l->setText(row->team() ? row->team()->name() : "");
    if (auto l = cell->pointsLabel()) l->setText(std::to_string(row->points()));
    if (auto v = cell->iconImageView()) v->setImage(KPLTeam::iconOrPlaceholder(row->team()));
    return cell;
}

void KPLClassificationViewController::tableViewWillDisplayCell(ui::TableView&, ui::TableViewCell& cell, ui::IndexPath indexPath) {
    if (!classification_ || indexPath.row < 0 || indexPath.row >= static_cast<int>(classification_->rows().size())) return;
    const auto& row = *classification_->rows()[static_cast<std::size_t>(indexPath.row)];
    cell.setBackgroundColor(colorOfRow(row, *classification_));
    // Set even when the row has no zone, so that a reused cell does not keep the zone name of its
    // former row.
    if (auto* rowCell = dynamic_cast<KPLClassificationRowCell*>(&cell)) rowCell->setZoneName(zoneNameOfRow(row, *classification_));
}

void KPLClassificationViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) {
    if (!classification_ || indexPath.row < 0 || indexPath.row >= static_cast<int>(classification_->rows().size())) return;
    // Positions count from one, so a tap on row 4 opens the detail with position 5.
    showDetailsOfClassificationRow(classification_->rows()[static_cast<std::size_t>(indexPath.row)], indexPath.row + 1);
}

void KPLClassificationViewController::showDetailsOfClassificationRow(const std::shared_ptr<KPLClassificationRow>& row, int position) {
    auto detail = KPLClassificationRowDetailTableViewController::initWithClassificationRow(row, position);
    // The detail keeps both links weakly, so it does not keep this screen alive. They are set
    // before the push, so they are in place when its view loads.
    detail->setRowsSource(sharedSelf());
    detail->setClassificationViewController(sharedSelf());
    auto* parent = parentViewController();
    if (!parent) return;
    // The back button of a pushed screen comes from the item of the screen beneath it in the
    // navigation stack. That is the container, not this child, so the title goes on the parent's
    // item.
    parent->navigationItem()->setBackBarButtonItem(ui::BarButtonItem::initWithTitle(title(), ui::BarButtonItemStyle::Bordered));
    if (auto* navigation = parent->navigationController()) navigation->pushViewController(detail, true);
}

// Updates the one visible cell in place instead of reloading the table. The search stops at the
// first row whose team equals the given one.
void KPLClassificationViewController::teamIconUpdated_(const std::shared_ptr<KPLTeam>& team) {
    auto table = tableView();
    if (!table || !classification_) return;
    const auto& rows = classification_->rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!ns::objectsEqual(rows[i]->team(), team)) continue;
        auto cell = std::dynamic_pointer_cast<KPLClassificationRowCell>(table->cellForRowAtIndexPath({0, static_cast<int>(i)}));
        // A row scrolled out of sight has no cell and is skipped; it picks up the icon when
        // tableViewCellForRowAtIndexPath() next fills a cell for it.
        if (cell && cell->iconImageView()) cell->iconImageView()->setImage(team->icon());
        return;
    }
}
