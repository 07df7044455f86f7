#pragma once
// KPL4WMobiCustomEventBanner: the application's 4Wnet banner event, by this class name in the
// mediation's configuration. It serves the build's 4Wnet account whatever the server parameter
// says: ADID 5038, the outlet's mobile site as reference, the parameter "KPL4WNetAppName" without
// blanks as domain and "KPL4WNetInMobiSiteID" as the InMobi site; the server parameter only says,
// by the tablet rule of KPLCustomEventTabletRule, whether the tablet is served (a refused request
// is a failed ad without an error, and no banner is made). Main thread only.
#include "advertising/mediation/JXKAdMob4WMobiCustomEventBanner.h"

class KPL4WMobiCustomEventBanner : public JXKAdMob4WMobiCustomEventBanner {
public:
    NS_CLASS_NAME(KPL4WMobiCustomEventBanner)
    static constexpr std::int32_t kADID = 5038;
    // The outlet's mobile site, which the 4Wnet client reports as the publisher's address.
    static constexpr const char* kReference = "http://m.kpl-demo.example/";

    void requestBannerAd(svc::AdMobAdSize adSize, const std::string& serverParameter, const std::string& serverLabel,
                         const svc::AdMobCustomEventRequest& request) override;
    bool shouldProcessRequest(const svc::AdMobCustomEventRequest& request, const std::string& serverParameter) const;

    std::int32_t ADIDWithServerParameter(const std::string&) const override { return kADID; }
    std::optional<std::string> referenceWithServerParameter(const std::string&) const override { return std::string(kReference); }
    std::optional<std::string> domainWithServerParameter(const std::string&) const override;
    std::optional<std::string> inMobiIDWithServerParameter(const std::string&) const override;
};
