/*
 * Downloads pages of news from the app feed, decodes them on a background queue and shows them in
 * a table with one section per day. A load runs from downloadNewsFromIndex through the request's
 * callbacks and the decoding operation back to the main thread, where didFinishDecodingGroupedNews
 * merges the page. Two lists are kept side by side: the groups by day feed the table, the flat
 * list answers the article screen's previous and next. A first load or reload empties both and
 * starts at index 0; a next page is added to them. A request counter keeps the decoded results of
 * a replaced request out.
 */
#include "Classes/controllers/news/KPLNewsViewController.h"

#include <algorithm>
#include <typeinfo>

#include "Classes/additions/NSError+KPLAdditions.h"
#include "Classes/additions/UIImage+KPLAdditions.h"
#include "Classes/controllers/news/KPLNewsDetailViewController.h"
#include "Classes/controllers/news/views/KPLNewsCell.h"
#include "Classes/controllers/news/views/KPLNewsHeaderView.h"
#include "Classes/controllers/news/views/KPLNewsNibs.h"
#include "Classes/networking/KPLAppFeedHTTPClient.h"
#include "Classes/operations/KPLNewsListOperation.h"
#include "Classes/services/KPLParameters.h"
#include "Classes/views/KPLLocalizedString.h"
#include "Classes/views/KPLMoreCell.h"
#include "Classes/views/KPLNibs.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/URLError.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "toolkit/utilities/JXK.h"

namespace {

constexpr const char* kResourceBundle = "KP&L";
constexpr const char* kNewsCellNib = "KPLNewsCell";
constexpr const char* kNewsCellNoDisclosureNib = "KPLNewsCell_NoDisclosure";

// Treats nil and "" alike, so an optional request parameter is sent only when it has a value.
bool hasText(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

// --- Creation ---

void KPLNewsViewController::registerNibsIfNeeded() {
    KPLNewsNibs::registerIfNeeded();
    KPLNibs::registerScreenIfNeeded(kNibName, [](const std::shared_ptr<ns::Object>& owner) { return KPLNibs::loadingTableScreen(owner, true); });
}

std::shared_ptr<KPLNewsViewController> KPLNewsViewController::init() { return std::make_shared<KPLNewsViewController>(); }

KPLNewsViewController::KPLNewsViewController(std::string nibName, std::string bundleName)
    : KPLLoadingZebraPagedTableViewController(std::move(nibName), std::move(bundleName)) {
    registerNibsIfNeeded();
    setTitle(KPLLocalizedString("News", "News"));
    // Only on a pad does the list follow the article screen: there shouldShowDetailOfNews pushes
    // nothing, and the selection has to keep up with an article shown elsewhere.
    if (ui::isPad()) registerToDetailNotifications();
}

// Callbacks still on their way hold the list weakly and find nothing after this. Off the pad no
// observer was registered, and clearing the empty tokens changes nothing.
KPLNewsViewController::~KPLNewsViewController() {
    cancelDownloadAndDecoding();
    unregisterFromDetailNotifications();
}

// Stops both halves of a load: the request in flight, if it still exists, and the queued decoding.
// Work that has already finished is not undone here; the request counter deals with a decoded
// result still waiting for the main thread.
void KPLNewsViewController::cancelDownloadAndDecoding() {
    if (auto operation = downloadOperation_.lock()) operation->cancel();
    downloadOperation_.reset();
    if (decodingQueue_) decodingQueue_->cancelAllOperations();
}

bool KPLNewsViewController::usesZebra() {
    // Read again at each call, so the colour hooks below all follow the parameter's current value.
    return KPLParameters::BOOLFromParameterValue(KPLParameters::parameterForKey("KPLNewsViewControllerUsesZebraTable"), true);
}

// Made on first use and dropped on a memory warning or when the application goes to the
// background. The returned reference is to the member itself, which is null after such a drop, so
// use it at once and do not keep it.
const std::shared_ptr<ns::DateFormatter>& KPLNewsViewController::timeDateFormatter() {
    if (!timeDateFormatter_) {
        timeDateFormatter_ = std::make_shared<ns::DateFormatter>();
        timeDateFormatter_->setTimeStyle(ns::DateFormatter::Style::Short);
        timeDateFormatter_->setDateStyle(ns::DateFormatter::Style::None);
    }
    return timeDateFormatter_;
}

const std::shared_ptr<ns::DateFormatter>& KPLNewsViewController::fullDateFormatter() {
    if (!fullDateFormatter_) {
        fullDateFormatter_ = std::make_shared<ns::DateFormatter>();
        fullDateFormatter_->setDateStyle(ns::DateFormatter::Style::Full);
        fullDateFormatter_->setTimeStyle(ns::DateFormatter::Style::None);
    }
    return fullDateFormatter_;
}

// --- Requests and decoding ---

std::optional<net::URLRequest> KPLNewsViewController::downloadURLRequestFromNewsAtIndex(int start) {
    ns::Value::Dictionary parameters;
    parameters["step"] = ns::Value(kNewsPageSize);
    parameters["charset"] = ns::Value("utf-8");
    parameters["start"] = ns::Value(start);
    // Only a nil section becomes "0"; an empty one is sent as it is, whereas the category and
    // filter below are left out when nil or empty.
    parameters["s"] = ns::Value(sectionForFetchingNews().value_or("0"));
    if (auto category = categoryForFetchingNews(); hasText(category)) parameters["c"] = ns::Value(*category);
    if (auto filter = filterForFetchingNews(); hasText(filter)) parameters["q"] = ns::Value(*filter);
    return KPLAppFeedHTTPClient::sharedClient()->requestWithMethod("GET", "articles/", parameters);
}

// Starts the load of one page and replaces whatever load was under way. `start` is the index in
// the feed of the first news wanted: 0 for a fresh list, the number of news already held for a
// next page.
void KPLNewsViewController::downloadNewsFromIndex(int start) {
    cancelDownloadAndDecoding();
    // Raised before the request is built, so a decoded result of the earlier load is dropped even
    // when this one fails at once. If decoding began under 4 and a reload makes the counter 5, the
    // hand-over compares 4 with 5 and does nothing.
    ++newsRequestGeneration_;
    auto request = downloadURLRequestFromNewsAtIndex(start);
    if (!request) {
        // A request that cannot be built ends in the same step as a network failure, so the load
        // is still reported as finished with an error.
        didFailDownloadingNewsWithError(net::makeURLError(ns::kURLErrorBadURL, ""));
        return;
    }
    // The callbacks hold the list weakly, so a slow request does not keep a closed list alive.
    // This needs the list to be owned by a shared_ptr, so it cannot be called from the
    // constructor.
    std::weak_ptr<KPLNewsViewController> weakSelf = std::static_pointer_cast<KPLNewsViewController>(sharedController());
    auto client = KPLAppFeedHTTPClient::sharedClient();
    auto operation = client->HTTPRequestOperationWithRequest(
        *request,
        [weakSelf](net::HTTPRequestOperation&, const ns::Data& body) {
            if (auto self = weakSelf.lock()) self->didFinishDownloadingNewsXMLData(body);
        },
        [weakSelf](net::HTTPRequestOperation&, const ns::Error& error) {
            // Only this list cancels its requests, when a newer one replaces them or when it goes:
            // the cancellation is no failure to report (nor a reason to wait for the network).
            if (error.isCancellation()) return;
            if (auto self = weakSelf.lock()) self->didFailDownloadingNewsWithError(error);
        });
    // Stored before the operation is enqueued, so cancelDownloadAndDecoding can reach it from the
    // start. The member is weak: the local pointer keeps the operation alive until the client has
    // it.
    downloadOperation_ = operation;
    client->enqueueHTTPRequestOperation(operation);
}

void KPLNewsViewController::didFinishDownloadingNewsXMLData(const ns::Data& data) { beginDecodingNewsXMLData(data); }

// Request failures pass through here, separate from decoding failures, which
// didFinishDecodingGroupedNews reports itself. No downloaded notification is posted on this path.
void KPLNewsViewController::didFailDownloadingNewsWithError(const ns::Error& error) { didFailLoadingContentsWithError(error); }

void KPLNewsViewController::beginDecodingNewsXMLData(const ns::Data& data) {
    auto operation = std::make_shared<KPLNewsListOperation>();
    operation->setXMLData(data);
    // The completion block belongs to the operation, so holding the operation strongly inside it
    // would make a cycle and neither would be freed.
    std::weak_ptr<KPLNewsListOperation> weakOperation = operation;
    std::weak_ptr<KPLNewsViewController> weakSelf = std::static_pointer_cast<KPLNewsViewController>(sharedController());
    // Copied now, on the main thread, so the block carries the number of the load it belongs to
    // instead of reading the member from the decoding thread.
    const std::uint64_t generation = newsRequestGeneration_;
    // Runs on the decoding thread; the list is touched on the main thread only, and only when it is
    // still there and no newer request started meanwhile. Cancelling the operation is not enough:
    // one that had already finished cannot be cancelled, yet its hand-over may still be queued.
    operation->setCompletionBlock([weakOperation, weakSelf, generation] {
        auto finished = weakOperation.lock();
        if (!finished) return;
        // From here the operation is held strongly: its decoded lists must live until the main run
        // loop reaches this block, when the queue may already have let go of it.
        ns::RunLoop::main().perform([finished, weakSelf, generation] {
            auto self = weakSelf.lock();
            // The order matters: the list must be known to exist before its counter is read.
            if (!self || finished->isCancelled() || generation != self->newsRequestGeneration_) return;
            self->didFinishDecodingGroupedNews(finished->groupedNews(), finished->ungroupedNews(),
                                               finished->isUnreadable());
        });
    });
    if (!decodingQueue_) {
        decodingQueue_ = std::make_shared<ns::OperationQueue>();
        // One operation at a time, so pages are decoded in the order they were added.
        decodingQueue_->setMaxConcurrentOperationCount(1);
        decodingQueue_->setName("KPLNewsViewController.decoding");
    }
    // Added last, because the operation may start at once and needs its data and completion block
    // in place.
    decodingQueue_->addOperation(operation);
}

void KPLNewsViewController::didFinishDecodingGroupedNews(const std::optional<KPLNewsGroups>& groupedNews,
                                                        const std::optional<KPLNews::NewsArray>& ungrouped,
                                                        bool unreadable) {
    // Merged before the load is reported as finished, because the table's section and row counts
    // come from groupsOfNews_. After a first load or reload the member is empty, so the page
    // stands alone; for a next page the earlier days stay.
    groupsOfNews_ = KPLNews::mergeGroupedNewsByDate(groupsOfNews_, groupedNews);
    // Whether the page brought anything is judged by the flat list alone. The cases below then go
    // in order: news found, answer unreadable, empty page after earlier ones, nothing at all. An
    // unreadable next page is therefore reported as an error even though rows are already shown.
    const bool pageHasNews = ungrouped && !ungrouped->empty();
    if (pageHasNews) {
        KPLNews::NewsArray all = ungroupedNews_.value_or(KPLNews::NewsArray{});
        all.insert(all.end(), ungrouped->begin(), ungrouped->end());
        // Pages can overlap: if an article is published between two requests, the news that was at
        // index 19 moves to 20 and comes again with a page starting at 20. Held twice, it would
        // confuse the search for the neighbours of an item.
        ungroupedNews_ = KPLNews::removeDuplicatesFromNewsArray(all);
        didFinishLoadingContents();
    } else if (unreadable) {
        // Shown as a failed request is: "No Results" would say the feed has no such news.
        didFailLoadingContentsWithError(KPLAdditions::unreadableAnswerError());
    } else if (groupsOfNews_ && !groupsOfNews_->empty()) {
        // A next page that came back empty leaves the list as it was.
        didFinishLoadingContents();
    } else {
        didFailLoadingContentsWithError(KPLAdditions::noResultsError());
    }

    // Posted after each decoded page, also when it was unreadable or empty. The grouped and
    // ungrouped entries hold this page only, the merged entry all pages so far; an entry whose
    // list is nil is left out, so observers must allow for missing keys.
    ns::Value::Dictionary userInfo;
    if (groupedNews) userInfo[KPLNewsViewControllerGroupedNewsKey] = valueOfNewsGroups(*groupedNews);
    if (groupsOfNews_) userInfo[KPLNewsViewControllerMergedNewsKey] = valueOfNewsGroups(*groupsOfNews_);
    if (ungrouped) userInfo[KPLNewsViewControllerUngroupedNewsKey] = valueOfNewsArray(*ungrouped);
    ns::NotificationCenter::defaultCenter()->post(KPLNewsViewControllerNewsDownloadedNotification, sharedController(),
                                                  std::move(userInfo));
}

// --- The list ---

int KPLNewsViewController::countAllNews() const {
    // Counts the rows of all days, undated ones included. The sum is the start index of the next
    // page: days with 12 and 8 news give 20, and as indexes begin at 0 the next request asks from
    // 20.
    int count = 0;
    if (groupsOfNews_) {
        for (const auto& group : *groupsOfNews_) count += static_cast<int>(group.content.size());
    }
    return count;
}

std::shared_ptr<KPLNews> KPLNewsViewController::newsAtIndexPath(ui::IndexPath indexPath) const {
    // Negative values are refused before the casts to std::size_t, which would turn them into huge
    // indexes. Callers count on nil for a path outside the groups, for instance after a reload has
    // emptied them.
    if (!groupsOfNews_ || indexPath.section < 0 || indexPath.row < 0) return nullptr;
    if (indexPath.section >= static_cast<int>(groupsOfNews_->size())) return nullptr;
    const auto& content = (*groupsOfNews_)[static_cast<std::size_t>(indexPath.section)].content;
    if (indexPath.row >= static_cast<int>(content.size())) return nullptr;
    return content[static_cast<std::size_t>(indexPath.row)];
}

// Finds news by its code, not by its object, because a reload or the article screen may hold
// another object for the same article. The first match in section and row order wins; nil news or
// an empty list gives no path.
std::optional<ui::IndexPath> KPLNewsViewController::indexPathOfNews(const std::shared_ptr<KPLNews>& news) const {
    if (!news || !groupsOfNews_) return std::nullopt;
    for (std::size_t section = 0; section < groupsOfNews_->size(); ++section) {
        const auto& content = (*groupsOfNews_)[section].content;
        for (std::size_t row = 0; row < content.size(); ++row) {
            if (content[row] && content[row]->hasSameCodeOfNews(news.get())) {
                return ui::IndexPath::forRow(static_cast<int>(row), static_cast<int>(section));
            }
        }
    }
    return std::nullopt;
}

void KPLNewsViewController::selectNews(const std::shared_ptr<KPLNews>& news, bool animated, bool preserveVisibility,
                                      ui::TableViewScrollPosition scrollPosition) {
    // Remembered even when the news is not in the list yet, so showLoadedContents can select its
    // row once a later page brings it. Nil clears the memory but leaves the table's current
    // selection alone.
    selectedNews_ = news;
    auto indexPath = indexPathOfNews(news);
    auto table = tableView();
    if (!indexPath || !table) return;
    // Without preserveVisibility the position is forced to None, so the selection is set without
    // scrolling.
    table->selectRowAtIndexPath(indexPath, animated, preserveVisibility ? scrollPosition : ui::TableViewScrollPosition::None);
    // Selecting with None does not scroll, so a row out of sight would stay there. Scrolling with
    // None moves the table just far enough to show the row, and not at all when it is already
    // visible.
    if (preserveVisibility && scrollPosition == ui::TableViewScrollPosition::None) {
        table->scrollToRowAtIndexPath(*indexPath, ui::TableViewScrollPosition::None, animated);
    }
}

// On a pad a tap pushes no article screen; didSelectContentAtIndexPath still posts the selection,
// which is what others can react to.
bool KPLNewsViewController::shouldShowDetailOfNews(const std::shared_ptr<KPLNews>&) { return !ui::isPad(); }

std::string KPLNewsViewController::titleForDayKey(std::int32_t key) {
    // Undated news are grouped under -1, which is no day: their header stays empty rather than
    // showing the last second of the year 2000.
    if (key == -1) return "";
    // The key counts seconds from the start of 2001: 0 is 1 January 2001 in UTC, and 86400 is one
    // day later.
    return fullDateFormatter()->stringFromDate(ns::Date(static_cast<double>(key)));
}

// --- The article screen's notification ---

void KPLNewsViewController::registerToDetailNotifications() {
    // Nil as the sender means news changes of any article screen are heard, not just those of one
    // this list opened.
    auto center = ns::NotificationCenter::defaultCenter();
    // The tokens are members: destroying the list removes both observers, so `this` stays valid.
    detailNewsChangedToken_ = center->addObserver(KPLNewsDetailViewControllerNewsChangedNotification, nullptr,
                                                  [this](const ns::Notification& n) { detailNewsChangedNotification(n); });
    detailNewsUpdatedToken_ = center->addObserver(KPLNewsDetailViewControllerNewsChangedNotification, nullptr,
                                                  [this](const ns::Notification& n) { detailNewsUpdatedNotification(n); });
}

void KPLNewsViewController::unregisterFromDetailNotifications() {
    // Assigning an empty token destroys the old one, which removes its observer. Calling this
    // again is harmless.
    detailNewsChangedToken_ = ns::ObserverToken();
    detailNewsUpdatedToken_ = ns::ObserverToken();
}

namespace {

std::shared_ptr<KPLNews> newsOfDetailNotification(const ns::Notification& notification) {
    // The news is stored under the notification's own name. Nil when the entry is missing.
    auto entry = notification.userInfo.find(KPLNewsDetailViewControllerNewsChangedNotification);
    if (entry == notification.userInfo.end()) return nullptr;
    return entry->second.objectAs<KPLNews>();
}

}  // namespace

void KPLNewsViewController::detailNewsChangedNotification(const ns::Notification& notification) {
    // Follows the article screen as it moves through the list, scrolling only when the row is out
    // of sight. A notification without news clears the remembered selection.
    selectNews(newsOfDetailNotification(notification), true, true, ui::TableViewScrollPosition::None);
}

void KPLNewsViewController::detailNewsUpdatedNotification(const ns::Notification& notification) {
    auto indexPath = indexPathOfNews(newsOfDetailNotification(notification));
    auto table = tableView();
    if (!indexPath || !table) return;
    auto visible = table->indexPathsForVisibleRows();
    // Rows out of sight need no reload: cellForContentAtIndexPath fills them from the news when
    // they scroll in.
    if (std::find(visible.begin(), visible.end(), *indexPath) == visible.end()) return;
    // The article screen may have replaced the title: the row shows it again.
    table->reloadRowsAtIndexPaths({*indexPath}, ui::TableViewRowAnimation::Fade);
    // Reloading replaces the cell and its selected look, so the row is selected again, without
    // animation or scrolling.
    table->selectRowAtIndexPath(indexPath, false, ui::TableViewScrollPosition::None);
}

// --- KPLBrowsing ---

bool KPLNewsViewController::isFirstItem(const std::shared_ptr<ns::Object>& item) {
    // The browsing methods use the flat list, where neighbours may belong to different days. An
    // item that is nil or no KPLNews, or an empty list, gives false here and no neighbour below.
    // An item missing from the list is neither first nor last, yet has no neighbours either.
    auto news = std::dynamic_pointer_cast<KPLNews>(item);
    if (!news || !ungroupedNews_ || ungroupedNews_->empty()) return false;
    return ungroupedNews_->front()->hasSameCodeOfNews(news.get());
}

bool KPLNewsViewController::isLastItem(const std::shared_ptr<ns::Object>& item) {
    auto news = std::dynamic_pointer_cast<KPLNews>(item);
    if (!news || !ungroupedNews_ || ungroupedNews_->empty()) return false;
    return ungroupedNews_->back()->hasSameCodeOfNews(news.get());
}

std::shared_ptr<ns::Object> KPLNewsViewController::itemFollowingItem(const std::shared_ptr<ns::Object>& item) {
    auto news = std::dynamic_pointer_cast<KPLNews>(item);
    if (!news || !ungroupedNews_) return nullptr;
    std::size_t index = news->indexInNewsArray(*ungroupedNews_);
    // "Not found" is tested before any arithmetic on the index. With 3 news, index 2 is the last:
    // 2 + 1 >= 3, so nothing follows.
    if (index == KPLNewsNotFound || index + 1 >= ungroupedNews_->size()) return nullptr;
    return (*ungroupedNews_)[index + 1];
}

std::shared_ptr<ns::Object> KPLNewsViewController::itemPrecedingItem(const std::shared_ptr<ns::Object>& item) {
    auto news = std::dynamic_pointer_cast<KPLNews>(item);
    if (!news || !ungroupedNews_) return nullptr;
    std::size_t index = news->indexInNewsArray(*ungroupedNews_);
    // Index 0 has to stop here: the index is unsigned, and 0 - 1 would wrap to a huge number.
    if (index == KPLNewsNotFound || index == 0) return nullptr;
    return (*ungroupedNews_)[index - 1];
}

// --- Notification values ---

ns::Value KPLNewsViewController::valueOfNewsArray(const KPLNews::NewsArray& news) {
    ns::Value::Array array;
    array.reserve(news.size());
    for (const auto& item : news) array.emplace_back(item);
    return ns::Value(std::move(array));
}

// The reverse of valueOfNewsArray for observers of the notifications. A value that is no array
// gives an empty list, and elements that are not news are skipped, so the result can be shorter
// than the array.
KPLNews::NewsArray KPLNewsViewController::newsArrayFromValue(const ns::Value& value) {
    KPLNews::NewsArray news;
    if (const auto* array = value.array()) {
        for (const auto& element : *array) {
            if (auto item = element.objectAs<KPLNews>()) news.push_back(std::move(item));
        }
    }
    return news;
}

ns::Value KPLNewsViewController::valueOfNewsGroups(const KPLNewsGroups& groups) {
    ns::Value::Array array;
    array.reserve(groups.size());
    for (const auto& group : groups) {
        ns::Value::Dictionary entry;
        // Widened here and narrowed again in newsGroupsFromValue; the key starts as a 32-bit
        // number, so it comes back unchanged.
        entry[KPLNewsGroupKey] = ns::Value(static_cast<long long>(group.key));
        entry[KPLNewsGroupContent] = valueOfNewsArray(group.content);
        array.emplace_back(std::move(entry));
    }
    return ns::Value(std::move(array));
}

KPLNewsGroups KPLNewsViewController::newsGroupsFromValue(const ns::Value& value) {
    KPLNewsGroups groups;
    const auto* array = value.array();
    if (!array) return groups;
    for (const auto& element : *array) {
        const auto* entry = element.dictionary();
        if (!entry) continue;
        auto key = entry->find(KPLNewsGroupKey);
        auto content = entry->find(KPLNewsGroupContent);
        // An entry without a key, without content or with a key that is no integer is skipped
        // whole, and the other groups are still read. Content that is no array gives a group
        // without news.
        if (key == entry->end() || content == entry->end() || !key->second.integerValue()) continue;
        groups.push_back(KPLNewsGroup{static_cast<std::int32_t>(*key->second.integerValue()), newsArrayFromValue(content->second)});
    }
    return groups;
}

// --- Hooks of the base chain ---

void KPLNewsViewController::viewDidLoad() {
    KPLLoadingZebraPagedTableViewController::viewDidLoad();
    if (auto table = tableView()) table->setRowHeight(kRowHeight);
}

void KPLNewsViewController::didReceiveMemoryWarning() {
    KPLLoadingZebraPagedTableViewController::didReceiveMemoryWarning();
    // Both formatters are made again at the next use, so dropping them costs only time.
    timeDateFormatter_.reset();
    fullDateFormatter_.reset();
}

void KPLNewsViewController::applicationDidEnterBackground(const ns::Notification& notification) {
    KPLLoadingZebraPagedTableViewController::applicationDidEnterBackground(notification);
    timeDateFormatter_.reset();
    fullDateFormatter_.reset();
}

cg::Color KPLNewsViewController::contentViewBackgroundColor() {
    // With zebra off, the content, the advertising area and the rows all take
    // lightBackgroundColor, so no row stands out from what surrounds it.
    if (usesZebra()) return KPLLoadingZebraPagedTableViewController::contentViewBackgroundColor();
    return lightBackgroundColor();
}

cg::Color KPLNewsViewController::advertisingViewBackgroundColor() {
    if (usesZebra()) return KPLLoadingZebraPagedTableViewController::contentViewBackgroundColor();
    return lightBackgroundColor();
}

void KPLNewsViewController::willLoadContentsForReason(KPLLoadingContentsReason reason) {
    KPLLoadingZebraPagedTableViewController::willLoadContentsForReason(reason);
    // Relies on the order of the reason constants: everything from FirstLoad to Reload starts the
    // list afresh. Both lists go together, since keeping one would let the table and the
    // previous/next control disagree. A next page falls outside the range and keeps them, because
    // its result is merged in.
    if (reason >= KPLLoadingContentsReasonFirstLoad && reason <= KPLLoadingContentsReasonReload) {
        groupsOfNews_.reset();
        ungroupedNews_.reset();
    }
}

void KPLNewsViewController::loadContentsForReason(KPLLoadingContentsReason reason) {
    KPLLoadingZebraPagedTableViewController::loadContentsForReason(reason);
    // The base step has already run when this refuses; refusing only keeps the request from being
    // sent.
    if (!shouldStartLoadingNewsForReason(reason)) return;
    if (reason >= KPLLoadingContentsReasonFirstLoad && reason <= KPLLoadingContentsReasonReload) {
        downloadNewsFromIndex(0);
    } else if (reason == KPLLoadingContentsReasonMore) {
        // Evaluated when the load starts, so the news already merged decide where the next page
        // begins.
        downloadNewsFromIndex(countAllNews());
    }
}

void KPLNewsViewController::showLoadingContentsForReason(KPLLoadingContentsReason reason) {
    KPLLoadingZebraPagedTableViewController::showLoadingContentsForReason(reason);
    // Puts the remembered selection back after the base step, in case that step reloaded the
    // table. No animation or scrolling, so the user's position stays.
    if (reason == KPLLoadingContentsReasonMore) selectNews(selectedNews_, false, false, ui::TableViewScrollPosition::None);
}

void KPLNewsViewController::showLoadedContents() {
    KPLLoadingZebraPagedTableViewController::showLoadedContents();
    selectNews(selectedNews_, false, false, ui::TableViewScrollPosition::None);
}

void KPLNewsViewController::showLoadingContentsError(const std::optional<ns::Error>& error) {
    // A cancelled load leaves the screen as it is. The request's callback already drops
    // cancellations; this covers any that arrive another way.
    if (error && error->isCancellation()) return;
    KPLLoadingZebraPagedTableViewController::showLoadingContentsError(error);
}

ns::URL KPLNewsViewController::thumbnailsFileCacheContainerURL() {
    // Kept in the caches directory, which the system may empty, so the thumbnails must be
    // obtainable again from their addresses.
    return ns::URL::fileURLWithPath(ns::FileManager::defaultManager()->cachesDirectory() + "/" + kThumbnailsCacheFolderName, true);
}

std::optional<ns::URL> KPLNewsViewController::thumbnailURLForRowAtIndexPath(ui::IndexPath indexPath) {
    auto news = newsAtIndexPath(indexPath);
    return news ? news->thumbnailURL() : std::nullopt;
}

std::shared_ptr<cg::Image> KPLNewsViewController::thumbnailPlaceholderImage() {
    return KPLAdditions::bundledImageNamed("KPLNewsNoThumbnail.png");
}

cg::Size KPLNewsViewController::thumbnailDisplaySize() { return KPLNewsNibs::kNewsCellThumbnailFrame.size; }

void KPLNewsViewController::updateCell(ui::TableViewCell& cell, const std::shared_ptr<cg::Image>& thumbnail) {
    // Other kinds of cell are ignored. Unlike in setCell, subclasses of KPLNewsCell are accepted,
    // because the thumbnail view is theirs too.
    if (auto* newsCell = dynamic_cast<KPLNewsCell*>(&cell)) {
        if (auto imageView = newsCell->thumbnailImageView()) imageView->setImage(thumbnail);
    }
}

cg::Color KPLNewsViewController::backgroundColorForRowAtIndexPath(ui::IndexPath indexPath, bool odd) {
    if (usesZebra()) return KPLLoadingZebraPagedTableViewController::backgroundColorForRowAtIndexPath(indexPath, odd);
    return lightBackgroundColor();
}

cg::Color KPLNewsViewController::textShadowColorForRowAtIndexPath(ui::IndexPath indexPath, bool odd) {
    if (usesZebra()) return KPLLoadingZebraPagedTableViewController::textShadowColorForRowAtIndexPath(indexPath, odd);
    return lightShadowColor();
}

void KPLNewsViewController::setCell(ui::TableViewCell& cell, const cg::Color& backgroundColor,
                                   const cg::Color& textShadowColor, ui::IndexPath atIndexPath, bool odd) {
    KPLLoadingZebraPagedTableViewController::setCell(cell, backgroundColor, textShadowColor, atIndexPath, odd);
    // Exactly these classes: a subclass of either styles its own views.
    if (typeid(cell) == typeid(KPLNewsCell)) {
        auto& newsCell = static_cast<KPLNewsCell&>(cell);
        if (auto thumbnail = newsCell.thumbnailImageView()) thumbnail->setBackgroundColor(backgroundColor);
        for (const auto& label : {newsCell.timeLabel(), newsCell.titleLabel(), newsCell.excerptLabel()}) {
            if (!label) continue;
            label->setBackgroundColor(backgroundColor);
            label->setShadowColor(textShadowColor);
        }
    } else if (typeid(cell) == typeid(KPLMoreCell)) {
        if (auto label = static_cast<KPLMoreCell&>(cell).moreLabel()) label->setShadowColor(textShadowColor);
    }
}

int KPLNewsViewController::numberOfSectionsOfContent() {
    return groupsOfNews_ ? static_cast<int>(groupsOfNews_->size()) : 0;
}

int KPLNewsViewController::numberOfRowsOfContentInSection(int section) {
    // Sections beyond the groups have no news rows, and a reload in progress, with the groups
    // emptied, gives 0 instead of reading past the end.
    if (!groupsOfNews_ || section < 0 || section >= static_cast<int>(groupsOfNews_->size())) return 0;
    return static_cast<int>((*groupsOfNews_)[static_cast<std::size_t>(section)].content.size());
}

std::shared_ptr<ui::TableViewCell> KPLNewsViewController::cellForContentAtIndexPath(ui::IndexPath indexPath) {
    std::shared_ptr<KPLNewsCell> cell;
    // A dequeued cell of another class fails the cast and is replaced by a new one.
    if (auto table = tableView()) cell = std::dynamic_pointer_cast<KPLNewsCell>(table->dequeueReusableCellWithIdentifier(KPLNewsCellReuseIdentifier));
    if (!cell) {
        const bool inMainBundle =
            KPLParameters::BOOLFromParameterValue(KPLParameters::parameterForKey("KPLNewsCellInMainBundle"), false);
        auto bundle = inMainBundle ? ns::Bundle::mainBundle() : ns::Bundle::bundleNamed(kResourceBundle);
        // The disclosure flag is read only when a cell is made; a reused cell keeps the look it
        // was made with.
        cell = JXK::objectOfClass<KPLNewsCell>(showsDisclosureIndicators_ ? kNewsCellNib : kNewsCellNoDisclosureNib, bundle,
                                               nullptr, ns::Value());
        // A build whose nib is missing still shows its rows.
        if (!cell) cell = std::make_shared<KPLNewsCell>();
    }
    auto news = newsAtIndexPath(indexPath);
    // Each view is set even when the news or the value is missing, because a reused cell still
    // shows its previous news.
    if (auto label = cell->titleLabel()) label->setText(news ? news->title().value_or("") : "");
    if (auto label = cell->timeLabel()) {
        label->setText(news && news->date() ? timeDateFormatter()->stringFromDate(*news->date()) : "");
    }
    if (auto label = cell->excerptLabel()) label->setText(news ? news->shortDescription().value_or("") : "");
    if (auto imageView = cell->thumbnailImageView()) imageView->setImage(thumbnailForRowAtIndexPath(indexPath, true));
    return cell;
}

void KPLNewsViewController::didSelectContentAtIndexPath(ui::IndexPath indexPath) {
    auto news = newsAtIndexPath(indexPath);
    if (news && shouldShowDetailOfNews(news)) {
        auto detail = KPLNewsDetailViewController::initWithNews(news);
        auto self = std::static_pointer_cast<KPLNewsViewController>(sharedController());
        // Set before the push, so the article screen knows its list when it sets up the
        // previous/next control. It holds the list weakly, so the two do not keep each other
        // alive.
        detail->setNewsSource(self);
        if (auto* navigation = navigationController()) navigation->pushViewController(detail, true);
    }
    // Posted whether or not an article screen was pushed. When the path no longer leads to news,
    // the dictionary is empty.
    ns::Value::Dictionary userInfo;
    if (news) userInfo[KPLNewsViewControllerNewsKey] = ns::Value(news);
    ns::NotificationCenter::defaultCenter()->post(KPLNewsViewControllerSelectionChangedNotification, sharedController(),
                                                  std::move(userInfo));
}

bool KPLNewsViewController::hasDayHeaderInSection(int section) const {
    // The view and the height of a header both depend on this one test, so they cannot disagree: a
    // section past the groups gets neither.
    return groupsOfNews_ && section >= 0 && section < static_cast<int>(groupsOfNews_->size());
}

std::shared_ptr<ui::View> KPLNewsViewController::tableViewViewForHeaderInSection(ui::TableView& tableView, int section) {
    if (!hasDayHeaderInSection(section)) return nullptr;
    auto header = std::make_shared<KPLNewsHeaderView>(cg::Rect(0, 0, tableView.frame().width(), kDayHeaderHeight));
    // Undated news get an empty title here, but their header keeps its full height.
    header->titleLabel()->setText(titleForDayKey((*groupsOfNews_)[static_cast<std::size_t>(section)].key));
    return header;
}

std::optional<cg::Float> KPLNewsViewController::tableViewHeightForHeaderInSection(ui::TableView&, int section) {
    return hasDayHeaderInSection(section) ? kDayHeaderHeight : 0;
}
