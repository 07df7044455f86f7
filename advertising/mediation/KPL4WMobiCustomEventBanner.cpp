/*
 * Filters 4Wnet banner requests by the tablet rule and supplies the domain and InMobi site from
 * the build's parameters. An accepted request goes on to the inherited processBannerRequest; a
 * refused one ends in requestBannerAd.
 */
#include "advertising/mediation/KPL4WMobiCustomEventBanner.h"

#include "advertising/mediation/KPLAdvertisingParameters.h"
#include "advertising/mediation/KPLCustomEventTabletRule.h"
#include "platform/foundation/StringUtilities.h"

void KPL4WMobiCustomEventBanner::requestBannerAd(svc::AdMobAdSize, const std::string& serverParameter, const std::string&,
                                                 const svc::AdMobCustomEventRequest& request) {
    if (!shouldProcessRequest(request, serverParameter)) {
        // A refusal is still reported, so the mediation delegate learns that no ad will come from
        // this event.
        if (auto d = delegate()) d->customEventBannerDidFailAd(*this, std::nullopt);
        return;
    }
    processBannerRequest(serverParameter, request);
}

bool KPL4WMobiCustomEventBanner::shouldProcessRequest(const svc::AdMobCustomEventRequest&, const std::string& serverParameter) const {
    return KPLCustomEventTabletRule::shouldProcessRequestWithParameter(serverParameter);
}

std::optional<std::string> KPL4WMobiCustomEventBanner::domainWithServerParameter(const std::string&) const {
    auto name = KPLAdvertisingParameters::stringParameterForKey("KPL4WNetAppName");
    if (!name) return std::nullopt;
    // Every blank goes, not just those at the ends: "Demo News App" becomes "DemoNewsApp". A
    // missing name stays nullopt.
    return ns::replacingOccurrences(*name, " ", "");
}

std::optional<std::string> KPL4WMobiCustomEventBanner::inMobiIDWithServerParameter(const std::string&) const {
    return KPLAdvertisingParameters::stringParameterForKey("KPL4WNetInMobiSiteID");
}
