#pragma once
// KPLLoadingWebScreen: a loading screen whose contents are one web page (the magazine's viewer and
// details page, the radio): its nib (named after the screen's class, "KP&L" bundle) holds a web view
// over the content view, hidden while loading or after an error and shown once its page has loaded,
// which ends the load. Main thread only; the web view's delegate is cleared when the screen goes.
#include <memory>
#include <string>

#include "Classes/controllers/base/KPLLoadingViewController.h"
#include "platform/ui/WebView.h"

class KPLLoadingWebScreen : public KPLLoadingViewController, public ui::WebViewDelegate {
public:
    NS_CLASS_NAME(KPLLoadingWebScreen)
    KPLLoadingWebScreen(std::string nibName, std::string bundleName);
    ~KPLLoadingWebScreen() override;

    std::shared_ptr<ui::WebView> webView() const { return webView_.lock(); }

    // Registers the nib of a screen class with a web view under `nibName`.
    static void registerNibIfNeeded(const std::string& nibName);

    void showLoadingContentsForReason(KPLLoadingContentsReason reason) override;
    void showLoadingContentsErrorWithMessage(const std::string& message) override;
    void showLoadedContents() override;
    void webViewDidFinishLoad(ui::WebView&) override { didFinishLoadingContents(); }

private:
    std::weak_ptr<ui::WebView> webView_;
};
