/*
 * Lists an author's videos page by page and opens the one tapped. A load runs from
 * loadContentsForReason through the download and the decoding to didFinishDecodingVideos, which
 * appends the page and ends the loading; a failure other than a cancel ends in
 * didFailLoadingContentsWithError instead. isFetchingVideos_ stays set over that whole path and
 * blocks a second request, while the generation from videosRequest_ lets late results be
 * recognised and dropped. The next page's position is the number of videos held, so
 * willLoadContentsForReason has to empty the list before a reload asks for its first page.
 */
#include "Classes/controllers/media/KPLYouTubeVideosViewController.h"

#include <typeinfo>

#include "Classes/additions/NSError+KPLAdditions.h"
#include "Classes/additions/UIImage+KPLAdditions.h"
#include "Classes/controllers/base/KPLNavigationController.h"
#include "Classes/controllers/media/views/KPLMediaNibs.h"
#include "Classes/controllers/media/views/KPLYouTubeCell.h"
#include "Classes/networking/KPLDownloadLimits.h"
#include "Classes/operations/KPLXMLYouTubeVideosOperation.h"
#include "Classes/views/KPLLocalizedString.h"
#include "Classes/views/KPLMoreCell.h"
#include "Classes/views/KPLNibs.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/QueryString.h"
#include "platform/net/URLError.h"
#include "platform/ui/Device.h"
#include "platform/ui/Nib.h"
#include "toolkit/utilities/JXK.h"

namespace {

constexpr const char* kNibName = "KPLYouTubeVideosViewController";

void registerNibIfNeeded() {
    KPLMediaNibs::registerIfNeeded();
    KPLNibs::registerScreenIfNeeded(kNibName, [](const std::shared_ptr<ns::Object>& owner) { return KPLNibs::loadingTableScreen(owner, true); });
}

}  // namespace

KPLYouTubeVideosViewController::KPLYouTubeVideosViewController(std::string nibName, std::string bundleName)
    : KPLLoadingZebraPagedTableViewController(nibName.empty() ? std::string(kNibName) : std::move(nibName), std::move(bundleName)) {
    registerNibIfNeeded();
}

KPLYouTubeVideosViewController::~KPLYouTubeVideosViewController() { cancelDownloadAndDecoding(); }

void KPLYouTubeVideosViewController::cancelDownloadAndDecoding() {
    // The generation is given up before the cancels, so whatever they still deliver no longer
    // counts as current.
    videosRequest_.invalidate();
    if (downloadOperation_) downloadOperation_->cancel();
    if (videosDecodingQueue_) videosDecodingQueue_->cancelAllOperations();
}

// Made on first use and kept for the rows that follow; a memory warning or the move to the
// background drops it, and the next dated row makes a new one. The same holds for
// videoDateFormatter_.
const std::shared_ptr<ns::DateFormatter>& KPLYouTubeVideosViewController::videoTimeFormatter_() {
    if (!videoTimeFormatter__) {
        videoTimeFormatter__ = std::make_shared<ns::DateFormatter>();
        videoTimeFormatter__->setDateStyle(ns::DateFormatter::Style::None);
        videoTimeFormatter__->setTimeStyle(ns::DateFormatter::Style::Short);
    }
    return videoTimeFormatter__;
}

const std::shared_ptr<ns::DateFormatter>& KPLYouTubeVideosViewController::videoDateFormatter_() {
    if (!videoDateFormatter__) {
        videoDateFormatter__ = std::make_shared<ns::DateFormatter>();
        videoDateFormatter__->setDateFormat("EEE, d MMMM yyyy");
    }
    return videoDateFormatter__;
}

// --- Pages ---

std::optional<net::URLRequest> KPLYouTubeVideosViewController::downloadURLRequestForStartIndex(int startIndex) const {
    ns::Value::Dictionary parameters;
    parameters["max-results"] = ns::Value(kVideosPageSize);
    parameters["orderby"] = ns::Value("published");
    parameters["v"] = ns::Value(2);
    if (!author_.empty()) parameters["author"] = ns::Value(author_);
    if (!APIKey_.empty()) parameters["key"] = ns::Value(APIKey_);
    // Rows count from 0 but the feed from 1: with 20 videos held, index 20 asks for start-index
    // 21. A negative index leaves the parameter out.
    if (startIndex >= 0) parameters["start-index"] = ns::Value(startIndex + 1);
    // The filter keeps only the entries that play on a phone. Its brackets and quotes are escaped
    // too, since an address may not hold them; the service reads the same filter.
    std::string relation = kMobileLinkRelation;
    // An unescaped # would start the address's fragment and cut the filter off from the query. The
    // replace relies on the constant holding a #; without one, find returns npos and replace
    // throws.
    relation.replace(relation.find('#'), 1, "%23");
    auto url = ns::URL::withString(std::string(kFeedURLString) + "?" + net::queryStringFromParameters(parameters) +
                                   "&fields=entry%5Blink/@rel=%27" + relation + "%27%5D");
    if (!url) return std::nullopt;
    // A feed answer like the other feeds', with their limits (the request goes through no feed client).
    net::URLRequest request(*url);
    request.setMaximumBodyLength(KPLFeedMaximumBodyLength);
    request.setResourceTimeoutInterval(KPLFeedResourceTimeoutInterval);
    return request;
}

void KPLYouTubeVideosViewController::beginToDownloadVideos() {
    beginToDownloadVideosFromIndex(videos_ ? static_cast<int>(videos_->size()) : 0);
}

void KPLYouTubeVideosViewController::beginToDownloadVideosFromIndex(int index) {
    // A call during a running load is dropped, not queued. Every way out of a load has to clear
    // the flag, or no later page could be requested.
    if (isFetchingVideos_) return;
    isFetchingVideos_ = true;
    if (downloadOperation_) downloadOperation_->cancel();
    const std::uint64_t generation = videosRequest_.begin();
    auto request = downloadURLRequestForStartIndex(index);
    if (!request) {
        // This takes the normal failure path, which also clears isFetchingVideos_, so a later
        // attempt isn't blocked.
        didFailDownloadingVideosWithError(net::makeURLError(ns::kURLErrorBadURL, ""));
        return;
    }
    // The list owns the operation and the operation owns these handlers, so they hold the list
    // weakly to avoid a cycle. The generation is copied in, to be compared with the current one
    // when the answer arrives.
    std::weak_ptr<ns::Object> weak = weak_from_this();
    downloadOperation_ = std::make_shared<net::HTTPRequestOperation>(*request);
    downloadOperation_->setCompletionBlockWithSuccess(
        [weak, generation](net::HTTPRequestOperation&, const ns::Data& body) {
            auto self = std::static_pointer_cast<KPLYouTubeVideosViewController>(weak.lock());
            if (self && self->videosRequest_.isCurrent(generation)) self->didFinishDownloadingVideosData(body);
        },
        [weak, generation](net::HTTPRequestOperation&, const ns::Error& error) {
            // Only this list cancels its requests (a reload replaced it, the background): no failure.
            if (error.isCancellation()) return;
            auto self = std::static_pointer_cast<KPLYouTubeVideosViewController>(weak.lock());
            if (self && self->videosRequest_.isCurrent(generation)) self->didFailDownloadingVideosWithError(error);
        });
    downloadOperation_->start();
}

void KPLYouTubeVideosViewController::didFinishDownloadingVideosData(const ns::Data& data) { beginToDecodeVideosData(data); }

void KPLYouTubeVideosViewController::didFailDownloadingVideosWithError(const ns::Error& error) { didFailLoadingContentsWithError(error); }

void KPLYouTubeVideosViewController::beginToDecodeVideosData(const ns::Data& data) {
    if (!videosDecodingQueue_) {
        videosDecodingQueue_ = std::make_shared<ns::OperationQueue>();
        videosDecodingQueue_->setMaxConcurrentOperationCount(1);
        videosDecodingQueue_->setName("KPLYouTubeVideosViewController.decoding");
    }
    auto operation = std::make_shared<KPLXMLYouTubeVideosOperation>();
    operation->setXMLData(data);
    std::weak_ptr<ns::Object> weak = weak_from_this();
    // No new generation is begun here: download and decoding share the one the success handler has
    // just checked, so a reload between the two outdates both.
    const std::uint64_t generation = videosRequest_.generation();
    operation->setCompletionHandler([weak, generation](auto videos, auto error) {
        auto self = std::static_pointer_cast<KPLYouTubeVideosViewController>(weak.lock());
        // A page decoded for a request that a reload replaced meanwhile is dropped.
        if (!self || !self->videosRequest_.isCurrent(generation)) return;
        // An answer that is not the feed fails as the request would; a feed without entries adds
        // no rows.
        if (!videos && error) {
            self->didFailLoadingContentsWithError(KPLAdditions::unreadableAnswerError());
        } else {
            // Also reached with neither videos nor an error; the load then ends normally and the
            // list stays as it was.
            self->didFinishDecodingVideos(videos);
        }
    });
    videosDecodingQueue_->addOperation(operation);
}

void KPLYouTubeVideosViewController::didFinishDecodingVideos(const std::optional<std::vector<std::shared_ptr<KPLYouTubeVideo>>>& videos) {
    if (videos) {
        // The rows are counted from videos_, so the page goes in before didFinishLoadingContents
        // is called. A first page without entries leaves an empty list here, no longer a nil one.
        if (!videos_) videos_ = *videos;
        else videos_->insert(videos_->end(), videos->begin(), videos->end());
    }
    auto table = tableView();
    // Read before the loading ends and set again after it. Further pages go to the end, so the
    // same index path still means the same video: row 7 stays row 7 when rows 20 to 39 arrive.
    auto selected = table ? table->indexPathForSelectedRow() : std::nullopt;
    didFinishLoadingContents();
    // The playing video stays marked on the tablet.
    if (table && selected) table->selectRowAtIndexPath(selected, false, ui::TableViewScrollPosition::None);
}

std::shared_ptr<KPLYouTubeVideo> KPLYouTubeVideosViewController::videoAtIndex(int index) const {
    // An index outside 0 to size - 1, or a list not loaded yet, gives null, which the callers
    // accept: showVideo does nothing, a cell gets blank texts and a row has no thumbnail address.
    if (!videos_ || index < 0 || index >= static_cast<int>(videos_->size())) return nullptr;
    return (*videos_)[static_cast<std::size_t>(index)];
}

void KPLYouTubeVideosViewController::showVideo(const std::shared_ptr<KPLYouTubeVideo>& video, bool animated) {
    if (!video) return;
    if (ui::isPad()) {
        ns::Value::Dictionary userInfo;
        userInfo[KPLYouTubeVideosViewControllerVideoKey] = ns::Value(video);
        ns::NotificationCenter::defaultCenter()->post(KPLYouTubeVideosViewControllerSelectionChangedNotification, shared_from_this(),
                                                      std::move(userInfo));
        return;
    }
    auto page = KPLYouTubeVideoViewController::initWithVideoURL(video->URL());
    // shared_from_this gives a pointer to a base that doesn't derive from the delegate interface,
    // so a dynamic cast is needed to cross over. The page keeps only a weak pointer and doesn't
    // hold the list alive.
    page->setDelegate(std::dynamic_pointer_cast<KPLYouTubeVideoViewControllerDelegate>(shared_from_this()));
    auto navigation = KPLNavigationController::initWithRootViewController(page);
    for (ui::ViewController* controller : {static_cast<ui::ViewController*>(page.get()), static_cast<ui::ViewController*>(navigation.get())}) {
        controller->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
        controller->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
    }
    presentViewController(navigation, animated);
}

void KPLYouTubeVideosViewController::youTubeVideoViewControllerDidFinish(KPLYouTubeVideoViewController& page) {
    // Once the delegate is cleared, another press of Done while the page is closing reaches nobody
    // and can't ask for a second dismissal.
    page.setDelegate(nullptr);
    dismissViewControllerAnimated(true);
}

// --- Cells ---

std::shared_ptr<ui::TableViewCell> KPLYouTubeVideosViewController::cellForContentAtIndexPath(ui::IndexPath indexPath) {
    std::shared_ptr<KPLYouTubeCell> cell;
    // Three sources in turn: a reusable cell, one loaded from the nib, and a bare cell as the last
    // resort, so the code below has a cell to fill.
    if (auto table = tableView()) cell = std::dynamic_pointer_cast<KPLYouTubeCell>(table->dequeueReusableCellWithIdentifier(KPLYouTubeCellReuseIdentifier));
    if (!cell) {
        cell = JXK::objectOfClass<KPLYouTubeCell>("KPLYouTubeCell", ns::Bundle::bundleNamed(KPLNibs::kBundleName), nullptr, ns::Value());
        if (!cell) cell = std::make_shared<KPLYouTubeCell>();
    }
    auto video = videoAtIndex(indexPath.row);
    // A reused cell still holds the last row's texts, so each label is set even when there is
    // nothing to show; skipping a missing date would leave another video's date standing.
    if (auto label = cell->titleLabel()) label->setText(video ? video->title().value_or("") : "");
    const bool dated = video && video->date();
    if (auto label = cell->timeLabel()) label->setText(dated ? videoTimeFormatter_()->stringFromDate(*video->date()) : "");
    if (auto label = cell->dateLabel()) label->setText(dated ? videoDateFormatter_()->stringFromDate(*video->date()) : "");
    if (auto image = cell->thumbnailImageView()) image->setImage(thumbnailForRowAtIndexPath(indexPath, true));
    return cell;
}

void KPLYouTubeVideosViewController::setCell(ui::TableViewCell& cell, const cg::Color& backgroundColor, const cg::Color& textShadowColor,
                                             ui::IndexPath atIndexPath, bool odd) {
    KPLLoadingZebraPagedTableViewController::setCell(cell, backgroundColor, textShadowColor, atIndexPath, odd);
    // typeid matches the exact class, so a subclass of either cell gets only what the base call
    // does. The match also makes the static_cast below valid.
    if (typeid(cell) == typeid(KPLYouTubeCell)) {
        auto& row = static_cast<KPLYouTubeCell&>(cell);
        auto thumbnail = row.thumbnailImageView();
        row.setRowColors(backgroundColor, textShadowColor, thumbnail.get());
    } else if (typeid(cell) == typeid(KPLMoreCell)) {
        if (auto label = static_cast<KPLMoreCell&>(cell).moreLabel()) label->setShadowColor(textShadowColor);
    }
}

void KPLYouTubeVideosViewController::didSelectContentAtIndexPath(ui::IndexPath indexPath) { showVideo(videoAtIndex(indexPath.row), true); }

// --- Hooks of the base chain ---

void KPLYouTubeVideosViewController::viewDidLoad() {
    KPLLoadingZebraPagedTableViewController::viewDidLoad();
    if (auto table = tableView()) table->setRowHeight(kRowHeight);
    if (auto more = moreCell()) more->setCaption(KPLLocalizedString("MORE_YOUTUBE_VIDEOS", "More..."));
    showMoreLoading(false);
}

void KPLYouTubeVideosViewController::didReceiveMemoryWarning() {
    KPLLoadingZebraPagedTableViewController::didReceiveMemoryWarning();
    videoTimeFormatter__.reset();
    videoDateFormatter__.reset();
}

void KPLYouTubeVideosViewController::applicationDidEnterBackground(const ns::Notification& notification) {
    KPLLoadingZebraPagedTableViewController::applicationDidEnterBackground(notification);
    videoTimeFormatter__.reset();
    videoDateFormatter__.reset();
    // The flag covers decoding as well as the download, so a page already received but not yet
    // decoded is also asked for again. With 40 videos held the index kept is 40, and the request
    // on return has start-index 41.
    if (isFetchingVideos_) {
        videosRequest_.setCancelledInBackground(videos_ ? static_cast<int>(videos_->size()) : 0);
        isFetchingVideos_ = false;
        cancelDownloadAndDecoding();
    }
}

void KPLYouTubeVideosViewController::applicationWillEnterForeground(const ns::Notification& notification) {
    KPLLoadingZebraPagedTableViewController::applicationWillEnterForeground(notification);
    if (auto index = videosRequest_.cancelledInBackgroundStartIndex(); index && !isFetchingVideos_) beginToDownloadVideosFromIndex(*index);
}

void KPLYouTubeVideosViewController::willLoadContentsForReason(KPLLoadingContentsReason reason) {
    KPLLoadingZebraPagedTableViewController::willLoadContentsForReason(reason);
    // A further page keeps the rows held, and their count gives its position. If a page is still
    // loading, it goes on and the new request is dropped by beginToDownloadVideosFromIndex.
    if (reason == KPLLoadingContentsReasonMore) return;
    // Clearing leaves the optional set, so videos() gives an empty list during a reload, not nil,
    // and the next request starts from index 0.
    if (videos_) videos_->clear();
    // The flag has to be cleared here, or the load that follows would return at once as a
    // duplicate.
    if (isFetchingVideos_) {
        // A reload replaces the page under way.
        isFetchingVideos_ = false;
        cancelDownloadAndDecoding();
    }
    // Otherwise the return to the foreground could ask for a page at a position from the list just
    // emptied.
    videosRequest_.forgetCancelledInBackground();
}

void KPLYouTubeVideosViewController::loadContentsForReason(KPLLoadingContentsReason reason) {
    KPLLoadingZebraPagedTableViewController::loadContentsForReason(reason);
    beginToDownloadVideos();
}

void KPLYouTubeVideosViewController::didFinishLoadingContents() {
    KPLLoadingZebraPagedTableViewController::didFinishLoadingContents();
    // Cleared last, so a page request made during the base call would still be dropped.
    isFetchingVideos_ = false;
}

void KPLYouTubeVideosViewController::didFailLoadingContentsWithError(const std::optional<ns::Error>& error) {
    KPLLoadingZebraPagedTableViewController::didFailLoadingContentsWithError(error);
    isFetchingVideos_ = false;
}

ns::URL KPLYouTubeVideosViewController::thumbnailsFileCacheContainerURL() {
    auto caches = JXK::URLForCachesDirectory();
    return caches ? caches->appendingPathComponent(kThumbnailsCacheFolderName)
                  : KPLLoadingZebraPagedTableViewController::thumbnailsFileCacheContainerURL();
}

std::optional<ns::URL> KPLYouTubeVideosViewController::thumbnailURLForRowAtIndexPath(ui::IndexPath indexPath) {
    // Section 1 holds the more row, whose row 0 would otherwise be taken for the first video and
    // get its thumbnail.
    if (indexPath.section != 0) return std::nullopt;
    auto video = videoAtIndex(indexPath.row);
    return video ? video->iconURL() : std::nullopt;
}

std::shared_ptr<cg::Image> KPLYouTubeVideosViewController::thumbnailPlaceholderImage() {
    return KPLAdditions::bundledImageNamed("KPLYouTubeVideoCellThumbnailPlaceholder.png");
}

cg::Size KPLYouTubeVideosViewController::thumbnailDisplaySize() { return KPLMediaNibs::kYouTubeCellThumbnailFrame.size; }

void KPLYouTubeVideosViewController::updateCell(ui::TableViewCell& cell, const std::shared_ptr<cg::Image>& thumbnail) {
    // A cell of another class is left as it is; unlike the exact match in setCell, this test also
    // accepts subclasses.
    if (auto* row = dynamic_cast<KPLYouTubeCell*>(&cell)) {
        if (auto image = row->thumbnailImageView()) image->setImage(thumbnail);
    }
}
