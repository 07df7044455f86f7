#pragma once
// KPLYouTubeVideosViewController: the videos one author published on the video-sharing service,
// newest first, 20 a page from the service's public feed (https), with a "more" row always shown.
// A row opens the video's player page: presented modally on the phone; on the tablet the list only
// posts "KPLYouTubeVideosViewControllerSelectionChangedNotification" and the coordinator shows the
// page in the detail pane.
//
// Requests: one page at a time; a reload while a page loads replaces it (the running request is
// cancelled and a page decoded for it dropped), and going to the background cancels the page request
// silently, asking for it again on the return. A feed without entries adds no rows; an answer that
// is not the feed shows the unreadable-answer error. Main thread only, but for the decoding on the
// list's own queue.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Models/YouTubeVideo/KPLYouTubeVideo.h"
#include "Classes/controllers/base/KPLLoadingZebraPagedTableViewController.h"
#include "Classes/controllers/media/KPLPageRequestTag.h"
#include "Classes/controllers/media/KPLYouTubeVideoViewController.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/net/HTTPRequestOperation.h"

inline constexpr const char* KPLYouTubeVideosViewControllerSelectionChangedNotification =
    "KPLYouTubeVideosViewControllerSelectionChangedNotification";
inline constexpr const char* KPLYouTubeVideosViewControllerVideoKey = "KPLYouTubeVideosViewControllerVideoKey";

class KPLYouTubeVideosViewController : public KPLLoadingZebraPagedTableViewController,
                                       public KPLYouTubeVideoViewControllerDelegate {
public:
    NS_CLASS_NAME(KPLYouTubeVideosViewController)
    static constexpr int kVideosPageSize = 20;
    static constexpr float kRowHeight = 60;
    // The service's public feed of videos.
    static constexpr const char* kFeedURLString = "https://videos.kpl-services.example/feeds/api/videos";
    // The feed's link relation for entries playable on a phone.
    static constexpr const char* kMobileLinkRelation = "http://schemas.kpl-videos.example/yt/2007#mobile";

    explicit KPLYouTubeVideosViewController(std::string nibName = "", std::string bundleName = "KP&L");
    ~KPLYouTubeVideosViewController() override;

    // Nil until the first page arrives.
    const std::optional<std::vector<std::shared_ptr<KPLYouTubeVideo>>>& videos() const { return videos_; }
    bool isFetchingVideos() const { return isFetchingVideos_; }
    const std::string& author() const { return author_; }
    void setAuthor(std::string author) { author_ = std::move(author); }
    const std::string& APIKey() const { return APIKey_; }
    void setAPIKey(std::string key) { APIKey_ = std::move(key); }
    std::shared_ptr<net::HTTPRequestOperation> downloadOperation() const { return downloadOperation_; }

    // --- Pages ---
    void beginToDownloadVideos();
    void beginToDownloadVideosFromIndex(int index);
    // GET of the feed with "max-results" 20, "orderby" "published", "v" 2, "author" and "key" (when
    // not empty), "start-index" S + 1, then the mobile-playback "fields" filter.
    std::optional<net::URLRequest> downloadURLRequestForStartIndex(int startIndex) const;
    void didFinishDownloadingVideosData(const ns::Data& data);
    void didFailDownloadingVideosWithError(const ns::Error& error);
    void beginToDecodeVideosData(const ns::Data& data);
    void didFinishDecodingVideos(const std::optional<std::vector<std::shared_ptr<KPLYouTubeVideo>>>& videos);
    std::shared_ptr<KPLYouTubeVideo> videoAtIndex(int index) const;
    void showVideo(const std::shared_ptr<KPLYouTubeVideo>& video, bool animated);
    void youTubeVideoViewControllerDidFinish(KPLYouTubeVideoViewController& page) override;

    const std::shared_ptr<ns::DateFormatter>& videoTimeFormatter_();
    const std::shared_ptr<ns::DateFormatter>& videoDateFormatter_();

    // --- Hooks of the base chain ---
    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;
    void applicationDidEnterBackground(const ns::Notification& notification) override;
    void applicationWillEnterForeground(const ns::Notification& notification) override;
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override { return ui::kInterfaceOrientationMaskAll; }
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation) const override { return true; }
    void willLoadContentsForReason(KPLLoadingContentsReason reason) override;
    void loadContentsForReason(KPLLoadingContentsReason reason) override;
    void didFinishLoadingContents() override;
    void didFailLoadingContentsWithError(const std::optional<ns::Error>& error) override;
    bool shouldDisplayReloadBarButtonItem() override { return true; }
    bool usesThumbnails() override { return true; }
    // kThumbnailsCacheFolderName in the Caches folder.
    static constexpr const char* kThumbnailsCacheFolderName = "KPLYouTubeVideosViewController-ThumbsCache";
    ns::URL thumbnailsFileCacheContainerURL() override;
    std::optional<ns::URL> thumbnailURLForRowAtIndexPath(ui::IndexPath indexPath) override;
    std::shared_ptr<cg::Image> thumbnailPlaceholderImage() override;
    void updateCell(ui::TableViewCell& cell, const std::shared_ptr<cg::Image>& thumbnail) override;
    cg::Size thumbnailDisplaySize() override;
    int numberOfSectionsOfContent() override { return 1; }
    int numberOfRowsOfContentInSection(int) override { return videos_ ? static_cast<int>(videos_->size()) : 0; }
    int indexOfMoreSection() override { return 1; }
    bool shouldDisplayMoreRow() override { return true; }
    std::shared_ptr<ui::TableViewCell> cellForContentAtIndexPath(ui::IndexPath indexPath) override;
    void didSelectContentAtIndexPath(ui::IndexPath indexPath) override;
    void setCell(ui::TableViewCell& cell, const cg::Color& backgroundColor, const cg::Color& textShadowColor,
                 ui::IndexPath atIndexPath, bool odd) override;

private:
    void cancelDownloadAndDecoding();

    std::optional<std::vector<std::shared_ptr<KPLYouTubeVideo>>> videos_;
    bool isFetchingVideos_ = false;
    std::string author_;
    std::string APIKey_;
    std::shared_ptr<ns::OperationQueue> videosDecodingQueue_;
    std::shared_ptr<ns::DateFormatter> videoTimeFormatter__;
    std::shared_ptr<ns::DateFormatter> videoDateFormatter__;
    std::shared_ptr<net::HTTPRequestOperation> downloadOperation_;
    KPLPageRequestTag videosRequest_;
};
