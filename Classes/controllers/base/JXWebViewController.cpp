/*
 * Runs a web view inside the advertised screen and keeps the bar controls in step with its
 * loading. The init functions create the object, set it up and store a request or HTML string;
 * viewDidLoad then hands that content to the web view, so it has to be stored before the view
 * loads. From there the web view's delegate calls drive the spinner, the toolbar buttons and the
 * title. Toolbar taps go the other way, through weak references, to the navigation methods. The
 * appearance methods show the toolbar and hide it again only if it was hidden before.
 */
#include "Classes/controllers/base/JXWebViewController.h"

#include "Classes/additions/UIImage+KPLAdditions.h"
#include "Classes/views/KPLLocalizedString.h"
#include "Classes/views/KPLNibs.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"

namespace {

constexpr const char* kNibName = "JXWebViewController";

// The screen's nib: the advertised screen's views with a web view filling the content view, its
// delegate the owner, connected as "webView".
void registerNibIfNeeded() {
    // Every constructor call comes through here, so the lookup keeps the builder from being
    // registered again for the second and later screens.
    if (ui::Nib::nibWithName(kNibName, KPLNibs::kBundleName)) return;
    ui::Nib::registerBuilder(KPLNibs::kBundleName, kNibName, [](const std::shared_ptr<ns::Object>& owner, const ns::Value&) {
        KPLNibs::Objects objects = KPLNibs::advertisedScreen(owner);
        auto root = std::static_pointer_cast<ui::View>(objects.front());
        // Relies on advertisedScreen returning the root view first and on the content view being
        // the root's first subview.
        const std::shared_ptr<ui::View>& content = root->subviews().front();
        auto webView = std::make_shared<ui::WebView>(content->bounds());
        webView->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
        webView->setScalesPageToFit(true);
        content->addSubview(webView);
        // The outlet is held weakly by the screen, so the web view lives through its superview; it
        // is added to the content view before being connected.
        ui::Nib::connectOutlet(owner, "webView", webView);
        if (auto delegate = std::dynamic_pointer_cast<ui::WebViewDelegate>(owner)) webView->setDelegate(delegate);
        return objects;
    });
}

std::shared_ptr<ui::BarButtonItem> space(float width) {
    auto item = ui::BarButtonItem::flexibleSpace();
    item->setWidth(width);
    return item;
}

}  // namespace

JXWebViewController::JXWebViewController() : KPLAdvertisedViewController(kNibName, KPLNibs::kBundleName) {
    registerNibIfNeeded();
    registerOutlet("webView", webView_);
}

// The web view can outlive the screen if someone else still holds it, so its link back is cut
// here.
JXWebViewController::~JXWebViewController() {
    if (auto web = webView_.lock()) web->setDelegate(nullptr);
}

// Set-up happens after make_shared because the toolbar actions need sharedController(), which
// needs an owning shared_ptr; the constructor is too early for that.
std::shared_ptr<JXWebViewController> JXWebViewController::initWithWebControls(bool webControls) {
    auto controller = std::make_shared<JXWebViewController>();
    controller->setUpWithWebControls(webControls);
    return controller;
}

std::shared_ptr<JXWebViewController> JXWebViewController::initToLoadRequest(const net::URLRequest& request, bool withWebControls) {
    auto controller = initWithWebControls(withWebControls);
    controller->setRequestToLoad(request);
    return controller;
}

std::shared_ptr<JXWebViewController> JXWebViewController::initToLoadHTML(const std::string& html, bool withWebControls) {
    auto controller = initWithWebControls(withWebControls);
    controller->setHTMLToLoad(html);
    return controller;
}

std::shared_ptr<JXWebViewController> JXWebViewController::initToLoadURL(const ns::URL& url, bool withWebControls) {
    return initToLoadRequest(net::URLRequest(url), withWebControls);
}

// Turns advertising off and fixes the choice of web controls. A subclass that wants ads has to
// call setAdvertisingDisabled(false) after this, since the set-up overwrites the flag.
void JXWebViewController::setUpWithWebControls(bool webControls) {
    advertisingDisabled_ = true;
    displaysWebControls_ = webControls;
    if (webControls) setupWebControlsItems();
    setTitle(KPLLocalizedString("Loading...", "Loading..."));
    spinnerStyle_ = ui::isPad() ? ui::ActivityIndicatorViewStyle::Gray : ui::ActivityIndicatorViewStyle::White;
}

void JXWebViewController::setupWebControlsItems() {
    // The screen owns its toolbar items and they own their actions, so a strong reference here
    // would form a cycle and keep the screen alive.
    std::weak_ptr<JXWebViewController> weak = std::static_pointer_cast<JXWebViewController>(sharedController());
    // Turns a member function into a tap handler that does nothing once the screen is gone.
    const auto act = [weak](void (JXWebViewController::*step)()) {
        return [weak, step](ui::BarButtonItem&) {
            if (auto screen = weak.lock()) ((*screen).*step)();
        };
    };
    auto back = ui::BarButtonItem::initWithImage(KPLAdditions::bundledImageNamed("JXCommonImages_backToolbarArrow.png"),
                                                 ui::BarButtonItemStyle::Plain, act(&JXWebViewController::goBack));
    back->setImageName("JXCommonImages_backToolbarArrow.png");
    auto reload = ui::BarButtonItem::initWithBarButtonSystemItem(ui::BarButtonSystemItem::Refresh, act(&JXWebViewController::refresh));
    auto stopLoading = ui::BarButtonItem::initWithBarButtonSystemItem(ui::BarButtonSystemItem::Stop, act(&JXWebViewController::stop));
    auto forward = ui::BarButtonItem::initWithImage(KPLAdditions::bundledImageNamed("JXCommonImages_forwardToolbarArrow.png"),
                                                    ui::BarButtonItemStyle::Plain, act(&JXWebViewController::goForward));
    forward->setImageName("JXCommonImages_forwardToolbarArrow.png");
    // Nothing has loaded yet, so all four start disabled; the delegate calls enable them later.
    for (const auto& item : {back, reload, stopLoading, forward}) item->setEnabled(false);
    // The order has to match the index constants in the header, since the item getters find the
    // controls by position: back lands at 1, reload at 3, stop at 5 and forward at 7, with spaces
    // at the even places.
    setToolbarItems({space(0), back, space(kWebControlsSpacing), reload, space(kWebControlsSpacing), stopLoading,
                     space(kWebControlsSpacing), forward, space(0)},
                    false);
}

// An index past the end gives null, which is what the getters return when no web controls were
// made; callers test for it.
std::shared_ptr<ui::BarButtonItem> JXWebViewController::toolbarItemAt(std::size_t index) const {
    return index < toolbarItems().size() ? toolbarItems()[index] : nullptr;
}

std::shared_ptr<ui::BarButtonItem> JXWebViewController::backItem() const { return toolbarItemAt(kBackItemIndex); }
std::shared_ptr<ui::BarButtonItem> JXWebViewController::forwardItem() const { return toolbarItemAt(kForwardItemIndex); }
std::shared_ptr<ui::BarButtonItem> JXWebViewController::stopItem() const { return toolbarItemAt(kStopItemIndex); }
std::shared_ptr<ui::BarButtonItem> JXWebViewController::refreshItem() const { return toolbarItemAt(kRefreshItemIndex); }

// Records the wanted state even without a navigation controller, so areWebControlsShown() reports
// the last request rather than what is on screen.
void JXWebViewController::setWebControlsHidden(bool hidden, bool animated) {
    webControlsShown_ = !hidden;
    ui::NavigationController* navigation = navigationController();
    if (!navigation) return;
    if (!hidden) navigation->toolbar()->setTintColor(navigation->navigationBar()->tintColor());
    navigation->setToolbarHidden(hidden, animated);
}

void JXWebViewController::goBack() {
    if (auto web = webView()) web->goBack();
}
void JXWebViewController::goForward() {
    if (auto web = webView()) web->goForward();
}
void JXWebViewController::refresh() {
    if (auto web = webView()) web->reload();
}
void JXWebViewController::stop() {
    if (auto web = webView()) web->stopLoading();
}

// The own switch is tested first because the base method may start the location manager as a side
// effect; with advertising disabled that must not happen. On a tablet, landscape also rules ads
// out.
bool JXWebViewController::shouldShowAdvertising() {
    if (advertisingDisabled_) return false;
    if (!KPLAdvertisedViewController::shouldShowAdvertising()) return false;
    return !ui::isPad() || !ui::isLandscape(interfaceOrientation());
}

void JXWebViewController::viewDidLoad() {
    KPLAdvertisedViewController::viewDidLoad();
    auto web = webView();
    if (!web) return;
    // A stored request wins over stored HTML, which then stays stored. The content is copied out
    // and cleared before the load starts, so it is handed over only once.
    if (requestToLoad_) {
        const net::URLRequest request = *requestToLoad_;
        requestToLoad_.reset();
        web->loadRequest(request);
    } else if (HTMLToLoad_) {
        const std::string html = *HTMLToLoad_;
        HTMLToLoad_.reset();
        web->loadHTMLString(html, std::nullopt);
    }
}

// Acts only on animated appearances with web controls wanted. The earlier toolbar state is
// remembered so that viewWillDisappear hides the toolbar only when this method showed it.
void JXWebViewController::viewWillAppear(bool animated) {
    KPLAdvertisedViewController::viewWillAppear(animated);
    if (!displaysWebControls_ || !animated) return;
    ui::NavigationController* navigation = navigationController();
    toolbarWasHidden_ = navigation && navigation->isToolbarHidden();
    if (toolbarWasHidden_) setWebControlsHidden(false, true);
}

void JXWebViewController::viewDidAppear(bool animated) {
    KPLAdvertisedViewController::viewDidAppear(animated);
    // Never set back to false, so it means that the screen has appeared at least once.
    // displaySpinner depends on it.
    appeared_ = true;
}

void JXWebViewController::viewWillDisappear(bool animated) {
    KPLAdvertisedViewController::viewWillDisappear(animated);
    if (animated && toolbarWasHidden_) setWebControlsHidden(true, true);
}

ui::InterfaceOrientationMask JXWebViewController::supportedInterfaceOrientations() const {
    return ui::isPad() ? ui::kInterfaceOrientationMaskAll : ui::kInterfaceOrientationMaskPortrait;
}

bool JXWebViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const {
    return ui::isPad() || orientation == ui::InterfaceOrientation::Portrait;
}

// A load begun in viewDidLoad can report its start before the screen has appeared; that call
// leaves the navigation item alone.
void JXWebViewController::displaySpinner() {
    if (!appeared_) return;
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(spinnerStyle_);
    spinner->startAnimating();
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::initWithCustomView(spinner));
}

// Clears the right bar item whatever it is, so a subclass that puts its own button there needs to
// replace this step.
void JXWebViewController::hideSpinner() { navigationItem()->setRightBarButtonItem(nullptr); }

void JXWebViewController::setStoppable(bool stoppable) {
    if (auto item = stopItem()) item->setEnabled(stoppable);
    if (auto item = refreshItem()) item->setEnabled(!stoppable);
}

// Without a web view both arrows are disabled. History changes with each load, so all three load
// callbacks end up here.
void JXWebViewController::setControlsArrowsStatus() {
    auto web = webView();
    if (auto item = backItem()) item->setEnabled(web && web->canGoBack());
    if (auto item = forwardItem()) item->setEnabled(web && web->canGoForward());
}

void JXWebViewController::webViewDidStartLoad(ui::WebView&) {
    displaySpinner();
    setStoppable(true);
    setControlsArrowsStatus();
}

// Resets the controls as a finished load does, but keeps the current title because there may be no
// new document to read it from.
void JXWebViewController::webViewDidFailLoadWithError(ui::WebView&, const ns::Error&) {
    hideSpinner();
    setStoppable(false);
    setControlsArrowsStatus();
}

void JXWebViewController::webViewDidFinishLoad(ui::WebView&) { didFinishLoading(); }

// Shared end of a successful load, virtual so subclasses can extend it. The title is read by
// script from the loaded document and replaces the "Loading..." set at the start.
void JXWebViewController::didFinishLoading() {
    hideSpinner();
    setStoppable(false);
    setControlsArrowsStatus();
    if (auto web = webView()) setTitle(web->stringByEvaluatingJavaScriptFromString("document.title;"));
}
