// The landing page of a tapped 4Wnet banner: the web view over the whole window with its loading
// view, the routing of its links, the phone popup and the "x-4wnetsdkrequest://" bridge.
#include <cmath>
#include <cstdio>

#include "advertising/ad-network-client/FWNConfiguration.h"
#include "advertising/ad-network-client/FWNLoadingView.h"
#include "advertising/ad-network-client/UI4WBannerController.h"
#include "advertising/ad-network-client/UI4WBannerPrivateController.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/net/URLError.h"
#include "platform/services/ProgressHUD.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toolbar.h"

namespace {

// A page asks the controller for something by navigating to an address with this prefix. What
// follows it is an identifier and, after the first slash, an optional payload.
constexpr const char* kLandingPageRequestScheme = "x-4wnetsdkrequest://";
constexpr const char* kGeolocationIdentifier = "geolocation";
constexpr const char* kDownloadToCameraRollIdentifier = "download_to_camera_roll";

const std::string& urlText(const net::URLRequest& request) { return request.url().absoluteString(); }

// A JSON string literal of the text (quotes and escapes included).
std::string JSONString(const std::string& text) {
    // A bare string is neither an object nor an array at the top level, so the serializer needs
    // fragmentsAllowed to accept it.
    auto json = ns::JSONSerialization::stringWithJSONObject(ns::Value(text), {.fragmentsAllowed = true});
    // The fallback is the literal null, so the script that this text is put into still parses.
    return json ? *json : "null";
}

}  // namespace

// --- Opening and closing

std::shared_ptr<FWNLoadingView> UI4WBannerPrivateController::newLoadingView() const {
    // The frame here is only a starting size; goToTheInsertionist sets it to the page's frame
    // before adding the view.
    return FWNLoadingView::initWithFrame(cg::Rect{0, 0, 200, 200});
}

// Fills the bundled HTML template by replacing its ___NAME___ markers. Without an error the title
// and description become blank, and with one they carry the localized heading and the error's own
// description. If the bundle or the template file is missing, the result is an empty string rather
// than a failure.
std::string UI4WBannerPrivateController::newLoadingViewHTMLForAd(const std::optional<ns::Error>& error) const {
    auto bundle = fwnprivate_bundle_();
    auto path = bundle ? bundle->pathForResource(error ? "FWNLoadingView_error" : "FWNLoadingView", "html") : std::nullopt;
    std::string html;
    if (path) {
        auto contents = ns::FileManager::defaultManager()->contentsAtPath(*path);
        if (contents) html.assign(contents->begin(), contents->end());
    }
    // Nothing of the page is loading by the time either template shows a text; the error's
    // template keeps the marker too, which would otherwise show as it stands.
    html = ns::replacingOccurrences(html, "___LOADING___", "");
    if (!error) {
        html = ns::replacingOccurrences(html, "___TITLE___", "");
        return ns::replacingOccurrences(html, "___DESCRIPTION___", "");
    }
    html = ns::replacingOccurrences(html, "___TITLE___", fwnprivate_localizedStringForKey_("ADLOADING_ERROR"));
    return ns::replacingOccurrences(html, "___DESCRIPTION___", error->localizedDescription());
}

void UI4WBannerPrivateController::configureLoadingView(FWNLoadingView& loadingView, const std::optional<ns::Error>& error) const {
    auto bundle = fwnprivate_bundle_();
    std::optional<ns::URL> base;
    // The bundle's directory serves as the base address, so relative references inside the
    // template resolve to files next to it. Without a bundle the HTML is loaded with no base.
    if (bundle) base = ns::URL::fileURLWithPath(bundle->bundlePath(), true);
    loadingView.webView()->loadHTMLString(newLoadingViewHTMLForAd(error), base);
}

// Builds the landing page from back to front: a grey container over everything, the web view, the
// loading view on top of it, and a toolbar with the close button at the bottom. An ad without a
// click address, or with one that does not parse, opens nothing and leaves the state untouched.
void UI4WBannerPrivateController::goToTheInsertionist() {
    if (!currentAd_ || !currentAd_->clickUrl()) return;
    // One landing page at a time: it covers the banner while it shows.
    if (publisherView_) return;
    auto clickURL = ns::URL::withString(*currentAd_->clickUrl());
    if (!clickURL) return;
    // Climbs to the outermost view, so that the page covers the whole window and not just the
    // banner's own area.
    ui::View* top = view().get();
    while (top->superview()) top = top->superview();
    cg::Rect bounds = top->bounds();

    publisherView_ = std::make_shared<ui::View>(bounds);
    publisherView_->setAccessibilityLabel("ad's landing page");
    publisherView_->setBackgroundColor(cg::Color::white(0.5f));
    cg::Rect pageFrame = bounds;
    pageFrame.size.height -= 40;

    // A web view left from before must stop reporting here; the delegate methods also compare the
    // sender with adWebView_, so only the current page counts.
    if (adWebView_) adWebView_->setDelegate(nullptr);
    adWebView_ = std::make_shared<ui::WebView>(pageFrame);
    if (loadingView_) dismissLoadingViewAnimated(false);
    // Both flags belong to a single page. Left over from the last one, the first would hide this
    // page's load failure and the second would let its tracking redirect pass unhandled.
    fwnprivate_willShowAdWebView_ = false;
    fwnprivate_didEnrichConversionTrackingRedirect_ = false;
    loadingView_ = newLoadingView();
    loadingView_->setFrame(pageFrame);
    configureLoadingView(*loadingView_, std::nullopt);

    publisherView_->addSubview(adWebView_);
    publisherView_->addSubview(loadingView_);
    fwnprivate_startLoadingWatchdogTimer_();
    fwnprivate_bannerClickDate_ = ns::Date::now();

    adWebView_->setAutoresizesSubviews(true);
    adWebView_->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);
    adWebView_->setScalesPageToFit(true);
    adWebView_->setDelegate(sharedAs<UI4WBannerPrivateController>());
    adWebView_->setAllowsInlineMediaPlayback(true);
    adWebView_->setMediaPlaybackRequiresUserAction(false);
    publisherView_->setAutoresizesSubviews(true);
    publisherView_->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleHeight);

    auto toolbar = std::make_shared<ui::Toolbar>(cg::Rect{});
    toolbar->setBarStyle(ui::BarStyle::Black);
    toolbar->sizeToFit();
    cg::Float toolbarHeight = toolbar->frame().size.height > 0 ? toolbar->frame().size.height : 44;
    toolbar->setFrame(cg::Rect{0, bounds.size.height - toolbarHeight, bounds.size.width, toolbarHeight});
    toolbar->setAutoresizingMask(ui::kAutoresizingFlexibleWidth | ui::kAutoresizingFlexibleTopMargin);
    auto closeImage = fwnprivate_bundledImageNamed_("closeButton", "png");
    auto close = ui::Button::buttonWithType(ui::ButtonType::Custom);
    close->setImage(closeImage, ui::kControlStateNormal);
    if (closeImage) close->setFrame(cg::Rect{0, 0, closeImage->size().width, closeImage->size().height});
    close->setShowsTouchWhenHighlighted(true);
    close->setAccessibilityLabel("Close");
    // The controller owns publisherView_, which holds the toolbar and so the button. A strong
    // capture in the button's action would close a cycle and keep the controller alive.
    std::weak_ptr<UI4WBannerPrivateController> weak = sharedAs<UI4WBannerPrivateController>();
    close->addTarget(sharedAs<UI4WBannerPrivateController>(), [weak](ui::Control&) {
        if (auto self = weak.lock()) self->closeButtonPressed();
    }, ui::kControlEventTouchUpInside);
    toolbar->setItems({ui::BarButtonItem::initWithCustomView(close)});
    publisherView_->addSubview(toolbar);

    // Loading starts only after the delegate is set, so that even the first request goes through
    // webViewShouldStartLoadWithRequest.
    adWebView_->loadRequest(net::URLRequest(*clickURL));
    top->addSubview(publisherView_);
    ui::Application::sharedApplication()->setStatusBarHidden(true, false);
}

// Takes the landing page down from any state: each part is tested first, so calling it twice or
// with no page open does no harm. The close of a page, the move to the background and
// fwnprivate_end_ all rely on that.
void UI4WBannerPrivateController::fwnprivate_close_() {
    if (loadingView_) {
        loadingView_->webView()->stopLoading();
        loadingView_.reset();
    }
    if (adWebView_) {
        adWebView_->stopLoading();
        // The delegate goes before the blank page is loaded; otherwise that load would come back
        // to this controller as if it were the ad's page.
        adWebView_->setDelegate(nullptr);
        adWebView_->loadHTMLString("", std::nullopt);
        adWebView_.reset();
    }
    fwnprivate_stopLoadingWatchdogTimer_();
    // The status bar comes back only when a container was really open, since only
    // goToTheInsertionist hid it.
    if (publisherView_) {
        publisherView_->removeFromSuperview();
        publisherView_.reset();
        ui::Application::sharedApplication()->setStatusBarHidden(false, false);
    }
}

// Removes the loading view at once or after a fade of 0.3 seconds. The view is held by the
// closures, so it is taken off the screen even if the controller is gone before the fade ends.
void UI4WBannerPrivateController::dismissLoadingViewAnimated(bool animated) {
    auto loading = loadingView_;
    if (!loading) return;
    auto finish = [loading](UI4WBannerPrivateController* self) {
        loading->webView()->stopLoading();
        loading->removeFromSuperview();
        // During the fade the page may have been closed and another opened with its own loading
        // view. The comparison keeps the end of the old fade from clearing the new one.
        if (self && self->loadingView_ == loading) self->loadingView_.reset();
    };
    if (!animated) {
        finish(this);
        return;
    }
    std::weak_ptr<UI4WBannerPrivateController> weak = sharedAs<UI4WBannerPrivateController>();
    ui::View::animate(0.3, [loading] { loading->setAlpha(0); }, [weak, finish](bool) {
        auto self = weak.lock();
        finish(self.get());
    });
}

void UI4WBannerPrivateController::fwnprivate_startLoadingWatchdogTimer_() {
    fwnprivate_stopLoadingWatchdogTimer_();
    // Its firing has no effect: the loading view stays until the page loads or fails.
    fwnprivate_loadingWatchDogTimer_ = ns::Timer::scheduledTimer(kLoadingWatchdogInterval, false, [](ns::Timer&) {});
}

void UI4WBannerPrivateController::fwnprivate_stopLoadingWatchdogTimer_() {
    if (fwnprivate_loadingWatchDogTimer_) fwnprivate_loadingWatchDogTimer_->invalidate();
    fwnprivate_loadingWatchDogTimer_.reset();
}

// --- Progress overlay

void UI4WBannerPrivateController::showHUDWithProgress(int progress, bool animated) {
    // Over the container of the landing page open now: each page has a container of its own, and
    // the one the overlay was first made over is gone once its page closed.
    auto host = adWebView_ && adWebView_->superview() ? adWebView_->superview()->sharedAs<ui::View>() : view();
    if (!progressHUD_) {
        progressHUD_ = std::make_shared<svc::ProgressHUD>(host);
        // With interaction off, touches go through the overlay to the page, and the close button
        // stays usable during a download.
        progressHUD_->setUserInteractionEnabled(false);
        progressHUD_->setMinShowTime(1.5);
        host->addSubview(progressHUD_);
    } else if (progressHUD_->superview() != host.get()) {
        progressHUD_->setFrame(host->bounds());
        host->addSubview(progressHUD_);
    } else {
        host->bringSubviewToFront(progressHUD_.get());
    }
    // Progress is a state and not a percentage: 1 shows the success picture, 2 the failure
    // picture, and any other value, such as the 0 passed when a download starts, the endless
    // spinner.
    if (progress == 1 || progress == 2) {
        auto image = fwnprivate_bundledImageNamed_(progress == 1 ? "progress_success" : "progress_failure", "png");
        progressHUD_->setCustomView(std::make_shared<ui::ImageView>(image));
        progressHUD_->setMode(svc::ProgressHUD::Mode::CustomView);
    } else {
        progressHUD_->setCustomView(nullptr);
        progressHUD_->setMode(svc::ProgressHUD::Mode::Indeterminate);
    }
    progressHUD_->show(animated);
}

void UI4WBannerPrivateController::hideProgressHUDAnimated(bool animated) {
    if (progressHUD_) progressHUD_->hide(animated);
}

// --- Web view delegate

void UI4WBannerPrivateController::webViewDidFinishLoad(ui::WebView& webView) {
    if (&webView != adWebView_.get()) return;
    fwnprivate_stopLoadingWatchdogTimer_();
    // From here on webViewDidFailLoadWithError ignores failures, so a broken part of a page
    // already on show does not bring back the loading view with an error.
    fwnprivate_willShowAdWebView_ = true;
    dismissLoadingViewAnimated(true);
}

// Turns the loading view into an error page, but only for a failure that left the user with
// nothing to see. Reports from another web view, from a page already shown, and from a load that
// was merely cancelled (-999 in the URL error domain, as when one request replaces another) are
// dropped.
void UI4WBannerPrivateController::webViewDidFailLoadWithError(ui::WebView& webView, const ns::Error& error) {
    if (&webView != adWebView_.get()) return;
    if (fwnprivate_willShowAdWebView_) return;
    bool urlLoading = error.domain() == "NSURLErrorDomain";
    if (urlLoading && error.code() == -999) return;
    if (!urlLoading) {
        std::string failing = error.userInfo().count("NSErrorFailingURLStringKey")
                                  ? error.userInfo().at("NSErrorFailingURLStringKey").toString().value_or("")
                                  : std::string();
        // For an error outside the URL domain, a failing click-tracking address is passed over
        // unless it carries a non-empty IDphone. So an address ending in "?id=5" leaves the
        // loading view as it is, while "?id=5&IDphone=12" goes on to show the error.
        if (ns::contains(failing, FWNConfiguration::k4WnetClickTrackingURL)) {
            auto parameters = fwnprivate_parametersInURL_(failing);
            bool hasPhone = parameters && parameters->count("IDphone") && !parameters->at("IDphone").empty();
            if (!hasPhone) return;
        }
    }
    fwnprivate_stopLoadingWatchdogTimer_();
    if (!loadingView_) return;
    loadingView_->setAlpha(1);
    loadingView_->setHidden(false);
    loadingView_->spinner()->stopAnimating();
    configureLoadingView(*loadingView_, error);
}

// Reads the text after the first question mark as name=value pairs. No question mark gives
// nullopt, and one with no usable pair gives an empty map. Pieces without exactly one equals sign
// are skipped and the last duplicate wins: "?a=1&b&c=x=y&a=2" gives only a = 2. Values are not
// percent-decoded.
std::optional<std::map<std::string, std::string>> UI4WBannerPrivateController::fwnprivate_parametersInURL_(const std::string& url) {
    auto question = url.find('?');
    if (question == std::string::npos) return std::nullopt;
    std::map<std::string, std::string> out;
    for (const auto& piece : ns::split(url.substr(question + 1), "&")) {
        auto parts = ns::split(piece, "=");
        if (parts.size() == 2 && !parts[0].empty()) out[parts[0]] = parts[1];
    }
    return out;
}

// True at most once per landing page, because of the flag, and only for a navigation the user did
// not tap, submit or otherwise start by hand (type Other) to an address containing the
// click-tracking one.
bool UI4WBannerPrivateController::shouldRedirectToConversionTracking(const net::URLRequest& request,
                                                                     ui::WebViewNavigationType type) const {
    return !fwnprivate_didEnrichConversionTrackingRedirect_ && type == ui::WebViewNavigationType::Other &&
           ns::contains(urlText(request), FWNConfiguration::k4WnetClickTrackingURL);
}

bool UI4WBannerPrivateController::shouldHandleURLRequestInWebView(const net::URLRequest& request) {
    const std::string& url = urlText(request);
    return ns::hasPrefix(url, "http:") || ns::hasPrefix(url, "https:") || ns::hasPrefix(url, "about:");
}

bool UI4WBannerPrivateController::shouldProcessLandingPageRequest(const net::URLRequest& request) {
    return ns::hasPrefix(urlText(request), kLandingPageRequestScheme);
}

bool UI4WBannerPrivateController::shouldShowPhonePopupForURLRequest(const net::URLRequest& request) {
    const std::string& url = urlText(request);
    return ns::hasPrefix(url, "tel:_popup:") || ns::hasPrefix(url, "tel://_popup:");
}

// Decides for each navigation whether the web view loads it (true) or it is dealt with here
// (false). The order matters: the tracking redirect must be seen before the general rule for web
// addresses, which would let it through, and the bridge and the popup before the last resort,
// which closes the page.
bool UI4WBannerPrivateController::webViewShouldStartLoadWithRequest(ui::WebView& webView, const net::URLRequest& request,
                                                                    ui::WebViewNavigationType type) {
    if (&webView != adWebView_.get()) return true;
    // Closing the page or opening another application may drop the last outside reference to the
    // controller, so one is held until the method returns.
    auto self = sharedAs<UI4WBannerPrivateController>();
    if (shouldRedirectToConversionTracking(request, type)) {
        // Set before the reload, because loadRequest leads back into this method. With the flag
        // still false the same request would be caught again without end.
        fwnprivate_didEnrichConversionTrackingRedirect_ = true;
        // The request itself: the tracking page needs nothing added to it.
        adWebView_->loadRequest(request);
        return false;
    }
    if (shouldHandleURLRequestInWebView(request)) return true;
    if (shouldProcessLandingPageRequest(request)) {
        processLandingPageRequest(request);
        return false;
    }
    // An address that is neither web, bridge nor popup, such as "mailto:" or a plain "tel:",
    // closes the landing page and goes to the system.
    if (!shouldShowPhonePopupForURLRequest(request)) {
        fwnprivate_close_();
        handleURLRequest(request);
        return false;
    }
    // A popup that the page raised by itself (type Other) replaces the page, while one from a
    // tapped link appears over it and leaves it open.
    if (type == ui::WebViewNavigationType::Other) fwnprivate_close_();
    showPhonePopupForURLRequest(request);
    return false;
}

void UI4WBannerPrivateController::handleURLRequest(const net::URLRequest& request) {
    ui::Application::sharedApplication()->openURL(request.url());
}

// --- Phone popup

void UI4WBannerPrivateController::showPhonePopupForURLRequest(const net::URLRequest& request) {
    auto pieces = ns::split(urlText(request), "_popup:");
    if (pieces.size() < 2) return;
    const std::string& rest = pieces[1];
    auto semicolon = rest.find(';');
    std::string number = semicolon == std::string::npos ? rest : rest.substr(0, semicolon);
    std::optional<std::string> message;
    if (semicolon != std::string::npos) message = fwnprivate_URLDecodeString_(rest.substr(semicolon + 1));
    showPhonePopupForNumber(number, message);
}

void UI4WBannerPrivateController::showPhonePopupForNumber(const std::string& number, const std::optional<std::string>& message) {
    // Only a number a phone can dial: digits, with "+", "*", "#", blanks, dots, dashes and brackets
    // around them. Anything else (an empty number, a script, another address) opens nothing.
    if (number.empty() || number.size() > 64) return;
    // The check runs on the decoded text, so an escaped character cannot slip past it. The number
    // is shown and dialled in the form in which it arrived.
    auto decoded = fwnprivate_URLDecodeString_(number);
    if (!decoded) return;
    bool hasDigit = false;
    for (char c : *decoded) {
        if (c >= '0' && c <= '9') hasDigit = true;
        else if (!ns::contains("+*#.-() ", std::string(1, c))) return;
    }
    if (!hasDigit) return;
    // One popup at a time: the older one is dismissed first, which also clears its number before
    // the new one is stored.
    if (fwnprivate_phonePopupAlertView_) dismissPhonePopupAnimated(false);
    // A message becomes the alert's title with the number below it. Without one, or with an empty
    // one, the number itself is the title and the body stays blank.
    bool withMessage = message && !message->empty();
    auto alert = std::make_shared<ui::AlertView>(withMessage ? *message : number, withMessage ? number : std::string(),
                                                 sharedAs<UI4WBannerPrivateController>(),
                                                 fwnprivate_localizedStringForKey_("CANCEL"),
                                                 std::vector<std::string>{fwnprivate_localizedStringForKey_("PHONE_POPUP_OK")});
    fwnprivate_phonePopupAlertView_ = alert;
    fwnprivate_phonePopupNumber_ = number;
    alert->show();
}

void UI4WBannerPrivateController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) {
    // Only the confirming button of the current popup dials. The stored number is still there,
    // since it is cleared in the dismissal callback or in dismissPhonePopupAnimated.
    if (&alert != fwnprivate_phonePopupAlertView_.get() || index == alert.cancelButtonIndex() || !fwnprivate_phonePopupNumber_) return;
    if (auto url = ns::URL::withString("tel:" + *fwnprivate_phonePopupNumber_)) ui::Application::sharedApplication()->openURL(*url);
}

void UI4WBannerPrivateController::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int) {
    // An alert that was already replaced must not clear the number of its successor.
    if (&alert != fwnprivate_phonePopupAlertView_.get()) return;
    alert.setDelegate(nullptr);
    fwnprivate_phonePopupAlertView_.reset();
    fwnprivate_phonePopupNumber_.reset();
}

// Withdraws the popup without the user's choice. Its delegate is removed first, so neither
// callback runs for it, and the fields that alertViewDidDismissWithButtonIndex would have cleared
// are cleared here.
void UI4WBannerPrivateController::dismissPhonePopupAnimated(bool animated) {
    if (auto alert = fwnprivate_phonePopupAlertView_) {
        alert->setDelegate(nullptr);
        alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), animated);
        fwnprivate_phonePopupAlertView_.reset();
    }
    fwnprivate_phonePopupNumber_.reset();
}

// --- Bridge

void UI4WBannerPrivateController::processLandingPageRequest(const net::URLRequest& request) {
    std::string rest = ns::replacingOccurrences(urlText(request), kLandingPageRequestScheme, "");
    auto slash = rest.find('/');
    if (slash == std::string::npos) {
        processLandingPageRequestWithIdentifier(rest, std::nullopt);
    } else {
        processLandingPageRequestWithIdentifier(rest.substr(0, slash), rest.substr(slash + 1));
    }
}

// An identifier other than these two is ignored, and the page gets no answer to it.
void UI4WBannerPrivateController::processLandingPageRequestWithIdentifier(const std::string& identifier,
                                                                          const std::optional<std::string>& payload) {
    if (identifier == kGeolocationIdentifier) sendLandingPageResponseWithCurrentLocation();
    else if (identifier == kDownloadToCameraRollIdentifier) downloadImageRequestedByLandingPageWithPayload(payload);
}

// Answers by calling the page's _4WnetSDKResponse function, for example
// _4WnetSDKResponse("geolocation", null). The identifier is quoted here, but the payload goes into
// the script as it is, so callers must pass finished JSON. If the page was closed meanwhile, the
// answer is dropped.
void UI4WBannerPrivateController::sendLandingPageResponseWithIdentifier(const std::string& identifier,
                                                                        const std::optional<std::string>& jsonPayload) {
    if (!adWebView_) return;
    adWebView_->stringByEvaluatingJavaScriptFromString("_4WnetSDKResponse(" + JSONString(identifier) + ", " +
                                                        jsonPayload.value_or("null") + ");");
}

// Replies in every case while a page is open: with no location known the payload stays unset and
// the page receives null. With one, %f writes six decimals, so 45.5 is sent as 45.500000.
void UI4WBannerPrivateController::sendLandingPageResponseWithCurrentLocation() {
    auto location = currentLocation();
    std::optional<std::string> payload;
    if (location) {
        double latitude = location->coordinate().latitude;
        double longitude = location->coordinate().longitude;
        // Numbers JSON cannot carry are sent as no position.
        if (std::isfinite(latitude) && std::isfinite(longitude)) {
            char text[128];
            std::snprintf(text, sizeof text, "{\"latitude\": %f, \"longitude\": %f}", latitude, longitude);
            payload = text;
        }
    }
    sendLandingPageResponseWithIdentifier(kGeolocationIdentifier, payload);
}

void UI4WBannerPrivateController::downloadImageRequestedByLandingPageWithPayload(const std::optional<std::string>& payload) {
    auto address = payload ? fwnprivate_URLDecodeString_(*payload) : std::nullopt;
    if (!address || address->empty()) return;
    // The downloader is kept between requests. A new request cancels the one in progress and
    // reuses the object with the new address.
    if (cameraRollImageDownloader_) {
        cameraRollImageDownloader_->cancelDownload();
    } else {
        cameraRollImageDownloader_ = std::make_shared<UI4WImageDownloader>();
        cameraRollImageDownloader_->setDelegate(weakAs<UI4WBannerPrivateController>());
        // A picture for the photo library, not a banner: its bytes go to the library, which
        // decodes them at their whole size off the main thread.
        cameraRollImageDownloader_->setHandsOverBytes(true);
    }
    showHUDWithProgress(0, true);
    cameraRollImageDownloader_->setUrlString(*address);
    // The save is registered before the download starts, so that it already exists when the bytes
    // or an error arrive, and covers the time of the download too.
    fwnprivate_beginPhotoLibrarySave_();
    cameraRollImageDownloader_->startDownload();
}

// With bytes, the overlay keeps spinning until the library reports back through
// imageRequestedByLandingPageDidFinishSavingWithError. Without them the pending save is given up
// and the overlay shows the failure picture before it hides.
void UI4WBannerPrivateController::didDownloadImageRequestedByLandingPage(std::optional<ns::Data> bytes) {
    if (!bytes) {
        cameraRollSave_.reset();
        showHUDWithProgress(2, false);
        hideProgressHUDAnimated(true);
        return;
    }
    fwnprivate_saveImageToPhotoLibrary_(std::move(*bytes));
}

void UI4WBannerPrivateController::imageRequestedByLandingPageDidFinishSavingWithError(const std::optional<ns::Error>& error) {
    showHUDWithProgress(error ? 2 : 1, false);
    hideProgressHUDAnimated(true);
    // The texts true and false are JSON literals, so they need no quoting before they go into the
    // script.
    sendLandingPageResponseWithIdentifier(kDownloadToCameraRollIdentifier, error ? "false" : "true");
    cameraRollImageDownloader_.reset();
}
