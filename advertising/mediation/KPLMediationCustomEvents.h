#pragma once
// The custom event classes the mediation may name, registered by class name so the mediation can
// make them (an unregistered name serves no ad). The application calls this once at launch.
namespace KPLMediationCustomEvents {

void registerClasses();

}  // namespace KPLMediationCustomEvents
