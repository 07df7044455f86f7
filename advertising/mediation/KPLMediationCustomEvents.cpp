/*
 * Enters the toolkit's and the application's custom event classes in the shared class registry, so
 * that they can be found by the class names used in the mediation's configuration.
 */
#include "advertising/mediation/KPLMediationCustomEvents.h"

#include "advertising/mediation/KPL4WMobiCustomEventBanner.h"
#include "advertising/mediation/KPLAdAgioCustomEventBanner.h"
#include "advertising/mediation/KPLAdAgioCustomEventInterstitial.h"
#include "advertising/mediation/KPLMarvelCustomEventBanner.h"
#include "platform/foundation/ClassRegistry.h"

namespace KPLMediationCustomEvents {

void registerClasses() {
    auto& registry = ns::ClassRegistry::shared();
    // Toolkit classes are registered beside the application's subclasses, so a configuration can
    // name either. A new custom event needs its own line here.
    registry.registerClass<JXKAdMobAdAgioCustomBannerEvent>();
    registry.registerClass<JXKAdMobAdAgioCustomInterstitialEvent>();
    registry.registerClass<KPLAdAgioCustomEventBanner>();
    registry.registerClass<KPLAdAgioCustomEventInterstitial>();
    registry.registerClass<JXKAdMobMarvelCustomEventBanner>();
    registry.registerClass<KPLMarvelCustomEventBanner>();
    registry.registerClass<JXKAdMob4WMobiCustomEventBanner>();
    registry.registerClass<KPL4WMobiCustomEventBanner>();
}

}  // namespace KPLMediationCustomEvents
