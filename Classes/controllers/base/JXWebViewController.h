#pragma once
// JXWebViewController: the application's small in-app web browser: one web view loaded with a
// request or an HTML string when the view loads, an optional bottom toolbar of web controls (back,
// reload, stop, forward) on its navigation controller, a spinner in the navigation bar while a page
// loads, and the page's title once it has loaded. Advertising is off unless a subclass turns it on.
//
// Make it with one of the `init...` functions and push or present it inside a navigation
// controller (the toolbar and the spinner belong to that controller's bars; without one they do
// not show). The toolbar items act on this screen through weak references. The web view of the nib
// "JXWebViewController" (bundle "KP&L") has this screen as its delegate; the screen clears it when
// it goes. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "Classes/controllers/base/KPLAdvertisedViewController.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/WebView.h"

class JXWebViewController : public KPLAdvertisedViewController, public ui::WebViewDelegate {
public:
    NS_CLASS_NAME(JXWebViewController)

    // Toolbar items: flexible space, back, space, refresh, space, stop, space, forward, flexible space.
    static constexpr std::size_t kBackItemIndex = 1;
    static constexpr std::size_t kRefreshItemIndex = 3;
    static constexpr std::size_t kStopItemIndex = 5;
    static constexpr std::size_t kForwardItemIndex = 7;
    static constexpr float kWebControlsSpacing = 40;

    static std::shared_ptr<JXWebViewController> initWithWebControls(bool webControls);
    static std::shared_ptr<JXWebViewController> initToLoadRequest(const net::URLRequest& request, bool withWebControls);
    static std::shared_ptr<JXWebViewController> initToLoadHTML(const std::string& html, bool withWebControls);
    static std::shared_ptr<JXWebViewController> initToLoadURL(const ns::URL& url, bool withWebControls);

    // Use the init functions; public only for std::make_shared. Subclasses call `setUpWithWebControls`
    // once the object is owned by a shared_ptr.
    JXWebViewController();
    ~JXWebViewController() override;

    std::shared_ptr<ui::WebView> webView() const { return webView_.lock(); }
    const std::optional<net::URLRequest>& requestToLoad() const { return requestToLoad_; }
    void setRequestToLoad(std::optional<net::URLRequest> request) { requestToLoad_ = std::move(request); }
    const std::optional<std::string>& HTMLToLoad() const { return HTMLToLoad_; }
    void setHTMLToLoad(std::optional<std::string> html) { HTMLToLoad_ = std::move(html); }
    ui::ActivityIndicatorViewStyle spinnerStyle() const { return spinnerStyle_; }
    void setSpinnerStyle(ui::ActivityIndicatorViewStyle style) { spinnerStyle_ = style; }
    bool advertisingDisabled() const { return advertisingDisabled_; }
    void setAdvertisingDisabled(bool disabled) { advertisingDisabled_ = disabled; }
    // Whether the toolbar of web controls is wanted (fixed by the initializer).
    bool displaysWebControls() const { return displaysWebControls_; }
    // Whether the web controls are shown now (the last `setWebControlsHidden`).
    bool areWebControlsShown() const { return webControlsShown_; }

    // Shows or hides the navigation controller's toolbar; before showing it gives the toolbar the
    // tint of the navigation bar.
    void setWebControlsHidden(bool hidden, bool animated);
    void goBack();
    void goForward();
    void refresh();
    void stop();

    // --- Steps that subclasses may call or replace ---
    virtual void didFinishLoading();
    // The spinner as the right item of the navigation item, only once the screen has appeared.
    virtual void displaySpinner();
    virtual void hideSpinner();
    virtual void setupWebControlsItems();
    // The four controls among this screen's toolbar items (nil without web controls).
    std::shared_ptr<ui::BarButtonItem> backItem() const;
    std::shared_ptr<ui::BarButtonItem> forwardItem() const;
    std::shared_ptr<ui::BarButtonItem> stopItem() const;
    std::shared_ptr<ui::BarButtonItem> refreshItem() const;
    // Stop enabled and reload disabled while stoppable, the other way round otherwise.
    virtual void setStoppable(bool stoppable);
    // Back and forward enabled as the web view can move in its history.
    virtual void setControlsArrowsStatus();

    // --- Base-chain hooks ---
    bool shouldShowAdvertising() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;

    // --- Web view delegate ---
    void webViewDidStartLoad(ui::WebView& webView) override;
    void webViewDidFailLoadWithError(ui::WebView& webView, const ns::Error& error) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;

protected:
    // The initializer's work: records the web controls wish (and makes their items), the title
    // "Loading...", the spinner style of the device, advertising off.
    void setUpWithWebControls(bool webControls);
    std::shared_ptr<ui::BarButtonItem> toolbarItemAt(std::size_t index) const;

private:
    std::weak_ptr<ui::WebView> webView_;
    std::optional<net::URLRequest> requestToLoad_;
    std::optional<std::string> HTMLToLoad_;
    ui::ActivityIndicatorViewStyle spinnerStyle_ = ui::ActivityIndicatorViewStyle::White;
    bool advertisingDisabled_ = true;
    bool displaysWebControls_ = false;
    bool webControlsShown_ = false;
    bool toolbarWasHidden_ = false;
    bool appeared_ = false;
};
