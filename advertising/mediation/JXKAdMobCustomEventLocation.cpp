#include "advertising/mediation/JXKAdMobCustomEventLocation.h"

namespace {

// The mediation hands the coordinates over in single precision; each is rounded to a float and
// widened back. The float is stored and read back through a volatile object, which no optimiser may
// skip: a plain double -> float -> double conversion was folded away in the optimised build.
double inSinglePrecision(double value) {
    volatile float stored = static_cast<float>(value);
    return stored;
}

}  // namespace

std::shared_ptr<svc::Location> JXKAdMobLocationForRequest(const svc::AdMobCustomEventRequest& request) {
    if (!request.userHasLocation) return nullptr;
    svc::Coordinate2D coordinate{inSinglePrecision(request.userLatitude), inSinglePrecision(request.userLongitude)};
    return std::make_shared<svc::Location>(coordinate, request.userLocationAccuracyInMeters, ns::Date(), -1, -1);
}
