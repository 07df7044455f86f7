#pragma once
// The user's location as a custom event passes it to its network: nil unless the mediation request
// says the user has one; otherwise latitude and longitude (the request's single-precision values),
// altitude -1, horizontal accuracy the request's, vertical accuracy -1 and no timestamp.
#include <memory>

#include "platform/services/AdMobCustomEvent.h"
#include "platform/services/Location.h"

std::shared_ptr<svc::Location> JXKAdMobLocationForRequest(const svc::AdMobCustomEventRequest& request);
