/*
 * Drives the load cycle of a screen: a load is announced by willLoadContentsForReason, then begun
 * by loadContentsForReason, which records the reason and shows the loading label;
 * didFinishLoadingContents or didFailLoadingContentsWithError ends it. When the screen is not
 * displayed, a foreground or network load is announced at once but only flagged, and
 * viewWillAppear runs it later. A network failure starts watching reachability, and the next
 * announcement stops the watch. The three flags are the shared state: they are read to pick one
 * reason and cleared together after the load call.
 */
#include "Classes/controllers/base/KPLLoadingViewController.h"

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/views/KPLLocalizedString.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Device.h"
#include "toolkit/cache/JXKImageFetcher.h"

KPLLoadingViewController::KPLLoadingViewController(std::string nibName, std::string bundleName)
    : KPLAdvertisedViewController(std::move(nibName), std::move(bundleName)) {
    registerOutlet("loadingLabel", loadingLabel_);
    registerOutlet("errorLabel", errorLabel_);
}

KPLLoadingViewController::~KPLLoadingViewController() = default;

// Created on first use and reused. The screen owns the button and the button owns its block, so
// the block holds the screen weakly to avoid a cycle.
std::shared_ptr<ui::BarButtonItem> KPLLoadingViewController::reloadBarButtonItem() {
    if (!reloadBarButtonItem_) {
        std::weak_ptr<KPLLoadingViewController> weak = std::static_pointer_cast<KPLLoadingViewController>(sharedController());
        reloadBarButtonItem_ = ui::BarButtonItem::initWithBarButtonSystemItem(
            ui::BarButtonSystemItem::Refresh, [weak](ui::BarButtonItem& sender) {
                if (auto screen = weak.lock()) screen->reloadBarButtonItemPressed(sender);
            });
        reloadBarButtonItem_->setStyle(ui::BarButtonItemStyle::Bordered);
    }
    return reloadBarButtonItem_;
}

void KPLLoadingViewController::reloadBarButtonItemPressed(ui::BarButtonItem&) {
    // The person asks for the screen again: the pictures that could not be had are asked for again.
    JXKImageFetcher::forgetFailedImages();
    // Unlike the foreground and network paths, a press loads at once, with no question of
    // postponing.
    willLoadContentsForReason(KPLLoadingContentsReasonReload);
    loadContentsForReason(KPLLoadingContentsReasonReload);
}

// Has to run once per load and before it. A postponed load is announced when its cause occurs, not
// when the screen finally appears.
void KPLLoadingViewController::willLoadContentsForReason(KPLLoadingContentsReason reason) {
    auto self = sharedController();
    ns::NotificationCenter::defaultCenter()->post(KPLLoadingViewControllerWillLoadContentsNotification, self,
                                                  {{KPLLoadingViewControllerLoadingContentsReasonKey, ns::Value(static_cast<int>(reason))}});
    // A load is now due, so a change of the network need not ask for another; a new failure starts
    // the watch again.
    stopObservingNetworkStatus();
}

// Fetches nothing itself: an override has to call it to get the reason recorded and the loading
// state shown, and then start its own work.
void KPLLoadingViewController::loadContentsForReason(KPLLoadingContentsReason reason) {
    lastLoadContentsReason_ = reason;
    showLoadingContentsForReason(reason);
}

// The notification is posted before the labels change, so an observer called by it still finds the
// screen in its loading state.
void KPLLoadingViewController::didFinishLoadingContents() {
    auto self = sharedController();
    ns::NotificationCenter::defaultCenter()->post(KPLLoadingViewControllerDidFinishLoadingContentsNotification, self);
    showLoadedContents();
}

// Without an error the notification carries no error entry, the network is not watched and the
// message is the general one.
void KPLLoadingViewController::didFailLoadingContentsWithError(const std::optional<ns::Error>& error) {
    auto self = sharedController();
    ns::Value::Dictionary info;
    if (error) info[KPLLoadingViewControllerLoadingContentsErrorKey] = ns::Value(std::make_shared<KPLLoadingContentsErrorObject>(*error));
    ns::NotificationCenter::defaultCenter()->post(KPLLoadingViewControllerDidFailLoadingContentsNotification, self, info);
    if (shouldStartObservingNetworkStatusAfterContentsLoadingError(error)) startObservingNetworkStatus();
    showLoadingContentsError(error);
}

bool KPLLoadingViewController::shouldLoadContentsInViewWillAppearAfterAppDidBackgroundForDuration(double seconds) {
    // The limit itself counts: a stay in the background of exactly the interval reloads.
    return seconds >= kForegroundReloadInterval;
}

bool KPLLoadingViewController::shouldPostponeToViewWillAppearLoadingContentsForReason(KPLLoadingContentsReason) {
    // By default a screen that is not displayed waits, whatever the reason.
    return !isDisplayed();
}

bool KPLLoadingViewController::shouldLoadContentsInViewWillAppear() {
    return flags_.firstLoad || flags_.foreground || flags_.network;
}

KPLLoadingContentsReason KPLLoadingViewController::reasonToLoadContentsInViewWillAppear() {
    // First load wins over foreground and foreground over network. With both foreground and
    // network set, the load runs once, as Foreground.
    if (flags_.firstLoad) return KPLLoadingContentsReasonFirstLoad;
    if (flags_.foreground) return KPLLoadingContentsReasonForeground;
    if (flags_.network) return KPLLoadingContentsReasonNetwork;
    return KPLLoadingContentsReasonNone;
}

void KPLLoadingViewController::willLoadContentsInViewWillAppearForReason(KPLLoadingContentsReason reason) {
    // Reasons 2 and 3 were announced when they were postponed.
    if (reason == KPLLoadingContentsReasonFirstLoad) willLoadContentsForReason(reason);
}

void KPLLoadingViewController::didCallLoadContentsInViewWillAppearForReason(KPLLoadingContentsReason) {
    // Clears all three flags, not just the one that was chosen, because a single load satisfies
    // them all; otherwise each later appearance would load again.
    flags_ = KPLLoadingViewControllerViewWillAppearFlags{false, false, false};
}

void KPLLoadingViewController::setupLoadingLabel(JXSpinningLabel& label) {
    label.setBackgroundColor(cg::Color::clear());
    label.spinner()->setActivityIndicatorViewStyle(ui::ActivityIndicatorViewStyle::Gray);
    label.setText(KPLLocalizedString("Loading...", "Loading..."));
    label.setFont(ui::Font::boldSystemFontOfSize(15));
    label.label()->setTextColor(KPLAdditions::darkTitleColor());
    label.label()->setShadowColor(KPLAdditions::darkTitleShadowColor());
    label.label()->setShadowOffset({0, 1});
    label.setHorizontalPaddingBetweenSpinnerAndLabel(5);
}

void KPLLoadingViewController::setupErrorLabel(ui::Label& label) {
    label.setFont(ui::Font::boldSystemFontOfSize(15));
    label.setTextColor(KPLAdditions::darkTitleColor());
    label.setShadowColor(KPLAdditions::darkTitleShadowColor());
    label.setShadowOffset({0, 1});
}

void KPLLoadingViewController::showLoadingContentsForReason(KPLLoadingContentsReason reason) {
    // A reason outside this range, such as None, changes neither label.
    if (reason < KPLLoadingContentsReasonFirstLoad || reason > KPLLoadingContentsReasonReload) return;
    if (auto loading = loadingLabel()) loading->setHidden(false);
    if (auto error = errorLabel()) error->setHidden(true);
}

void KPLLoadingViewController::showLoadedContents() {
    if (auto loading = loadingLabel()) loading->setHidden(true);
    if (auto error = errorLabel()) error->setHidden(true);
}

void KPLLoadingViewController::showLoadingContentsError(const std::optional<ns::Error>& error) {
    // Split in two so that a subclass can change the wording through
    // messageForLoadingContentsError or the display through the method that takes the text.
    showLoadingContentsErrorWithMessage(messageForLoadingContentsError(error));
}

void KPLLoadingViewController::showLoadingContentsErrorWithMessage(const std::string& message) {
    if (auto error = errorLabel()) {
        error->setText(message);
        error->setHidden(false);
    }
    if (auto loading = loadingLabel()) loading->setHidden(true);
}

std::string KPLLoadingViewController::messageForLoadingContentsError(const std::optional<ns::Error>& error) {
    if (error) {
        std::string description = error->localizedDescription();
        // An error with an empty description falls through to the general text, so the label is
        // not shown blank.
        if (!description.empty()) return description;
    }
    return KPLLocalizedString("ERROR", "Error");
}

bool KPLLoadingViewController::shouldStartObservingNetworkStatusAfterContentsLoadingError(const std::optional<ns::Error>& error) {
    return isNetworkContentsLoadingError(error);
}

bool KPLLoadingViewController::isNetworkContentsLoadingError(const std::optional<ns::Error>& error) {
    // No error at all counts as not a network error. The domain alone decides: every code in it, a
    // timeout as much as a lost connection, starts the watch.
    return error && error->domain() == ns::kURLErrorDomain;
}

void KPLLoadingViewController::insertReloadBarButtonItem(const std::shared_ptr<ui::BarButtonItem>& item, bool animated) {
    navigationItem()->setRightBarButtonItem(item, animated);
}

void KPLLoadingViewController::startObservingNetworkStatus() {
    // A second failure while already watching adds no second observer, which would load twice for
    // one change.
    if (KPLLoadingViewController_isObservingNetworkStatus_) return;
    KPLLoadingViewController_isObservingNetworkStatus_ = true;
    // The null object accepts the notification from any sender, so the handler checks the sender's
    // type. The block holds a bare pointer to the screen, so the subscription must not outlast it.
    reachabilityToken_ = ns::NotificationCenter::defaultCenter()->addObserver(
        net::kReachabilityChangedNotification, nullptr,
        [this](const ns::Notification& n) { KPLLoadingViewController_reachabilityNotification(n); });
}

void KPLLoadingViewController::stopObservingNetworkStatus() {
    if (!KPLLoadingViewController_isObservingNetworkStatus_) return;
    KPLLoadingViewController_isObservingNetworkStatus_ = false;
    // Letting go of the token is what ends the subscription; the flag only guards against doing it
    // twice.
    reachabilityToken_.reset();
}

// Just three reasons have a flag. Reload and None pass through without effect.
void KPLLoadingViewController::postponeLoadingContentsToViewWillAppearForReason(KPLLoadingContentsReason reason) {
    if (reason == KPLLoadingContentsReasonFirstLoad) flags_.firstLoad = true;
    else if (reason == KPLLoadingContentsReasonForeground) flags_.foreground = true;
    else if (reason == KPLLoadingContentsReasonNetwork) flags_.network = true;
}

void KPLLoadingViewController::networkStatusChangedToReachable(bool reachable) {
    // Losing the connection changes nothing: the watch goes on until the network is back.
    if (!reachable) return;
    // Announced even if the load is then postponed. On a hidden screen the network flag is set,
    // and the next viewWillAppear loads with reason Network without announcing it again.
    willLoadContentsForReason(KPLLoadingContentsReasonNetwork);
    if (shouldPostponeToViewWillAppearLoadingContentsForReason(KPLLoadingContentsReasonNetwork)) {
        flags_.network = true;
    } else {
        loadContentsForReason(KPLLoadingContentsReasonNetwork);
    }
}

void KPLLoadingViewController::viewDidLoad() {
    KPLAdvertisedViewController::viewDidLoad();
    if (auto error = errorLabel()) setupErrorLabel(*error);
    if (auto loading = loadingLabel()) setupLoadingLabel(*loading);
    // Not animated, as the view has only just been loaded.
    if (shouldDisplayReloadBarButtonItem()) insertReloadBarButtonItem(reloadBarButtonItem(), false);
}

void KPLLoadingViewController::viewWillAppear(bool animated) {
    KPLAdvertisedViewController::viewWillAppear(animated);
    if (!shouldLoadContentsInViewWillAppear()) return;
    // The reason must be taken before the flags are cleared at the end, since it is worked out
    // from them.
    KPLLoadingContentsReason reason = reasonToLoadContentsInViewWillAppear();
    willLoadContentsInViewWillAppearForReason(reason);
    loadContentsForReason(reason);
    // Runs after the load call, so a flag raised during that call is cleared with the others.
    didCallLoadContentsInViewWillAppearForReason(reason);
}

void KPLLoadingViewController::didReceiveMemoryWarning() {
    KPLAdvertisedViewController::didReceiveMemoryWarning();
    // Older iOS systems, which lack the collection view class, may unload a hidden screen's view
    // on a memory warning, so its next appearance counts as a first load. A displayed screen is
    // left alone.
    if (!ui::Device::currentDevice()->hasCollectionViewClass() && !isDisplayed()) flags_.firstLoad = true;
}

void KPLLoadingViewController::applicationWillEnterForeground(const ns::Notification& notification) {
    KPLAdvertisedViewController::applicationWillEnterForeground(notification);
    const auto& since = applicationBackgroundStartDate();
    // Without a recorded start the stay counts as 0 seconds, which is short of any positive
    // interval.
    double seconds = since ? ns::Date::now().timeIntervalSinceDate(*since) : 0;
    if (!shouldLoadContentsInViewWillAppearAfterAppDidBackgroundForDuration(seconds)) return;
    // The same pattern as for the network: announce first, then either load now or leave a flag
    // for viewWillAppear.
    willLoadContentsForReason(KPLLoadingContentsReasonForeground);
    if (shouldPostponeToViewWillAppearLoadingContentsForReason(KPLLoadingContentsReasonForeground)) {
        flags_.foreground = true;
    } else {
        loadContentsForReason(KPLLoadingContentsReasonForeground);
    }
}

void KPLLoadingViewController::KPLLoadingViewController_reachabilityNotification(const ns::Notification& notification) {
    // Any status other than not-reachable counts as reachable; a sender that is no watcher tells nothing.
    auto* watcher = dynamic_cast<const net::Reachability*>(notification.object.get());
    if (!watcher) return;
    // The status is read from the watcher at this moment, not taken from the notification.
    networkStatusChangedToReachable(watcher->currentReachabilityStatus() != net::NetworkStatus::NotReachable);
}
