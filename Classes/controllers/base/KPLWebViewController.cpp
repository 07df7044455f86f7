/*
 * Runs a browser screen on top of the parent class's loading steps: the nib is built in code, and
 * toolbar presses and web view callbacks are turned into calls on that chain. A load goes from
 * loadContentsForReason through loadRequest to the web view, whose callbacks end in
 * didFinishLoadingContents or didFailLoadingContentsWithError. Those steps share the first
 * request, the last finished one and the inhibitStop_ flag, and layoutTopToolbarAnimated turns the
 * current state into buttons. The constructor sets up the builder and the outlets, which stay
 * empty until the nib is built, so the methods check each view before using it.
 */
#include "Classes/controllers/base/KPLWebViewController.h"

#include <algorithm>

#include "Classes/additions/UIColor+KPLAdditions.h"
#include "Classes/additions/UIImage+KPLAdditions.h"
#include "Classes/views/KPLLocalizedString.h"
#include "Classes/views/KPLNibs.h"
#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TabBarController.h"
#include "toolkit/utilities/JXK.h"

namespace {

// Makes the class known to the registry by name, so that a screen can be made again from the class
// name that instanceState saves.
const ns::ClassRegistrar<KPLWebViewController> gRegistrar;

// Also the top of the web view and of the shadow line, so the three move together when it changes.
constexpr float kToolbarHeight = 44;

// The loading screen's views with, in the content view, the toolbar at the top (its highlight line
// and shadow below it, the logo in its middle) and the web view under it. The toolbar carries back,
// forward, a flexible space, home and the spinner; stop waits in its outlet for the home slot.
void registerNibIfNeeded() {
    // Each constructor call comes through here, but the builder is registered once; it gets its
    // owner as an argument and so serves every screen.
    if (ui::Nib::nibWithName(KPLWebViewController::kNibName, KPLNibs::kBundleName)) return;
    ui::Nib::registerBuilder(KPLNibs::kBundleName, KPLWebViewController::kNibName,
                             [](const std::shared_ptr<ns::Object>& owner, const ns::Value&) {
        // Relies on the shape loadingScreen returns: the root view is the first object and the
        // content view is the root's first subview.
        KPLNibs::Objects objects = KPLNibs::loadingScreen(owner);
        auto root = std::static_pointer_cast<ui::View>(objects.front());
        const std::shared_ptr<ui::View>& content = root->subviews().front();
        const float width = content->bounds().width();
        // Fills what the toolbar leaves: in a content view 460 high it starts at 44 and is 416
        // high.
        auto webView = std::make_shared<ui::WebView>(
            cg::Rect(0, kToolbarHeight, width, content->bounds().height() - kToolbarHeight));
        webView->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
        webView->setScalesPageToFit(true);
        if (auto delegate = std::dynamic_pointer_cast<ui::WebViewDelegate>(owner)) webView->setDelegate(delegate);
        // Index 0 puts the web view behind whatever loadingScreen already placed in the content
        // view.
        content->insertSubview(webView, 0);

        auto toolbar = std::make_shared<ui::Toolbar>(cg::Rect(0, 0, width, kToolbarHeight));
        toolbar->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleBottomMargin);
        auto highlight = std::make_shared<ui::View>(cg::Rect(0, 0, width, 1));
        highlight->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
        highlight->setBackgroundColor(cg::Color(1, 1, 1, 0.3f));
        // Starts where the toolbar ends, so it lies over the top 3 points of the web view; it is
        // added later and therefore drawn above it.
        auto shadow = std::make_shared<ui::View>(cg::Rect(0, kToolbarHeight, width, 3));
        shadow->setAutoresizingMask(ui::kAutoresizingFlexibleWidth);
        shadow->setBackgroundColor(cg::Color(0, 0, 0, 0.2f));
        // Centred both ways: at width 320 it starts at 100 and leaves 100 on the right, and 7
        // above plus 30 plus 7 below make the toolbar's 44. The flexible side margins keep it
        // centred when the width changes.
        auto logo = std::make_shared<ui::ImageView>(cg::Rect(width / 2 - 60, 7, 120, 30));
        logo->setContentMode(ui::ContentMode::Center);
        logo->setAutoresizingMask(ui::kAutoresizingFlexibleLeftMargin | ui::kAutoresizingFlexibleRightMargin);
        auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::White);
        spinner->setFrame(cg::Rect(0, 0, 20, 20));
        // The spinner never leaves the toolbar's items; layoutTopToolbarAnimated only starts and
        // stops it, and stopping hides it.
        spinner->setHidesWhenStopped(true);
        content->addSubview(toolbar);
        content->addSubview(highlight);
        content->addSubview(shadow);
        content->addSubview(logo);

        // The screen owns the bar items and the items own their handlers, so a strong pointer here
        // would be a cycle that keeps the screen alive. With an owner of another class the pointer
        // is empty and the buttons do nothing.
        std::weak_ptr<KPLWebViewController> weak = std::dynamic_pointer_cast<KPLWebViewController>(owner);
        const auto act = [weak](void (KPLWebViewController::*step)()) {
            return [weak, step](ui::BarButtonItem&) {
                if (auto self = weak.lock()) ((*self).*step)();
            };
        };
        auto back = ui::BarButtonItem::initWithImage(KPLAdditions::bundledImageNamed("JXCommonImages_backToolbarArrow.png"),
                                                     ui::BarButtonItemStyle::Plain, act(&KPLWebViewController::backBarButtonItemPressed));
        back->setImageName("JXCommonImages_backToolbarArrow.png");
        auto forward = ui::BarButtonItem::initWithImage(KPLAdditions::bundledImageNamed("JXCommonImages_forwardToolbarArrow.png"),
                                                        ui::BarButtonItemStyle::Plain,
                                                        act(&KPLWebViewController::forwardBarButtonItemPressed));
        forward->setImageName("JXCommonImages_forwardToolbarArrow.png");
        auto home = ui::BarButtonItem::initWithTitle(KPLLocalizedString("HOME", "Home"), ui::BarButtonItemStyle::Bordered,
                                                     act(&KPLWebViewController::homeBarButtonItemPressed));
        auto stop = ui::BarButtonItem::initWithBarButtonSystemItem(ui::BarButtonSystemItem::Stop,
                                                                   act(&KPLWebViewController::stopBarButtonItemPressed));
        // createTopToolbarItems finds the home slot by counting from the end, so home must stay
        // directly before the spinner and the spinner must stay last.
        toolbar->setItems({back, forward, ui::BarButtonItem::flexibleSpace(), home, ui::BarButtonItem::initWithCustomView(spinner)});

        // The names must match those the constructor registers.
        ui::Nib::connectOutlet(owner, "webView", webView);
        ui::Nib::connectOutlet(owner, "topToolbar", toolbar);
        ui::Nib::connectOutlet(owner, "topToolbarHighlightView", highlight);
        ui::Nib::connectOutlet(owner, "topToolbarShadowView", shadow);
        ui::Nib::connectOutlet(owner, "logoImageView", logo);
        ui::Nib::connectOutlet(owner, "spinner", spinner);
        ui::Nib::connectOutlet(owner, "backBarButtonItem", back);
        ui::Nib::connectOutlet(owner, "forwardBarButtonItem", forward);
        ui::Nib::connectOutlet(owner, "homeBarButtonItem", home);
        // Stop is in no toolbar yet, so this outlet is what keeps it alive once the builder
        // returns.
        ui::Nib::connectOutlet(owner, "stopBarButtonItem", stop);
        return objects;
    });
}

}  // namespace

// The parent gets only the nib's names here; the builder behind them is registered in the body,
// after the parent's constructor, and must be in place before the view is loaded.
KPLWebViewController::KPLWebViewController() : KPLLoadingViewController(kNibName, KPLNibs::kBundleName) {
    registerNibIfNeeded();
    registerOutlet("webView", webView_);
    registerOutlet("topToolbar", topToolbar_);
    registerOutlet("spinner", spinner_);
    registerOutlet("logoImageView", logoImageView_);
    registerOutlet("topToolbarHighlightView", topToolbarHighlightView_);
    registerOutlet("topToolbarShadowView", topToolbarShadowView_);
    // The bar item outlets are strong, unlike the view outlets above, because home and stop take
    // turns in the toolbar and the one left out has no other owner.
    registerOutlet("backBarButtonItem", backBarButtonItem_);
    registerOutlet("forwardBarButtonItem", forwardBarButtonItem_);
    registerOutlet("homeBarButtonItem", homeBarButtonItem_);
    registerOutlet("stopBarButtonItem", stopBarButtonItem_);
}

// The screen holds both objects weakly, so either may already be gone or may outlive it; clearing
// the delegate keeps a survivor from calling back into a destroyed screen.
KPLWebViewController::~KPLWebViewController() {
    if (auto web = webView_.lock()) web->setDelegate(nullptr);
    if (auto sheet = presentedActionSheet_.lock()) sheet->setDelegate(nullptr);
}

std::shared_ptr<KPLWebViewController> KPLWebViewController::initWithURL(const std::optional<ns::URL>& url) {
    auto screen = std::make_shared<KPLWebViewController>();
    screen->setURL(url);
    return screen;
}

// "16, 32,48" gives 16, 32 and 48, since each part is trimmed; "16,32" gives nil. Parts after the
// third are ignored and the colour is always opaque.
std::optional<cg::Color> KPLWebViewController::advertisingBackgroundColorOfContent(const KPLCustomMainContent& content) {
    const auto& info = content.userInfo();
    auto found = info.find("backgroundColor");
    if (found == info.end() || !found->second.string()) return std::nullopt;
    auto parts = ns::split(*found->second.string(), ",");
    if (parts.size() < 3) return std::nullopt;
    // Negative numbers become 0 before the cast; cast directly to unsigned, -5 would turn into
    // 4294967291.
    const auto component = [&parts](std::size_t i) {
        return static_cast<std::uint32_t>(std::max<std::int64_t>(0, ns::Value(ns::trimmingWhitespace(parts[i])).toInteger(0)));
    };
    return JXK::colorWith8BitRGBAComponents(component(0), component(1), component(2), 1.0f);
}

std::shared_ptr<KPLWebViewController> KPLWebViewController::initWithInstanceState(const KPLInstanceState& state) {
    auto screen = std::make_shared<KPLWebViewController>();
    if (!screen->restoreWithInstanceState(state)) return nullptr;
    return screen;
}

// Both requests start out equal and part only when another page finishes loading. Nothing is
// loaded here; without a URL both are cleared and loadRequest later does nothing.
void KPLWebViewController::setURL(const std::optional<ns::URL>& url) {
    if (url) {
        firstURLRequest_ = net::URLRequest(*url);
    } else {
        firstURLRequest_.reset();
    }
    lastURLRequest_ = firstURLRequest_;
}

// Every check comes before setURL, so a refused state leaves the screen's requests as they were.
bool KPLWebViewController::restoreWithInstanceState(const KPLInstanceState& state) {
    const ns::Value* address = state.userInfoValue("URL");
    if (!address || !address->string()) return false;
    auto url = ns::URL::withString(*address->string());
    if (!url) return false;
    setURL(url);
    return true;
}

// Saves the page the screen was opened with, not the one the user browsed to. Without a first page
// the state still names the class but has no "URL", and restoreWithInstanceState refuses it.
std::shared_ptr<KPLInstanceState> KPLWebViewController::instanceState() {
    auto state = std::make_shared<KPLInstanceState>();
    state->setInstanceClass(className());
    if (firstURLRequest_) state->userInfo()["URL"] = ns::Value(firstURLRequest_->url().absoluteString());
    return state;
}

const std::shared_ptr<ui::BarButtonItem>& KPLWebViewController::actionBarButtonItem() {
    // createTopToolbarItems takes the existence of this item as the sign that it is already in the
    // toolbar, so the first call belongs to that method.
    if (!actionBarButtonItem_) {
        std::weak_ptr<KPLWebViewController> weak = sharedAs<KPLWebViewController>();
        actionBarButtonItem_ = ui::BarButtonItem::initWithBarButtonSystemItem(ui::BarButtonSystemItem::Action, [weak](ui::BarButtonItem&) {
            if (auto self = weak.lock()) self->actionBarButtonItemPressed();
        });
    }
    return actionBarButtonItem_;
}

// --- Buttons ---

void KPLWebViewController::backBarButtonItemPressed() {
    if (auto web = webView()) web->goBack();
}

void KPLWebViewController::forwardBarButtonItemPressed() {
    if (auto web = webView()) web->goForward();
}

void KPLWebViewController::homeBarButtonItemPressed() {
    // The load is announced before it starts. The reload reason makes loadContentsForReason go
    // back to the first page, wherever the user has browsed.
    willLoadContentsForReason(KPLLoadingContentsReasonReload);
    loadContentsForReason(KPLLoadingContentsReasonReload);
}

void KPLWebViewController::stopBarButtonItemPressed() {
    if (auto web = webView()) web->stopLoading();
}

void KPLWebViewController::actionBarButtonItemPressed() {
    // Open in browser is the one choice besides cancel, which is why
    // actionSheetClickedButtonAtIndex only tests for cancel. A further button would need its own
    // index check there.
    auto sheet = std::make_shared<ui::ActionSheet>("", sharedAs<KPLWebViewController>(), KPLLocalizedString("CANCEL", "Cancel"),
                                                   std::nullopt,
                                                   std::vector<std::string>{KPLLocalizedString("Open in Safari", "Open in browser")});
    presentActionSheet(sheet, actionBarButtonItem(), true);
}

// --- Toolbar ---

std::vector<std::shared_ptr<ui::BarButtonItem>> KPLWebViewController::createTopToolbarItems() {
    auto toolbar = topToolbar();
    // Starts from the items now in the toolbar, not from a fresh list, so each step below must
    // leave the result of an earlier pass unchanged.
    std::vector<std::shared_ptr<ui::BarButtonItem>> items = toolbar ? toolbar->items() : std::vector<std::shared_ptr<ui::BarButtonItem>>{};
    if (ui::isPad()) {
        const auto& master = masterBarButtonItem();
        // Compares the item itself, so a master button already in front is not inserted twice, and
        // the erase below can remove nothing but the master button.
        bool masterFirst = master && !items.empty() && items.front() == master;
        if (showsMasterBarButtonItem() && master && !masterFirst) {
            // The title is applied on insertion; later changes reach the button through
            // setMasterBarButtonItemTitle.
            if (masterBarButtonItemTitle()) master->setTitle(*masterBarButtonItemTitle());
            items.insert(items.begin(), master);
        } else if (!showsMasterBarButtonItem() && masterFirst) {
            items.erase(items.begin());
        }
    }
    // Appended only on the pass that creates it; later passes find it among the toolbar's own
    // items.
    if (usesOpenInBrowserButton_ && !actionBarButtonItem_) items.push_back(actionBarButtonItem());
    // Counting from the end keeps the slot right whether or not the master button is in front. The
    // nib's five items give 5 - 2 = 3, the home item; with the browser button it is 6 - 3 = 3, and
    // with the master button as well 7 - 3 = 4.
    std::size_t fromEnd = usesOpenInBrowserButton_ ? 3 : 2;
    // The sizes are unsigned, so a shorter list would wrap around to a huge index.
    if (items.size() >= fromEnd) {
        auto webView = this->webView();
        bool loading = webView && webView->isLoading();
        items[items.size() - fromEnd] = loading ? stopBarButtonItem_ : homeBarButtonItem_;
    }
    return items;
}

void KPLWebViewController::layoutTopToolbarAnimated(bool animated) {
    auto toolbar = topToolbar();
    // Before the view is loaded there is no toolbar, for instance when the master button changes
    // early; viewDidLoad lays it out then.
    if (!toolbar) return;
    toolbar->setItems(createTopToolbarItems(), animated);
    auto web = webView();
    if (auto spin = spinner()) {
        if (web && web->isLoading()) {
            spin->startAnimating();
        } else {
            spin->stopAnimating();
        }
    }
    if (backBarButtonItem_) backBarButtonItem_->setEnabled(web && web->canGoBack());
    if (forwardBarButtonItem_) forwardBarButtonItem_->setEnabled(web && web->canGoForward());
    // Stop stays disabled for a load the screen itself started, from loadRequest until that load
    // finishes or fails. For a link followed after that it is enabled.
    if (stopBarButtonItem_) stopBarButtonItem_->setEnabled(!inhibitStop_);
}

// --- Open in browser ---

void KPLWebViewController::presentActionSheet(const std::shared_ptr<ui::ActionSheet>& sheet,
                                              const std::shared_ptr<ui::BarButtonItem>& item, bool animated) {
    // Remembered so that dismissActionSheetAnimated can find it later; the reference is weak and
    // does not keep the sheet alive.
    presentedActionSheet_ = sheet;
    // The bar item matters only on the tablet, where the sheet is anchored to it. Elsewhere the
    // sheet rises from the tab bar if the screen is in one, otherwise from the screen's own view.
    if (ui::isPad()) {
        sheet->showFromBarButtonItem(item, animated);
    } else if (auto* tabs = tabBarController()) {
        sheet->showFromTabBar(tabs->tabBar().get());
    } else {
        sheet->showInView(view().get());
    }
}

void KPLWebViewController::dismissActionSheetAnimated(bool animated) {
    auto sheet = presentedActionSheet();
    if (!sheet) return;
    // Closes with the cancel index, which actionSheetClickedButtonAtIndex answers without opening
    // anything.
    sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), animated);
    sheet->setDelegate(nullptr);
    presentedActionSheet_.reset();
}

void KPLWebViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int index) {
    if (index != sheet.cancelButtonIndex()) {
        // The page on screen, which may differ from the first one.
        auto web = webView();
        if (web && web->request()) ui::Application::sharedApplication()->openURL(web->request()->url());
    }
    sheet.setDelegate(nullptr);
}

// --- Loading ---

void KPLWebViewController::loadContentsForReason(KPLLoadingContentsReason reason) {
    KPLLoadingViewController::loadContentsForReason(reason);
    // Opened on A and browsed to B, a first load or reload fetches A again; any other reason keeps
    // lastURLRequest_ and fetches B.
    if (reason == KPLLoadingContentsReasonFirstLoad || reason == KPLLoadingContentsReasonReload) {
        lastURLRequest_ = firstURLRequest_;
    }
    loadRequest(lastURLRequest_);
}

void KPLWebViewController::loadRequest(const std::optional<net::URLRequest>& request) {
    auto web = webView();
    // Returns before touching inhibitStop_, since with no load under way no callback would come to
    // clear it.
    if (!web || !request) return;
    // Set before the load starts, because webViewDidStartLoad lays out the toolbar and reads the
    // flag.
    inhibitStop_ = true;
    web->loadRequest(*request);
}

void KPLWebViewController::didFinishLoadingContents() {
    KPLLoadingViewController::didFinishLoadingContents();
    // Only a finished page is recorded, so a page that fails never becomes the one later loads
    // return to.
    if (auto web = webView(); web && web->request()) lastURLRequest_ = web->request();
    // Must be cleared before the layout below, which enables stop from it.
    inhibitStop_ = false;
    layoutTopToolbarAnimated(false);
}

void KPLWebViewController::didFailLoadingContentsWithError(const std::optional<ns::Error>& error) {
    KPLLoadingViewController::didFailLoadingContentsWithError(error);
    // lastURLRequest_ is left alone here, so it still names the last page that finished, or the
    // first one.
    inhibitStop_ = false;
    layoutTopToolbarAnimated(false);
}

// The web view is hidden while loading and on an error, and only showLoadedContents brings it
// back; a half-loaded page is therefore not seen behind the parent's loading or error views.
void KPLWebViewController::showLoadingContentsForReason(KPLLoadingContentsReason reason) {
    KPLLoadingViewController::showLoadingContentsForReason(reason);
    if (auto web = webView()) web->setHidden(true);
}

void KPLWebViewController::showLoadedContents() {
    KPLLoadingViewController::showLoadedContents();
    if (auto web = webView()) web->setHidden(false);
}

void KPLWebViewController::showLoadingContentsErrorWithMessage(const std::string& message) {
    KPLLoadingViewController::showLoadingContentsErrorWithMessage(message);
    if (auto web = webView()) web->setHidden(true);
}

// --- Web view ---

void KPLWebViewController::webViewDidStartLoad(ui::WebView&) { layoutTopToolbarAnimated(false); }

void KPLWebViewController::webViewDidFinishLoad(ui::WebView&) { didFinishLoadingContents(); }

void KPLWebViewController::webViewDidFailLoadWithError(ui::WebView&, const ns::Error& error) {
    // Leaves before the failure path, so a cancelled load puts no error message on the screen.
    if (error.isCancellation()) return;
    didFailLoadingContentsWithError(error);
}

// --- Base-chain hooks ---

void KPLWebViewController::viewDidLoad() {
    KPLLoadingViewController::viewDidLoad();
    view()->setBackgroundColor(KPLAdditions::darkBackgroundColor());
    if (auto content = contentView()) content->setBackgroundColor(KPLAdditions::darkBackgroundColor());
    if (auto toolbar = topToolbar()) toolbar->setTintColor(KPLAdditions::navigationBarTintColor());
    if (auto logo = logoImageView()) logo->setImage(KPLAdditions::imageOfNavigationBarLogo());
    if (auto highlight = topToolbarHighlightView()) highlight->setHidden(ui::isPad());
    // Brings in whatever was set before the view existed, such as the master button, and disables
    // back and forward while there is no history.
    layoutTopToolbarAnimated(false);
}

bool KPLWebViewController::shouldShowAdvertising() {
    if (!KPLLoadingViewController::shouldShowAdvertising()) return false;
    if (ui::isPad()) return ui::isPortrait(interfaceOrientation());
    return true;
}

cg::Color KPLWebViewController::advertisingViewBackgroundColor() {
    // Looked up on each call, so setting the custom colour to nil brings the parent's colour back.
    if (customAdvertisingBackgroundColor_) return *customAdvertisingBackgroundColor_;
    return KPLLoadingViewController::advertisingViewBackgroundColor();
}

void KPLWebViewController::applicationDidEnterBackground(const ns::Notification& notification) {
    KPLLoadingViewController::applicationDidEnterBackground(notification);
    // Closed without animation as the app leaves the screen, so the user does not come back to an
    // open sheet.
    dismissActionSheetAnimated(false);
}
