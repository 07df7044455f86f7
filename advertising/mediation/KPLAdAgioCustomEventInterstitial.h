#pragma once
// KPLAdAgioCustomEventInterstitial: the application's AdAgio interstitial event, by this class name
// in the mediation's configuration: client id 95, the position id of the parameter
// "KPLAdAgioInterstitialPositionID", and the tablet rule of KPLCustomEventTabletRule (a refused
// request is a failed ad without an error). Main thread only.
#include "advertising/mediation/JXKAdMobAdAgioCustomInterstitialEvent.h"

class KPLAdAgioCustomEventInterstitial : public JXKAdMobAdAgioCustomInterstitialEvent {
public:
    NS_CLASS_NAME(KPLAdAgioCustomEventInterstitial)
    static constexpr std::int32_t kClientID = 95;

    void requestInterstitialAd(const std::string& serverParameter, const std::string& serverLabel,
                               const svc::AdMobCustomEventRequest& request) override;
    bool shouldProcessRequest(const svc::AdMobCustomEventRequest& request, const std::string& serverParameter) const;

    std::int32_t clientIDWithServerParameter(const std::string&) const override { return kClientID; }
    std::optional<std::string> positionIDWithServerParameter(const std::string&) const override;
    std::optional<std::string> keywordsStringWithServerParameter(const std::string&) const override { return std::nullopt; }
};
