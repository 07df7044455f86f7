#pragma once
// svc::AdMobMediation: the mediation configuration of the ad service: for each ad unit, the custom
// events to try in order (class name, server parameter, label). Every load of a banner or an
// interstitial asks the mediation server (kAdMobMediationServerAddress, query "unit") anew, so the
// server decides which network serves each ad; its answer is JSON:
//   {"networks": [{"class": "KPLAdAgioCustomEventBanner", "parameter": "...", "label": "..."}]}
// An entry without a class name, or whose parameter or label is not a string, is left out; an
// answer that is not that object, or a failed load, serves no ad. A configuration set here (tests)
// takes the place of the server for its ad unit; an empty ad unit id serves no ad.
// Reset with the shared instances. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/services/AdMobCustomEvent.h"

namespace svc {

inline constexpr const char* kAdMobMediationServerAddress = "http://mediation.admob.example/mediation/v1/config";

inline constexpr const char* kAdMobErrorDomain = "AdMobMediationErrorDomain";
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
    // The events of the ad unit: none for an empty id, the configuration set here, else the
    // server's answer. The completion runs on a later turn of the main run loop.
    using CustomEventsCompletion = std::function<void(std::vector<AdMobCustomEventConfiguration>)>;
    void fetchCustomEvents(const std::string& adUnitID, CustomEventsCompletion completion);
    // The configurations of a server answer (see above).
    static std::vector<AdMobCustomEventConfiguration> customEventsFromAnswer(const ns::Value& answer);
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
