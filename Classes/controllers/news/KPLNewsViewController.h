#pragma once
// KPLNewsViewController: the paged list of news of the articles feed, the base of every news list
// (sections, search, fans' mail, grouped sections, team channels). It asks the feed for pages of 20
// news, decodes each page on its own decoding queue (one operation at a time), merges it into the
// pages shown without duplicates, shows one table section per day under a date header with a
// trailing "more" row, and tells the rest of the application which news the user chose. It is also
// the ordered source (KPLBrowsing, by news code) that the article screen walks.
//
// Subclasses shape the request with the template operations (section, category, filter) and may
// refuse a load (`shouldStartLoadingNewsForReason`).
//
// Threads: main thread only, but for the decoding operation. A new request cancels the request under
// way and every pending decoding; a page decoded for a request that was replaced meanwhile is
// dropped, and so is the cancellation of a replaced request. Destroying the list cancels both and stops its
// observers. On the tablet the list follows the article screen's news change notification from
// creation to destruction.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Classes/Models/News/KPLNews.h"
#include "Classes/controllers/base/KPLLoadingZebraPagedTableViewController.h"
#include "Classes/controllers/news/KPLBrowsing.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/URLRequest.h"

inline constexpr const char* KPLNewsViewControllerSelectionChangedNotification =
    "KPLNewsViewControllerSelectionChangedNotification";
inline constexpr const char* KPLNewsViewControllerNewsKey = "KPLNewsViewControllerNewsKey";
inline constexpr const char* KPLNewsViewControllerNewsDownloadedNotification =
    "KPLNewsViewControllerNewsDownloadedNotification";
inline constexpr const char* KPLNewsViewControllerGroupedNewsKey = "KPLNewsViewControllerGroupedNewsKey";
inline constexpr const char* KPLNewsViewControllerMergedNewsKey = "KPLNewsViewControllerMergedNewsKey";
inline constexpr const char* KPLNewsViewControllerUngroupedNewsKey = "KPLNewsViewControllerUngroupedNewsKey";

class KPLNewsViewController : public KPLLoadingZebraPagedTableViewController, public KPLBrowsing {
public:
    NS_CLASS_NAME(KPLNewsViewController)
    static constexpr int kNewsPageSize = 20;
    static constexpr float kRowHeight = 80;
    static constexpr float kDayHeaderHeight = 23;
    static constexpr const char* kNibName = "KPLNewsViewController";

    // `init`: the nib "KPLNewsViewController" of the "KP&L" bundle.
    static std::shared_ptr<KPLNewsViewController> init();
    // `initWithNibName:bundle:` (bundle names as ui::Nib has them: "" the main bundle, "KP&L").
    explicit KPLNewsViewController(std::string nibName = kNibName, std::string bundleName = "KP&L");
    ~KPLNewsViewController() override;

    // --- State ---
    // The day groups shown (nil before the first page and after a reload started), in feed order.
    const std::optional<KPLNewsGroups>& groupsOfNews() const { return groupsOfNews_; }
    // Every news loaded, in feed order, without duplicates: the order browsing walks.
    const std::optional<KPLNews::NewsArray>& ungroupedNews() const { return ungroupedNews_; }
    const std::shared_ptr<KPLNews>& selectedNews() const { return selectedNews_; }
    void setSelectedNews(std::shared_ptr<KPLNews> news) { selectedNews_ = std::move(news); }
    // The request under way, if any.
    std::shared_ptr<net::HTTPRequestOperation> downloadOperation() const { return downloadOperation_.lock(); }
    // Made on the first decoding; one operation at a time.
    const std::shared_ptr<ns::OperationQueue>& decodingQueue() const { return decodingQueue_; }
    // Made on first use, dropped on a memory warning and in the background.
    const std::shared_ptr<ns::DateFormatter>& timeDateFormatter();
    const std::shared_ptr<ns::DateFormatter>& fullDateFormatter();
    // YES from creation: the cells come from the nib with a disclosure indicator.
    bool showsDisclosureIndicators() const { return showsDisclosureIndicators_; }
    void setShowsDisclosureIndicators(bool shows) { showsDisclosureIndicators_ = shows; }
    // The parameter "KPLNewsViewControllerUsesZebraTable" (default YES), read each time.
    bool usesZebra();

    // --- Template operations of the request ---
    virtual std::optional<std::string> sectionForFetchingNews() { return std::nullopt; }
    virtual std::optional<std::string> categoryForFetchingNews() { return std::nullopt; }
    virtual std::optional<std::string> filterForFetchingNews() { return std::nullopt; }
    virtual bool shouldStartLoadingNewsForReason(KPLLoadingContentsReason) { return true; }

    // --- The list ---
    // Cancels the request under way and every pending decoding, then requests the page at `start`.
    void downloadNewsFromIndex(int start);
    void downloadNews() { downloadNewsFromIndex(countAllNews()); }
    // GET "articles/" of the app feed client with "step" 20, "charset" "utf-8", "start", "s" (the
    // section or "0"), "c" and "q" (each only when not empty). Nil when no request can be built.
    std::optional<net::URLRequest> downloadURLRequestFromNewsAtIndex(int start);
    void didFinishDownloadingNewsXMLData(const ns::Data& data);
    void didFailDownloadingNewsWithError(const ns::Error& error);
    void beginDecodingNewsXMLData(const ns::Data& data);
    // Merges a decoded page into the list and reports the load's outcome (main thread). An
    // unreadable answer fails the load with the unreadable-answer error, whatever the list holds.
    void didFinishDecodingGroupedNews(const std::optional<KPLNewsGroups>& groupedNews,
                                      const std::optional<KPLNews::NewsArray>& ungrouped, bool unreadable = false);
    int countAllNews() const;
    std::shared_ptr<KPLNews> newsAtIndexPath(ui::IndexPath indexPath) const;
    // The first row whose news has the news' code; nil for a nil news or when none matches.
    std::optional<ui::IndexPath> indexPathOfNews(const std::shared_ptr<KPLNews>& news) const;
    void selectNews(const std::shared_ptr<KPLNews>& news, bool animated, bool preserveVisibility,
                    ui::TableViewScrollPosition scrollPosition);
    // YES on the phone (and where the device cannot tell), NO on the tablet.
    virtual bool shouldShowDetailOfNews(const std::shared_ptr<KPLNews>& news);

    // The day header's text of a group key: the full date style of the device's locale and zone;
    // empty for the key of undated news (-1).
    std::string titleForDayKey(std::int32_t key);

    // --- The article screen's notification (tablet) ---
    void registerToDetailNotifications();
    void unregisterFromDetailNotifications();
    void detailNewsChangedNotification(const ns::Notification& notification);
    void detailNewsUpdatedNotification(const ns::Notification& notification);

    // --- KPLBrowsing, over `ungroupedNews`, by code ---
    bool isFirstItem(const std::shared_ptr<ns::Object>& item) override;
    bool isLastItem(const std::shared_ptr<ns::Object>& item) override;
    std::shared_ptr<ns::Object> itemFollowingItem(const std::shared_ptr<ns::Object>& item) override;
    std::shared_ptr<ns::Object> itemPrecedingItem(const std::shared_ptr<ns::Object>& item) override;

    // --- The news downloaded notification's values ---
    // Groups as the notification carries them: an array of {"KPLNewsGroupKey": key,
    // "KPLNewsGroupContent": array of news}, and back (entries of another shape are skipped).
    static ns::Value valueOfNewsGroups(const KPLNewsGroups& groups);
    static KPLNewsGroups newsGroupsFromValue(const ns::Value& value);
    static ns::Value valueOfNewsArray(const KPLNews::NewsArray& news);
    static KPLNews::NewsArray newsArrayFromValue(const ns::Value& value);

    // --- Hooks of the base chain ---
    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;
    void applicationDidEnterBackground(const ns::Notification& notification) override;
    std::optional<std::string> viewWillAppearAnalyticsEventName() override { return std::string("News List"); }
    std::string crashReportScreenName() override { return std::string("News List (") + className() + ")"; }
    cg::Color contentViewBackgroundColor() override;
    cg::Color advertisingViewBackgroundColor() override;
    void willLoadContentsForReason(KPLLoadingContentsReason reason) override;
    void loadContentsForReason(KPLLoadingContentsReason reason) override;
    void showLoadingContentsForReason(KPLLoadingContentsReason reason) override;
    void showLoadedContents() override;
    void showLoadingContentsError(const std::optional<ns::Error>& error) override;
    bool shouldDisplayReloadBarButtonItem() override { return true; }
    bool displaysDebugTextView() override { return false; }
    bool usesThumbnails() override { return true; }
    // kThumbnailsCacheFolderName in the Caches folder.
    static constexpr const char* kThumbnailsCacheFolderName = "KPLNewsViewController-ThumbsCache";
    ns::URL thumbnailsFileCacheContainerURL() override;
    std::optional<ns::URL> thumbnailURLForRowAtIndexPath(ui::IndexPath indexPath) override;
    std::shared_ptr<cg::Image> thumbnailPlaceholderImage() override;
    void updateCell(ui::TableViewCell& cell, const std::shared_ptr<cg::Image>& thumbnail) override;
    cg::Size thumbnailDisplaySize() override;
    cg::Color backgroundColorForRowAtIndexPath(ui::IndexPath indexPath, bool odd) override;
    cg::Color textShadowColorForRowAtIndexPath(ui::IndexPath indexPath, bool odd) override;
    void setCell(ui::TableViewCell& cell, const cg::Color& backgroundColor, const cg::Color& textShadowColor,
                 ui::IndexPath atIndexPath, bool odd) override;
    int numberOfSectionsOfContent() override;
    int numberOfRowsOfContentInSection(int section) override;
    std::shared_ptr<ui::TableViewCell> cellForContentAtIndexPath(ui::IndexPath indexPath) override;
    void didSelectContentAtIndexPath(ui::IndexPath indexPath) override;
    int indexOfMoreSection() override { return numberOfSectionsOfContent(); }
    bool shouldDisplayMoreRow() override { return countAllNews() > 0; }
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView, int section) override;
    std::optional<cg::Float> tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;

    // Registers the nib "KPLNewsViewController" of the "KP&L" bundle (and the cells' nibs) when they
    // are not registered.
    static void registerNibsIfNeeded();

private:
    bool hasDayHeaderInSection(int section) const;
    void cancelDownloadAndDecoding();

    std::optional<KPLNewsGroups> groupsOfNews_;
    std::optional<KPLNews::NewsArray> ungroupedNews_;
    std::shared_ptr<KPLNews> selectedNews_;
    std::shared_ptr<ns::OperationQueue> decodingQueue_;
    std::weak_ptr<net::HTTPRequestOperation> downloadOperation_;
    // Counts the requests started, so that a page decoded for an older one is recognised.
    std::uint64_t newsRequestGeneration_ = 0;
    std::shared_ptr<ns::DateFormatter> timeDateFormatter_;
    std::shared_ptr<ns::DateFormatter> fullDateFormatter_;
    bool showsDisclosureIndicators_ = true;
    ns::ObserverToken detailNewsChangedToken_;
    ns::ObserverToken detailNewsUpdatedToken_;
};
