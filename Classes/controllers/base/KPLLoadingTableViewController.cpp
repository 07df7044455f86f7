/*
 * Runs the table of a loading screen: it hides, scrolls and reloads the table as the load states
 * change, builds its footer and fetches the row thumbnails. thumbnailForRowAtIndexPath looks a
 * row's picture up in the fetcher's memory cache and may start a download when it is missing; the
 * result comes back through thumbnailArrived, which updates the cells still showing that address.
 * The fetcher is created on first use, and a map of running loads by URL lets rows with the same
 * picture share one connection.
 */
#include "Classes/controllers/base/KPLLoadingTableViewController.h"

#include <algorithm>
#include <set>

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/services/KPLParameters.h"
#include "platform/foundation/FileManager.h"
#include "toolkit/cache/JXKImageFetcher.h"
#include "toolkit/networking/JXKURLConnectionQueue.h"

KPLLoadingTableViewController::KPLLoadingTableViewController(std::string nibName, std::string bundleName)
    : KPLLoadingViewController(std::move(nibName), std::move(bundleName)) {
    // The outlet is a weak pointer, empty until the nib is connected, which is why the methods
    // below test tableView() before using it.
    registerOutlet("tableView", tableView_);
}

KPLLoadingTableViewController::~KPLLoadingTableViewController() {
    // Thumbnails are for this screen's rows: once it is gone, nothing waits for them. Stopping the
    // loads also frees them, where a load the server never ends would hold its connection forever.
    cancelThumbnailDownloads();
    // thumbnailsFetcher() hands out the shared pointer, so the fetcher can outlive the screen; its
    // start handler is dropped once the loads are cancelled.
    releaseThumbnailsFetcher();
    if (auto table = tableView()) {
        // Whoever else owns the table may keep it longer than this screen, so both of its
        // references back here are cleared.
        table->setDelegate(nullptr);
        table->setDataSource(nullptr);
    }
}

// A plain cell that keeps the data source complete; the default row count is 0, so a subclass that
// returns rows overrides this as well.
std::shared_ptr<ui::TableViewCell> KPLLoadingTableViewController::tableViewCellForRowAtIndexPath(ui::TableView&, ui::IndexPath) {
    return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
}

ns::URL KPLLoadingTableViewController::thumbnailsFileCacheContainerURL() {
    return ns::URL::fileURLWithPath(ns::FileManager::defaultManager()->cachesDirectory() + "/" + kThumbnailsCacheFolderName, true);
}

// Built on first need and kept until a memory warning or the move to the background drops it. A
// hook that answers null is asked again on the next call, since null is not remembered.
std::shared_ptr<cg::Image> KPLLoadingTableViewController::cachedPlaceholder() {
    if (!KPLLoadingTableViewController_thumbnailPlaceholderImage_) {
        KPLLoadingTableViewController_thumbnailPlaceholderImage_ = thumbnailPlaceholderImage();
    }
    return KPLLoadingTableViewController_thumbnailPlaceholderImage_;
}

void KPLLoadingTableViewController::scrollTableToTopAnimated(bool animated) {
    auto table = tableView();
    if (!table) return;
    // The top lies at minus the top inset: with an inset of 64 the offset becomes -64, while 0
    // would leave the first 64 points of content under the inset.
    table->setContentOffset({0, -table->contentInset().top}, animated);
}

bool KPLLoadingTableViewController::tableIsScrolledOnTopPortion() {
    auto table = tableView();
    if (!table) return false;
    // True within about the first screenful: with a height of 400 and a top inset of 64, offsets
    // below 464 count, and a table resting at its top is at -64.
    return table->contentOffset().y < table->frame().height() + table->contentInset().top;
}

bool KPLLoadingTableViewController::tableContainsIndexPath(std::optional<ui::IndexPath> indexPath) {
    auto table = tableView();
    if (!indexPath || !table) return false;
    if (indexPath->section < 0 || indexPath->row < 0) return false;
    // The section is checked before its rows are counted, so the table is not asked about a
    // section it lacks: with 2 sections, section 2 is refused here.
    if (indexPath->section >= table->numberOfSections()) return false;
    return indexPath->row < table->numberOfRowsInSection(indexPath->section);
}

std::shared_ptr<ui::View> KPLLoadingTableViewController::newTableFooterViewEmpty(bool empty) {
    float width = view()->frame().width();
    // The height is 1 point with nothing to show and 40 with a disclaimer, whose label takes its
    // size from this frame.
    auto footer = std::make_shared<ui::View>(cg::Rect(0, 0, width, empty ? 1 : 40));
    footer->setBackgroundColor(cg::Color::clear());
    footer->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
    return footer;
}

std::shared_ptr<ui::Label> KPLLoadingTableViewController::newDisclaimerLabelWithSize(cg::Size size, const std::string& text) {
    // Leaves 7 points free on each side: a footer 320 wide gives a label from x = 7 that is 306
    // wide. The flexible width keeps those margins when the footer is resized.
    auto label = std::make_shared<ui::Label>(cg::Rect(7, 0, size.width - 14, size.height));
    label->setBackgroundColor(cg::Color::clear());
    label->setFont(ui::Font::systemFontOfSize(10));
    label->setTextColor(KPLAdditions::lightTitleColor());
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setNumberOfLines(2);
    label->setText(text);
    label->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
    return label;
}

void KPLLoadingTableViewController::setupTableFooterView() {
    auto table = tableView();
    if (!table) return;
    bool disclaimer = shouldInsertDisclaimerLabel();
    // The argument is inverted: a disclaimer means the footer is not empty. The text is copied
    // into the label here, so a later setDisclaimer shows only if this method runs again.
    auto footer = newTableFooterViewEmpty(!disclaimer);
    if (disclaimer) footer->addSubview(newDisclaimerLabelWithSize(footer->frame().size, disclaimer_));
    table->setTableFooterView(footer);
}

void KPLLoadingTableViewController::viewDidLoad() {
    KPLLoadingViewController::viewDidLoad();
    if (auto table = tableView()) {
        table->setBackgroundView(nullptr);
        // Taken from the screen's own view, so the base class has to finish its viewDidLoad first.
        table->setBackgroundColor(view()->backgroundColor());
    }
    setupTableFooterView();
}

void KPLLoadingTableViewController::viewWillAppear(bool animated) {
    KPLLoadingViewController::viewWillAppear(animated);
    auto table = tableView();
    // The base call above may already have started a load and hidden the table; the selection is
    // cleared either way.
    if (clearsSelectionOnViewWillAppear_ && table) {
        if (auto selected = table->indexPathForSelectedRow()) table->deselectRowAtIndexPath(*selected, true);
    }
}

void KPLLoadingTableViewController::viewDidAppear(bool animated) {
    KPLLoadingViewController::viewDidAppear(animated);
    if (auto table = tableView()) table->flashScrollIndicators();
    // Covers rows that came into view without a request, for instance because the table was moving
    // when their cells were made.
    if (usesThumbnails()) downloadThumbnailsForVisibleRows();
}

void KPLLoadingTableViewController::showLoadingContentsForReason(KPLLoadingContentsReason reason) {
    KPLLoadingViewController::showLoadingContentsForReason(reason);
    // The same range test as in the base class: a reason outside it, such as None, leaves the
    // table and its thumbnails as they are.
    if (reason < KPLLoadingContentsReasonFirstLoad || reason > KPLLoadingContentsReasonReload) return;
    if (usesThumbnails()) {
        // Only the memory copies go. The files stay, so a picture that is also in the new contents
        // can come back without a download.
        removeDownloadedThumbnailsFromMemory();
        cancelThumbnailDownloads();
    }
    auto table = tableView();
    if (!table) return;
    table->setHidden(true);
    // The table is already hidden, so the jump to the top needs no animation.
    if (shouldScrollTableToTopWhileLoadingContentsForReason(reason)) scrollTableToTopAnimated(false);
}

void KPLLoadingTableViewController::showLoadingContentsErrorWithMessage(const std::string& message) {
    KPLLoadingViewController::showLoadingContentsErrorWithMessage(message);
    if (auto table = tableView()) table->setHidden(true);
}

void KPLLoadingTableViewController::showLoadedContents() {
    KPLLoadingViewController::showLoadedContents();
    if (auto table = tableView()) {
        table->setHidden(false);
        // Its rows ask for their thumbnails as they are shown.
        table->reloadData();
    }
}

void KPLLoadingTableViewController::didReceiveMemoryWarning() {
    KPLLoadingViewController::didReceiveMemoryWarning();
    // The next cachedPlaceholder() call builds the image again; cells that already show it keep
    // their own reference.
    KPLLoadingTableViewController_thumbnailPlaceholderImage_.reset();
}

void KPLLoadingTableViewController::applicationDidEnterBackground(const ns::Notification& notification) {
    KPLLoadingViewController::applicationDidEnterBackground(notification);
    // The placeholder goes even on screens without thumbnails. The rest concerns the fetcher's
    // caches and is skipped for them.
    KPLLoadingTableViewController_thumbnailPlaceholderImage_.reset();
    if (!usesThumbnails()) return;
    removeDownloadedThumbnailsFromMemory();
    removeOldThumbnailsFromFileCache();
}

void KPLLoadingTableViewController::removeOldThumbnailsFromFileCache() {
    // Only the thumbnails, which go by the SHA-1 of their address: whatever else is in the folder,
    // or behind a link in its place, is not the screen's to delete.
    (void)JXKObjectCache::removeStandardFilesInContainer(thumbnailsFileCacheContainerURL(), kThumbnailFileLifetime);
}

void KPLLoadingTableViewController::scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) {
    // When the table will go on decelerating, the request waits for scrollViewDidEndDecelerating,
    // so rows that merely pass by are not fetched.
    if (!willDecelerate && usesThumbnails()) downloadThumbnailsForVisibleRows();
}

void KPLLoadingTableViewController::scrollViewDidEndDecelerating(ui::ScrollView&) {
    if (usesThumbnails()) downloadThumbnailsForVisibleRows();
}

// Ends an animated scroll made by code, such as scrollTableToTopAnimated(true), which involves no
// drag and so reaches neither of the two methods above.
void KPLLoadingTableViewController::scrollViewDidEndScrollingAnimation(ui::ScrollView&) {
    if (usesThumbnails()) downloadThumbnailsForVisibleRows();
}

void KPLLoadingTableViewController::scrollViewDidScrollToTop(ui::ScrollView&) {
    if (usesThumbnails()) downloadThumbnailsForVisibleRows();
}

void KPLLoadingTableViewController::downloadThumbnailsForVisibleRows() {
    if (auto table = tableView()) downloadThumbnailsForRowsAtIndexPaths(table->indexPathsForVisibleRows());
}

void KPLLoadingTableViewController::downloadThumbnailsForRowsAtIndexPaths(const std::vector<ui::IndexPath>& indexPaths) {
    // A row listed twice, or already loading, costs no second download: the later request joins
    // the running load when both requests are equal.
    for (const auto& indexPath : indexPaths) downloadThumbnailForRowAtIndexPath(indexPath);
}

namespace {

// The rows one thumbnail download serves, kept in its connection's user info.
class KPLThumbnailIndexPaths_ : public ns::Object {
public:
    NS_CLASS_NAME(KPLThumbnailIndexPaths_)
    std::set<ui::IndexPath> indexPaths;
};

// Gives null when the connection has no user info or carries an object of another type; callers
// treat that as a load that serves no rows. The connection itself must not be null.
std::shared_ptr<KPLThumbnailIndexPaths_> indexPathsOf(const std::shared_ptr<JXKURLConnection>& connection) {
    return std::dynamic_pointer_cast<KPLThumbnailIndexPaths_>(connection->userInfo());
}

}  // namespace

// Creates the fetcher on first use. Both handlers hold the screen weakly, because the screen owns
// the fetcher and a strong reference would keep the two alive together.
const std::shared_ptr<JXKImageFetcher>& KPLLoadingTableViewController::thumbnailsFetcher() {
    auto& fetcher = KPLLoadingTableViewController_thumbnailsFetcher_;
    if (fetcher) return fetcher;
    fetcher = std::make_shared<JXKImageFetcher>();
    // Read once, at creation: a later change of the row height does not reach this fetcher.
    fetcher->setDisplaySize(thumbnailDisplaySize());
    std::weak_ptr<KPLLoadingTableViewController> weak = std::static_pointer_cast<KPLLoadingTableViewController>(sharedController());
    // A queued download starts only while one of its rows is still visible.
    fetcher->setShouldStartConnectionHandler([weak](const std::shared_ptr<JXKURLConnection>& connection) {
        auto self = weak.lock();
        auto table = self ? self->tableView() : nullptr;
        auto rows = indexPathsOf(connection);
        if (!table || !rows) return false;
        auto visible = table->indexPathsForVisibleRows();
        // One visible row is enough: a load for rows 3 and 9 starts while rows 5 to 10 are shown.
        // The set is read at this moment, so rows that joined while the load was queued count too.
        return std::any_of(rows->indexPaths.begin(), rows->indexPaths.end(), [&](const ui::IndexPath& indexPath) {
            return std::find(visible.begin(), visible.end(), indexPath) != visible.end();
        });
    });
    fetcher->cache()->setFileCacheURLHandler([weak](const JXKObjectCacheKey& key) -> std::optional<ns::URL> {
        // Once the screen is gone there is no folder to name, and the handler answers with no file
        // address.
        auto self = weak.lock();
        if (!self) return std::nullopt;
        return JXKObjectCache::standardFileCacheURLForStringKey(key.description(), self->thumbnailsFileCacheContainerURL());
    });
    return fetcher;
}

cg::Size KPLLoadingTableViewController::thumbnailDisplaySize() {
    auto table = tableView();
    // A missing table or a row height of 0 or less falls back to 44; a height of 60 gives a 60 by
    // 60 square.
    const cg::Float side = table && table->rowHeight() > 0 ? table->rowHeight() : 44;
    return {side, side};
}

void KPLLoadingTableViewController::releaseThumbnailsFetcher() {
    // Tests the field instead of calling thumbnailsFetcher(), which would create a fetcher during
    // destruction.
    if (KPLLoadingTableViewController_thumbnailsFetcher_) {
        KPLLoadingTableViewController_thumbnailsFetcher_->setShouldStartConnectionHandler(nullptr);
    }
}

bool KPLLoadingTableViewController::tableIsMoving() {
    auto table = tableView();
    return table && (table->isDragging() || table->isDecelerating());
}

// Returns at once with what memory holds. A request started here does not change this call's
// result: its picture reaches the cell later, through thumbnailArrived and updateCell.
std::shared_ptr<cg::Image> KPLLoadingTableViewController::thumbnailForRowAtIndexPath(ui::IndexPath indexPath, bool usePlaceholder) {
    std::shared_ptr<cg::Image> image;
    if (auto url = thumbnailURLForRowAtIndexPath(indexPath)) {
        // The memory location answers before the call returns.
        thumbnailsFetcher()->cache()->loadObjectForKey(JXKObjectCacheKey(*url), JXKObjectCacheLocationMemory,
                                                       [&image](const JXKObjectCache::Object& object, JXKObjectCacheLocation) {
                                                           image = std::dynamic_pointer_cast<cg::Image>(object);
                                                       });
        // The memory may have let the picture go since it came (a memory warning empties it): the
        // row asks for it again, from the file cache or the network, as a row coming into view
        // does - at once, unless the table is moving, whose rows ask once it stops.
        if (!image && usesThumbnails() && !tableIsMoving()) downloadThumbnailForRowAtIndexPath(indexPath);
    }
    if (!image && usePlaceholder) image = cachedPlaceholder();
    return image;
}

// The row plays no part in the request, so two rows with one address get equal requests and can
// share a load. A missing host parameter counts as empty and leaves "iphone." as the header.
std::shared_ptr<JXKURLConnection> KPLLoadingTableViewController::newConnectionForThumbnailAtURL_(const ns::URL& url,
                                                                                                ui::IndexPath) {
    net::URLRequest request(url);
    std::string host = KPLParameters::parameterForKey("KPLBaseHost").toString().value_or("");
    request.setValueForHTTPHeaderField("Referer", "iphone." + host);
    request.setMaximumBodyLength(JXKImageFetcher::kMaximumThumbnailDownloadLength);
    return JXKURLConnection::initWithRequest(request);
}

// Does not consult usesThumbnails(): the callers in this class do so first, and a direct caller
// has to decide for itself. A row without an address is skipped.
void KPLLoadingTableViewController::downloadThumbnailForRowAtIndexPath(ui::IndexPath indexPath) {
    auto url = thumbnailURLForRowAtIndexPath(indexPath);
    if (!url) return;
    auto& fetcher = thumbnailsFetcher();
    bool inMemory = false;
    fetcher->cache()->existsObjectForKey(JXKObjectCacheKey(*url), JXKObjectCacheLocationMemory,
                                         [&inMemory](bool exists, JXKObjectCacheLocation) { inMemory = exists; });
    if (inMemory) return;  // the cell already shows it
    // Built before the search for a running load because the whole requests are compared, not just
    // the addresses; when a load is joined, this connection is simply dropped.
    auto connection = newConnectionForThumbnailAtURL_(*url, indexPath);
    // Rows showing the same image share one load, from the file cache search to the download.
    auto& loads = KPLLoadingTableViewController_thumbnailLoads_;
    if (auto running = loads.find(url->absoluteString()); running != loads.end()) {
        auto loading = running->second.lock();
        if (loading && loading->request() && connection->request() && *loading->request() == *connection->request()) {
            if (auto rows = indexPathsOf(loading)) {
                rows->indexPaths.insert(indexPath);
                return;
            }
        }
    }
    // Removes the entries of finished or dropped loads, so the map does not grow with every
    // address ever shown.
    std::erase_if(loads, [](const auto& entry) { return entry.second.expired(); });
    // Replaces an entry whose load has ended or whose request differs; later rows then join this
    // connection.
    loads[url->absoluteString()] = connection;
    auto rows = std::make_shared<KPLThumbnailIndexPaths_>();
    rows->indexPaths.insert(indexPath);
    // Must be set before the load begins: the start handler refuses a connection without rows, and
    // thumbnailArrived finds its cells through them.
    connection->setUserInfo(rows);
    std::weak_ptr<KPLLoadingTableViewController> weak = std::static_pointer_cast<KPLLoadingTableViewController>(sharedController());
    ns::URL address = *url;
    // The connection holds this block (its download's completion does): the block holds it weakly,
    // or the two would keep each other alive when a load is dropped before it reports.
    std::weak_ptr<JXKURLConnection> load = connection;
    // Memory was ruled out above, so only the file cache and the network are searched; the picture
    // found is kept in memory and in the file cache.
    fetcher->loadImageForURL(address, JXKImageFetcherSearchDomainFileCache | JXKImageFetcherSearchDomainRemote,
                             JXKObjectCacheLocationMemory | JXKObjectCacheLocationFile, connection,
                             [weak, load, address](const std::shared_ptr<cg::Image>& image, JXKImageFetcherSearchDomain) {
                                 auto self = weak.lock();
                                 auto loaded = load.lock();
                                 if (self && loaded) self->thumbnailArrived(loaded, address, image);
                             });
}

void KPLLoadingTableViewController::thumbnailArrived(const std::shared_ptr<JXKURLConnection>& connection, const ns::URL& url,
                                                     const std::shared_ptr<cg::Image>& image) {
    auto table = tableView();
    auto rows = indexPathsOf(connection);
    // Without an image the rows keep what they show, normally the placeholder.
    if (!image || !table || !rows) return;
    for (const auto& indexPath : rows->indexPaths) {
        // A row whose address changed meanwhile (the list was reloaded) does not get the old image.
        auto current = thumbnailURLForRowAtIndexPath(indexPath);
        if (!current || current->absoluteString() != url.absoluteString()) continue;
        // A row that has scrolled away has no cell to update; it finds the picture in memory when
        // it is shown again.
        if (auto cell = table->cellForRowAtIndexPath(indexPath)) updateCell(*cell, image);
    }
}

void KPLLoadingTableViewController::removeDownloadedThumbnailsFromMemory() {
    // With no fetcher yet there is nothing to empty, and none is created for it.
    if (KPLLoadingTableViewController_thumbnailsFetcher_) KPLLoadingTableViewController_thumbnailsFetcher_->cache()->cleanMemoryCache();
}

// The map of loads is not touched: its weak entries expire with their connections and are swept
// out by the next download.
void KPLLoadingTableViewController::cancelThumbnailDownloads() {
    if (KPLLoadingTableViewController_thumbnailsFetcher_) {
        KPLLoadingTableViewController_thumbnailsFetcher_->cancelAllLoads();
    }
}
