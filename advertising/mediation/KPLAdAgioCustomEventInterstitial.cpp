/*
 * Puts the tablet rule in front of the AdAgio interstitial request and reads the position id from
 * the build's parameters. Accepted requests continue in the inherited processInterstitialRequest.
 */
#include "advertising/mediation/KPLAdAgioCustomEventInterstitial.h"

#include "advertising/mediation/KPLAdvertisingParameters.h"
#include "advertising/mediation/KPLCustomEventTabletRule.h"

void KPLAdAgioCustomEventInterstitial::requestInterstitialAd(const std::string& serverParameter, const std::string&,
                                                             const svc::AdMobCustomEventRequest& request) {
    if (!shouldProcessRequest(request, serverParameter)) {
        if (auto d = delegate()) d->customEventInterstitialDidFailAd(*this, std::nullopt);
        // Returning here keeps a refused request from reporting a failure and then loading an
        // interstitial anyway.
        return;
    }
    processInterstitialRequest(serverParameter, request);
}

bool KPLAdAgioCustomEventInterstitial::shouldProcessRequest(const svc::AdMobCustomEventRequest&,
                                                            const std::string& serverParameter) const {
    return KPLCustomEventTabletRule::shouldProcessRequestWithParameter(serverParameter);
}

// Interstitials have a parameter key of their own, so setting the banner's position id does not
// configure them.
std::optional<std::string> KPLAdAgioCustomEventInterstitial::positionIDWithServerParameter(const std::string&) const {
    return KPLAdvertisingParameters::stringParameterForKey("KPLAdAgioInterstitialPositionID");
}
