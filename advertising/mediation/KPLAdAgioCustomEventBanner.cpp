/*
 * Puts the tablet rule in front of the AdAgio banner request and reads the position id from the
 * build's parameters. Accepted requests continue in the inherited processBannerRequest, with the
 * size and server parameter unchanged.
 */
#include "advertising/mediation/KPLAdAgioCustomEventBanner.h"

#include "advertising/mediation/KPLAdvertisingParameters.h"
#include "advertising/mediation/KPLCustomEventTabletRule.h"

void KPLAdAgioCustomEventBanner::requestBannerAd(svc::AdMobAdSize adSize, const std::string& serverParameter,
                                                 const std::string&, const svc::AdMobCustomEventRequest& request) {
    if (!shouldProcessRequest(request, serverParameter)) {
        // The delegate may be gone by now, in which case the refusal is dropped silently.
        if (auto d = delegate()) d->customEventBannerDidFailAd(*this, std::nullopt);
        return;
    }
    processBannerRequest(adSize, serverParameter, request);
}

bool KPLAdAgioCustomEventBanner::shouldProcessRequest(const svc::AdMobCustomEventRequest&, const std::string& serverParameter) const {
    return KPLCustomEventTabletRule::shouldProcessRequestWithParameter(serverParameter);
}

// A missing or empty build parameter gives nullopt; the server parameter is not consulted as a
// fallback.
std::optional<std::string> KPLAdAgioCustomEventBanner::positionIDWithServerParameter(const std::string&) const {
    return KPLAdvertisingParameters::stringParameterForKey("KPLAdAgioPositionID");
}
