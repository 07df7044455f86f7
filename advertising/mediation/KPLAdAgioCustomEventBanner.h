#pragma once
// KPLAdAgioCustomEventBanner: the application's AdAgio banner event, by this class name in the
// mediation's configuration. It serves the build's AdAgio account (client id 95, the position id
// of the parameter "KPLAdAgioPositionID") whatever the server parameter says, and uses the server
// parameter only for the tablet rule (KPLCustomEventTabletRule); a refused request is reported as
// a failed ad without an error. Main thread only.
#include "advertising/mediation/JXKAdMobAdAgioCustomBannerEvent.h"

class KPLAdAgioCustomEventBanner : public JXKAdMobAdAgioCustomBannerEvent {
public:
    NS_CLASS_NAME(KPLAdAgioCustomEventBanner)
    static constexpr std::int32_t kClientID = 95;

    void requestBannerAd(svc::AdMobAdSize adSize, const std::string& serverParameter, const std::string& serverLabel,
                         const svc::AdMobCustomEventRequest& request) override;
    bool shouldProcessRequest(const svc::AdMobCustomEventRequest& request, const std::string& serverParameter) const;

    std::int32_t clientIDWithServerParameter(const std::string&) const override { return kClientID; }
    std::optional<std::string> positionIDWithServerParameter(const std::string&) const override;
    std::optional<std::string> keywordsStringWithServerParameter(const std::string&) const override { return std::nullopt; }
};
