#pragma once
// KPLiPadNewsDetailViewController: the tablet's article screen, the usual occupant of the split
// view's detail pane. It is the phone's article screen without a navigation bar but with a top
// toolbar of its own: the split view's master button (portrait), the previous/next control (portrait,
// with a news source), the logo, and the buttons of what the phone shows as tabs: radio, photo
// galleries and results open in one popover, the magazine button offers the companion magazine
// application in a sheet. The galleries, magazine and results buttons carry the counts of the
// in-house notification box. Without an article it shows a splash page. Its article survives a
// relaunch (instance state "news").
// Made by the coordinator (no nib name, "KP&L"), which then gives it the notification box. Main
// thread only; the box's notification is observed from creation to destruction.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Classes/controllers/base/KPLiPadDetailViewController.h"
#include "Classes/controllers/media/KPLPhotogalleriesViewController.h"
#include "Classes/controllers/news/KPLNewsDetailViewController.h"
#include "Classes/controllers/results/KPLResultsViewController.h"
#include "Classes/controllers/shell/views/KPLBadgeButton.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/Toolbar.h"

class KPLNotificationBox;

class KPLiPadNewsDetailViewController : public KPLNewsDetailViewController,
                                        public KPLiPadDetailViewController,
                                        public KPLResultsViewControllerDelegate,
                                        public KPLPhotogalleriesViewControllerDelegate,
                                        public ui::PopoverControllerDelegate,
                                        public ui::ActionSheetDelegate {
public:
    NS_CLASS_NAME(KPLiPadNewsDetailViewController)
    static constexpr const char* kNibName = "KPLiPadNewsDetailViewController";
    static constexpr const char* kTemplateName = "KPLNewsDetailViewControllerTemplate_iPad";
    static constexpr const char* kSplashName = "KPLSplash_iPad";
    static constexpr float kToolbarHeight = 44;

    // `initWithNibName:bundle:` with no nib name and "KP&L": observes the notification box.
    static std::shared_ptr<KPLiPadNewsDetailViewController> init();
    // A reader of the saved state's "news" (none: the splash page).
    static std::shared_ptr<KPLiPadNewsDetailViewController> initWithInstanceState(const KPLInstanceState& state);
    // Use `init`; public for std::make_shared and the class registry (`restoreWithInstanceState`
    // then starts the observation that `init` starts).
    KPLiPadNewsDetailViewController();
    ~KPLiPadNewsDetailViewController() override;

    std::shared_ptr<ui::Toolbar> topToolbar() const { return topToolbar_.lock(); }
    const std::shared_ptr<KPLNotificationBox>& notificationBox() const { return notificationBox_; }
    void setNotificationBox(std::shared_ptr<KPLNotificationBox> box) { notificationBox_ = std::move(box); }
    bool showsPageUpDown() const { return showsPageUpDown_; }
    void setShowsPageUpDown(bool shows) { showsPageUpDown_ = shows; }
    const std::shared_ptr<ui::PopoverController>& otherPopoverController() const { return otherPopoverController_; }
    const std::shared_ptr<ui::ActionSheet>& magazineActionSheet() const { return magazineActionSheet_; }
    const std::shared_ptr<ui::ViewController>& resultsNavigationController() const { return resultsNavigationController_; }
    const std::shared_ptr<ui::ViewController>& photogalleriesViewController() const { return photogalleriesViewController_; }
    const std::shared_ptr<ui::ViewController>& radioViewController() const { return radioViewController_; }
    const std::optional<std::string>& lastHTMLRendered() const { return lastHTMLRendered_; }
    bool someNewsUpdatedBefore() const { return someNewsUpdatedBefore_; }
    bool areResultsShown() const { return resultsAreShown_; }
    bool arePhotogalleriesShown() const { return photogalleriesAreShown_; }
    bool isRadioShown() const { return radioIsShown_; }

    // --- Toolbar ---
    void setupTopToolbar();
    void layoutTopToolbarAnimated(bool animated);
    // Made on first use.
    const std::shared_ptr<ui::BarButtonItem>& radioBarButtonItem();
    const std::shared_ptr<ui::BarButtonItem>& photogalleriesBarButtonItem();
    const std::shared_ptr<ui::BarButtonItem>& resultsBarButtonItem();
    const std::shared_ptr<ui::BarButtonItem>& magazineBarButtonItem();
    const std::shared_ptr<KPLBadgeButton>& photogalleriesButton() { (void)photogalleriesBarButtonItem(); return photogalleriesButton_; }
    const std::shared_ptr<KPLBadgeButton>& resultsButton() { (void)resultsBarButtonItem(); return resultsButton_; }
    const std::shared_ptr<KPLBadgeButton>& magazineButton() { (void)magazineBarButtonItem(); return magazineButton_; }

    // --- Features ---
    // The parameters "KPLRadioSupported" and "KPLResultsSupported" (true or absent; a value that
    // is no number counts NO), "KPLPhotogallerySupported" (absent: NO), "KPLMagazineSupported"
    // (default YES).
    bool shouldShowRadio();
    bool shouldShowPhotogalleries();
    bool shouldShowResults();
    bool shouldShowMagazine();
    void radioBarButtonItemPressed();
    void photogalleriesBarButtonItemPressed();
    void resultsBarButtonItemPressed();
    void magazineBarButtonItemPressed();
    void showRadioAnimated(bool animated);
    void showPhotogalleriesAnimated(bool animated);
    void showResultsAnimated(bool animated);
    void showMagazineAnimated(bool animated);
    void dismissMagazineAnimated(bool animated);
    bool isMagazineShown() const { return magazineActionSheet_ != nullptr; }
    void showOtherPopoverWithContentViewController(const std::shared_ptr<ui::ViewController>& content,
                                                   const std::shared_ptr<ui::BarButtonItem>& item, bool animated);
    void didDismissOtherPopover();
    void popoverControllerDidDismissPopover(ui::PopoverController& popover) override;

    // --- The results container's delegate ---
    // Its live list emptied the live-match notifications: the results badge goes.
    void resultsViewControllerDidEmptyNotifications(KPLResultsViewController& container) override;
    // YES while the results popover is shown.
    std::optional<bool> isPresentingResultsViewController(KPLResultsViewController& container) override;

    // --- The gallery list's delegate ---
    // An album picked in the galleries popover: the popover closes, the reader presents the album
    // full screen from the split view, and the list is answered NO so it does not present it too.
    bool photogalleriesViewControllerShouldShowAlbum(KPLPhotogalleriesViewController& list, const std::shared_ptr<KPLAlbum>& album,
                                                     const std::shared_ptr<KPLAlbumPhotogalleryViewController>& viewer) override;

    // --- Companion magazine application ---
    static ns::URL magazineAppURL();
    static ns::URL magazineAppStoreURL();
    static bool magazineAppInstalled();
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int index) override;
    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, int index) override;

    // --- Badges ---
    void updateInHouseNotificationBadgesOfKinds(unsigned kinds);
    void cleanInHouseNotificationBadgesOfKinds(unsigned kinds);
    void registerToInHouseNotificationBoxNotifications();
    void unregisterFromInHouseNotificationBoxNotifications();

    // --- Splash ---
    // "KPLSplash_iPad.html" of "KP&L" filled with "WELCOME" and "HOW_TO_USE_IPAD_APP"; nil when
    // the file cannot be read.
    std::optional<std::string> splashHTML();
    void loadSplashHTMLInWebView();

    // --- Detail pane ---
    ui::ViewController& detailScreen() override { return *this; }
    bool restoreWithInstanceState(const KPLInstanceState& state) override;
    std::shared_ptr<KPLInstanceState> instanceState() override;
    void layoutMasterBarButtonItem() override { layoutTopToolbarAnimated(true); }
    void willDisplayMasterPopover() override;

    // --- Article screen overrides ---
    std::optional<std::string> pathOfHTMLTemplate() override;
    void renderInWebViewHTML(const std::string& html) override;
    void didUpdateNews(const std::shared_ptr<KPLNews>& news) override;
    void showShareActionSheetAnimated(bool animated) override;
    void showLinkWithWebViewController(const std::shared_ptr<JXWebViewController>& browser, bool animated) override;
    void dismissPhotogalleryViewController(ui::ViewController& viewer) override;
    void performTransitionToNext() override {}
    void performTransitionToPrevious() override {}
    void setupNavigationBar() override {}

    // --- Base-chain hooks ---
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) override;
    void didReceiveMemoryWarning() override;
    // The parent's answer, only in portrait.
    bool shouldShowAdvertising() override;
    bool shouldRequestInterstitialAd() override { return false; }
    std::shared_ptr<KPLAdMobBannerController> newBannerController() override;
    void applicationDidEnterBackground(const ns::Notification& notification) override;
    void applicationWillEnterForeground(const ns::Notification& notification) override;
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override { return ui::kInterfaceOrientationMaskAll; }
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation) const override { return true; }

private:
    // A popover's button: closes the popover when it shows that feature (`shown`), else opens it.
    void togglePopover_(bool shown, void (KPLiPadNewsDetailViewController::*show)(bool animated));
    std::shared_ptr<KPLBadgeButton> newBadgeButton(const char* imageName, const std::string& title,
                                                   void (KPLiPadNewsDetailViewController::*action)());
    std::shared_ptr<KPLiPadNewsDetailViewController> sharedSelf();
    void clearFeatureFlags();
    void dismissOtherPopoverAnimated(bool animated);

    std::weak_ptr<ui::Toolbar> topToolbar_;
    std::shared_ptr<KPLNotificationBox> notificationBox_;
    bool showsPageUpDown_ = false;
    std::shared_ptr<ui::BarButtonItem> radioBarButtonItem_;
    std::shared_ptr<ui::BarButtonItem> photogalleriesBarButtonItem_;
    std::shared_ptr<ui::BarButtonItem> resultsBarButtonItem_;
    std::shared_ptr<ui::BarButtonItem> magazineBarButtonItem_;
    std::shared_ptr<KPLBadgeButton> photogalleriesButton_;
    std::shared_ptr<KPLBadgeButton> resultsButton_;
    std::shared_ptr<KPLBadgeButton> magazineButton_;
    std::shared_ptr<ui::PopoverController> otherPopoverController_;
    std::shared_ptr<ui::ViewController> resultsNavigationController_;
    std::shared_ptr<ui::ViewController> photogalleriesViewController_;
    std::shared_ptr<ui::ViewController> radioViewController_;
    std::shared_ptr<ui::ActionSheet> magazineActionSheet_;
    std::optional<std::string> lastHTMLRendered_;
    bool someNewsUpdatedBefore_ = false;
    bool resultsAreShown_ = false;
    bool photogalleriesAreShown_ = false;
    bool radioIsShown_ = false;
    ns::ObserverToken notificationBoxObserver_;
    bool observesNotificationBox_ = false;
};
