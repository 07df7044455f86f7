/*
 * Works out which custom events to try for an ad unit and turns their class names into event
 * objects. A lookup is answered from the configured map if the unit is there, and otherwise by the
 * ad server, whose JSON is parsed into the same kind of list. Both routes end in one completion,
 * where an empty list means no ad.
 */
#include "platform/services/AdMobMediation.h"

#include "platform/foundation/ClassRegistry.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/services/AdServerRequest.h"

namespace svc {
namespace {
ns::SharedInstance<AdMobMediation> gMediation;
}

std::shared_ptr<AdMobMediation> AdMobMediation::shared() { return gMediation.get(); }

void AdMobMediation::setCustomEvents(const std::string& adUnitID, std::vector<AdMobCustomEventConfiguration> events) {
    configuration_[adUnitID] = std::move(events);
}

void AdMobMediation::fetchCustomEvents(const std::string& adUnitID, CustomEventsCompletion completion) {
    auto configured = configuration_.find(adUnitID);
    // A unit configured with an empty list also stops here: it serves no ad and the server isn't
    // asked.
    if (adUnitID.empty() || configured != configuration_.end()) {
        std::vector<AdMobCustomEventConfiguration> events;
        // With an empty id the iterator may be the end of the map, so it is read only for a
        // non-empty one.
        if (!adUnitID.empty()) events = configured->second;
        // The closure owns a copy of the list, so changing or clearing the configuration before
        // that turn doesn't alter this answer.
        ns::RunLoop::main().perform([events = std::move(events), completion = std::move(completion)] { completion(events); });
        return;
    }
    requestAdServer(kAdMobMediationServerAddress, {{"unit", ns::Value(adUnitID)}},
                    [completion = std::move(completion)](ns::Result<ns::Value> answer) {
                        completion(answer ? customEventsFromAnswer(*answer) : std::vector<AdMobCustomEventConfiguration>{});
                    });
}

std::vector<AdMobCustomEventConfiguration> AdMobMediation::customEventsFromAnswer(const ns::Value& answer) {
    std::vector<AdMobCustomEventConfiguration> events;
    const auto* networks = answer["networks"].array();
    if (!networks) return events;
    for (const auto& network : *networks) {
        const std::string* className = network["class"].string();
        if (!className || className->empty()) continue;
        const ns::Value& parameter = network["parameter"];
        const ns::Value& label = network["label"];
        // Null is accepted and becomes an empty string, while a number drops the entry: class "A"
        // with null parameter and label gives {"A", "", ""}, but parameter 5 gives nothing.
        if (!(parameter.isNull() || parameter.isString()) || !(label.isNull() || label.isString())) continue;
        events.push_back({*className, parameter.isString() ? *parameter.string() : std::string(),
                          label.isString() ? *label.string() : std::string()});
    }
    return events;
}

std::shared_ptr<AdMobCustomEventBanner> AdMobMediation::makeBannerEvent(const std::string& className) {
    // The cast also gives nil for a registered class that is not a banner event.
    return std::dynamic_pointer_cast<AdMobCustomEventBanner>(ns::ClassRegistry::shared().make(className));
}

std::shared_ptr<AdMobCustomEventInterstitial> AdMobMediation::makeInterstitialEvent(const std::string& className) {
    return std::dynamic_pointer_cast<AdMobCustomEventInterstitial>(ns::ClassRegistry::shared().make(className));
}

ns::Error AdMobMediation::noFillError() {
    return ns::Error::withDescription(kAdMobErrorDomain, kAdMobErrorNoFill, "Request Error: No ad to show.");
}

}  // namespace svc
