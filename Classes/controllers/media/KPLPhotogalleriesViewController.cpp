#include "Classes/controllers/media/KPLPhotogalleriesViewController.h"

#include <typeinfo>

#include "Classes/additions/NSError+KPLAdditions.h"
#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/additions/UIImage+KPLAdditions.h"
#include "Classes/controllers/base/KPLNavigationController.h"
#include "Classes/controllers/media/KPLAlbumPhotogalleryViewController.h"
#include "Classes/controllers/media/KPLPhotogalleryDownloadViewController.h"
#include "Classes/controllers/media/views/KPLMediaNibs.h"
#include "Classes/controllers/media/views/KPLPhotogalleryCell.h"
#include "Classes/networking/KPLAppFeedHTTPClient.h"
#include "Classes/operations/KPLXMLPhotogalleriesOperation.h"
#include "Classes/services/KPLAnalytics.h"
#include "Classes/views/KPLLocalizedString.h"
#include "Classes/views/KPLMoreCell.h"
#include "Classes/views/KPLNibs.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/URLError.h"
#include "platform/services/ShareItem.h"
#include "platform/services/Sharing.h"
#include "platform/services/SharingActionSheet.h"
#include "platform/ui/Device.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TabBarController.h"
#include "toolkit/utilities/JXK.h"


namespace {

constexpr const char* kNibName = "KPLPhotogalleriesViewController";

void registerNibIfNeeded() {
    KPLMediaNibs::registerIfNeeded();
    KPLNibs::registerScreenIfNeeded(kNibName, [](const std::shared_ptr<ns::Object>& owner) { return KPLNibs::loadingTableScreen(owner, true); });
}

void logAlbumEvent(const char* name, const KPLAlbum& album) {
    if (album.code()) {
        KPLAnalytics::sharedInstance()->logEvent(name, {{"id", *album.code()}});
    } else {
        KPLAnalytics::sharedInstance()->logEvent(name);
    }
}

}  // namespace

// --- Creation ---

KPLPhotogalleriesViewController::KPLPhotogalleriesViewController(std::string nibName, std::string bundleName)
    : KPLLoadingZebraPagedTableViewController(nibName.empty() ? std::string(kNibName) : std::move(nibName), std::move(bundleName)) {
    registerNibIfNeeded();
    // The token is a member: destroying the list removes the observer, so `this` stays valid.
    boxToken_ = ns::NotificationCenter::defaultCenter()->addObserver(
        KPLNotificationBoxUpdatedNotification, nullptr,
        [this](const ns::Notification& notification) { inHouseNotificationBoxUpdatedNotification(notification); });
    queue_ = std::make_shared<ns::OperationQueue>();
    queue_->setMaxConcurrentOperationCount(1);
    queue_->setName("KPLPhotogalleriesViewController.decoding");
    const std::string title = KPLLocalizedString("PHOTOGALLERIES", "Photogalleries");
    setTitle(title);
    setTabBarItem(ui::TabBarItem::initWithTitle(title, KPLAdditions::bundledImageNamed("KPLPhotogalleriesViewControllerTabBarIcon.png"), 0));
}

KPLPhotogalleriesViewController::~KPLPhotogalleriesViewController() {
    boxToken_ = ns::ObserverToken();
    disposeGalleryDownloadHintCalloutView();
    cancelDownloadAndDecoding();
}

void KPLPhotogalleriesViewController::setNotificationBox(std::shared_ptr<KPLNotificationBox> box) {
    if (box == notificationBox_) return;
    notificationBox_ = std::move(box);
    replaceUnreadCodesFromBox();
}

void KPLPhotogalleriesViewController::replaceUnreadCodesFromBox() {
    photoNotifications_ = std::set<std::string>();
    if (!notificationBox_) return;
    if (auto codes = notificationBox_->unreadNotificationsOfKind(KPLNotificationKindPhotos)) *photoNotifications_ = *codes;
}

bool KPLPhotogalleriesViewController::isUnreadAlbum(const KPLAlbum& album) const {
    return photoNotifications_ && album.code() && photoNotifications_->contains(*album.code());
}

std::shared_ptr<KPLAlbum> KPLPhotogalleriesViewController::albumAtIndexPath(ui::IndexPath indexPath) const {
    if (indexPath.section != 0 || indexPath.row < 0 || indexPath.row >= static_cast<int>(galleriesArray_.size())) return nullptr;
    return galleriesArray_[static_cast<std::size_t>(indexPath.row)];
}

const std::shared_ptr<ns::DateFormatter>& KPLPhotogalleriesViewController::dateFormatter() {
    if (!dateFormatter_) {
        dateFormatter_ = std::make_shared<ns::DateFormatter>();
        dateFormatter_->setDateFormat("EEE, d MMMM yyyy");
    }
    return dateFormatter_;
}

const std::shared_ptr<ns::DateFormatter>& KPLPhotogalleriesViewController::timeFormatter() {
    if (!timeFormatter_) {
        timeFormatter_ = std::make_shared<ns::DateFormatter>();
        timeFormatter_->setDateStyle(ns::DateFormatter::Style::None);
        timeFormatter_->setTimeStyle(ns::DateFormatter::Style::Short);
    }
    return timeFormatter_;
}

// --- Pages ---

std::optional<net::URLRequest> KPLPhotogalleriesViewController::APIURLRequestForGalleriesFrom(unsigned start, unsigned count,
                                                                                              const std::vector<std::string>& tags) {
    ns::Value::Dictionary parameters;
    parameters["start"] = ns::Value(static_cast<std::int64_t>(start));
    parameters["step"] = ns::Value(static_cast<std::int64_t>(count));
    parameters["type"] = ns::Value("album");
    parameters["output"] = ns::Value("xml");
    const std::string joined = ns::join(tags, ",");
    if (!joined.empty()) parameters["taga"] = ns::Value(joined);
    return KPLAppFeedHTTPClient::sharedClient()->requestWithMethod("GET", "photos/", parameters);
}

void KPLPhotogalleriesViewController::beginToDownloadGalleries() {
    beginToDownloadGalleriesFrom(static_cast<unsigned>(galleriesArray_.size()), kPageSize, tags_);
}

void KPLPhotogalleriesViewController::cancelDownloadAndDecoding() {
    galleriesRequest_.invalidate();  // whatever the cancelled request still delivers is dropped
    if (auto operation = downloadOperation_.lock()) operation->cancel();
    downloadOperation_.reset();
    if (queue_) queue_->cancelAllOperations();
    isDownloadingGalleries_ = false;
}

void KPLPhotogalleriesViewController::beginToDownloadGalleriesFrom(unsigned start, unsigned count,
                                                                   const std::vector<std::string>& tags) {
    if (isDownloadingGalleries_) return;
    isDownloadingGalleries_ = true;
    const std::uint64_t generation = galleriesRequest_.begin();
    auto request = APIURLRequestForGalleriesFrom(start, count, tags);
    if (!request) {
        galleriesDownloaderDidFailWithError(net::makeURLError(ns::kURLErrorBadURL, ""));
        return;
    }
    // The blocks hold the list weakly, as the magazine's do: a request that never ends keeps no
    // list alive; what a replaced request, or one of a list that is gone, delivers is dropped.
    std::weak_ptr<KPLPhotogalleriesViewController> weak =
        std::static_pointer_cast<KPLPhotogalleriesViewController>(sharedController());
    auto client = KPLAppFeedHTTPClient::sharedClient();
    auto operation = client->HTTPRequestOperationWithRequest(
        *request,
        [weak, generation](net::HTTPRequestOperation&, const ns::Data& body) {
            auto self = weak.lock();
            if (self && self->galleriesRequest_.isCurrent(generation)) self->galleriesDownloaderDidFinishWithData(body);
        },
        [weak, generation](net::HTTPRequestOperation&, const ns::Error& error) {
            auto self = weak.lock();
            if (self && self->galleriesRequest_.isCurrent(generation)) self->galleriesDownloaderDidFailWithError(error);
        });
    downloadOperation_ = operation;
    client->enqueueHTTPRequestOperation(operation);
}

void KPLPhotogalleriesViewController::galleriesDownloaderDidFinishWithData(const ns::Data& data) { beginToDecodeGalleriesXML(data); }

void KPLPhotogalleriesViewController::galleriesDownloaderDidFailWithError(const ns::Error& error) {
    didFailLoadingContentsWithError(error);
}

void KPLPhotogalleriesViewController::beginToDecodeGalleriesXML(const ns::Data& data) {
    auto operation = std::make_shared<KPLXMLPhotogalleriesOperation>();
    operation->setXMLData(data);
    std::weak_ptr<KPLPhotogalleriesViewController> weakSelf =
        std::static_pointer_cast<KPLPhotogalleriesViewController>(sharedController());
    const std::uint64_t generation = galleriesRequest_.generation();
    operation->setCompletionHandler([weakSelf, generation](const auto& albums, const auto& error) {
        auto self = weakSelf.lock();
        if (!self || !self->galleriesRequest_.isCurrent(generation)) return;
        // An answer that is not the albums feed fails as the request would; one without albums
        // adds nothing.
        if (!albums && error) {
            self->didFailLoadingContentsWithError(KPLAdditions::unreadableAnswerError());
        } else {
            self->galleriesXMLDecodingDidFinishWithAlbums(albums);
        }
    });
    queue_->addOperation(operation);
}

void KPLPhotogalleriesViewController::galleriesXMLDecodingDidFinishWithAlbums(
    const std::optional<std::vector<std::shared_ptr<KPLAlbum>>>& albums) {
    if (albums) galleriesArray_.insert(galleriesArray_.end(), albums->begin(), albums->end());
    didFinishLoadingContents();
}

// --- Albums ---

bool KPLPhotogalleriesViewController::shouldShowGalleryForAlbum(const std::shared_ptr<KPLAlbum>& album,
                                                                 const std::shared_ptr<KPLAlbumPhotogalleryViewController>& viewer) {
    auto delegate = delegate_.lock();
    return !delegate || delegate->photogalleriesViewControllerShouldShowAlbum(*this, album, viewer);
}

void KPLPhotogalleriesViewController::showGalleryForAlbum(const std::shared_ptr<KPLAlbum>& album, bool animated) {
    if (!album) return;
    auto viewer = std::make_shared<KPLAlbumPhotogalleryViewController>();
    viewer->setAlbum(album);
    if (!shouldShowGalleryForAlbum(album, viewer)) return;
    auto navigation = KPLNavigationController::initWithRootViewController(viewer);
    navigation->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
    viewer->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
    navigation->navigationBar()->setTintColor(std::nullopt);
    viewer->setPhotogalleryDelegate(std::static_pointer_cast<KPLPhotogalleriesViewController>(sharedController()));
    presentViewController(navigation, animated);
    logAlbumEvent("Photogallery", *album);
}

void KPLPhotogalleriesViewController::photogalleryViewControllerDidFinish(KPLPhotogalleryViewController&) { dismissViewControllerAnimated(true); }

void KPLPhotogalleriesViewController::showGalleryDownloadingControllerForAlbum(const std::shared_ptr<KPLAlbum>& album, bool animated) {
    if (!album) return;
    auto self = std::static_pointer_cast<KPLPhotogalleriesViewController>(sharedController());
    auto chooser = KPLPhotogalleryDownloadViewController::initWithDelegate(self, album);
    auto navigation = KPLNavigationController::initWithRootViewController(chooser);
    for (ui::ViewController* controller : {static_cast<ui::ViewController*>(chooser.get()), static_cast<ui::ViewController*>(navigation.get())}) {
        if (ui::isPad()) {
            controller->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
            controller->setModalTransitionStyle(ui::ModalTransitionStyle::FlipHorizontal);
        } else {
            controller->setModalTransitionStyle(ui::ModalTransitionStyle::CoverVertical);
        }
    }
    presentViewController(navigation, animated);
}

void KPLPhotogalleriesViewController::hideGalleryDownloadingControllerAnimated(bool animated) { dismissViewControllerAnimated(animated); }

void KPLPhotogalleriesViewController::photogalleryDownloadControllerDidFinish() { hideGalleryDownloadingControllerAnimated(true); }

// --- Action sheets ---

void KPLPhotogalleriesViewController::showSheet(const std::shared_ptr<ui::ActionSheet>& sheet, bool animated) {
    actionSheet_ = sheet;
    if (ui::isPad()) {
        sheet->showFromRect(lastActionSheetRect_iPad_, view().get(), animated);
        return;
    }
    ui::TabBarController* tabs = tabBarController();
    if (tabs && tabs->tabBar()) {
        sheet->showFromTabBar(tabs->tabBar().get());
    } else {
        sheet->showInView(view().get());
    }
}

void KPLPhotogalleriesViewController::showGalleryActionSheetAnimated(bool animated) {
    std::vector<std::string> buttons{KPLLocalizedString("OPEN", "Open")};
    if (allowsToDownloadPhotosToCameraRoll_) buttons.push_back(KPLLocalizedString("DOWNLOAD_TO_CAMERA_ROLL", "Download to Camera Roll"));
    buttons.push_back(KPLLocalizedString("SHARE", "Share"));
    auto self = std::static_pointer_cast<KPLPhotogalleriesViewController>(sharedController());
    if (ui::isPad()) {
        // Beside the tapped row's detail button, in the list's view.
        auto table = tableView();
        if (table && latestIndexPathForTappedDisclosureButton_) {
            const cg::Rect row = table->rectForRowAtIndexPath(*latestIndexPathForTappedDisclosureButton_);
            const float offset = table->contentOffset().y;
            lastActionSheetRect_iPad_ = cg::Rect(row.x() + 0.89f * row.width(), row.y() + 15 - offset, 0.1f * row.width(), 0.5f * row.height());
        }
    }
    showSheet(std::make_shared<ui::ActionSheet>("", self, KPLLocalizedString("CANCEL", "Cancel"), std::nullopt, buttons), animated);
}

void KPLPhotogalleriesViewController::showShareActionSheetForAlbum(const std::shared_ptr<KPLAlbum>& album, bool animated) {
    if (!album) return;
    auto item = svc::ShareItem::URLItem(album->URL(), album->title().value_or(""), svc::URLContentType::Webpage);
    auto sharing = svc::Sharing::shared();
    auto sheet = sharing->actionSheetForItem(item);
    if (!sheet) return;
    sharing->setRootViewController(sharedController());
    showSheet(sheet, animated);
}

void KPLPhotogalleriesViewController::tableViewAccessoryButtonTappedForRowWithIndexPath(ui::TableView&, ui::IndexPath indexPath) {
    albumForTappedDisclosureButton_ = albumAtIndexPath(indexPath);
    latestIndexPathForTappedDisclosureButton_ = indexPath;
    showGalleryActionSheetAnimated(true);
}

void KPLPhotogalleriesViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int index) {
    auto album = std::move(albumForTappedDisclosureButton_);
    albumForTappedDisclosureButton_.reset();
    if (index == sheet.cancelButtonIndex() || index < sheet.firstOtherButtonIndex() || !album) return;
    const int button = index - sheet.firstOtherButtonIndex();
    if (button == 0) {
        showGalleryForAlbum(album, true);
        if (photoNotifications_ && album->code()) photoNotifications_->erase(*album->code());
        auto table = tableView();
        if (table && tableContainsIndexPath(latestIndexPathForTappedDisclosureButton_)) {
            table->reloadRowsAtIndexPaths({*latestIndexPathForTappedDisclosureButton_}, ui::TableViewRowAnimation::None);
        }
    } else if (button == downloadGalleryButtonIndexInActionSheetView()) {
        showGalleryDownloadingControllerForAlbum(album, true);
    } else if (button == shareButtonIndexInActionSheetView()) {
        showShareActionSheetForAlbum(album, true);
    }
}

void KPLPhotogalleriesViewController::actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, int) {
    if (&sheet == actionSheet_.get()) actionSheet_.reset();
}

// --- The hint ---

bool KPLPhotogalleriesViewController::shouldShowGalleryDownloadHint() const {
    return allowsToDownloadPhotosToCameraRoll_ && !ns::UserDefaults::standardUserDefaults()->boolForKey(kHintShownDefaultsKey);
}

void KPLPhotogalleriesViewController::setGalleryDownloadHintShown(bool shown) {
    ns::UserDefaults::standardUserDefaults()->setBool(shown, kHintShownDefaultsKey);
}

const std::shared_ptr<KPLHintCalloutView>& KPLPhotogalleriesViewController::galleryDownloadHintCalloutView() {
    if (!galleryDownloadHintCalloutView_) {
        galleryDownloadHintCalloutView_ = std::make_shared<KPLHintCalloutView>(cg::Rect(70, 5, 215, 140), KPLHintCalloutViewArrowDirectionRight);
        galleryDownloadHintCalloutView_->textLabel()->setText(
            KPLLocalizedString("GALLERY_DOWNLOAD_EXPLAINATION", "How to download a gallery?"));
    }
    return galleryDownloadHintCalloutView_;
}

void KPLPhotogalleriesViewController::setGalleryDownloadHintCalloutViewHidden(bool hidden, bool animated) {
    const auto& hint = galleryDownloadHintCalloutView();
    if (!hidden && !hint->superview()) {
        hint->setAlpha(0);
        auto content = contentView();
        auto table = tableView();
        if (content && table && table->superview() == content.get()) {
            content->insertSubviewAbove(hint, table.get());
        } else if (content) {
            content->addSubview(hint);
        }
    }
    const float alpha = hidden ? 0 : 1;
    std::weak_ptr<KPLHintCalloutView> weakHint = hint;
    auto change = [weakHint, alpha] {
        if (auto view = weakHint.lock()) view->setAlpha(alpha);
    };
    if (animated) {
        ui::View::animate(kHintAnimationDuration, change);
    } else {
        change();
    }
}

void KPLPhotogalleriesViewController::setGalleryDownloadHintCalloutViewHiddenWithAnimationAfterInterval(double seconds) {
    // A later schedule replaces a pending one.
    const std::uint64_t generation = ++hintHideGeneration_;
    std::weak_ptr<KPLPhotogalleriesViewController> weakSelf =
        std::static_pointer_cast<KPLPhotogalleriesViewController>(sharedController());
    ns::RunLoop::main().performAfter(seconds, [weakSelf, generation] {
        auto self = weakSelf.lock();
        if (!self || generation != self->hintHideGeneration_ || !self->galleryDownloadHintCalloutView_) return;
        self->setGalleryDownloadHintCalloutViewHiddenWithAnimation();
    });
}

void KPLPhotogalleriesViewController::disposeGalleryDownloadHintCalloutView() {
    ++hintHideGeneration_;
    if (!galleryDownloadHintCalloutView_) return;
    galleryDownloadHintCalloutView_->setAlpha(0);
    galleryDownloadHintCalloutView_->removeFromSuperview();
    galleryDownloadHintCalloutView_.reset();
}

// --- The notification box ---

void KPLPhotogalleriesViewController::inHouseNotificationBoxUpdatedNotification(const ns::Notification&) { replaceUnreadCodesFromBox(); }

// --- Hooks of the base chain ---

void KPLPhotogalleriesViewController::viewDidLoad() {
    KPLLoadingZebraPagedTableViewController::viewDidLoad();
    if (auto table = tableView()) table->setRowHeight(kRowHeight);
    if (auto more = moreCell()) more->setCaption(KPLLocalizedString("MORE_PHOTOGALLERIES", "More..."));
    showMoreLoading(false);
    statusBarStyle_ = ui::Application::sharedApplication()->statusBarStyle();
}

void KPLPhotogalleriesViewController::viewWillAppear(bool animated) {
    KPLLoadingZebraPagedTableViewController::viewWillAppear(animated);
    ui::Application::sharedApplication()->setStatusBarStyle(statusBarStyle_, animated);
}

void KPLPhotogalleriesViewController::clearBadgeAndBox() {
    clearTabBarBadge();
    if (auto item = tabBarItem()) item->setBadgeValue(std::nullopt);
    if (notificationBox_) notificationBox_->emptyNotificationsOfKind(KPLNotificationKindPhotos);
}

void KPLPhotogalleriesViewController::viewDidAppear(bool animated) {
    KPLLoadingZebraPagedTableViewController::viewDidAppear(animated);
    clearBadgeAndBox();
}

void KPLPhotogalleriesViewController::viewDidDisappear(bool animated) {
    KPLLoadingZebraPagedTableViewController::viewDidDisappear(animated);
    clearBadgeAndBox();
}

void KPLPhotogalleriesViewController::didReceiveMemoryWarning() {
    KPLLoadingZebraPagedTableViewController::didReceiveMemoryWarning();
    dateFormatter_.reset();
    timeFormatter_.reset();
}

void KPLPhotogalleriesViewController::applicationDidEnterBackground(const ns::Notification& notification) {
    KPLLoadingZebraPagedTableViewController::applicationDidEnterBackground(notification);
    if (auto sheet = actionSheet_) {
        actionSheet_.reset();
        sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
    }
    albumForTappedDisclosureButton_.reset();
    if (presentedViewController()) dismissViewControllerAnimated(false);
    dateFormatter_.reset();
    timeFormatter_.reset();
    const bool cutShort = isDownloadingGalleries_;
    cancelDownloadAndDecoding();
    if (cutShort) galleriesRequest_.setCancelledInBackground(static_cast<int>(galleriesArray_.size()));
    disposeGalleryDownloadHintCalloutView();
}

void KPLPhotogalleriesViewController::applicationWillEnterForeground(const ns::Notification& notification) {
    KPLLoadingZebraPagedTableViewController::applicationWillEnterForeground(notification);
    // Unless the base reloads, the page cut short goes on, so no spinner stays without a request.
    const auto& cutShort = galleriesRequest_.cancelledInBackgroundStartIndex();
    if (cutShort && !isDownloadingGalleries_) beginToDownloadGalleriesFrom(static_cast<unsigned>(*cutShort), kPageSize, tags_);
}

void KPLPhotogalleriesViewController::willLoadContentsForReason(KPLLoadingContentsReason reason) {
    KPLLoadingZebraPagedTableViewController::willLoadContentsForReason(reason);
    if (reason == KPLLoadingContentsReasonFirstLoad || reason == KPLLoadingContentsReasonMore) return;
    // A reload replaces whatever page is still on its way.
    cancelDownloadAndDecoding();
    galleriesRequest_.forgetCancelledInBackground();
    galleriesArray_.clear();
    photoNotifications_.reset();
}

void KPLPhotogalleriesViewController::loadContentsForReason(KPLLoadingContentsReason reason) {
    KPLLoadingZebraPagedTableViewController::loadContentsForReason(reason);
    beginToDownloadGalleries();
}

void KPLPhotogalleriesViewController::didFinishLoadingContents() {
    KPLLoadingZebraPagedTableViewController::didFinishLoadingContents();
    isDownloadingGalleries_ = false;
}

void KPLPhotogalleriesViewController::didFailLoadingContentsWithError(const std::optional<ns::Error>& error) {
    KPLLoadingZebraPagedTableViewController::didFailLoadingContentsWithError(error);
    isDownloadingGalleries_ = false;
}

void KPLPhotogalleriesViewController::showLoadedContents() {
    KPLLoadingZebraPagedTableViewController::showLoadedContents();
    if (!shouldShowGalleryDownloadHint()) return;
    setGalleryDownloadHintCalloutViewHidden(false, true);
    setGalleryDownloadHintShown(true);
    setGalleryDownloadHintCalloutViewHiddenWithAnimationAfterInterval(kHintHideDelay);
}

std::optional<ns::URL> KPLPhotogalleriesViewController::thumbnailURLForRowAtIndexPath(ui::IndexPath indexPath) {
    auto album = albumAtIndexPath(indexPath);
    return album ? album->thumbnailURL() : std::nullopt;
}

std::shared_ptr<cg::Image> KPLPhotogalleriesViewController::thumbnailPlaceholderImage() {
    return KPLAdditions::bundledImageNamed("KPLPhotogalleryCellPhotoFrame.png");
}

cg::Size KPLPhotogalleriesViewController::thumbnailDisplaySize() { return KPLMediaNibs::kPhotogalleryCellThumbnailFrame.size; }

void KPLPhotogalleriesViewController::updateCell(ui::TableViewCell& cell, const std::shared_ptr<cg::Image>& thumbnail) {
    if (auto* row = dynamic_cast<KPLPhotogalleryCell*>(&cell)) {
        if (auto imageView = row->thumbnailImageView()) imageView->setImage(thumbnail);
    }
}

ns::URL KPLPhotogalleriesViewController::thumbnailsFileCacheContainerURL() {
    auto caches = JXK::URLForCachesDirectory();
    return caches ? caches->appendingPathComponent(kThumbnailsCacheFolderName)
                  : KPLLoadingZebraPagedTableViewController::thumbnailsFileCacheContainerURL();
}

cg::Color KPLPhotogalleriesViewController::backgroundColorForRowAtIndexPath(ui::IndexPath indexPath, bool odd) {
    auto album = albumAtIndexPath(indexPath);
    if (album && isUnreadAlbum(*album)) {
        return odd ? KPLAdditions::notificationDarkBackgroundColor() : KPLAdditions::notificationLightBackgroundColor();
    }
    return KPLLoadingZebraPagedTableViewController::backgroundColorForRowAtIndexPath(indexPath, odd);
}

void KPLPhotogalleriesViewController::setCell(ui::TableViewCell& cell, const cg::Color& backgroundColor,
                                             const cg::Color& textShadowColor, ui::IndexPath atIndexPath, bool odd) {
    KPLLoadingZebraPagedTableViewController::setCell(cell, backgroundColor, textShadowColor, atIndexPath, odd);
    // Exactly these classes: a subclass of either styles its own views.
    if (typeid(cell) == typeid(KPLPhotogalleryCell)) {
        auto& row = static_cast<KPLPhotogalleryCell&>(cell);
        auto thumbnail = row.thumbnailImageView();
        row.setRowColors(backgroundColor, textShadowColor, thumbnail.get());
    } else if (typeid(cell) == typeid(KPLMoreCell)) {
        if (auto label = static_cast<KPLMoreCell&>(cell).moreLabel()) label->setShadowColor(textShadowColor);
    }
}

std::shared_ptr<ui::TableViewCell> KPLPhotogalleriesViewController::cellForContentAtIndexPath(ui::IndexPath indexPath) {
    std::shared_ptr<KPLPhotogalleryCell> cell;
    if (auto table = tableView()) {
        cell = std::dynamic_pointer_cast<KPLPhotogalleryCell>(table->dequeueReusableCellWithIdentifier(KPLPhotogalleryCellReuseIdentifier));
    }
    if (!cell) {
        cell = JXK::objectOfClass<KPLPhotogalleryCell>("KPLPhotogalleryCell", ns::Bundle::bundleNamed(KPLNibs::kBundleName), nullptr,
                                                       ns::Value());
        if (!cell) cell = std::make_shared<KPLPhotogalleryCell>();
        if (auto label = cell->titleLabel()) label->setTextColor(KPLAdditions::darkTitleColor());
        if (auto label = cell->dateLabel()) label->setTextColor(KPLAdditions::lightTitleColor());
        if (auto label = cell->timeLabel()) label->setTextColor(KPLAdditions::lightTitleColor());
        if (auto label = cell->nowLiveLabel()) label->setText(ns::uppercase(KPLLocalizedString("NOW_LIVE", "Live Now")));
    }
    auto album = albumAtIndexPath(indexPath);
    const auto date = album ? album->date() : std::nullopt;
    if (auto label = cell->titleLabel()) label->setText(album ? album->title().value_or("") : "");
    if (auto label = cell->timeLabel()) label->setText(date ? timeFormatter()->stringFromDate(*date) : "");
    if (auto label = cell->dateLabel()) label->setText(date ? dateFormatter()->stringFromDate(*date) : "");
    if (auto label = cell->nowLiveLabel()) label->setHidden(!(album && album->isNowLive()));
    if (auto imageView = cell->thumbnailImageView()) imageView->setImage(thumbnailForRowAtIndexPath(indexPath, true));
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DetailDisclosureButton);
    return cell;
}

void KPLPhotogalleriesViewController::didSelectContentAtIndexPath(ui::IndexPath indexPath) {
    auto album = albumAtIndexPath(indexPath);
    if (!album) return;
    showGalleryForAlbum(album, true);
    if (photoNotifications_ && album->code()) photoNotifications_->erase(*album->code());
    // The highlight goes a little later, once the viewer covers the list.
    auto self = std::static_pointer_cast<KPLPhotogalleriesViewController>(sharedController());
    ns::RunLoop::main().performAfter(kUnreadRowReloadDelay, [self, indexPath] {
        auto table = self->tableView();
        if (table && self->tableContainsIndexPath(indexPath)) table->reloadRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::Fade);
    });
}
