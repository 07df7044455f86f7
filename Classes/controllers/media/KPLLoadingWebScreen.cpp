/*
 * Adds a web view to the shared loading screen and ties its visibility to the loading state. The
 * nib builder puts it into the content view and makes the owner its delegate; the page's end of
 * load then reaches the base class, and the three overrides hide or show the web view after the
 * base class has done its part.
 */
#include "Classes/controllers/media/KPLLoadingWebScreen.h"

#include "Classes/controllers/media/views/KPLMediaNibs.h"
#include "Classes/views/KPLNibs.h"
#include "platform/ui/Nib.h"

KPLLoadingWebScreen::KPLLoadingWebScreen(std::string nibName, std::string bundleName)
    : KPLLoadingViewController(std::move(nibName), std::move(bundleName)) {
    registerOutlet("webView", webView_);
}

KPLLoadingWebScreen::~KPLLoadingWebScreen() {
    // Something else may still hold the web view, which must not call a screen that is gone.
    if (auto web = webView_.lock()) web->setDelegate(nullptr);
}

void KPLLoadingWebScreen::registerNibIfNeeded(const std::string& nibName) {
    KPLMediaNibs::registerIfNeeded();
    if (ui::Nib::nibWithName(nibName, KPLNibs::kBundleName)) return;
    ui::Nib::registerBuilder(KPLNibs::kBundleName, nibName, [](const std::shared_ptr<ns::Object>& owner, const ns::Value&) {
        KPLNibs::Objects objects = KPLNibs::loadingScreen(owner);
        auto root = std::static_pointer_cast<ui::View>(objects.front());
        // Relies on the shared loading screen's order: the root is the first object and the
        // content view its first subview.
        const std::shared_ptr<ui::View>& content = root->subviews().front();
        auto webView = std::make_shared<ui::WebView>(content->bounds());
        webView->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
        webView->setScalesPageToFit(true);
        webView->setHidden(true);
        // At the bottom of the content view, so that its other subviews stay in front.
        content->insertSubview(webView, 0);
        ui::Nib::connectOutlet(owner, "webView", webView);
        // An owner that is not a web view delegate gets no callbacks, so a finished page would not
        // end its load.
        if (auto delegate = std::dynamic_pointer_cast<ui::WebViewDelegate>(owner)) webView->setDelegate(delegate);
        return objects;
    });
}

void KPLLoadingWebScreen::showLoadingContentsForReason(KPLLoadingContentsReason reason) {
    KPLLoadingViewController::showLoadingContentsForReason(reason);
    if (auto web = webView()) web->setHidden(true);
}

void KPLLoadingWebScreen::showLoadingContentsErrorWithMessage(const std::string& message) {
    KPLLoadingViewController::showLoadingContentsErrorWithMessage(message);
    if (auto web = webView()) web->setHidden(true);
}

void KPLLoadingWebScreen::showLoadedContents() {
    KPLLoadingViewController::showLoadedContents();
    if (auto web = webView()) web->setHidden(false);
}
