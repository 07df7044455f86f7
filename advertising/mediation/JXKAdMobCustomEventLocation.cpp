#include "advertising/mediation/JXKAdMobCustomEventLocation.h"

std::shared_ptr<svc::Location> JXKAdMobLocationForRequest(const svc::AdMobCustomEventRequest& request) {
    if (!request.userHasLocation) return nullptr;
    // The mediation hands the coordinates over in single precision; they are widened back.
    svc::Coordinate2D coordinate{static_cast<double>(static_cast<float>(request.userLatitude)),
                                 static_cast<double>(static_cast<float>(request.userLongitude))};
    return std::make_shared<svc::Location>(coordinate, request.userLocationAccuracyInMeters, ns::Date(), -1, -1);
}
