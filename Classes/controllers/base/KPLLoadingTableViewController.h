#pragma once
// KPLLoadingTableViewController: a loading screen whose contents are a table. The table is hidden
// while a load (reasons 1 to 4) runs or after an error and shown and reloaded when the contents
// arrive; an optional disclaimer sits in the table's footer; the thumbnails of the visible rows
// come through the toolkit's image fetcher, with a memory cache and a file cache of the screen's
// own, requested when a row is shown without its thumbnail and when scrolling ends (not while the
// table moves), and downloaded one at a time while their rows are still visible.
//
// The screen is its table's data source and delegate (the nib connects the "tableView" outlet,
// weak). Subclasses answer the rows and cells and, with thumbnails, the hooks below.
// Main thread only; the fetcher reports on the main thread. The screen's thumbnail downloads,
// queued or loading, are cancelled when it goes away.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/controllers/base/KPLLoadingViewController.h"
#include "platform/foundation/URL.h"
#include "platform/ui/TableView.h"

namespace cg { class Image; }
class JXKImageFetcher;
class JXKURLConnection;

class KPLLoadingTableViewController : public KPLLoadingViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate {
public:
    NS_CLASS_NAME(KPLLoadingTableViewController)
    // Thumbnail files older than this are deleted when the application enters the background.
    static constexpr double kThumbnailFileLifetime = 86400;

    explicit KPLLoadingTableViewController(std::string nibName = "", std::string bundleName = "");
    ~KPLLoadingTableViewController() override;

    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    bool clearsSelectionOnViewWillAppear() const { return clearsSelectionOnViewWillAppear_; }
    void setClearsSelectionOnViewWillAppear(bool clears) { clearsSelectionOnViewWillAppear_ = clears; }
    // The footer's text; read once, when the view loads.
    const std::string& disclaimer() const { return disclaimer_; }
    void setDisclaimer(std::string disclaimer) { disclaimer_ = std::move(disclaimer); }

    // --- Hooks ---
    virtual bool usesThumbnails() { return false; }
    virtual std::optional<ns::URL> thumbnailURLForRowAtIndexPath(ui::IndexPath) { return std::nullopt; }
    virtual std::shared_ptr<cg::Image> thumbnailPlaceholderImage() { return nullptr; }
    virtual void updateCell(ui::TableViewCell&, const std::shared_ptr<cg::Image>& /*withThumbnail*/) {}
    // The size in points a row shows its thumbnail at: thumbnails are kept in memory no larger than
    // needed to fill it. By default a square as tall as the table's rows, which no thumbnail
    // exceeds.
    virtual cg::Size thumbnailDisplaySize();
    // kThumbnailsCacheFolderName in the Caches folder.
    static constexpr const char* kThumbnailsCacheFolderName = "KPLLoadingTableViewController-ThumbsCache";
    virtual ns::URL thumbnailsFileCacheContainerURL();
    virtual bool shouldScrollTableToTopWhileLoadingContentsForReason(KPLLoadingContentsReason) { return true; }
    int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return 0; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;

    // --- Thumbnails ---
    // The row's thumbnail when the fetcher's memory holds it; else the placeholder when asked, and
    // the thumbnail is requested (unless the table is being dragged or decelerating), so that it
    // replaces the placeholder when it comes.
    std::shared_ptr<cg::Image> thumbnailForRowAtIndexPath(ui::IndexPath indexPath, bool usePlaceholder);
    void downloadThumbnailsForVisibleRows();
    void downloadThumbnailsForRowsAtIndexPaths(const std::vector<ui::IndexPath>& indexPaths);
    void downloadThumbnailForRowAtIndexPath(ui::IndexPath indexPath);
    // A GET of the URL with "Referer" = "iphone." followed by the parameter "KPLBaseHost".
    std::shared_ptr<JXKURLConnection> newConnectionForThumbnailAtURL_(const ns::URL& url, ui::IndexPath indexPath_);
    void removeDownloadedThumbnailsFromMemory();
    // Deletes the thumbnail files modified a day or more ago: regular files named by the SHA-1 of
    // their address; nothing else in the folder.
    void removeOldThumbnailsFromFileCache();
    void cancelThumbnailDownloads();
    const std::shared_ptr<JXKImageFetcher>& thumbnailsFetcher();

    // --- The table ---
    void scrollTableToTopAnimated(bool animated);
    bool tableIsScrolledOnTopPortion();
    // Whether the table is being dragged or is decelerating.
    bool tableIsMoving();
    bool tableContainsIndexPath(std::optional<ui::IndexPath> indexPath);
    void setupTableFooterView();
    bool shouldInsertDisclaimerLabel() { return !disclaimer_.empty(); }
    std::shared_ptr<ui::View> newTableFooterViewEmpty(bool empty);
    std::shared_ptr<ui::Label> newDisclaimerLabelWithSize(cg::Size size, const std::string& text);

    // --- Presentation and life ---
    void showLoadingContentsForReason(KPLLoadingContentsReason reason) override;
    void showLoadingContentsErrorWithMessage(const std::string& message) override;
    void showLoadedContents() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void didReceiveMemoryWarning() override;
    void applicationDidEnterBackground(const ns::Notification& notification) override;

    // Scrolling ends: the visible rows' thumbnails are requested.
    void scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override;
    void scrollViewDidScrollToTop(ui::ScrollView&) override;

private:
    std::shared_ptr<cg::Image> cachedPlaceholder();
    // Clears the fetcher's should-start handler (the screen is going).
    void releaseThumbnailsFetcher();
    void thumbnailArrived(const std::shared_ptr<JXKURLConnection>& connection, const ns::URL& url,
                          const std::shared_ptr<cg::Image>& image);

    std::weak_ptr<ui::TableView> tableView_;
    bool clearsSelectionOnViewWillAppear_ = true;
    std::string disclaimer_;
    std::shared_ptr<JXKImageFetcher> KPLLoadingTableViewController_thumbnailsFetcher_;
    std::shared_ptr<cg::Image> KPLLoadingTableViewController_thumbnailPlaceholderImage_;
    // The connection of each thumbnail load under way, by URL: alive from the request (while the
    // file cache is still being searched) until the load has reported or was dropped.
    std::map<std::string, std::weak_ptr<JXKURLConnection>> KPLLoadingTableViewController_thumbnailLoads_;
};
