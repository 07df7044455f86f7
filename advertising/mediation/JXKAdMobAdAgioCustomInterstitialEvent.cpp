/*
 * Keeps one AdAgio interstitial view in the application window and relays its reports to the
 * mediation. The first request builds the common stuff, inserts its view and sets this event as
 * the view's delegate; a later request keeps all that and only renews the delegate that reports go
 * to. Disappearing or shrinking takes the view out of the window, and the next received ad puts it
 * back.
 */
#include "advertising/mediation/JXKAdMobAdAgioCustomInterstitialEvent.h"

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

JXKAdMobAdAgioCustomInterstitialEvent::~JXKAdMobAdAgioCustomInterstitialEvent() {
    // The window holds the view as a subview as well, so dropping commonStuff_ alone would leave
    // it there.
    if (commonStuff_ && commonStuff_->hasAdAgioView()) {
        removeAdAgioViewFromAppWindow();
        commonStuff_->adAgioView()->setDelegate(nullptr);
    }
}

void JXKAdMobAdAgioCustomInterstitialEvent::requestInterstitialAd(const std::string& serverParameter, const std::string&,
                                                                  const svc::AdMobCustomEventRequest& request) {
    processInterstitialRequest(serverParameter, request);
}

void JXKAdMobAdAgioCustomInterstitialEvent::processInterstitialRequest(const std::string& serverParameter,
                                                                       const svc::AdMobCustomEventRequest& request) {
    if (!commonStuff_) {
        auto common = JXKAdMobAdAgioCommonStuff_::commonStuffForRequest(
            svc::AdMobAdSize{0, 0, 0}, serverParameter, request, true,
            {serverParametersDelimiter(), clientIDWithServerParameter(serverParameter),
             positionIDWithServerParameter(serverParameter), keywordsStringWithServerParameter(serverParameter)});
        // Stored before the insertion, which returns at once while commonStuff_ is empty.
        commonStuff_ = common;
        insertAdAgioViewInAppWindow();
        commonStuff_->adAgioView()->setDelegate(std::dynamic_pointer_cast<svc::AdAgioViewDelegate>(shared_from_this()));
    }
    weakDelegate_ = delegate();
}

void JXKAdMobAdAgioCustomInterstitialEvent::insertAdAgioViewInAppWindow() {
    if (!commonStuff_) return;
    const auto& view = commonStuff_->adAgioView();
    // A view that already has a parent keeps its frame, so a repeated call never pushes a showing
    // ad out of sight.
    if (view->superview()) return;
    auto app = ui::Application::sharedApplication();
    auto window = app->delegate() ? app->delegate()->window() : nullptr;
    if (!window) return;
    cg::Rect frame = view->frame();
    // A view 320 wide and 480 high gets x = -960, so its right edge lies at -640, left of the
    // window.
    frame.origin.x = -2 * frame.height();
    view->setFrame(frame);
    window->addSubview(view);
}

void JXKAdMobAdAgioCustomInterstitialEvent::removeAdAgioViewFromAppWindow() {
    if (!commonStuff_ || !commonStuff_->hasAdAgioView()) return;
    const auto& view = commonStuff_->adAgioView();
    if (view->superview()) view->removeFromSuperview();
}

void JXKAdMobAdAgioCustomInterstitialEvent::adAgioViewDidReceiveAd(svc::AdAgioView&) {
    // The view may have left the window since the request, so it goes back before the mediation
    // hears of the ad.
    insertAdAgioViewInAppWindow();
    if (auto d = weakDelegate_.lock()) d->customEventInterstitialDidReceiveAd(*this, commonStuff_->adAgioView());
}

void JXKAdMobAdAgioCustomInterstitialEvent::adAgioViewDidFailWithError(svc::AdAgioView&, const ns::Error& error) {
    if (JXKAdMobAdAgioCommonStuff_::shouldIgnoreAdAgioError(error)) return;
    if (auto d = weakDelegate_.lock()) d->customEventInterstitialDidFailAd(*this, error);
}

void JXKAdMobAdAgioCustomInterstitialEvent::adAgioViewDidDisappear(svc::AdAgioView&) { removeAdAgioViewFromAppWindow(); }

void JXKAdMobAdAgioCustomInterstitialEvent::adAgioViewDidShrinkToSize(svc::AdAgioView&, cg::Size) {
    removeAdAgioViewFromAppWindow();
}
