#pragma once
// JXKAdMobAdAgioCustomBannerEvent: the mediation's custom event for AdAgio banners. On its first
// request it makes one AdAgio view from the request and the identifiers its hooks give (the
// server parameter's fields where they give none) and becomes its delegate; the view loads by
// itself and the event relays what it reports to the mediation delegate of the latest request:
// a received ad (the AdAgio view is the ad's view), a failure (not the AdAgio no-banner answer), a
// click (then JXKAdMobAdAgioCustomBannerEventClickNotification). Expansion and shrinking are
// announced with the notifications of JXKAdMobAdAgioCustomBannerEventNotifications.h, whose view
// key holds the event's AdAgio view. The event refuses no request: an identifier that neither the
// hooks nor the server parameter give is not handed to the view.
//
// Ownership: the mediation owns the event; the event owns its view and holds the mediation
// delegate weakly (a report to a delegate that has gone is dropped); the view holds the event
// weakly, and the event clears the view's delegate when it goes. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "advertising/mediation/JXKAdMobAdAgioCommonStuff_.h"
#include "platform/services/AdAgioView.h"
#include "platform/services/AdMobCustomEvent.h"

class JXKAdMobAdAgioCustomBannerEvent : public svc::AdMobCustomEventBanner, public svc::AdAgioViewDelegate {
public:
    NS_CLASS_NAME(JXKAdMobAdAgioCustomBannerEvent)
    ~JXKAdMobAdAgioCustomBannerEvent() override;

    void requestBannerAd(svc::AdMobAdSize adSize, const std::string& serverParameter, const std::string& serverLabel,
                         const svc::AdMobCustomEventRequest& request) override;

    // --- Hooks (the toolkit's answers: take the server parameter's fields) ---
    virtual std::optional<std::string> serverParametersDelimiter() const { return std::nullopt; }
    // Negative: take field 0.
    virtual std::int32_t clientIDWithServerParameter(const std::string&) const { return -1; }
    virtual std::optional<std::string> positionIDWithServerParameter(const std::string&) const { return std::nullopt; }
    virtual std::optional<std::string> keywordsStringWithServerParameter(const std::string&) const { return std::nullopt; }

    const std::shared_ptr<JXKAdMobAdAgioCommonStuff_>& commonStuff() const { return commonStuff_; }

    // --- The AdAgio view's delegate ---
    void adAgioViewDidReceiveAd(svc::AdAgioView& view) override;
    void adAgioViewDidFailWithError(svc::AdAgioView& view, const ns::Error& error) override;
    void adAgioViewDidClick(svc::AdAgioView& view) override;
    void adAgioViewWillExpandToSize(svc::AdAgioView& view, cg::Size size) override;
    void adAgioViewDidExpandToSize(svc::AdAgioView& view, cg::Size size) override;
    void adAgioViewDidShrinkToSize(svc::AdAgioView& view, cg::Size size) override;
    void adAgioViewPresentModalViewController(svc::AdAgioView& view, const std::shared_ptr<ui::ViewController>& controller,
                                              bool animated) override;

protected:
    // The toolkit's handling of a request, once a subclass has accepted it.
    void processBannerRequest(svc::AdMobAdSize adSize, const std::string& serverParameter,
                              const svc::AdMobCustomEventRequest& request);

private:
    void postNotification(const char* name, cg::Size size);

    std::shared_ptr<JXKAdMobAdAgioCommonStuff_> commonStuff_;
    std::weak_ptr<JXKAdMobAdAgioCustomBannerEvent> weakSelf_;
    std::weak_ptr<svc::AdMobCustomEventBannerDelegate> weakDelegate_;
};
