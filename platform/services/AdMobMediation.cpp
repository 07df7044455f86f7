#include "platform/services/AdMobMediation.h"

#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/SharedInstance.h"

namespace svc {
namespace {
ns::SharedInstance<AdMobMediation> gMediation;
}

std::shared_ptr<AdMobMediation> AdMobMediation::shared() { return gMediation.get(); }

void AdMobMediation::setCustomEvents(const std::string& adUnitID, std::vector<AdMobCustomEventConfiguration> events) {
    configuration_[adUnitID] = std::move(events);
}

const std::vector<AdMobCustomEventConfiguration>& AdMobMediation::customEventsForAdUnit(const std::string& adUnitID) const {
    static const std::vector<AdMobCustomEventConfiguration> kNone;
    auto it = configuration_.find(adUnitID);
    return it == configuration_.end() ? kNone : it->second;
}

std::shared_ptr<AdMobCustomEventBanner> AdMobMediation::makeBannerEvent(const std::string& className) {
    return std::dynamic_pointer_cast<AdMobCustomEventBanner>(ns::ClassRegistry::shared().make(className));
}

std::shared_ptr<AdMobCustomEventInterstitial> AdMobMediation::makeInterstitialEvent(const std::string& className) {
    return std::dynamic_pointer_cast<AdMobCustomEventInterstitial>(ns::ClassRegistry::shared().make(className));
}

ns::Error AdMobMediation::noFillError() {
    return ns::Error::withDescription(kAdMobErrorDomain, kAdMobErrorNoFill, "Request Error: No ad to show.");
}

}  // namespace svc
