#pragma once
// JXKAdMobMarvelCustomEventBanner: the mediation's custom event for AdMarvel banners. Each request
// keeps its size, server parameter, testing flag and location, makes the AdMarvel view once (the
// event as its delegate) and asks it for an ad; the event answers the view's questions from the
// request (partner id and site id are the server parameter's first two fields, joined by
// `serverParameterDelimiter`) and relays its reports to the mediation delegate. The event refuses
// no request: a missing partner id or site id is answered as nil, and the view decides.
//
// Ownership: the mediation owns the event, the event its AdMarvel view; both delegates are weak,
// and the event clears the view's delegate when it goes. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/services/AdMarvelView.h"
#include "platform/services/AdMobCustomEvent.h"
#include "platform/services/Location.h"

class JXKAdMobMarvelCustomEventBanner : public svc::AdMobCustomEventBanner, public svc::AdMarvelViewDelegate {
public:
    NS_CLASS_NAME(JXKAdMobMarvelCustomEventBanner)
    ~JXKAdMobMarvelCustomEventBanner() override;

    // "~~~" here; the class's own delimiter in subclasses.
    virtual std::string serverParameterDelimiter() const { return "~~~"; }
    std::optional<std::string> partnerIDForServerParameter(const std::string& parameter) const;
    std::optional<std::string> siteIDForServerParameter(const std::string& parameter) const;

    void requestBannerAd(svc::AdMobAdSize adSize, const std::string& serverParameter, const std::string& serverLabel,
                         const svc::AdMobCustomEventRequest& request) override;

    svc::AdMobAdSize requestAdSize() const { return requestAdSize_; }
    const std::string& requestParameter() const { return requestParameter_; }
    bool requestIsForTesting() const { return requestIsForTesting_; }
    const std::shared_ptr<svc::Location>& requestLocation() const { return requestLocation_; }
    const std::shared_ptr<svc::AdMarvelView>& adMarvelView() const { return adMarvelView_; }

    // --- The AdMarvel view's delegate ---
    std::optional<std::string> partnerId(svc::AdMarvelView&) override;
    std::optional<std::string> siteId(svc::AdMarvelView&) override;
    ui::ViewController* applicationUIViewController(svc::AdMarvelView&) override;
    cg::Rect adViewFrame(svc::AdMarvelView&) override;
    bool testingEnabled(svc::AdMarvelView&) override { return requestIsForTesting_; }
    bool locationServicesEnabled(svc::AdMarvelView&) override { return requestLocation_ != nullptr; }
    std::shared_ptr<svc::Location> locationObject(svc::AdMarvelView&) override { return requestLocation_; }
    void getAdSucceeded(svc::AdMarvelView& view) override;
    void getAdFailed(svc::AdMarvelView& view) override;
    void adDidClick(svc::AdMarvelView& view) override;
    void fullScreenWebViewActivated(svc::AdMarvelView& view) override;
    void fullScreenWebViewClosed(svc::AdMarvelView& view) override;

private:
    svc::AdMobAdSize requestAdSize_{0, 0, 0};
    std::string requestParameter_;
    bool requestIsForTesting_ = false;
    std::shared_ptr<svc::Location> requestLocation_;
    std::shared_ptr<svc::AdMarvelView> adMarvelView_;
};
