#pragma once
// KPLWebViewController: the custom-content browser, the screen of a build's custom web content (a
// tab of its own on the phone, the detail pane on the tablet). A loading screen whose content is one
// web view under a toolbar of its own: back, forward, home (stop while a page loads), optionally a
// button that opens the page on screen in the system's browser, and on the tablet in portrait the
// split view's master button first. It remembers the page it was opened with (home goes back to it)
// and the page last loaded completely (a reload after a long background stay or after the network
// came back stays there).
//
// Made with `initWithURL`; its nib "KPLWebViewController" of "KP&L" gives the toolbar, the web view
// (delegate: this screen), the spinner, the logo and the toolbar's decoration. The toolbar items act
// on the screen through weak references; destroying the screen clears the web view's delegate and
// the open-in-browser sheet's. Main thread only.
#include <memory>
#include <optional>

#include "Classes/Models/CustomMainContent/KPLCustomMainContent.h"
#include "Classes/controllers/base/KPLLoadingViewController.h"
#include "Classes/controllers/base/KPLiPadDetailViewController.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/WebView.h"

class KPLWebViewController : public KPLLoadingViewController,
                             public KPLiPadDetailViewController,
                             public ui::WebViewDelegate,
                             public ui::ActionSheetDelegate {
public:
    NS_CLASS_NAME(KPLWebViewController)
    static constexpr const char* kNibName = "KPLWebViewController";

    // The screen opened on `url` (nil: a screen with nothing to load).
    static std::shared_ptr<KPLWebViewController> initWithURL(const std::optional<ns::URL>& url);
    // The screen of a saved state ("URL"); nil when the state has no URL.
    static std::shared_ptr<KPLWebViewController> initWithInstanceState(const KPLInstanceState& state);
    // Use `initWithURL`; public for std::make_shared and the class registry.
    KPLWebViewController();
    ~KPLWebViewController() override;

    std::shared_ptr<ui::WebView> webView() const { return webView_.lock(); }
    std::shared_ptr<ui::Toolbar> topToolbar() const { return topToolbar_.lock(); }
    std::shared_ptr<ui::ActivityIndicatorView> spinner() const { return spinner_.lock(); }
    std::shared_ptr<ui::ImageView> logoImageView() const { return logoImageView_.lock(); }
    std::shared_ptr<ui::View> topToolbarHighlightView() const { return topToolbarHighlightView_.lock(); }
    const std::shared_ptr<ui::BarButtonItem>& backBarButtonItem() const { return backBarButtonItem_; }
    const std::shared_ptr<ui::BarButtonItem>& forwardBarButtonItem() const { return forwardBarButtonItem_; }
    const std::shared_ptr<ui::BarButtonItem>& homeBarButtonItem() const { return homeBarButtonItem_; }
    const std::shared_ptr<ui::BarButtonItem>& stopBarButtonItem() const { return stopBarButtonItem_; }
    // Made on first use: the system action item.
    const std::shared_ptr<ui::BarButtonItem>& actionBarButtonItem();
    std::shared_ptr<ui::ActionSheet> presentedActionSheet() const { return presentedActionSheet_.lock(); }
    const std::optional<net::URLRequest>& firstURLRequest() const { return firstURLRequest_; }
    const std::optional<net::URLRequest>& lastURLRequest() const { return lastURLRequest_; }
    bool inhibitStop() const { return inhibitStop_; }
    bool usesOpenInBrowserButton() const { return usesOpenInBrowserButton_; }
    void setUsesOpenInBrowserButton(bool uses) { usesOpenInBrowserButton_ = uses; }
    const std::optional<cg::Color>& customAdvertisingBackgroundColor() const { return customAdvertisingBackgroundColor_; }
    void setCustomAdvertisingBackgroundColor(std::optional<cg::Color> color) { customAdvertisingBackgroundColor_ = color; }
    // The colour a custom content's "backgroundColor" asks for, "R,G,B" on the 0-255 scale; nil
    // with fewer parts or without the key (the screen then keeps its default). Both shells pass it
    // to the screen they make for the content.
    static std::optional<cg::Color> advertisingBackgroundColorOfContent(const KPLCustomMainContent& content);

    // --- Buttons ---
    void backBarButtonItemPressed();
    void forwardBarButtonItemPressed();
    // Reloads the first page (reason 4).
    void homeBarButtonItemPressed();
    void stopBarButtonItemPressed();
    void actionBarButtonItemPressed();

    // --- Toolbar ---
    void layoutTopToolbarAnimated(bool animated);
    // The toolbar's items now: the master button first on the tablet when shown, the home-or-stop
    // slot second from the end (third with the open-in-browser button, which is last).
    std::vector<std::shared_ptr<ui::BarButtonItem>> createTopToolbarItems();

    // --- Open in browser ---
    void presentActionSheet(const std::shared_ptr<ui::ActionSheet>& sheet, const std::shared_ptr<ui::BarButtonItem>& item,
                            bool animated);
    void dismissActionSheetAnimated(bool animated);
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int index) override;

    // --- Detail pane ---
    ui::ViewController& detailScreen() override { return *this; }
    bool restoreWithInstanceState(const KPLInstanceState& state) override;
    std::shared_ptr<KPLInstanceState> instanceState() override;
    void layoutMasterBarButtonItem() override { layoutTopToolbarAnimated(false); }
    void willDisplayMasterPopover() override {}

    // --- Loading ---
    void loadContentsForReason(KPLLoadingContentsReason reason) override;
    void didFinishLoadingContents() override;
    void didFailLoadingContentsWithError(const std::optional<ns::Error>& error) override;
    void showLoadingContentsForReason(KPLLoadingContentsReason reason) override;
    void showLoadedContents() override;
    void showLoadingContentsErrorWithMessage(const std::string& message) override;

    // --- Web view ---
    void webViewDidStartLoad(ui::WebView& webView) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    // A cancelled load (NSURLErrorDomain -999) is no error.
    void webViewDidFailLoadWithError(ui::WebView& webView, const ns::Error& error) override;

    // --- Base-chain hooks ---
    void viewDidLoad() override;
    // The parent's answer; on the tablet only in portrait.
    bool shouldShowAdvertising() override;
    cg::Color advertisingViewBackgroundColor() override;
    void applicationDidEnterBackground(const ns::Notification& notification) override;
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override { return ui::kInterfaceOrientationMaskAll; }
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation) const override { return true; }

private:
    void setURL(const std::optional<ns::URL>& url);
    void loadRequest(const std::optional<net::URLRequest>& request);

    std::weak_ptr<ui::WebView> webView_;
    std::weak_ptr<ui::Toolbar> topToolbar_;
    std::weak_ptr<ui::ActivityIndicatorView> spinner_;
    std::weak_ptr<ui::ImageView> logoImageView_;
    std::weak_ptr<ui::View> topToolbarHighlightView_;
    std::weak_ptr<ui::View> topToolbarShadowView_;
    std::shared_ptr<ui::BarButtonItem> backBarButtonItem_;
    std::shared_ptr<ui::BarButtonItem> forwardBarButtonItem_;
    std::shared_ptr<ui::BarButtonItem> homeBarButtonItem_;
    std::shared_ptr<ui::BarButtonItem> stopBarButtonItem_;
    std::shared_ptr<ui::BarButtonItem> actionBarButtonItem_;
    std::weak_ptr<ui::ActionSheet> presentedActionSheet_;
    std::optional<net::URLRequest> firstURLRequest_;
    std::optional<net::URLRequest> lastURLRequest_;
    bool inhibitStop_ = false;
    bool usesOpenInBrowserButton_ = false;
    std::optional<cg::Color> customAdvertisingBackgroundColor_;
};
