#pragma once
// svc::AdMobMediation: the mediation configuration of the ad service, as its server would send it:
// for each ad unit, the custom events to try in order (class name, server parameter, label).
// The build (or a test) configures it; an ad unit without configuration serves no ad.
// Reset with the shared instances. Main thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/AdMobCustomEvent.h"

namespace svc {

inline constexpr const char* kAdMobErrorDomain = "com.google.ads";
enum AdMobErrorCode : std::int64_t { kAdMobErrorInvalidRequest = 0, kAdMobErrorNoFill = 1, kAdMobErrorNetworkError = 2 };

struct AdMobCustomEventConfiguration {
    std::string className;
    std::string serverParameter;
    std::string label;
};

class AdMobMediation {
public:
    static std::shared_ptr<AdMobMediation> shared();

    void setCustomEvents(const std::string& adUnitID, std::vector<AdMobCustomEventConfiguration> events);
    const std::vector<AdMobCustomEventConfiguration>& customEventsForAdUnit(const std::string& adUnitID) const;
    void removeAll() { configuration_.clear(); }

    // A new event object of the named class (registered in ns::ClassRegistry), or nil.
    static std::shared_ptr<AdMobCustomEventBanner> makeBannerEvent(const std::string& className);
    static std::shared_ptr<AdMobCustomEventInterstitial> makeInterstitialEvent(const std::string& className);
    // The no-fill error ("Request Error: No ad to show.").
    static ns::Error noFillError();

private:
    std::map<std::string, std::vector<AdMobCustomEventConfiguration>> configuration_;
};

}  // namespace svc
