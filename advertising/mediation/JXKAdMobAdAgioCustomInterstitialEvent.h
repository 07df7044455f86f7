#pragma once
// JXKAdMobAdAgioCustomInterstitialEvent: the mediation's custom event for AdAgio interstitials. On
// its first request it makes one interstitial AdAgio view (identifiers as the banner event's),
// puts it into the application delegate's window out of sight (x at minus twice its height) and
// becomes its delegate; the view loads and shows itself. A received ad is reported as a received
// interstitial; a failure (not the no-banner answer) as a failure; when the view disappears or
// shrinks it leaves the window. Presenting does nothing: the view shows itself. The event refuses
// no request, as the banner event.
//
// Ownership as the banner event: the mediation owns the event, the event its view; the mediation
// delegate and the view's delegate are weak; the event takes its view out of the window and clears
// its delegate when it goes. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "advertising/mediation/JXKAdMobAdAgioCommonStuff_.h"
#include "platform/services/AdAgioView.h"
#include "platform/services/AdMobCustomEvent.h"

class JXKAdMobAdAgioCustomInterstitialEvent : public svc::AdMobCustomEventInterstitial, public svc::AdAgioViewDelegate {
public:
    NS_CLASS_NAME(JXKAdMobAdAgioCustomInterstitialEvent)
    ~JXKAdMobAdAgioCustomInterstitialEvent() override;

    void requestInterstitialAd(const std::string& serverParameter, const std::string& serverLabel,
                               const svc::AdMobCustomEventRequest& request) override;
    void presentFromRootViewController(ui::ViewController&) override {}

    // --- Hooks, as the banner event's ---
    virtual std::optional<std::string> serverParametersDelimiter() const { return std::nullopt; }
    virtual std::int32_t clientIDWithServerParameter(const std::string&) const { return -1; }
    virtual std::optional<std::string> positionIDWithServerParameter(const std::string&) const { return std::nullopt; }
    virtual std::optional<std::string> keywordsStringWithServerParameter(const std::string&) const { return std::nullopt; }

    const std::shared_ptr<JXKAdMobAdAgioCommonStuff_>& commonStuff() const { return commonStuff_; }
    void insertAdAgioViewInAppWindow();
    void removeAdAgioViewFromAppWindow();

    // --- The AdAgio view's delegate ---
    void adAgioViewDidReceiveAd(svc::AdAgioView& view) override;
    void adAgioViewDidFailWithError(svc::AdAgioView& view, const ns::Error& error) override;
    void adAgioViewDidDisappear(svc::AdAgioView& view) override;
    void adAgioViewDidShrinkToSize(svc::AdAgioView& view, cg::Size size) override;

protected:
    void processInterstitialRequest(const std::string& serverParameter, const svc::AdMobCustomEventRequest& request);

private:
    std::shared_ptr<JXKAdMobAdAgioCommonStuff_> commonStuff_;
    std::weak_ptr<svc::AdMobCustomEventInterstitialDelegate> weakDelegate_;
};
