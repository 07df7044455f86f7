/*
 * Shows an article in the detail pane under a toolbar of its own, and opens the radio, photo
 * galleries, results and magazine from that toolbar. Radio, galleries and results share one
 * popover controller, with a flag for each that says which is on view; the magazine uses an action
 * sheet. A button press toggles its feature, and the show methods close whatever else is open.
 * Unread counts from the notification box become badges on the buttons. Objects are made through
 * init(), because observing the box needs a shared owner. Without an article, a splash page fills
 * the web view.
 */
#include "Classes/controllers/shell/KPLiPadNewsDetailViewController.h"

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/additions/UIImage+KPLAdditions.h"
#include "Classes/additions/UIImageView+KPLAdditions.h"
#include "Classes/controllers/base/JXWebViewController.h"
#include "Classes/controllers/base/KPLNavigationController.h"
#include "Classes/controllers/media/KPLAlbumPhotogalleryViewController.h"
#include "Classes/controllers/media/KPLHTMLMask.h"
#include "Classes/controllers/media/KPLPhotogalleriesViewController.h"
#include "Classes/controllers/media/KPLRadioViewController.h"
#include "Classes/controllers/results/KPLResultsViewController.h"
#include "Classes/controllers/shell/KPLAppDelegate.h"
#include "Classes/services/KPLAnalytics.h"
#include "Classes/services/KPLNotificationBox.h"
#include "Classes/services/KPLParameters.h"
#include "Classes/views/KPLLocalizedString.h"
#include "Classes/views/KPLNibs.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/graphics/Image.h"
#include "platform/services/Sharing.h"
#include "platform/services/SharingActionSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/Nib.h"
#include "platform/ui/SplitViewController.h"

namespace {

// Lets the class be found by name, which is the form in which instanceState() records it.
const ns::ClassRegistrar<KPLiPadNewsDetailViewController> gRegistrar;

// The constructor asks for its nib in this bundle, while the builder is registered under
// KPLNibs::kBundleName. The two names have to agree for the builder to be found.
constexpr const char* kResourceBundle = "KP&L";

// The article screen's views under a toolbar at the top of the root view; the content view starts
// below it (viewWillAppear keeps it there).
void registerNibIfNeeded() {
    if (ui::Nib::nibWithName(KPLiPadNewsDetailViewController::kNibName, KPLNibs::kBundleName)) return;
    ui::Nib::registerBuilder(KPLNibs::kBundleName, KPLiPadNewsDetailViewController::kNibName,
                             [](const std::shared_ptr<ns::Object>& owner, const ns::Value&) {
        // The code below relies on the order loadingScreen gives: the root is the first object,
        // the content view its first subview, and the view for the bottom edge its second.
        KPLNibs::Objects objects = KPLNibs::loadingScreen(owner);
        auto root = std::static_pointer_cast<ui::View>(objects.front());
        // The size of a portrait iPad screen in points, 768 by 1024, less the 20 of the status
        // bar.
        root->setFrame(cg::Rect(0, 0, 768, 1004));
        const std::shared_ptr<ui::View>& content = root->subviews().front();
        const float barHeight = KPLiPadNewsDetailViewController::kToolbarHeight;
        // The toolbar's height is taken from the content at the top. With a bar of 44, the content
        // would start at 44 and be 960 high, ending at 1004 as before.
        content->setFrame(cg::Rect(0, barHeight, 768, 1004 - barHeight));
        // Its top lies at 1004, exactly the height of the root, so this view waits just below the
        // visible area.
        root->subviews()[1]->setFrame(cg::Rect(0, 1004, 768, 66));
        // Takes the content view's bounds, so it must come after the content view has been given
        // its final frame.
        auto webView = std::make_shared<KPLWebView>(content->bounds());
        webView->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
        webView->setHidden(true);
        // Index 0 puts the web view behind the content view's other subviews, which therefore stay
        // visible above it.
        content->insertSubview(webView, 0);
        auto toolbar = std::make_shared<ui::Toolbar>(cg::Rect(0, 0, 768, barHeight));
        toolbar->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleBottomMargin);
        root->addSubview(toolbar);
        // Outlets are connected by name. The name topToolbar must match the one given to
        // registerOutlet in the constructor, or topToolbar() stays null and no buttons are laid
        // out.
        ui::Nib::connectOutlet(owner, "webView", webView);
        ui::Nib::connectOutlet(owner, "topToolbar", toolbar);
        if (auto delegate = std::dynamic_pointer_cast<ui::WebViewDelegate>(owner)) webView->setDelegate(delegate);
        return objects;
    });
}

bool parameterBOOL(const char* key, bool defaultValue) {
    return KPLParameters::BOOLFromParameterValue(KPLParameters::parameterForKey(key), defaultValue);
}

// A parameter that must be true or absent: a present value that is no number counts NO.
[[maybe_unused]] bool parameterTrueOrAbsent(const char* key) {
    const ns::Value value = KPLParameters::parameterForKey(key);
    // A null value stands for a parameter that is not set at all; this is the one case that counts
    // as true without a number.
    if (value.isNull()) return true;
    return value.isNumber() && value.toBool(false);
}

std::shared_ptr<ui::BarButtonItem> fixedSpace(float width) {
    auto item = ui::BarButtonItem::initWithBarButtonSystemItem(ui::BarButtonSystemItem::FixedSpace);
    item->setWidth(width);
    return item;
}

// The splash file is a format with two "%@" arguments; anything else of the format stays as it is.
std::string fillTwoStringArguments(const std::string& format, const std::string& first, const std::string& second) {
    // Scans once from left to right. For the arguments A and B, the format "%@: 100%% %@" gives
    // "A: 100% B". A percent sign before another character, or at the very end, is copied as it
    // is. Inserted text is not scanned again, so a percent sign inside an argument does no harm.
    std::string out;
    int argument = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == '@') {
                // A third placeholder or a later one becomes empty text, as there is no argument
                // left for it.
                out += argument == 0 ? first : argument == 1 ? second : "";
                ++argument;
                ++i;
                continue;
            }
            if (format[i + 1] == '%') {
                // A doubled percent sign is one literal sign, and both characters are consumed. So
                // "%%@" comes out as "%@" and uses up no argument.
                out += '%';
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

}  // namespace

std::shared_ptr<KPLiPadNewsDetailViewController> KPLiPadNewsDetailViewController::init() {
    auto reader = std::make_shared<KPLiPadNewsDetailViewController>();
    // Cannot move into the constructor: observing takes a weak pointer to this object, and that
    // exists only after make_shared has returned.
    reader->registerToInHouseNotificationBoxNotifications();
    return reader;
}

std::shared_ptr<KPLiPadNewsDetailViewController> KPLiPadNewsDetailViewController::initWithInstanceState(const KPLInstanceState& state) {
    auto reader = init();
    // A failed restore gives null and drops the half-made reader. The restore in this class
    // reports success even when the state holds no article.
    if (!reader->restoreWithInstanceState(state)) return nullptr;
    return reader;
}

KPLiPadNewsDetailViewController::KPLiPadNewsDetailViewController() : KPLNewsDetailViewController(kNibName, kResourceBundle) {
    registerNibIfNeeded();
    registerOutlet("topToolbar", topToolbar_);
}

// Delegates are cleared before anything is dismissed, so neither popover nor sheet can call back
// into an object that is being destroyed. sharedSelf() must not be used here, as the last owner is
// already gone.
KPLiPadNewsDetailViewController::~KPLiPadNewsDetailViewController() {
    unregisterFromInHouseNotificationBoxNotifications();
    if (otherPopoverController_) {
        otherPopoverController_->setDelegate(nullptr);
        otherPopoverController_->dismissPopoverAnimated(false);
    }
    if (magazineActionSheet_) magazineActionSheet_->setDelegate(nullptr);
}

std::shared_ptr<KPLiPadNewsDetailViewController> KPLiPadNewsDetailViewController::sharedSelf() {
    // The cast needs no check, because the shared controller is this very object.
    return std::static_pointer_cast<KPLiPadNewsDetailViewController>(sharedController());
}

// --- Detail pane ---

bool KPLiPadNewsDetailViewController::restoreWithInstanceState(const KPLInstanceState& state) {
    // Does nothing after init(), which has registered already; it serves a reader that is restored
    // directly.
    registerToInHouseNotificationBoxNotifications();
    const ns::Value* news = state.userInfoValue("news");
    // No entry leaves the current article as it is. An entry that holds something other than an
    // article fails the cast and sets the article to null.
    if (news) setNews(std::dynamic_pointer_cast<KPLNews>(news->object()));
    return true;
}

std::shared_ptr<KPLInstanceState> KPLiPadNewsDetailViewController::instanceState() {
    auto state = std::make_shared<KPLInstanceState>();
    state->setInstanceClass(className());
    // Uses the same key that restoreWithInstanceState reads. Without an article the key is left
    // out, and a restored reader starts on the splash page.
    if (news()) state->userInfo()["news"] = ns::Value(std::static_pointer_cast<ns::Object>(news()));
    return state;
}

// Makes room for the master's popover, so that it does not open over a feature popover or the
// magazine sheet.
void KPLiPadNewsDetailViewController::willDisplayMasterPopover() {
    dismissOtherPopoverAnimated(true);
    dismissMagazineAnimated(true);
}

// --- Toolbar ---

void KPLiPadNewsDetailViewController::setupTopToolbar() {
    // The tint goes first, since the layout copies the toolbar's tint to the page control.
    if (auto toolbar = topToolbar()) toolbar->setTintColor(KPLAdditions::navigationBarTintColor());
    layoutTopToolbarAnimated(false);
}

// Builds the whole row of items anew each time, so it can be called after any change of
// orientation or master button. The button items come from lazy accessors and are the same objects
// from one layout to the next, which keeps them usable as popover anchors.
void KPLiPadNewsDetailViewController::layoutTopToolbarAnimated(bool animated) {
    auto toolbar = topToolbar();
    if (!toolbar) return;
    std::vector<std::shared_ptr<ui::BarButtonItem>> items;
    if (showsMasterBarButtonItem() && masterBarButtonItem()) {
        // Without a title of its own the master button keeps the one it has.
        if (masterBarButtonItemTitle()) masterBarButtonItem()->setTitle(*masterBarButtonItemTitle());
        items.push_back(masterBarButtonItem());
        // The control is dropped when the master button is shown, and pageUpDown() is asked for
        // afresh below.
        discardPageUpDown();
    }
    // Portrait is where the master list sits in a popover; in landscape the control is left out.
    if (showsPageUpDown_ && ui::isPortrait(interfaceOrientation())) {
        auto& control = pageUpDown();
        control->reloadSegmentsStatus();
        control->setTintColor(toolbar->tintColor());
        items.push_back(ui::BarButtonItem::initWithCustomView(control));
    }
    // One flexible space on each side shares out the free room, which keeps the logo in the middle
    // of what the buttons leave.
    items.push_back(ui::BarButtonItem::flexibleSpace());
    items.push_back(ui::BarButtonItem::initWithCustomView(KPLAdditions::imageViewOfNavigationBarLogo()));
    items.push_back(ui::BarButtonItem::flexibleSpace());
    if (shouldShowRadio()) {
        items.push_back(radioBarButtonItem());
        items.push_back(fixedSpace(10));
    }
    if (shouldShowPhotogalleries()) {
        items.push_back(photogalleriesBarButtonItem());
        items.push_back(fixedSpace(10));
    }
    if (shouldShowResults()) items.push_back(resultsBarButtonItem());
    if (shouldShowMagazine()) {
        // This gap comes on top of any earlier one. With galleries and magazine shown but no
        // results, the 10 after the galleries and the 15 here make 25.
        items.push_back(fixedSpace(15));
        items.push_back(magazineBarButtonItem());
    }
    // Badges belong to the buttons and not to the items, so they are brought up to date with each
    // layout before the items go to the toolbar.
    if (notificationBox_) updateInHouseNotificationBadgesOfKinds(KPLNotificationBox::supportedNotificationKinds());
    toolbar->setItems(std::move(items), animated);
}

std::shared_ptr<KPLBadgeButton> KPLiPadNewsDetailViewController::newBadgeButton(const char* imageName, const std::string& title,
                                                                                void (KPLiPadNewsDetailViewController::*action)()) {
    auto button = std::make_shared<KPLBadgeButton>();
    button->setShowsTouchWhenHighlighted(true);
    // The feature's name goes with the image, so that the button reads (and is tapped) by it.
    button->setTitle(title, ui::kControlStateNormal);
    auto image = KPLAdditions::bundledImageNamed(imageName);
    button->setImage(image, ui::kControlStateNormal);
    // A missing image still leaves a button of 30 by 30 that can be tapped.
    button->setFrame(cg::Rect(cg::Point{0, 0}, image ? image->size() : cg::Size{30, 30}));
    // The controller owns the button and the button owns this action, so a strong pointer would
    // keep both alive for good. The action runs the given member function if the controller still
    // exists.
    std::weak_ptr<KPLiPadNewsDetailViewController> weak = sharedSelf();
    button->addAction(
        [weak, action](ui::Control&) {
            if (auto self = weak.lock()) ((*self).*action)();
        },
        ui::kControlEventTouchUpInside);
    return button;
}

const std::shared_ptr<ui::BarButtonItem>& KPLiPadNewsDetailViewController::radioBarButtonItem() {
    // Made on first use and then kept. It is an ordinary bar button without a badge, since no
    // notification kind is tied to the radio.
    if (!radioBarButtonItem_) {
        std::weak_ptr<KPLiPadNewsDetailViewController> weak = sharedSelf();
        radioBarButtonItem_ = ui::BarButtonItem::initWithImage(KPLAdditions::bundledImageNamed("KPLRadioViewControllerTabBarIcon.png"),
                                                               ui::BarButtonItemStyle::Plain, [weak](ui::BarButtonItem&) {
            if (auto self = weak.lock()) self->radioBarButtonItemPressed();
        });
        radioBarButtonItem_->setImageName("KPLRadioViewControllerTabBarIcon.png");
    }
    return radioBarButtonItem_;
}

const std::shared_ptr<ui::BarButtonItem>& KPLiPadNewsDetailViewController::photogalleriesBarButtonItem() {
    if (!photogalleriesBarButtonItem_) {
        // The button is kept in a member beside the item that wraps it, so that badges can be set
        // on it later.
        photogalleriesButton_ = newBadgeButton("KPLPhotogalleriesViewControllerToolbarButtonShadowed.png",
                                               KPLLocalizedString("PHOTOGALLERIES", "Photogalleries"),
                                               &KPLiPadNewsDetailViewController::photogalleriesBarButtonItemPressed);
        // Minus 2 at the top and plus 2 at the bottom move the image up by two points without
        // changing its size.
        photogalleriesButton_->setImageEdgeInsets(cg::EdgeInsets{-2, 0, 2, 0});
        photogalleriesBarButtonItem_ = ui::BarButtonItem::initWithCustomView(photogalleriesButton_);
        photogalleriesBarButtonItem_->setImageName("KPLPhotogalleriesViewControllerToolbarButtonShadowed.png");
    }
    return photogalleriesBarButtonItem_;
}

const std::shared_ptr<ui::BarButtonItem>& KPLiPadNewsDetailViewController::resultsBarButtonItem() {
    if (!resultsBarButtonItem_) {
        resultsButton_ = newBadgeButton("KPLResultsViewControllerToolbarButtonShadowed.png", KPLLocalizedString("RESULTS", "Results"),
                                        &KPLiPadNewsDetailViewController::resultsBarButtonItemPressed);
        // The same shift as for the galleries, but by one point.
        resultsButton_->setImageEdgeInsets(cg::EdgeInsets{-1, 0, 1, 0});
        resultsBarButtonItem_ = ui::BarButtonItem::initWithCustomView(resultsButton_);
        resultsBarButtonItem_->setImageName("KPLResultsViewControllerToolbarButtonShadowed.png");
    }
    return resultsBarButtonItem_;
}

const std::shared_ptr<ui::BarButtonItem>& KPLiPadNewsDetailViewController::magazineBarButtonItem() {
    if (!magazineBarButtonItem_) {
        magazineButton_ = newBadgeButton("KPLMagazineViewControllerToolbarButtonShadowed.png", KPLLocalizedString("MAGAZINE", "Magazine"),
                                         &KPLiPadNewsDetailViewController::magazineBarButtonItemPressed);
        magazineButton_->setBadgeOffset(cg::Size{2, -4});
        magazineBarButtonItem_ = ui::BarButtonItem::initWithCustomView(magazineButton_);
        magazineBarButtonItem_->setImageName("KPLMagazineViewControllerToolbarButtonShadowed.png");
    }
    return magazineBarButtonItem_;
}

// --- Features ---

bool KPLiPadNewsDetailViewController::shouldShowRadio() {
    // Shown unless the parameter says otherwise, as for the results. A value that is not a number
    // hides the button.
    return parameterTrueOrAbsent("KPLRadioSupported");
}

bool KPLiPadNewsDetailViewController::shouldShowPhotogalleries() {
    // The other way round from the radio: without the parameter there are no galleries, neither
    // button nor popover.
    return parameterBOOL("KPLPhotogallerySupported", false);
}

bool KPLiPadNewsDetailViewController::shouldShowResults() {
    return parameterTrueOrAbsent("KPLResultsSupported");
}

// Shown by default like the radio, but a value that is set is judged by BOOLFromParameterValue and
// not by the stricter test for a number.
bool KPLiPadNewsDetailViewController::shouldShowMagazine() { return parameterBOOL("KPLMagazineSupported", true); }

// The show methods call this just before they set their own flag, which is how at most one of the
// three is true at a time.
void KPLiPadNewsDetailViewController::clearFeatureFlags() {
    resultsAreShown_ = false;
    photogalleriesAreShown_ = false;
    radioIsShown_ = false;
}

void KPLiPadNewsDetailViewController::radioBarButtonItemPressed() {
    togglePopover_(radioIsShown_, &KPLiPadNewsDetailViewController::showRadioAnimated);
}

void KPLiPadNewsDetailViewController::photogalleriesBarButtonItemPressed() {
    togglePopover_(photogalleriesAreShown_, &KPLiPadNewsDetailViewController::showPhotogalleriesAnimated);
}

void KPLiPadNewsDetailViewController::resultsBarButtonItemPressed() {
    togglePopover_(resultsAreShown_, &KPLiPadNewsDetailViewController::showResultsAnimated);
}

// The flag comes by value and the show method as a member pointer, so the three popover buttons
// share one rule: a second press on the same button closes what the first one opened, and a press
// on another button switches to its content.
void KPLiPadNewsDetailViewController::togglePopover_(bool shown, void (KPLiPadNewsDetailViewController::*show)(bool animated)) {
    if (shown) {
        dismissOtherPopoverAnimated(true);
    } else {
        (this->*show)(true);
    }
}

void KPLiPadNewsDetailViewController::magazineBarButtonItemPressed() {
    // The magazine has a sheet instead of a popover, so it asks isMagazineShown() and has no flag
    // among the three.
    if (isMagazineShown()) {
        dismissMagazineAnimated(true);
        return;
    }
    showMagazineAnimated(true);
    // The show methods for popovers close their rivals inside
    // showOtherPopoverWithContentViewController; the sheet does not pass through there and has to
    // do it here.
    dismissOtherPopoverAnimated(true);
    if (const auto& master = masterPopoverController()) master->dismissPopoverAnimated(true);
}

void KPLiPadNewsDetailViewController::showResultsAnimated(bool animated) {
    // Checked here as well as in the toolbar, so a call from elsewhere can neither open a feature
    // that is switched off nor present the popover twice.
    if (!shouldShowResults() || resultsAreShown_) return;
    // The navigation controller itself is kept, so the results reopen at the screen where they
    // were left, until a memory warning drops them.
    if (!resultsNavigationController_) {
        auto results = std::make_shared<KPLResultsViewController>("", kResourceBundle);
        results->setNotificationBox(notificationBox_);
        results->setDelegate(std::static_pointer_cast<KPLResultsViewControllerDelegate>(sharedSelf()));
        resultsNavigationController_ = ui::NavigationController::initWithRootViewController(results);
    }
    // The flags are settled before the popover is presented, so isPresentingResultsViewController
    // already answers true while the results come on screen.
    clearFeatureFlags();
    resultsAreShown_ = true;
    showOtherPopoverWithContentViewController(resultsNavigationController_, resultsBarButtonItem(), animated);
}

void KPLiPadNewsDetailViewController::resultsViewControllerDidEmptyNotifications(KPLResultsViewController&) {
    // The results screen has emptied its notifications itself; what is left to do here is the
    // badge.
    cleanInHouseNotificationBadgesOfKinds(KPLNotificationKindLiveMatch);
}

std::optional<bool> KPLiPadNewsDetailViewController::isPresentingResultsViewController(KPLResultsViewController&) {
    return resultsAreShown_;
}

void KPLiPadNewsDetailViewController::showPhotogalleriesAnimated(bool animated) {
    if (photogalleriesAreShown_ || !shouldShowPhotogalleries()) return;
    if (!photogalleriesViewController_) {
        auto galleries = std::make_shared<KPLPhotogalleriesViewController>("", kResourceBundle);
        // No configured tags become an empty list.
        galleries->setTags(KPLAppDelegate::photogalleriesTags().value_or(std::vector<std::string>{}));
        galleries->setAllowsToDownloadPhotosToCameraRoll(false);
        galleries->setDelegate(std::static_pointer_cast<KPLPhotogalleriesViewControllerDelegate>(sharedSelf()));
        galleries->setDisclaimer(KPLLocalizedString("PHOTOGALLERIES_DISCLAIMER", "Photogalleries Disclaimer"));
        photogalleriesViewController_ = galleries;
    }
    if (auto galleries = std::dynamic_pointer_cast<KPLPhotogalleriesViewController>(photogalleriesViewController_)) {
        // Handed over at each show and not just when the screen is made, so a kept screen works
        // with the current box.
        galleries->setNotificationBox(notificationBox_);
    }
    // Opening the galleries counts as having seen the new photos. The badge is cleared separately,
    // so it goes away even when there is no box.
    if (notificationBox_) notificationBox_->emptyNotificationsOfKind(KPLNotificationKindPhotos);
    cleanInHouseNotificationBadgesOfKinds(KPLNotificationKindPhotos);
    clearFeatureFlags();
    photogalleriesAreShown_ = true;
    // A fresh navigation controller each time makes the galleries reopen at their first screen,
    // although the screen itself is kept.
    showOtherPopoverWithContentViewController(ui::NavigationController::initWithRootViewController(photogalleriesViewController_),
                                              photogalleriesBarButtonItem(), animated);
}

bool KPLiPadNewsDetailViewController::photogalleriesViewControllerShouldShowAlbum(
    KPLPhotogalleriesViewController&, const std::shared_ptr<KPLAlbum>&, const std::shared_ptr<KPLAlbumPhotogalleryViewController>& viewer) {
    // The popover controller stays for the next show; only what it showed is forgotten.
    if (otherPopoverController_) otherPopoverController_->dismissPopoverAnimated(true);
    // Dismissing by code does not call the popover's delegate in UIKit, so the flags are cleared
    // by hand. A flag left true would block the galleries from opening again afterwards.
    clearFeatureFlags();
    // False tells the galleries not to show the album themselves. Without a viewer nothing is
    // presented, but the popover has been closed all the same.
    if (!viewer) return false;
    auto navigation = KPLNavigationController::initWithRootViewController(viewer);
    navigation->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
    navigation->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
    navigation->navigationBar()->setTintColor(std::nullopt);
    viewer->setPhotogalleryDelegate(sharedSelf());
    // The split view comes first, as it spans both panes; then the navigation controller, and last
    // this screen itself.
    ui::ViewController* presenter = splitViewController();
    if (!presenter) presenter = navigationController();
    if (!presenter) presenter = this;
    presenter->presentViewController(navigation, true);
    return false;
}

void KPLiPadNewsDetailViewController::showRadioAnimated(bool animated) {
    if (!shouldShowRadio() || radioIsShown_) return;
    // The radio screen is kept between shows and wrapped in a new navigation controller each time,
    // like the galleries.
    if (!radioViewController_) radioViewController_ = std::make_shared<KPLRadioViewController>("", kResourceBundle);
    clearFeatureFlags();
    radioIsShown_ = true;
    showOtherPopoverWithContentViewController(ui::NavigationController::initWithRootViewController(radioViewController_),
                                              radioBarButtonItem(), animated);
}

// Shared last step of the three show methods. They set their flag beforehand, so this must not
// call dismissOtherPopoverAnimated, which would clear it again. An existing popover controller
// gets the new content instead, and changes its anchor when it is presented below.
void KPLiPadNewsDetailViewController::showOtherPopoverWithContentViewController(const std::shared_ptr<ui::ViewController>& content,
                                                                                const std::shared_ptr<ui::BarButtonItem>& item,
                                                                                bool animated) {
    if (const auto& master = masterPopoverController()) master->dismissPopoverAnimated(animated);
    dismissMagazineAnimated(true);
    if (otherPopoverController_) {
        otherPopoverController_->setContentViewController(content, animated);
    } else {
        otherPopoverController_ = ui::PopoverController::initWithContentViewController(content);
        otherPopoverController_->setDelegate(sharedSelf());
    }
    otherPopoverController_->presentPopoverFromBarButtonItem(item, ui::kPopoverArrowDirectionAny, animated);
}

// The flags are cleared even when there is no popover controller, so calling this with nothing
// open is harmless and leaves a consistent state.
void KPLiPadNewsDetailViewController::dismissOtherPopoverAnimated(bool animated) {
    if (otherPopoverController_) {
        otherPopoverController_->dismissPopoverAnimated(animated);
        otherPopoverController_->setDelegate(nullptr);
        otherPopoverController_.reset();
    }
    clearFeatureFlags();
}

// For a popover that has already closed, as after a tap outside it: it is let go and the flags
// follow, without a second dismissal.
void KPLiPadNewsDetailViewController::didDismissOtherPopover() {
    if (otherPopoverController_) otherPopoverController_->setDelegate(nullptr);
    otherPopoverController_.reset();
    clearFeatureFlags();
}

void KPLiPadNewsDetailViewController::popoverControllerDidDismissPopover(ui::PopoverController& popover) {
    // Compares identity, because the delegate method may also be called for another popover, whose
    // closing must not touch this state.
    if (&popover == otherPopoverController_.get()) didDismissOtherPopover();
}

// --- Magazine ---

ns::URL KPLiPadNewsDetailViewController::magazineAppURL() { return *ns::URL::withString("kplvqsmagazineopenissues://hey"); }

ns::URL KPLiPadNewsDetailViewController::magazineAppStoreURL() {
    return *ns::URL::withString("itms-apps://itunes.apple.com/app/id000000000");
}

bool KPLiPadNewsDetailViewController::magazineAppInstalled() {
    // Asks whether some installed app answers to the magazine's own URL scheme.
    return ui::Application::sharedApplication()->canOpenURL(magazineAppURL());
}

void KPLiPadNewsDetailViewController::showMagazineAnimated(bool animated) {
    // The label depends on whether the magazine app is installed at this moment, and the sheet is
    // made anew at each show to match.
    std::string button = magazineAppInstalled() ? KPLLocalizedString("MAGAZINE_OPEN_APP", "Open VQS Magazine")
                                                : KPLLocalizedString("MAGAZINE_DOWNLOAD_APP", "Free Download");
    magazineActionSheet_ = std::make_shared<ui::ActionSheet>(KPLLocalizedString("MAGAZINE_EXPLAINATION", "Magazine Explaination"),
                                                             sharedSelf(), std::nullopt, std::nullopt,
                                                             std::vector<std::string>{button});
    magazineActionSheet_->showFromBarButtonItem(magazineBarButtonItem(), animated);
    // Showing the sheet is enough to count the magazine's notifications as seen, whatever button
    // follows.
    if (notificationBox_) notificationBox_->emptyNotificationsOfKind(KPLNotificationKindMagazine);
    cleanInHouseNotificationBadgesOfKinds(KPLNotificationKindMagazine);
}

void KPLiPadNewsDetailViewController::dismissMagazineAnimated(bool animated) {
    // Index -1 stands for no button, and the click handler ignores negative values. The sheet is
    // not released here; that happens in actionSheetDidDismissWithButtonIndex.
    if (magazineActionSheet_) magazineActionSheet_->dismissWithClickedButtonIndex(-1, animated);
}

void KPLiPadNewsDetailViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int index) {
    // Sheets other than the magazine's, such as the one for sharing, are left alone. The magazine
    // sheet has a single button, so any index from 0 up means it was pressed.
    if (&sheet != magazineActionSheet_.get() || index < 0) return;
    // Asked again at the tap and not remembered from the label, so an app installed or removed
    // while the sheet was open still leads to a URL that fits.
    if (magazineAppInstalled()) {
        KPLAnalytics::sharedInstance()->logEvent("Magazine App");
        ui::Application::sharedApplication()->openURL(magazineAppURL());
    } else {
        KPLAnalytics::sharedInstance()->logEvent("Magazine App Store");
        ui::Application::sharedApplication()->openURL(magazineAppStoreURL());
    }
}

void KPLiPadNewsDetailViewController::actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, int) {
    if (&sheet != magazineActionSheet_.get()) return;
    magazineActionSheet_->setDelegate(nullptr);
    // This may destroy the sheet behind the reference, so nothing may use it after this line.
    magazineActionSheet_.reset();
}

// --- Badges ---

void KPLiPadNewsDetailViewController::updateInHouseNotificationBadgesOfKinds(unsigned kinds) {
    // Holds addresses of the members behind the accessors, so the accessors must go on returning
    // references.
    const std::pair<KPLNotificationKind, const std::shared_ptr<KPLBadgeButton>*> buttons[] = {
        {KPLNotificationKindPhotos, &photogalleriesButton()},
        {KPLNotificationKindMagazine, &magazineButton()},
        {KPLNotificationKindLiveMatch, &resultsButton()}};
    for (const auto& [kind, button] : buttons) {
        std::optional<std::string> badge;
        // A kind outside the mask, or no box at all, leaves the badge empty, and that empty value
        // is still written. With the mask on photos alone and three unread, the galleries show 3
        // while magazine and results lose their badges. Zero unread shows no badge instead of a 0.
        if ((kinds & kind) && notificationBox_) {
            auto unread = notificationBox_->unreadNotificationsOfKind(kind);
            if (unread && !unread->empty()) badge = std::to_string(unread->size());
        }
        (*button)->setBadgeValue(badge);
    }
}

// Unlike the update above, this touches just the buttons whose kind is in the mask and leaves the
// others as they are.
void KPLiPadNewsDetailViewController::cleanInHouseNotificationBadgesOfKinds(unsigned kinds) {
    if (kinds & KPLNotificationKindPhotos) photogalleriesButton()->setBadgeValue(std::nullopt);
    if (kinds & KPLNotificationKindMagazine) magazineButton()->setBadgeValue(std::nullopt);
    if (kinds & KPLNotificationKindLiveMatch) resultsButton()->setBadgeValue(std::nullopt);
}

void KPLiPadNewsDetailViewController::registerToInHouseNotificationBoxNotifications() {
    // Both init() and restoreWithInstanceState come here; the flag keeps a second call from adding
    // another observer.
    if (observesNotificationBox_) return;
    observesNotificationBox_ = true;
    // A weak pointer, so that the notification center does not keep the reader alive.
    std::weak_ptr<KPLiPadNewsDetailViewController> weak = sharedSelf();
    notificationBoxObserver_ = ns::NotificationCenter::defaultCenter()->addObserver(
        KPLNotificationBoxUpdatedNotification, nullptr, [weak](const ns::Notification&) {
            if (auto self = weak.lock()) self->updateInHouseNotificationBadgesOfKinds(KPLNotificationBox::supportedNotificationKinds());
        });
}

void KPLiPadNewsDetailViewController::unregisterFromInHouseNotificationBoxNotifications() {
    notificationBoxObserver_ = {};
    // Allows a later call to register again.
    observesNotificationBox_ = false;
}

// --- Splash ---

std::optional<std::string> KPLiPadNewsDetailViewController::splashHTML() {
    // Null when the splash file is not found; the loader below then leaves the web view untouched.
    auto format = KPLHTMLMask::maskNamed(kSplashName);
    if (!format) return std::nullopt;
    return fillTwoStringArguments(*format, KPLLocalizedString("WELCOME", "Welcome"),
                                  KPLLocalizedString("HOW_TO_USE_IPAD_APP", "An explaination on how to use iPad app"));
}

void KPLiPadNewsDetailViewController::loadSplashHTMLInWebView() {
    auto web = webView();
    auto html = splashHTML();
    if (!web || !html) return;
    // There is no base URL, so the page cannot rely on relative paths.
    web->loadHTMLString(*html, std::nullopt);
}

// --- Article screen overrides ---

std::optional<std::string> KPLiPadNewsDetailViewController::pathOfHTMLTemplate() {
    // Lets an app bring its own article template in the main bundle; the default is the shared
    // resource bundle. Null when that bundle is absent.
    const ns::Value inMainBundle = KPLParameters::parameterForKey("KPLNewsDetailHTMLInMainBundle");
    auto bundle = KPLParameters::BOOLFromParameterValue(inMainBundle, false) ? ns::Bundle::mainBundle()
                                                                              : ns::Bundle::bundleNamed(kResourceBundle);
    if (!bundle) return std::nullopt;
    return bundle->pathForResource(kTemplateName, "html");
}

void KPLiPadNewsDetailViewController::renderInWebViewHTML(const std::string& html) {
    // Kept for didRotateFromInterfaceOrientation, which loads the same page again at the new
    // width.
    lastHTMLRendered_ = html;
    KPLNewsDetailViewController::renderInWebViewHTML(html);
}

void KPLiPadNewsDetailViewController::didUpdateNews(const std::shared_ptr<KPLNews>& news) {
    KPLNewsDetailViewController::didUpdateNews(news);
    // The first article after creation asks for no ad. The flag turns true at the end of that
    // call, so the second article is the first that may bring one.
    if (someNewsUpdatedBefore_ && couldShowInterstitialAd()) requestInterstitialAd();
    someNewsUpdatedBefore_ = true;
}

void KPLiPadNewsDetailViewController::showShareActionSheetAnimated(bool animated) {
    auto sheet = sharingActionSheetForNews(news().get());
    auto web = webView();
    if (!sheet || !web) return;
    svc::Sharing::shared()->setRootViewController(sharedController());
    // The sheet points at a small square of 20 by 20 at the last touch, so it opens next to the
    // place the user tapped in the article.
    cg::Point touch = web->latestTouchPosition();
    sheet->showFromRect(cg::Rect(touch.x, touch.y, 20, 20), web.get(), animated);
    didShowShareActionSheet(sheet);
}

void KPLiPadNewsDetailViewController::showLinkWithWebViewController(const std::shared_ptr<JXWebViewController>& browser,
                                                                     bool animated) {
    ui::NavigationController* navigation = navigationController();
    if (!browser || !navigation) {
        KPLNewsDetailViewController::showLinkWithWebViewController(browser, animated);
        return;
    }
    // This screen hides the navigation bar, so it is shown again before the browser is pushed. On
    // the way back viewWillAppear hides it once more.
    navigation->setNavigationBarHidden(false, animated);
    navigation->toolbar()->setTintColor(navigation->navigationBar()->tintColor());
    navigation->pushViewController(browser, animated);
}

// Tells two viewers apart. The one for an article's own media is left to the base class; the other
// came from the galleries popover, which is opened again once the viewer has gone.
void KPLiPadNewsDetailViewController::dismissPhotogalleryViewController(ui::ViewController& viewer) {
    if (isShowingNewsMediasPhotogalleryViewController()) {
        KPLNewsDetailViewController::dismissPhotogalleryViewController(viewer);
        return;
    }
    std::weak_ptr<KPLiPadNewsDetailViewController> weak = sharedSelf();
    ui::ViewController* presenter = viewer.presentingViewController();
    if (!presenter) return;
    // Reopening waits for the completion, because the toolbar button that anchors the popover is
    // covered until the full-screen viewer has left. It works because the galleries flag was
    // cleared when the album opened.
    presenter->dismissViewControllerAnimated(true, [weak] {
        if (auto self = weak.lock()) self->showPhotogalleriesAnimated(true);
    });
}

// --- Base-chain hooks ---

void KPLiPadNewsDetailViewController::viewDidLoad() {
    KPLNewsDetailViewController::viewDidLoad();
    setupTopToolbar();
    view()->setBackgroundColor(cg::Color::white());
    // Just for an empty reader; a restored article must not be overwritten by the splash page.
    if (!news()) loadSplashHTMLInWebView();
}

void KPLiPadNewsDetailViewController::viewWillAppear(bool animated) {
    KPLNewsDetailViewController::viewWillAppear(animated);
    ui::NavigationController* navigation = navigationController();
    if (navigation && !navigation->isNavigationBarHidden()) navigation->setNavigationBarHidden(true, animated);
    auto toolbar = topToolbar();
    auto content = contentView();
    // Moves the content below the toolbar if the two overlap, as after a resize. Just the origin
    // changes: with a bar from 0 to 44, content at 0 goes to 44 and keeps its height.
    if (toolbar && content && toolbar->frame().intersects(content->frame())) {
        cg::Rect frame = content->frame();
        frame.origin.y = toolbar->frame().maxY();
        content->setFrame(frame);
    }
}

void KPLiPadNewsDetailViewController::didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) {
    KPLNewsDetailViewController::didRotateFromInterfaceOrientation(from);
    // The page control depends on the orientation, so the items are laid out again after each
    // turn.
    layoutTopToolbarAnimated(true);
    // The splash page is not reloaded. An article set but not yet rendered has no stored page,
    // hence the second test.
    if (news() && lastHTMLRendered_) {
        if (auto web = webView()) web->loadHTMLString(*lastHTMLRendered_, std::nullopt);
    }
}

void KPLiPadNewsDetailViewController::didReceiveMemoryWarning() {
    KPLNewsDetailViewController::didReceiveMemoryWarning();
    // Drops the kept feature screens; each show method makes its own again when next needed. The
    // popover controller and the flags are left alone, so what is on view stays consistent.
    radioViewController_.reset();
    photogalleriesViewController_.reset();
    resultsNavigationController_.reset();
}

bool KPLiPadNewsDetailViewController::shouldShowAdvertising() {
    // Adds the orientation to the base rule, which can still refuse an ad in portrait.
    return KPLNewsDetailViewController::shouldShowAdvertising() && ui::isPortrait(interfaceOrientation());
}

std::shared_ptr<KPLAdMobBannerController> KPLiPadNewsDetailViewController::newBannerController() {
    auto controller = KPLNewsDetailViewController::newBannerController();
    // Keeps the banner's layout clear of the toolbar, which takes up the top of the root view. The
    // base class may give no controller.
    if (controller) controller->setContentTopMargin(kToolbarHeight);
    return controller;
}

void KPLiPadNewsDetailViewController::applicationDidEnterBackground(const ns::Notification& notification) {
    KPLNewsDetailViewController::applicationDidEnterBackground(notification);
    if (const auto& master = masterPopoverController()) master->dismissPopoverAnimated(false);
    dismissOtherPopoverAnimated(true);
    if (magazineActionSheet_) {
        // With the delegate gone, the dismissal brings no callback, so the sheet is released by
        // hand two lines on. dismissMagazineAnimated relies on that callback instead and would
        // leave the release until later.
        magazineActionSheet_->setDelegate(nullptr);
        magazineActionSheet_->dismissWithClickedButtonIndex(-1, false);
        magazineActionSheet_.reset();
    }
}

void KPLiPadNewsDetailViewController::applicationWillEnterForeground(const ns::Notification& notification) {
    KPLNewsDetailViewController::applicationWillEnterForeground(notification);
    // Clears badges of kinds that are not supported at this point; supported kinds keep their
    // counts.
    cleanInHouseNotificationBadgesOfKinds(KPLNotificationBox::unsupportedNotificationKinds());
}
