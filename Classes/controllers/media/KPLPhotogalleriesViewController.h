#pragma once
// KPLPhotogalleriesViewController: the list of the outlet's photo galleries: albums of the configured
// tags, 20 a page with a trailing row that loads the next page. A row shows the album's thumbnail,
// title, date and time, and a live marker while the album is being updated; albums the in-house
// notification box reports as new are highlighted until they are opened. A tap opens the album in
// the media viewer; the row's detail button opens an action sheet (open, share, and, when allowed,
// save the whole album to the photo library), which a one-time hint explains.
//
// Threads: main thread only, but for the decoding operation (one at a time on the list's queue,
// handing its albums back synchronously). Every page request is numbered: a reload cancels the page
// request and decoding under way, and whatever an older request still delivers is dropped, so a
// reload while the next page loads never mixes the two. The list's own cancellations (a reload,
// going to the background, going away) are never reported as errors; a page cut short by the
// background is asked for again on the return.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Classes/Models/Album/KPLAlbum.h"
#include "Classes/controllers/base/KPLLoadingZebraPagedTableViewController.h"
#include "Classes/controllers/media/KPLPageRequestTag.h"
#include "Classes/controllers/media/KPLPhotogalleryDownloadDelegate.h"
#include "Classes/controllers/media/KPLPhotogalleryViewController.h"
#include "Classes/services/KPLNotificationBox.h"
#include "Classes/views/KPLHintCalloutView.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Application.h"

class KPLPhotogalleriesViewController;
class KPLAlbumPhotogalleryViewController;

class KPLPhotogalleriesViewControllerDelegate {
public:
    virtual ~KPLPhotogalleriesViewControllerDelegate() = default;
    // True lets the list present the album viewer itself (the answer without a delegate); false means
    // the delegate presented it, or chose not to.
    virtual bool photogalleriesViewControllerShouldShowAlbum(KPLPhotogalleriesViewController&, const std::shared_ptr<KPLAlbum>&,
                                                             const std::shared_ptr<KPLAlbumPhotogalleryViewController>& /*viewer*/) {
        return true;
    }
};

class KPLPhotogalleriesViewController : public KPLLoadingZebraPagedTableViewController,
                                        public ui::ActionSheetDelegate,
                                        public KPLPhotogalleryDownloadDelegate,
                                        public KPLPhotogalleryViewControllerDelegate {
public:
    NS_CLASS_NAME(KPLPhotogalleriesViewController)
    static constexpr int kPageSize = 20;
    static constexpr float kRowHeight = 60;
    static constexpr double kUnreadRowReloadDelay = 1.0;
    static constexpr double kHintHideDelay = 7.0;
    static constexpr double kHintAnimationDuration = 0.3;
    static constexpr const char* kHintShownDefaultsKey = "KPLPhotogalleriesViewControllerGalleryDownloadHintShown";

    explicit KPLPhotogalleriesViewController(std::string nibName = "", std::string bundleName = "KP&L");
    ~KPLPhotogalleriesViewController() override;

    // --- Configuration ---
    const std::vector<std::string>& tags() const { return tags_; }
    void setTags(std::vector<std::string> tags) { tags_ = std::move(tags); }
    const std::shared_ptr<KPLNotificationBox>& notificationBox() const { return notificationBox_; }
    // A different box replaces the unread album codes with its unread photo notifications.
    void setNotificationBox(std::shared_ptr<KPLNotificationBox> box);
    bool allowsToDownloadPhotosToCameraRoll() const { return allowsToDownloadPhotosToCameraRoll_; }
    void setAllowsToDownloadPhotosToCameraRoll(bool allows) { allowsToDownloadPhotosToCameraRoll_ = allows; }
    std::shared_ptr<KPLPhotogalleriesViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<KPLPhotogalleriesViewControllerDelegate>& delegate) { delegate_ = delegate; }

    // --- State ---
    const std::vector<std::shared_ptr<KPLAlbum>>& galleriesArray() const { return galleriesArray_; }
    std::shared_ptr<net::HTTPRequestOperation> downloadOperation() const { return downloadOperation_.lock(); }
    bool isDownloadingGalleries() const { return isDownloadingGalleries_; }
    // The codes still unread (nil after a reload, until the box tells them again).
    const std::optional<std::set<std::string>>& photoNotifications() const { return photoNotifications_; }
    bool isUnreadAlbum(const KPLAlbum& album) const;
    std::shared_ptr<KPLAlbum> albumAtIndexPath(ui::IndexPath indexPath) const;
    const std::shared_ptr<KPLAlbum>& albumForTappedDisclosureButton() const { return albumForTappedDisclosureButton_; }
    const std::optional<ui::IndexPath>& latestIndexPathForTappedDisclosureButton() const {
        return latestIndexPathForTappedDisclosureButton_;
    }
    const std::shared_ptr<ui::ActionSheet>& actionSheet() const { return actionSheet_; }

    // --- Pages ---
    // GET "photos/" with "start", "step", "type" "album", "output" "xml" and, for a non-empty tag
    // list, "taga" the tags joined by ",".
    static std::optional<net::URLRequest> APIURLRequestForGalleriesFrom(unsigned start, unsigned count,
                                                                        const std::vector<std::string>& tags);
    void beginToDownloadGalleries();
    void beginToDownloadGalleriesFrom(unsigned start, unsigned count, const std::vector<std::string>& tags);
    void galleriesDownloaderDidFinishWithData(const ns::Data& data);
    void galleriesDownloaderDidFailWithError(const ns::Error& error);
    void beginToDecodeGalleriesXML(const ns::Data& data);
    void galleriesXMLDecodingDidFinishWithAlbums(const std::optional<std::vector<std::shared_ptr<KPLAlbum>>>& albums);

    // --- Albums ---
    void showGalleryForAlbum(const std::shared_ptr<KPLAlbum>& album, bool animated);
    bool shouldShowGalleryForAlbum(const std::shared_ptr<KPLAlbum>& album,
                                   const std::shared_ptr<KPLAlbumPhotogalleryViewController>& viewer);
    void showGalleryActionSheetAnimated(bool animated);
    void showShareActionSheetForAlbum(const std::shared_ptr<KPLAlbum>& album, bool animated);
    void showGalleryDownloadingControllerForAlbum(const std::shared_ptr<KPLAlbum>& album, bool animated);
    void hideGalleryDownloadingControllerAnimated(bool animated);
    // 1, or -1 without the save button; the share button comes after it.
    int downloadGalleryButtonIndexInActionSheetView() const { return allowsToDownloadPhotosToCameraRoll_ ? 1 : -1; }
    int shareButtonIndexInActionSheetView() const { return allowsToDownloadPhotosToCameraRoll_ ? 2 : 1; }
    // The presented album viewer's Done, and the end of the save screens.
    void photogalleryViewControllerDidFinish(KPLPhotogalleryViewController& viewer) override;
    void photogalleryDownloadControllerDidFinish() override;

    // --- The hint of the detail button ---
    bool shouldShowGalleryDownloadHint() const;
    void setGalleryDownloadHintShown(bool shown);
    const std::shared_ptr<KPLHintCalloutView>& galleryDownloadHintCalloutView();
    void setGalleryDownloadHintCalloutViewHidden(bool hidden, bool animated);
    void setGalleryDownloadHintCalloutViewHiddenWithAnimation() { setGalleryDownloadHintCalloutViewHidden(true, true); }
    void setGalleryDownloadHintCalloutViewHiddenWithAnimationAfterInterval(double seconds);
    void disposeGalleryDownloadHintCalloutView();
    bool hasGalleryDownloadHintCalloutView() const { return galleryDownloadHintCalloutView_ != nullptr; }

    // --- The notification box ---
    void inHouseNotificationBoxUpdatedNotification(const ns::Notification& notification);

    // --- Hooks of the base chain ---
    // viewDidLoad remembers the application's status bar style; viewWillAppear sets it back,
    // undoing what a full-screen viewer over the list changed.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;
    void applicationDidEnterBackground(const ns::Notification& notification) override;
    void applicationWillEnterForeground(const ns::Notification& notification) override;
    std::optional<std::string> viewWillAppearAnalyticsEventName() override { return std::string("Photogalleries"); }
    std::string crashReportScreenName() override { return std::string("Photogalleries (") + className() + ")"; }
    bool shouldDisplayReloadBarButtonItem() override { return true; }
    void willLoadContentsForReason(KPLLoadingContentsReason reason) override;
    void loadContentsForReason(KPLLoadingContentsReason reason) override;
    void didFinishLoadingContents() override;
    void didFailLoadingContentsWithError(const std::optional<ns::Error>& error) override;
    void showLoadedContents() override;
    bool usesThumbnails() override { return true; }
    std::optional<ns::URL> thumbnailURLForRowAtIndexPath(ui::IndexPath indexPath) override;
    std::shared_ptr<cg::Image> thumbnailPlaceholderImage() override;
    void updateCell(ui::TableViewCell& cell, const std::shared_ptr<cg::Image>& thumbnail) override;
    cg::Size thumbnailDisplaySize() override;
    // kThumbnailsCacheFolderName in the Caches folder.
    static constexpr const char* kThumbnailsCacheFolderName = "KPLPhotogalleriesViewController-ThumbsCache";
    ns::URL thumbnailsFileCacheContainerURL() override;
    cg::Color backgroundColorForRowAtIndexPath(ui::IndexPath indexPath, bool odd) override;
    void setCell(ui::TableViewCell& cell, const cg::Color& backgroundColor, const cg::Color& textShadowColor,
                 ui::IndexPath atIndexPath, bool odd) override;
    int numberOfSectionsOfContent() override { return 1; }
    int numberOfRowsOfContentInSection(int) override { return static_cast<int>(galleriesArray_.size()); }
    std::shared_ptr<ui::TableViewCell> cellForContentAtIndexPath(ui::IndexPath indexPath) override;
    void didSelectContentAtIndexPath(ui::IndexPath indexPath) override;
    int indexOfMoreSection() override { return 1; }
    bool shouldDisplayMoreRow() override { return true; }
    void tableViewAccessoryButtonTappedForRowWithIndexPath(ui::TableView& tableView, ui::IndexPath indexPath) override;

    // ui::ActionSheetDelegate
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int index) override;
    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, int index) override;

private:
    void cancelDownloadAndDecoding();
    void replaceUnreadCodesFromBox();
    void clearBadgeAndBox();
    void showSheet(const std::shared_ptr<ui::ActionSheet>& sheet, bool animated);
    const std::shared_ptr<ns::DateFormatter>& dateFormatter();
    const std::shared_ptr<ns::DateFormatter>& timeFormatter();

    std::vector<std::string> tags_;
    std::shared_ptr<KPLNotificationBox> notificationBox_;
    bool allowsToDownloadPhotosToCameraRoll_ = true;
    std::weak_ptr<KPLPhotogalleriesViewControllerDelegate> delegate_;
    std::vector<std::shared_ptr<KPLAlbum>> galleriesArray_;
    std::shared_ptr<KPLAlbum> albumForTappedDisclosureButton_;
    std::optional<ui::IndexPath> latestIndexPathForTappedDisclosureButton_;
    std::shared_ptr<KPLHintCalloutView> galleryDownloadHintCalloutView_;
    std::weak_ptr<net::HTTPRequestOperation> downloadOperation_;
    std::shared_ptr<ns::OperationQueue> queue_;
    std::optional<std::set<std::string>> photoNotifications_;
    std::shared_ptr<ui::ActionSheet> actionSheet_;
    cg::Rect lastActionSheetRect_iPad_;
    std::shared_ptr<ns::DateFormatter> dateFormatter_;
    std::shared_ptr<ns::DateFormatter> timeFormatter_;
    bool isDownloadingGalleries_ = false;
    ui::StatusBarStyle statusBarStyle_ = ui::StatusBarStyle::Default;
    // The page requests' generations, so that what an older one delivers is recognised, and the
    // start of a page that going to the background cut short, asked for again on the return.
    KPLPageRequestTag galleriesRequest_;
    // Counts the scheduled hides of the hint: only the latest one runs.
    std::uint64_t hintHideGeneration_ = 0;
    ns::ObserverToken boxToken_;
};
