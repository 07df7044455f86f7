#pragma once
// JXKAdMob4WMobiCustomEventBanner: the mediation's custom event for 4Wnet banners. Its first
// request makes one small 4Wnet banner (UI4WBannerController) from the identifiers its hooks read
// (the toolkit's: the server parameter's pieces joined by "~~~": ADID, reference, domain, InMobi
// site id), lets it show ads and reports its view to the mediation at once; later requests only
// refresh it. The banner's new ads are reported as received ads, a round in which no provider had
// an ad as a failed one; the location of the latest request is what the banner targets. The event
// refuses no request: the pieces are read without failing, a missing one giving nil (0 for the
// ADID, which is also what text that is no number reads as).
//
// Ownership: the mediation owns the event, the event its banner; the banner's delegate (the event)
// and the mediation delegate are weak, and the event clears the banner's delegate when it goes.
// Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "advertising/ad-network-client/UI4WBannerController.h"
#include "platform/services/AdMobCustomEvent.h"
#include "platform/services/Location.h"

class JXKAdMob4WMobiCustomEventBanner : public svc::AdMobCustomEventBanner, public UI4WBannerDelegate {
public:
    NS_CLASS_NAME(JXKAdMob4WMobiCustomEventBanner)
    static constexpr const char* kServerParameterDelimiter = "~~~";
    ~JXKAdMob4WMobiCustomEventBanner() override;

    void requestBannerAd(svc::AdMobAdSize adSize, const std::string& serverParameter, const std::string& serverLabel,
                         const svc::AdMobCustomEventRequest& request) override;

    // --- Hooks (the toolkit's answers: the server parameter's pieces 0 to 3) ---
    // The integer the piece begins with (ns::intValue); 0 when the piece is missing.
    virtual std::int32_t ADIDWithServerParameter(const std::string& parameter) const;
    virtual std::optional<std::string> referenceWithServerParameter(const std::string& parameter) const;
    virtual std::optional<std::string> domainWithServerParameter(const std::string& parameter) const;
    virtual std::optional<std::string> inMobiIDWithServerParameter(const std::string& parameter) const;

    const std::shared_ptr<svc::Location>& requestLocation() const { return requestLocation_; }
    const std::shared_ptr<UI4WBannerController>& bannerController() const { return bannerController_; }

    // --- The banner's delegate ---
    void adDidLoad() override;
    void bannerControllerDidFindNoAds(UI4WBannerController& controller) override;
    std::shared_ptr<svc::Location> currentLocationFor4WnetBannerController(UI4WBannerController& controller) override;

protected:
    // The toolkit's handling of a request, once a subclass has accepted it.
    void processBannerRequest(const std::string& serverParameter, const svc::AdMobCustomEventRequest& request);

private:
    std::shared_ptr<svc::Location> requestLocation_;
    std::shared_ptr<UI4WBannerController> bannerController_;
};
